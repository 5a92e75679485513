/*
 * Creates a view's window around the widget that CreateViewWidget makes. During OnCreate the view
 * joins the document of its create context. Commands the window leaves unhandled go on to that
 * document.
 */
#include "framework/View.h"

#include <QWidget>

#include "framework/FrameWnd.h"
#include "framework/core/Document.h"

CView::CView() = default;

CView::~CView() = default;

QWidget* CView::CreateViewWidget(QWidget* parent) { return new QWidget(parent); }

BOOL CView::Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  CREATESTRUCT cs;
  cs.style = WS_CHILD | WS_VISIBLE;
  // OnCreate runs inside CreateFromWidget and reads the context. The context is kept only for that
  // call and cleared afterwards.
  m_pCreateContext = pContext;
  const BOOL created = CreateFromWidget(CreateViewWidget(parent), cs, pParentWnd, nID);
  m_pCreateContext = nullptr;
  return created;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) {
    return -1;
  }
  if (m_pCreateContext != nullptr && m_pCreateContext->m_pCurrentDoc != nullptr) {
    m_pCreateContext->m_pCurrentDoc->AddView(this);
  }
  return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* /*pHint*/) { Invalidate(TRUE); }

BOOL CView::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
  if (CWnd::OnCmdMsg(nID, nCode, pCmdUI)) {
    return TRUE;
  }
  CDocument* document = GetDocument();
  // Without a document the command stays unhandled.
  return document != nullptr && document->OnCmdMsg(nID, nCode, pCmdUI);
}

void CView::OnDocumentTitleChanged() {
  if (CFrameWnd* frame = GetParentFrame()) {
    frame->OnUpdateFrameTitle(TRUE);
  }
}
