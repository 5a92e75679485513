#pragma once
// An open database: the object behind a database handle. It reads, writes and deletes the
// database's records and keeps the handle's cursor in the sort order it was opened with.
//
// The cursor is a place in the sort order, not a record number: "on" a key and CEOID (the first
// record at or after it), "after" one (the first record beyond it), or at the end. So iteration
// goes on correctly while this or another process adds or deletes records: a deleted current
// record gives way to the next one, a record added further on is read in its turn.
//
// Seeks look in the sort order's index alone. Reading record after record, the cursor fetches
// the records ahead in one go (after a value seek the rest of the key found and one more, else a
// few, then more) and hands them out while the store's fingerprint (StoreVersion) shows that
// nothing was committed since; any change by any process makes it read afresh. A read of sort
// properties of fixed size alone is answered from the record's key.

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
  // The CEOID of the database.
  CEOID Database() const { return database_; }
  const std::shared_ptr<ObjectStoreConnection>& SharedConnection() const { return connection_; }

  // The calls of the same names; each throws StoreFailure or StoreSqliteFailure on failure.
  CEOID Seek(DWORD seekType, DWORD_PTR value, WORD valueCount, LPDWORD index);
  CEOID Read(DWORD flags, LPWORD propertyCount, const CEPROPID* ids, LPBYTE* buffer,
             LPDWORD bufferSize);
  CEOID Write(CEOID record, WORD count, const CEPROPVAL* values);
  void Delete(CEOID record);
  // SeekByValueReadingKey: a value seek and the values of sort properties of fixed size that the
  // key of the record found holds.
  CEOID SeekReadingKey(DWORD seekType, const CEPROPVAL* values, WORD valueCount, const CEPROPID* ids,
                       WORD idCount, CEPROPVAL* found);
  // ReadEveryRecord: every record in the sort order of this handle, read by one statement; the
  // number read.
  std::int64_t ReadEvery(const RecordVisit& visit);
  // ReadEveryStoredRecord: the same, each record in its stored form.
  std::int64_t ReadEveryStored(const StoredRecordVisit& visit);

 private:
  enum class Place { kOn, kAfter, kEnd };
  struct Row {
    CEOID oid = 0;
    std::string key;
    std::string record;
    bool loaded = false;  // the stored record was read with the key
  };
  // Where the statements look: one B-tree range of (key, CEOID) each, the records at or after a
  // key and CEOID, after them, or before them (in reverse).
  enum Range { kFrom, kAfter, kBefore, kRangeCount };
  struct Statements {
    StoreStatement* keys[kRangeCount];     // CEOID and key of the range's records: ?4 of them, ?5 skipped
    StoreStatement* records[kRangeCount];  // the same with the stored record
    StoreStatement* counts[kRangeCount];   // the number of the range's records, up to ?4
    // The records from the key ?2 on, with their stored records.
    StoreStatement* recordsFromKey;
    // The first record of the greatest key below ?2, keys of the same first ?3 bytes counting as
    // one key.
    StoreStatement* firstBelow;
    // The first record at or after the key ?2: a value seek's own look, with nothing to skip.
    StoreStatement* firstFrom;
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
  // A row to fill, with room from rows read before; rows no longer read ahead go back.
  Row SpareRow();
  void Recycle(std::vector<Row>& rows);
  // The row a statement stands on: CEOID, key and, with `withRecord`, the stored record.
  static void FillRow(const StoreStatement& statement, bool withRecord, Row& row);
  // Runs a statement of rows that binds ?1 to ?5 and adds the rows it gives.
  void Collect(StoreStatement& statement, bool withRecord, std::string_view key, CEOID oid, std::int64_t limit,
               std::int64_t offset, std::vector<Row>& rows);
  // Adds the records from a place on (with their stored records) whose keys lie below `end`, and
  // the one after them: at most kMostGroupReadAhead + 1.
  void CollectGroup(std::string_view key, CEOID oid, std::string_view end, std::vector<Row>& rows);
  std::int64_t Count(Range range, std::string_view key, CEOID oid, std::int64_t limit);
  // Up to `count` records from a place on, `offset` skipped.
  std::vector<Row> Following(bool inclusive, std::string_view key, CEOID oid, std::int64_t count,
                             std::int64_t offset, bool withRecord);
  // The seeks below add to `rows` the one record they find, its key alone read unless told, and
  // tell whether they found one.
  // The one record that a statement of a key (?2) and, above 0, a prefix length (?3) finds.
  bool First(StoreStatement& statement, std::string_view key, std::int64_t prefixLength, std::vector<Row>& rows);
  bool Forward(bool inclusive, std::string_view key, CEOID oid, std::int64_t offset, std::vector<Row>& rows);
  bool Backward(std::string_view key, CEOID oid, std::int64_t offset, std::vector<Row>& rows);
  // The record the cursor stands on, moved `offset` records on.
  bool Current(std::int64_t offset, std::vector<Row>& rows);
  // These three into the empty `rows`; a seek of a record by CEOID reads its stored record too.
  bool SeekValue(DWORD seekType, std::string_view key, WORD valueCount, std::vector<Row>& rows);
  bool SeekMoving(DWORD seekType, LONG distance, std::vector<Row>& rows);
  bool SeekRecord(CEOID record, std::vector<Row>& rows);
  // Moves to a record of the read ahead, when the store is unchanged since: false otherwise.
  bool SeekReadAhead(CEOID record);
  // Puts into the empty `rows` the first record of the key and the others of it (at most
  // kMostGroupReadAhead), and the one after them, with their stored records; none when no record
  // has the key.
  void FirstEqualWithItsKey(std::string_view key, std::vector<Row>& rows);
  DWORD IndexOf(const Row& row);
  std::int64_t RecordCount();

  // The record a read gives: from the records read ahead, or read now (with more ahead); with
  // `needsRecord`, one whose stored record was read.
  const Row* RecordToRead(bool needsRecord);
  bool CursorIsWhereReadAheadGoesOn() const;
  void FillReadAhead(const StoreVersion& before);
  // Decodes into decoded_ the properties a read asks for from the row's key alone; false when
  // the key does not hold them all.
  bool DecodeFromKey(const Row& row, WORD count, const CEPROPID* ids);

  // A stored record of this database: its stored form, its properties (pointing into it) and
  // its keys.
  struct Stored {
    std::string bytes;
    std::vector<StoredProperty> properties;
    std::vector<std::optional<std::string>> keys;  // none where the column is empty
  };
  void ReadStored(CEOID record, const std::vector<SORTORDERSPECEX>& orders, Stored& stored);
  // Writes the record: new (no `old`, and the CEOID it takes is answered), or over the stored one,
  // keyed in `orders`, those the database keeps now.
  CEOID StoreRecord(CEOID record, const Stored* old, const std::vector<StoredProperty>& properties,
                    const std::vector<SORTORDERSPECEX>& orders);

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
  // After a value seek: the first properties of the key found, which the next read ahead takes
  // whole (the records of one day, for instance); empty otherwise.
  std::string seekGroup_;
  std::vector<Row> spareRows_;
  std::vector<StoredProperty> decoded_;  // reused by every read
  std::vector<std::string> keyValues_;  // the values decoded_ points to when read from a key
  std::vector<const StoredProperty*> selected_;
  std::vector<CEPROPVAL> visitBuffer_;  // ReadEvery's read buffer, reused by every record
  // The key of a value seek, and a key's successor: room reused from seek to seek.
  std::string seekKey_;
  std::string successorKey_;
};

}  // namespace qel
