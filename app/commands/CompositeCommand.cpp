#include "app/commands/CompositeCommand.h"

#include <utility>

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
  for (size_t i = 0; i < m_commands.size(); ++i) {
    if (!m_commands[i]->Execute()) {
      // Take back what already ran, so the change is all or nothing.
      while (i-- > 0) {
        m_commands[i]->Unexecute();
      }
      return FALSE;
    }
  }
  return TRUE;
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
  for (size_t i = m_commands.size(); i-- > 0;) {
    if (!m_commands[i]->Unexecute()) {
      for (size_t j = i + 1; j < m_commands.size(); ++j) {
        m_commands[j]->Execute();
      }
      return FALSE;
    }
  }
  return TRUE;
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
  if (own.GetLength() == 0 && m_commands.size() == 1) {
    return m_commands.front()->GetDescription();
  }
  return own;
}
