/*
 * Each DDX_ function first asks PrepareCtrl for the control, which throws DataExchangeFailure when
 * the window lacks it. It then moves the value in the direction that m_bSaveAndValidate picks.
 */
#include "framework/DataExchange.h"

#include "framework/Wnd.h"

QWidget* CDataExchange::PrepareCtrl(int nIDC) {
  QWidget* control = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItemWidget(nIDC) : nullptr;
  if (control == nullptr) {
    Fail();
  }
  return control;
}

void CDataExchange::Fail() { throw qel::DataExchangeFailure(); }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // A control that is already bound keeps its binding, so repeated exchanges do not subclass it
  // again.
  if (rControl.GetSafeHwnd() != nullptr) {
    return;
  }
  pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) {
    pDX->Fail();
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    pDX->m_pDlgWnd->GetDlgItemText(nIDC, value);
  } else {
    pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC));
  } else {
    pDX->m_pDlgWnd->CheckDlgButton(nIDC, static_cast<UINT>(value));
  }
}
