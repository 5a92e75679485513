#pragma once
// Bulk writing: the writes made through a database handle's store between the construction and
// Commit form one transaction, so that loading many records does not wait for the disk once per
// record. Each of those writes is durable only when Commit returns; a batch ended without Commit
// takes them all back. Other handles of this process on the same store write into the batch too.
// For generators and imports; the program's own writes stay one durable write each.

#include <memory>

#include "wince/ObjectStore.h"

namespace qel {

class ObjectStoreConnection;
class StoreTransaction;

class ObjectStoreBatch {
 public:
  // On failure (a handle that is no open database, a busy store) the batch is not open: the
  // writes go on one by one and Commit answers FALSE with the error.
  explicit ObjectStoreBatch(HANDLE database);
  ~ObjectStoreBatch();
  ObjectStoreBatch(const ObjectStoreBatch&) = delete;
  ObjectStoreBatch& operator=(const ObjectStoreBatch&) = delete;

  bool IsOpen() const { return transaction_ != nullptr; }
  BOOL Commit();

 private:
  std::shared_ptr<ObjectStoreConnection> connection_;
  std::unique_ptr<StoreTransaction> transaction_;
  DWORD openError_ = ERROR_SUCCESS;
};

}  // namespace qel
