/*
 * Records a command's enabled, check and text state with a changed flag for each, and asks a
 * target's route to update it.
 */
#include "framework/core/CmdUI.h"

#include "framework/core/CmdTarget.h"

CCmdUI::CCmdUI(UINT nID, BOOL enabled, int check, const CString& text)
    : m_nID(nID), m_bEnabled(enabled ? TRUE : FALSE), m_nCheck(check), m_strText(text) {}

void CCmdUI::Enable(BOOL bOn) {
  m_bEnabled = bOn ? TRUE : FALSE;
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  m_nCheck = nCheck;
  m_bCheckChanged = TRUE;
}

void CCmdUI::SetText(LPCWSTR lpszText) {
  m_strText = lpszText;
  m_bTextChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (pTarget == nullptr) {
    return FALSE;
  }
  // Cleared so that an Enable from an earlier update is not taken for this one's.
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  if (pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this)) {
    return TRUE;
  }
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // Skipped when an update handler that continued routing already chose the enablement.
    Enable(pTarget->OnCmdMsg(m_nID, qel::CN_QUERY_HANDLER, nullptr));
  }
  return FALSE;
}
