/*
 * Keeps a document's list of registered views together with the back pointer each view holds, and
 * updates both at once. Notifications walk a copy of the list and skip views removed meanwhile.
 */
#include "framework/core/Document.h"

#include <algorithm>

#include "framework/core/DocumentView.h"

CDocument::~CDocument() {
  for (qel::DocumentView* view : m_views) {
    // Clearing the back pointer keeps a view destroyed later from calling RemoveView on this dead
    // document.
    view->m_pDocument = nullptr;
  }
}

void CDocument::AddView(qel::DocumentView* pView) {
  // A view already registered here is not added twice.
  if (pView == nullptr || pView->m_pDocument == this) {
    return;
  }
  if (pView->m_pDocument != nullptr) {
    pView->m_pDocument->RemoveView(pView);
  }
  m_views.push_back(pView);
  pView->m_pDocument = this;
}

void CDocument::RemoveView(qel::DocumentView* pView) {
  const auto it = std::find(m_views.begin(), m_views.end(), pView);
  if (it == m_views.end()) {
    return;
  }
  m_views.erase(it);
  pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A view may remove views (itself included) or add views while it handles the hint.
  const std::vector<qel::DocumentView*> snapshot = m_views;
  for (qel::DocumentView* view : snapshot) {
    const bool stillHere = std::find(m_views.begin(), m_views.end(), view) != m_views.end();
    if (!stillHere) {
      continue;
    }
    // The sender is matched through AsView, so an observer whose AsView returns null is never
    // skipped.
    if (pSender != nullptr && view->AsView() == pSender) {
      continue;
    }
    view->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::SetTitle(LPCWSTR lpszTitle) {
  m_strTitle = lpszTitle;
  const std::vector<qel::DocumentView*> snapshot = m_views;
  for (qel::DocumentView* view : snapshot) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) {
      view->OnDocumentTitleChanged();
    }
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}
