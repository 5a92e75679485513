#include "wince/ObjectStoreTransaction.h"

#include <mutex>
#include <utility>
#include <vector>

#include "wince/ObjectStoreConnection.h"

namespace qel {

struct ObjectStoreTransaction::Scope {
  std::shared_ptr<ObjectStoreConnection> connection;  // the store of the first write
  bool begun = false;                                 // its store transaction was begun
  bool failed = false;
  DWORD error = ERROR_CANTWRITE;
  std::vector<std::function<void()>> atEnd;
};

namespace {

struct Fault {
  std::mutex lock;
  std::function<int(StoreWriteStep)> fault;
};

Fault& TheFault() {
  static Fault fault;
  return fault;
}

void RunStatement(ObjectStoreConnection& connection, const char* sql) {
  StoreStatementRun run(connection.Statement(sql));
  run->Run();
}

}  // namespace

std::unique_ptr<ObjectStoreTransaction::Scope>& ObjectStoreTransaction::ThreadScope() {
  thread_local std::unique_ptr<Scope> scope;
  return scope;
}

ObjectStoreTransaction::ObjectStoreTransaction() {
  auto& scope = ThreadScope();
  outermost_ = scope == nullptr;
  if (outermost_) {
    scope = std::make_unique<Scope>();
  }
}

ObjectStoreTransaction::~ObjectStoreTransaction() {
  auto& scope = ThreadScope();
  if (outermost_) {
    if (!ended_) {
      EndOutermost(false);
    }
    return;
  }
  if (!ended_ && scope != nullptr) {
    scope->failed = true;  // a part that did not finish: the whole is not stored
  }
}

BOOL ObjectStoreTransaction::Commit() {
  auto& scope = ThreadScope();
  if (ended_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (outermost_) {
    const DWORD error = EndOutermost(true);
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
  }
  ended_ = true;
  if (scope == nullptr || scope->failed) {
    SetLastError(scope != nullptr ? scope->error : static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return FALSE;
  }
  return TRUE;
}

DWORD ObjectStoreTransaction::EndOutermost(bool commit) {
  auto& scope = ThreadScope();
  ended_ = true;
  DWORD error = scope->failed ? scope->error : ERROR_SUCCESS;
  if (!commit && error == ERROR_SUCCESS) {
    error = ERROR_CANTWRITE;
  }
  if (scope->begun && scope->connection) {
    ObjectStoreConnection& connection = *scope->connection;
    std::lock_guard guard(connection.Mutex());
    if (error == ERROR_SUCCESS) {
      try {
        if (!connection.InTransaction()) {
          throw StoreFailure{ERROR_CANTWRITE};  // SQLite gave it up after a failed write
        }
        InjectStoreWriteFault(StoreWriteStep::kCommit);
        RunStatement(connection, "COMMIT");
      } catch (const StoreFailure& failure) {
        error = failure.code;
      } catch (const StoreSqliteFailure& failure) {
        error = connection.ErrorFor(failure, true);
      }
    }
    if (connection.InTransaction()) {
      // What was read meanwhile may hold rows that are now taken back.
      connection.NoteWrite();
      try {
        RunStatement(connection, "ROLLBACK");
      } catch (...) {
        // SQLite ends a transaction it cannot roll back itself; nothing of it is committed.
      }
    }
  }
  std::vector<std::function<void()>> atEnd = std::move(scope->atEnd);
  scope.reset();
  for (auto& release : atEnd) {
    release();
  }
  return error;
}

bool ObjectStoreTransaction::IsOpen() { return ThreadScope() != nullptr; }

void ObjectStoreTransaction::HoldUntilEnd(std::function<void()> release) {
  auto& scope = ThreadScope();
  if (scope == nullptr) {
    release();
    return;
  }
  scope->atEnd.push_back(std::move(release));
}

bool ObjectStoreTransaction::JoinWrite(ObjectStoreConnection& connection) {
  auto& scope = ThreadScope();
  if (scope == nullptr) {
    return false;
  }
  if (scope->begun || (scope->connection && scope->connection.get() != &connection)) {
    // The store transaction ended under the whole (SQLite gave it up), or the write goes to
    // another store: it would be stored on its own.
    scope->failed = true;
    throw StoreFailure{ERROR_CANTWRITE};
  }
  try {
    RunStatement(connection, "BEGIN IMMEDIATE");
  } catch (...) {
    scope->failed = true;
    throw;
  }
  connection.NoteWrite();
  scope->connection = connection.shared_from_this();
  scope->begun = true;
  return true;
}

void ObjectStoreTransaction::NoteRefusedWrite(DWORD error) {
  auto& scope = ThreadScope();
  if (scope != nullptr && !scope->failed) {
    scope->failed = true;
    scope->error = error;
  }
}

void SetStoreWriteFaultForTest(std::function<int(StoreWriteStep)> fault) {
  std::lock_guard guard(TheFault().lock);
  TheFault().fault = std::move(fault);
}

void InjectStoreWriteFault(StoreWriteStep step) {
  int code = SQLITE_OK;
  {
    // Called in place: the seam may count the steps.
    std::lock_guard guard(TheFault().lock);
    if (TheFault().fault) {
      code = TheFault().fault(step);
    }
  }
  if (code != SQLITE_OK) {
    throw StoreSqliteFailure{code, "injected failure"};
  }
}

}  // namespace qel
