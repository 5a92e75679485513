#include "app/dialogs/QelDevPropSheet.h"

CQelDevPropSheet::CQelDevPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

BOOL CQelDevPropSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  return result;
}
