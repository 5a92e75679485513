/*
 * Runs its parts as one command inside one store transaction, front to back for execute and back
 * to front for undo. When a part refuses or the commit fails, the parts that already ran are
 * reversed under ListsOnly.
 */
#include "app/commands/CompositeCommand.h"

#include <utility>

#include "wince/ObjectStoreTransaction.h"

CCompositeCommand::CCompositeCommand(const CStringLean& description) {
  SetDescription(description.GetBuffer());
}

void CCompositeCommand::Add(std::unique_ptr<CCommand> command, bool atFront) {
  if (!command) {
    return;
  }
  if (atFront) {
    m_commands.insert(m_commands.begin(), std::move(command));
  } else {
    m_commands.push_back(std::move(command));
  }
}

BOOL CCompositeCommand::Execute() {
  qel::ObjectStoreTransaction transaction;
  size_t done = 0;
  // Stops at the first part that refuses; for example, done is 2 when the third of three refuses.
  while (done < m_commands.size() && m_commands[done]->Execute()) {
    ++done;
  }
  if (done == m_commands.size() && CommitStore(transaction, "CCompositeCommand::Execute")) {
    return TRUE;
  }
  // Nothing of it is stored: take back in the lists what already ran.
  ListsOnly listsOnly;
  // Reverses parts done-1 down to 0; the part that refused changed nothing and is skipped.
  while (done-- > 0) {
    m_commands[done]->Unexecute();
  }
  return FALSE;
}

BOOL CCompositeCommand::CanExecute() {
  for (const auto& command : m_commands) {
    if (!command->CanExecute()) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CCompositeCommand::Unexecute() {
  qel::ObjectStoreTransaction transaction;
  size_t left = m_commands.size();
  // Undoes from the last part; left counts the parts still executed, for example 1 when the first
  // part refuses.
  while (left > 0 && m_commands[left - 1]->Unexecute()) {
    --left;
  }
  if (left == 0 && CommitStore(transaction, "CCompositeCommand::Unexecute")) {
    return TRUE;
  }
  ListsOnly listsOnly;
  // Re-executes parts from left onward, in their own order, without writing.
  for (size_t i = left; i < m_commands.size(); ++i) {
    m_commands[i]->Execute();
  }
  return FALSE;
}

BOOL CCompositeCommand::CanUnexecute() {
  for (const auto& command : m_commands) {
    if (!command->CanUnexecute()) {
      return FALSE;
    }
  }
  return TRUE;
}

const CStringLean& CCompositeCommand::GetDescription() {
  const CStringLean& own = CCommand::GetDescription();
  // An unnamed composite with a single part shows that part's description.
  if (own.GetLength() == 0 && m_commands.size() == 1) {
    return m_commands.front()->GetDescription();
  }
  return own;
}
