#pragma once
// The state of one command as its update handler sets it: enabled, checked and text.
// A menu item or toolbar button builds one from its current state, lets the command route
// update it, and applies what it reads back; it needs no window.

#include "framework/core/String.h"
#include "wince/WinCETypes.h"

class CCmdTarget;

class CCmdUI {
 public:
  explicit CCmdUI(UINT nID = 0, BOOL enabled = TRUE, int check = 0, const CString& text = {});

  // What the update handlers call.
  void Enable(BOOL bOn = TRUE);
  void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCWSTR lpszText);
  // Lets the route go on to the next target after this update handler.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks the route from pTarget for this command's state. When no update handler answers,
  // the command is enabled exactly when some target handles it, provided bDisableIfNoHndler;
  // otherwise the state stays as it was. Returns TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  // Read back by the menu, the toolbar and the tests.
  BOOL IsEnabled() const { return m_bEnabled; }
  int GetCheck() const { return m_nCheck; }
  const CString& GetText() const { return m_strText; }
  BOOL IsTextChanged() const { return m_bTextChanged; }
  BOOL IsCheckChanged() const { return m_bCheckChanged; }

  UINT m_nID;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

 private:
  BOOL m_bEnabled;
  int m_nCheck;
  CString m_strText;
  BOOL m_bCheckChanged = FALSE;
  BOOL m_bTextChanged = FALSE;
};
