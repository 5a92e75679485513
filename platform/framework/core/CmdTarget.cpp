/*
 * Keeps command and update handlers in two vectors searched newest first, so a later registration
 * shadows earlier ones for the ids it covers. OnCmdMsg runs the matching handler for its code.
 * RunCommand asks for the command's state through CCmdUI::DoUpdate, which calls back into
 * OnCmdMsg, before it runs the command.
 */
#include "framework/core/CmdTarget.h"

#include "framework/core/CmdUI.h"

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::OnCommand(UINT nID, CommandHandler handler) {
  // The id is dropped: a single-id handler is stored as a range of one.
  OnCommandRange(nID, nID, [h = std::move(handler)](UINT) { h(); });
}

void CCmdTarget::OnCommandRange(UINT nFirst, UINT nLast, RangeHandler handler) {
  m_commands.push_back({nFirst, nLast, std::move(handler)});
}

void CCmdTarget::OnUpdateCommandUI(UINT nID, UpdateHandler handler) {
  OnUpdateCommandUIRange(nID, nID, std::move(handler));
}

void CCmdTarget::OnUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler) {
  m_updates.push_back({nFirst, nLast, std::move(handler)});
}

const CCmdTarget::CommandEntry* CCmdTarget::FindCommand(UINT nID) const {
  // Reverse search: with 100..110 registered and then 105, id 105 finds the later entry and 107
  // finds the range.
  for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
    if (nID >= it->first && nID <= it->last) {
      return &*it;
    }
  }
  return nullptr;
}

const CCmdTarget::UpdateEntry* CCmdTarget::FindUpdate(UINT nID) const {
  for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
    if (nID >= it->first && nID <= it->last) {
      return &*it;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
  if (nCode == CN_UPDATE_COMMAND_UI) {
    const UpdateEntry* entry = FindUpdate(nID);
    if (entry == nullptr || pCmdUI == nullptr) {
      return FALSE;
    }
    // Copied: a handler may register further handlers while it runs.
    const UpdateHandler handler = entry->handler;
    pCmdUI->m_bContinueRouting = FALSE;
    handler(pCmdUI);
    // FALSE when the handler called ContinueRouting, which lets a routing override go on; the flag
    // is cleared either way.
    const BOOL stop = !pCmdUI->m_bContinueRouting;
    pCmdUI->m_bContinueRouting = FALSE;
    return stop;
  }
  const CommandEntry* entry = FindCommand(nID);
  if (entry == nullptr) {
    return FALSE;
  }
  if (nCode == CN_COMMAND) {
    const RangeHandler handler = entry->handler;
    handler(nID);
  }
  return nCode == CN_COMMAND || nCode == qel::CN_QUERY_HANDLER;
}

BOOL CCmdTarget::RunCommand(UINT nID) {
  CCmdUI state(nID);
  // With TRUE, an id that has neither an update handler nor a command handler comes back disabled,
  // so nothing runs.
  state.DoUpdate(this, TRUE);
  if (!state.IsEnabled()) {
    return FALSE;
  }
  return OnCmdMsg(nID, CN_COMMAND, nullptr);
}
