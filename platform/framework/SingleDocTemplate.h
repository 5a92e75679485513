#pragma once
// The single-document template: it makes the one document, its frame and the view in the
// frame, in the device's order: the document, then the frame (its OnCreate creates the
// view, which joins the document), then the document's OnNewDocument, then the views'
// OnInitialUpdate. It owns the document and the frame.

#include <functional>
#include <memory>

#include "framework/core/CmdTarget.h"
#include "framework/core/WinUser.h"

class CDocument;
class CFrameWnd;
class CView;

class CSingleDocTemplate : public CCmdTarget {
 public:
  using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
  using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
  using ViewFactory = std::function<std::unique_ptr<CView>()>;

  CSingleDocTemplate(UINT nIDResource, DocumentFactory document, FrameFactory frame, ViewFactory view);
  ~CSingleDocTemplate() override;

  // The template for three default-constructible classes.
  template <class TDocument, class TFrame, class TView>
  static std::unique_ptr<CSingleDocTemplate> Make(UINT nIDResource) {
    return std::make_unique<CSingleDocTemplate>(
        nIDResource, [] { return std::make_unique<TDocument>(); }, [] { return std::make_unique<TFrame>(); },
        [] { return std::make_unique<TView>(); });
  }

  // A new document (lpszPathName must be null: documents are not opened from files). A
  // second call renews the existing document. Null when any step failed; nothing is left.
  virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE);
  // Destroys the frame's window (view first informed, as the device does), then the frame,
  // then the document.
  void CloseAllDocuments(BOOL bEndSession);

  CDocument* GetDocument() const { return m_document.get(); }
  CFrameWnd* GetFrame() const { return m_frame.get(); }
  UINT GetResourceID() const { return m_nIDResource; }

 private:
  UINT m_nIDResource;
  DocumentFactory m_makeDocument;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  std::unique_ptr<CDocument> m_document;
  std::unique_ptr<CFrameWnd> m_frame;
};
