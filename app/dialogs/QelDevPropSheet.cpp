#include "app/dialogs/QelDevPropSheet.h"

CQelDevPropSheet::CQelDevPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

BOOL CQelDevPropSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  return result;
}
