/*
 * Keeps the per-thread lists-only switch that commands check before writing, and commits their
 * store transactions.
 */
#include "app/commands/Command.h"

#include "QelCommon/LogSite.h"
#include "wince/ObjectStoreTransaction.h"

namespace {

// Per thread, so a ListsOnly on one thread never keeps another thread's commands from writing.
thread_local bool listsOnly = false;

}  // namespace

// Saves the outer state, so that nested ListsOnly scopes each restore what they found.
CCommand::ListsOnly::ListsOnly() : outer_(listsOnly) { listsOnly = true; }

CCommand::ListsOnly::~ListsOnly() { listsOnly = outer_; }

bool CCommand::WritesStore() { return !listsOnly; }

bool CCommand::CommitStore(qel::ObjectStoreTransaction& transaction, const char* method) {
  // Lists only: nothing was written, and the whole is taken back already.
  if (!WritesStore() || transaction.Commit()) {
    return true;
  }
  QEL_LOG_SITE(method, kLogFailure)
      .Write(u"Can't store the change; Error = %d", static_cast<int>(GetLastError()));
  return false;
}

void CCommand::SetDescription(LPCWSTR description) { m_description = CStringLean(description); }

const CStringLean& CCommand::GetDescription() { return m_description; }
