/*
 * Gives every sheet the no-apply flag and reads or writes the remembered tab index in the
 * registry.
 */
#include "app/dialogs/QelDevPropSheet.h"

#include "QelCommon/RegistryKey.h"

namespace {

constexpr WCHAR kDefaultTabValue[] = u"DefaultTabIndex";

}  // namespace

CQelDevPropSheet::CQelDevPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

BOOL CQelDevPropSheet::OnInitDialog() {
  // The base initialisation runs first so that the sheet window exists when its extended style is
  // changed.
  const BOOL result = CPropertySheet::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  return result;
}

void CQelDevPropSheet::LoadDefaultTab(LPCWSTR keyPath) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath, false, false);
  if (!key.IsOpen()) {
    return;
  }
  const DWORD tab = key.ReadDword(kDefaultTabValue, 0);
  // A stored 0, an absent value or a key that cannot be opened leaves the page passed to the
  // constructor.
  if (tab != 0) {
    m_psh.nStartPage = tab;
  }
}

void CQelDevPropSheet::SaveDefaultTab(LPCWSTR keyPath) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath, true, false);
  if (key.IsOpen() && GetActiveIndex() >= 0) {
    key.WriteDword(kDefaultTabValue, static_cast<DWORD>(GetActiveIndex()));
  }
}
