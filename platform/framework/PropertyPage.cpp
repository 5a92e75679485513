/*
 * Builds a page's window into a tab slot of its sheet and gives the sheet's activation, apply and
 * cancel steps their default behaviour over UpdateData, OnOK and OnCancel.
 */
#include "framework/PropertyPage.h"

#include <QGridLayout>
#include <QWidget>

#include "framework/PropertySheet.h"

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  if (nIDCaption != 0) {
    m_strCaption.LoadString(nIDCaption);
  }
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, LPCWSTR lpszCaption)
    : CDialog(nIDTemplate), m_strCaption(lpszCaption) {}

CPropertyPage::~CPropertyPage() = default;

QWidget* CPropertyPage::BuildWindow(QWidget* parent) {
  auto* page = new QWidget(parent);  // owned by its slot in the sheet
  const QWidget* content = BuildContent(page);
  // An explicit caption wins; otherwise the template's title becomes the tab's text once the page
  // is built.
  if (m_strCaption.IsEmpty()) {
    m_strCaption = content->windowTitle();
  }
  return page;
}

BOOL CPropertyPage::CreatePage(QWidget* slot) {
  QWidget* page = BuildWindow(slot);
  // The slot's grid holds the sheet's strut in its only cell; the page goes over it.
  if (auto* grid = qobject_cast<QGridLayout*>(slot->layout())) {
    grid->addWidget(page, 0, 0);
  } else {
    slot->layout()->addWidget(page);
  }
  CREATESTRUCT cs;
  cs.lpszClass = u"PropertyPage";
  cs.style = WS_CHILD | WS_VISIBLE;
  if (!CreateFromWidget(page, cs, m_pSheet, 0)) {
    return FALSE;
  }
  RouteControlCommands(GetWidget());
  SendMessage(WM_INITDIALOG);
  return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
  // The first activation directly follows CreatePage's WM_INITDIALOG, so only later ones reload
  // the controls.
  if (m_bFirstSetActive) {
    m_bFirstSetActive = FALSE;
  } else {
    UpdateData(FALSE);
  }
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::SetModified(BOOL bChanged) {
  // Any nonzero value is stored as TRUE, and the sheet then re-evaluates its Apply button over all
  // pages.
  m_bModified = bChanged ? TRUE : FALSE;
  if (m_pSheet != nullptr) {
    m_pSheet->OnPageModified();
  }
}
