#pragma once
// An open database: the object behind a database handle. It reads, writes and deletes the
// database's records and keeps the handle's cursor in the sort order it was opened with.
//
// The cursor is a place in the sort order, not a record number: "on" a key and CEOID (the first
// record at or after it), "after" one (the first record beyond it), or at the end. So iteration
// goes on correctly while this or another process adds or deletes records: a deleted current
// record gives way to the next one, a record added further on is read in its turn.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wince/KernelObject.h"
#include "wince/ObjectStore.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/PropertyRecord.h"

namespace qel {

class DatabaseCursor : public KernelObject {
 public:
  // `orders` are the orders the database keeps (ObjectStoreCatalog::KeptOrders); `position` is
  // the one this handle reads in.
  DatabaseCursor(std::shared_ptr<ObjectStoreConnection> connection, CEOID database,
                 std::vector<SORTORDERSPECEX> orders, size_t position, bool autoIncrement);

  ObjectStoreConnection& Connection() { return *connection_; }
  const std::shared_ptr<ObjectStoreConnection>& SharedConnection() const { return connection_; }

  // The calls of the same names; each throws StoreFailure or StoreSqliteFailure on failure.
  CEOID Seek(DWORD seekType, DWORD_PTR value, WORD valueCount, LPDWORD index);
  CEOID Read(DWORD flags, LPWORD propertyCount, const CEPROPID* ids, LPBYTE* buffer,
             LPDWORD bufferSize);
  CEOID Write(CEOID record, WORD count, const CEPROPVAL* values);
  void Delete(CEOID record);

 private:
  enum class Place { kOn, kAfter, kEnd };
  struct Row {
    CEOID oid;
    std::string key;
  };
  // The ranges of the sort order the statements look in, each one a B-tree range: records of the
  // key given with a CEOID at or above, above or below the one given, and records of greater or
  // smaller keys.
  enum Range { kGroupFrom, kGroupAfter, kGroupBefore, kKeysAbove, kKeysBelow, kRangeCount };
  struct Statements {
    StoreStatement* rows[kRangeCount];    // the first record of the range, `offset` skipped
    StoreStatement* counts[kRangeCount];  // the number of records of the range, up to a limit
    StoreStatement* byOid;
    StoreStatement* total;
  };

  const SORTORDERSPECEX& Order() const { return orders_[position_]; }
  std::optional<Row> Find(Range range, std::string_view key, CEOID oid, std::int64_t offset,
                          std::string* properties = nullptr);
  std::int64_t Count(Range range, std::string_view key, CEOID oid, std::int64_t limit);
  std::optional<Row> Forward(bool inclusive, std::string_view key, CEOID oid, std::int64_t offset,
                             std::string* properties = nullptr);
  std::optional<Row> Backward(std::string_view key, CEOID oid, std::int64_t offset);
  // The record the cursor stands on, moved `offset` records on.
  std::optional<Row> Current(std::int64_t offset, std::string* properties = nullptr);
  std::optional<Row> SeekValue(DWORD seekType, std::string_view key, WORD valueCount);
  std::optional<Row> SeekMoving(DWORD seekType, LONG distance);
  DWORD IndexOf(const Row& row);
  std::int64_t RecordCount();

  std::vector<EncodedProperty> ExistingProperties(CEOID record);
  void StoreRecord(CEOID record, bool isNew, const std::vector<EncodedProperty>& properties);

  std::shared_ptr<ObjectStoreConnection> connection_;
  CEOID database_;
  std::vector<SORTORDERSPECEX> orders_;
  size_t position_;
  bool autoIncrement_;
  Statements statements_{};
  Place place_ = Place::kOn;
  std::string key_;  // with oid_ 0: the beginning
  CEOID oid_ = 0;
  std::string record_;                   // reused by every read
  std::vector<StoredProperty> decoded_;  // views into record_
};

}  // namespace qel
