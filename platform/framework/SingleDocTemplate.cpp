/*
 * Builds and owns the one document and its frame. OpenDocumentFile either renews the existing
 * document or runs the first creation. During first creation the new objects stay in locals until
 * every step has succeeded, so a failure leaves the template empty.
 */
#include "framework/SingleDocTemplate.h"

#include "framework/FrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/core/Document.h"

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, DocumentFactory document, FrameFactory frame,
                                       ViewFactory view)
    : m_nIDResource(nIDResource),
      m_makeDocument(std::move(document)),
      m_makeFrame(std::move(frame)),
      m_makeView(std::move(view)) {}

// The frame's window goes before the document, as CloseAllDocuments orders it.
CSingleDocTemplate::~CSingleDocTemplate() { CloseAllDocuments(TRUE); }

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible) {
  if (lpszPathName != nullptr) {
    return nullptr;
  }
  if (m_document != nullptr) {
    // Renewal stops if SaveModified returns false or OnNewDocument fails; the same frame is then
    // updated again.
    if (!m_document->SaveModified() || !m_document->OnNewDocument()) {
      return nullptr;
    }
    if (m_frame != nullptr) {
      m_frame->InitialUpdateFrame(m_document.get(), bMakeVisible);
    }
    return m_document.get();
  }
  std::unique_ptr<CDocument> document = m_makeDocument ? m_makeDocument() : nullptr;
  // No frame is made when the document factory is missing or returns null; both cases fail at the
  // check below.
  std::unique_ptr<CFrameWnd> frame = document != nullptr && m_makeFrame ? m_makeFrame() : nullptr;
  if (frame == nullptr) {
    return nullptr;
  }
  CCreateContext context;
  // The view factory travels in the create context, so the frame's creation can make the view and
  // join it to the document.
  context.m_pNewViewClass = m_makeView;
  context.m_pCurrentDoc = document.get();
  if (!frame->LoadFrame(m_nIDResource, 0, nullptr, &context)) {
    return nullptr;
  }
  if (!document->OnNewDocument()) {
    // Only the window needs explicit destruction; the locals free the frame and the document on
    // return.
    frame->DestroyWindow();
    return nullptr;
  }
  m_document = std::move(document);
  m_frame = std::move(frame);
  // The template's frame becomes the application's main window only if none was set before.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == nullptr) {
    app->m_pMainWnd = m_frame.get();
  }
  m_frame->InitialUpdateFrame(m_document.get(), bMakeVisible);
  return m_document.get();
}

void CSingleDocTemplate::CloseAllDocuments(BOOL /*bEndSession*/) {
  if (m_frame != nullptr) {
    // The window is destroyed before the frame object is freed, and the document goes last, so
    // views leave while their document still exists.
    m_frame->DestroyWindow();
    m_frame.reset();
  }
  m_document.reset();
}
