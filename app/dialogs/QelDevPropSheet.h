#pragma once
// The base of the program's property sheets: after the framework's initialisation of the sheet
// it adds the context-help style (WS_EX_CONTEXTHELP) to the sheet window, the one addition every
// sheet of the program shares. The sheets close with OK or Cancel only: without an "Appliquer"
// button no page is applied while the sheet stays open (the flag names, for one, wait for OK).

#include "framework/PropertySheet.h"

class CQelDevPropSheet : public CPropertySheet {
 public:
  CQelDevPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage);

  BOOL OnInitDialog() override;

 protected:
  // The last page a sheet showed lives in the DWORD "DefaultTabIndex" of the sheet's key under
  // HKEY_LOCAL_MACHINE. Loading takes a stored value other than 0 as the start page and never
  // creates the key; saving stores the active page, creating the key (a failure is ignored).
  void LoadDefaultTab(LPCWSTR keyPath);
  void SaveDefaultTab(LPCWSTR keyPath);
};
