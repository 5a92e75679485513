#pragma once
// A view laid out by a dialog template: its controls come from the registered template,
// their button clicks arrive as WM_COMMAND, and the initial update loads the members into
// the controls (UpdateData(FALSE)) before the view's own initial update.

#include "framework/View.h"

class CFormView : public CView {
 public:
  explicit CFormView(UINT nIDTemplate);

  void OnInitialUpdate() override;
  UINT GetTemplateID() const { return m_nIDTemplate; }

 protected:
  QWidget* CreateViewWidget(QWidget* parent) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

 private:
  UINT m_nIDTemplate;
};
