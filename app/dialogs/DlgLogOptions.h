#pragma once
// A module's log options: its categories ("Protocole", "Erreurs && avertissements",
// "Tous les détails"), whether errors and warnings also show in a window, and the maximum size of
// its log file. The boxes are written at every click ("Tous les détails" implies the two other
// categories, and removing either of them removes it); the size only when the dialog is closed
// with OK (an empty size removes the limit).

#include "framework/Dialog.h"
#include "framework/core/String.h"

class CDlgLogOptions : public CDialog {
 public:
  static constexpr UINT IDD = 141;

  CDlgLogOptions(LPCWSTR module, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void OnProtocolClicked();
  void OnErrorsClicked();
  void OnDetailsClicked();
  void OnMessageBoxClicked();
  void SetDetails(bool on);
  void EnableMessageBoxCheck();

  CString m_strModule;
};
