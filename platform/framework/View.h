#pragma once
// The view: a child window of its frame that shows its document. It joins the document when
// it is created, hears the document's hints in OnUpdate, and routes commands to itself
// first, then to its document.

#include "framework/Wnd.h"
#include "framework/core/DocumentView.h"

class CFrameWnd;
struct CCreateContext;

class CView : public CWnd, public qel::DocumentView {
 public:
  CView();
  ~CView() override;

  virtual BOOL Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext);

  // Once, after the document's OnNewDocument: the default sends OnUpdate(nullptr, 0, nullptr).
  virtual void OnInitialUpdate();
  // The default repaints the view.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;
  CView* AsView() override { return this; }
  void OnDocumentTitleChanged() override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;  // joins the context's document
  // The widget of the view; a form view fills it from its template.
  virtual QWidget* CreateViewWidget(QWidget* parent);

 private:
  CCreateContext* m_pCreateContext = nullptr;
};
