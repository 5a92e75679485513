/*
 * Builds the form from the base view's widget plus the template's controls, routes their commands
 * once created, and loads the members into the controls before the base initial update.
 */
#include "framework/FormView.h"

#include <QWidget>

#include "framework/WindowResources.h"

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

QWidget* CFormView::CreateViewWidget(QWidget* parent) {
  QWidget* widget = CView::CreateViewWidget(parent);
  qel::WindowResources::BuildDialog(m_nIDTemplate, widget);
  return widget;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) {
    return -1;
  }
  RouteControlCommands(GetWidget());
  return 0;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}
