#pragma once
// Bulk writes (ObjectStoreConnection::SetBulkWrites) on a connection for as long as this lives:
// commits that do not wait for the disk and rarer checkpoints, for a long run of transactions
// that the caller makes durable at its end.

#include "wince/ObjectStoreConnection.h"

namespace qel {

class BulkWrites {
 public:
  explicit BulkWrites(ObjectStoreConnection& connection) : connection_(connection) { connection_.SetBulkWrites(true); }
  ~BulkWrites() {
    try {
      connection_.SetBulkWrites(false);
    } catch (const StoreSqliteFailure&) {
      // Only a connection that fails every statement refuses the setting back.
    }
  }
  BulkWrites(const BulkWrites&) = delete;
  BulkWrites& operator=(const BulkWrites&) = delete;

 private:
  ObjectStoreConnection& connection_;
};

}  // namespace qel
