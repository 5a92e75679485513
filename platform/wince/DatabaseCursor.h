#pragma once
// An open database: the object behind a database handle. It reads, writes and deletes the
// database's records and keeps the handle's cursor in the sort order it was opened with.
//
// The cursor is a place in the sort order, not a record number: "on" a key and CEOID (the first
// record at or after it), "after" one (the first record beyond it), or at the end. So iteration
// goes on correctly while this or another process adds or deletes records: a deleted current
// record gives way to the next one, a record added further on is read in its turn.
//
// Reading record after record, the cursor fetches the records ahead in one go (a few, then more)
// and hands them out while the store's fingerprint (StoreVersion) shows that nothing was
// committed since; any change by any process makes it read afresh.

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
    std::string record;
  };
  // The ranges of the sort order the statements look in, each one a B-tree range: records of the
  // key given with a CEOID at or above, above or below the one given, and records of greater,
  // smaller, or equal and greater keys.
  enum Range { kGroupFrom, kGroupAfter, kGroupBefore, kKeysAbove, kKeysBelow, kKeysFrom, kRangeCount };
  struct Statements {
    StoreStatement* rows[kRangeCount];    // records of the range in order: ?4 of them, ?5 skipped
    StoreStatement* counts[kRangeCount];  // the number of records of the range, up to ?4
    StoreStatement* byOid;
    StoreStatement* total;
  };
  // Records read ahead, valid while the store's version stays `version` and the cursor stands
  // where the next of them follows.
  struct ReadAhead {
    bool usable = false;
    StoreVersion version;
    std::vector<Row> rows;
    size_t next = 0;
    bool reachesEnd = false;  // no record follows the last of them
    Place place = Place::kEnd;  // where the cursor stands when rows[next] is the one to read
    std::string key;
    CEOID oid = 0;
  };

  const SORTORDERSPECEX& Order() const { return orders_[position_]; }
  void Collect(Range range, std::string_view key, CEOID oid, std::int64_t limit, std::int64_t offset,
               std::vector<Row>& rows);
  std::int64_t Count(Range range, std::string_view key, CEOID oid, std::int64_t limit);
  // Up to `count` records from a place on, `offset` skipped, in one read of the store.
  std::vector<Row> Following(bool inclusive, std::string_view key, CEOID oid, std::int64_t count,
                             std::int64_t offset);
  std::optional<Row> Forward(bool inclusive, std::string_view key, CEOID oid, std::int64_t offset);
  std::optional<Row> Backward(std::string_view key, CEOID oid, std::int64_t offset);
  // The record the cursor stands on, moved `offset` records on.
  std::optional<Row> Current(std::int64_t offset);
  std::optional<Row> SeekValue(DWORD seekType, std::string_view key, WORD valueCount);
  std::optional<Row> SeekMoving(DWORD seekType, LONG distance);
  std::optional<Row> SeekRecord(CEOID record);
  DWORD IndexOf(const Row& row);
  std::int64_t RecordCount();

  // The record a read gives: from the records read ahead, or read now (with more ahead).
  const Row* RecordToRead();
  bool CursorIsWhereReadAheadGoesOn() const;
  void FillReadAhead(const StoreVersion& before);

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
  ReadAhead ahead_;
  int readsSinceSeek_ = 0;
  std::vector<StoredProperty> decoded_;  // reused by every read
  std::vector<const StoredProperty*> selected_;
};

}  // namespace qel
