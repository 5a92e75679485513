#pragma once
// What a document knows of a view: it is told of changes through OnUpdate(sender, hint,
// object). The window side's CView implements it; a test or a headless observer may
// implement it directly, without any widget.

#include "framework/core/WinUser.h"

class CDocument;
class CObject;
class CView;

namespace qel {

class DocumentView {
 public:
  DocumentView() = default;
  // A view that goes away leaves its document, so the document never calls a dead view.
  virtual ~DocumentView();
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;

  CDocument* GetDocument() const { return m_pDocument; }

  // The document changed; pSender is the view that caused it (null for the document).
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) = 0;
  // The document's title changed.
  virtual void OnDocumentTitleChanged() {}
  // The window-side view behind this observer, if any.
  virtual CView* AsView() { return nullptr; }

 private:
  friend class ::CDocument;
  CDocument* m_pDocument = nullptr;
};

}  // namespace qel
