/*
 * Holds one write transaction open on the connection behind a database handle, from construction
 * until Commit or destruction. The constructor resolves the handle to its cursor, keeps a shared
 * reference to the cursor's connection, and begins the transaction under the connection's mutex;
 * any failure is kept in openError_ instead. Commit and the destructor take the same mutex before
 * ending the transaction.
 */
#include "wince/ObjectStoreBatch.h"

#include <mutex>

#include "wince/DatabaseCursor.h"
#include "wince/ObjectStoreConnection.h"

namespace qel {

ObjectStoreBatch::ObjectStoreBatch(HANDLE database) {
  DatabaseCursor* cursor = HandleObject<DatabaseCursor>(database);
  if (!cursor || !cursor->Connection().BelongsToThisProcess()) {
    openError_ = ERROR_INVALID_HANDLE;
    return;
  }
  connection_ = cursor->SharedConnection();
  std::lock_guard guard(connection_->Mutex());
  try {
    connection_->CheckUsable();
    transaction_ = std::make_unique<StoreTransaction>(*connection_, StoreTransaction::Kind::kWrite);
  } catch (const StoreFailure& failure) {
    openError_ = failure.code;
  } catch (const StoreSqliteFailure& failure) {
    openError_ = connection_->ErrorFor(failure, true);
  }
}

ObjectStoreBatch::~ObjectStoreBatch() {
  if (transaction_) {
    std::lock_guard guard(connection_->Mutex());
    transaction_.reset();
  }
}

BOOL ObjectStoreBatch::Commit() {
  if (!transaction_) {
    SetLastError(openError_ ? openError_ : static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return FALSE;
  }
  std::lock_guard guard(connection_->Mutex());
  try {
    transaction_->Commit();
    transaction_.reset();
    return TRUE;
  } catch (const StoreSqliteFailure& failure) {
    SetLastError(connection_->ErrorFor(failure, true));
  }
  // Reached only when the commit threw StoreSqliteFailure: the transaction is still open, so
  // resetting it rolls it back and the batch is closed either way.
  transaction_.reset();
  return FALSE;
}

}  // namespace qel
