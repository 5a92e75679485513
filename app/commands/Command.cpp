#include "app/commands/Command.h"

void CCommand::SetDescription(LPCWSTR description) { m_description = CStringLean(description); }

const CStringLean& CCommand::GetDescription() { return m_description; }
