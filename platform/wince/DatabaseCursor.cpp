#include "wince/DatabaseCursor.h"

#include <algorithm>
#include <utility>

#include "wince/ObjectStoreCatalog.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/SortKey.h"

namespace qel {

namespace {

// Above every key: keys begin with a tag byte of 0 to 2, or are empty.
const std::string kBeyondAllKeys = "\xFF";
// A seek's index is counted from the end when the record is at most this many from it.
constexpr std::int64_t kCountFromEndLimit = 4096;
// The most records read ahead at once, reached after a few reads (a whole database read at
// start-up takes them in a few looks).
constexpr std::int64_t kMostReadAhead = 256;
// The most records of one key read ahead after a value seek.
constexpr std::int64_t kMostGroupReadAhead = 128;
// Rows kept for the next read ahead, with the room of their texts.
constexpr std::size_t kMostSpareRows = kMostGroupReadAhead + 1;

std::string KeyColumn(size_t position) { return "k" + std::to_string(position); }

// The statements of one kept order; the column name comes from our own table, never from input.
std::string Sql(const char* pattern, const std::string& column) {
  std::string sql;
  for (const char* c = pattern; *c; ++c) {
    if (*c == '@') {
      sql += column;
    } else {
      sql += *c;
    }
  }
  return sql;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

DatabaseCursor::DatabaseCursor(std::shared_ptr<ObjectStoreConnection> connection, CEOID database,
                               std::vector<SORTORDERSPECEX> orders, size_t position, bool autoIncrement)
    : connection_(std::move(connection)),
      database_(database),
      orders_(std::move(orders)),
      position_(position),
      autoIncrement_(autoIncrement) {
  const std::string k = KeyColumn(position_);
  auto prepare = [&](const std::string& pattern) { return &connection_->Statement(Sql(pattern.c_str(), k)); };
  // Row values keep each range one stretch of the index (db, key, oid).
  const std::string records = " FROM records WHERE db = ?1 AND @ IS NOT NULL AND ";
  const char* conditions[kRangeCount] = {"(@, oid) >= (?2, ?3)", "(@, oid) > (?2, ?3)", "(@, oid) < (?2, ?3)"};
  const char* sequence[kRangeCount] = {"@, oid", "@, oid", "@ DESC, oid DESC"};
  for (int range = 0; range < kRangeCount; ++range) {
    const std::string rows = records + conditions[range] + " ORDER BY " + sequence[range] + " LIMIT ?4 OFFSET ?5";
    statements_.keys[range] = prepare("SELECT oid, @" + rows);
    statements_.records[range] = prepare("SELECT oid, @, props" + rows);
    statements_.counts[range] =
        prepare("SELECT count(*) FROM (SELECT 1" + records + conditions[range] + " LIMIT ?4)");
  }
  statements_.recordsFromKey = prepare("SELECT oid, @, props" + records + "@ >= ?2 ORDER BY @, oid");
  statements_.firstBelow = prepare("SELECT oid, @" + records + "@ >= substr((SELECT @" + records +
                                   "@ < ?2 ORDER BY @ DESC LIMIT 1), 1, ?3) ORDER BY @, oid LIMIT 1");
  statements_.firstFrom = prepare("SELECT oid, @" + records + "@ >= ?2 ORDER BY @, oid LIMIT 1");
  statements_.byOid = prepare("SELECT oid, @, props FROM records WHERE oid = ?1 AND db = ?2 AND @ IS NOT NULL");
  statements_.total = prepare("SELECT record_count FROM databases WHERE oid = ?1");
}

// ---- Finding records in the sort order.

DatabaseCursor::Row DatabaseCursor::SpareRow() {
  if (spareRows_.empty()) {
    return Row{};
  }
  Row row = std::move(spareRows_.back());
  spareRows_.pop_back();
  return row;
}

void DatabaseCursor::Recycle(std::vector<Row>& rows) {
  for (Row& row : rows) {
    if (spareRows_.size() >= kMostSpareRows) {
      break;
    }
    spareRows_.push_back(std::move(row));
  }
  rows.clear();
}

void DatabaseCursor::FillRow(const StoreStatement& statement, bool withRecord, Row& row) {
  row.oid = static_cast<CEOID>(statement.Int64(0));
  row.key.assign(statement.Blob(1));
  if (withRecord) {
    row.record.assign(statement.Blob(2));
  } else {
    row.record.clear();
  }
  row.loaded = withRecord;
}

void DatabaseCursor::Collect(StoreStatement& statement, bool withRecord, std::string_view key, CEOID oid,
                             std::int64_t limit, std::int64_t offset, std::vector<Row>& rows) {
  StoreStatementRun run(statement);
  run->Bind(1, database_);
  run->BindBlobInPlace(2, key);  // the key outlives this run
  run->Bind(3, oid);
  run->Bind(4, limit);
  run->Bind(5, offset);
  while (run->Step()) {
    FillRow(*run, withRecord, rows.emplace_back(SpareRow()));
  }
}

void DatabaseCursor::CollectGroup(std::string_view key, CEOID oid, std::string_view end, std::vector<Row>& rows) {
  constexpr auto kMostRows = static_cast<std::size_t>(kMostGroupReadAhead + 1);
  // A key's first record (CEOID 0: every CEOID is above it) needs no comparison of row values.
  StoreStatementRun run(oid == 0 ? *statements_.recordsFromKey : *statements_.records[kFrom]);
  run->Bind(1, database_);
  run->BindBlobInPlace(2, key);
  if (oid != 0) {
    run->Bind(3, oid);
    run->Bind(4, static_cast<std::int64_t>(kMostRows));
    run->Bind(5, 0);
  }
  // SQLite finds each row as it is stepped to: no row past the one after the group is looked at.
  while (rows.size() < kMostRows && run->Step()) {
    Row& row = rows.emplace_back(SpareRow());
    FillRow(*run, true, row);
    if (!(std::string_view(row.key) < end)) {
      break;
    }
  }
}

std::int64_t DatabaseCursor::Count(Range range, std::string_view key, CEOID oid, std::int64_t limit) {
  StoreStatementRun run(*statements_.counts[range]);
  run->Bind(1, database_);
  run->BindBlobInPlace(2, key);
  run->Bind(3, oid);
  run->Bind(4, limit);
  return run->Step() ? run->Int64(0) : 0;
}

std::vector<DatabaseCursor::Row> DatabaseCursor::Following(bool inclusive, std::string_view key, CEOID oid,
                                                           std::int64_t count, std::int64_t offset,
                                                           bool withRecord) {
  // No record has CEOID 0: "on" a key with CEOID 0 is the key's first record.
  const Range range = inclusive ? kFrom : kAfter;
  std::vector<Row> rows;
  Collect(withRecord ? *statements_.records[range] : *statements_.keys[range], withRecord, key, oid, count,
          offset, rows);
  return rows;
}

bool DatabaseCursor::First(StoreStatement& statement, std::string_view key, std::int64_t prefixLength,
                           std::vector<Row>& rows) {
  StoreStatementRun run(statement);
  run->Bind(1, database_);
  run->BindBlobInPlace(2, key);
  if (prefixLength > 0) {
    run->Bind(3, prefixLength);
  }
  if (!run->Step()) {
    return false;
  }
  FillRow(*run, false, rows.emplace_back(SpareRow()));
  return true;
}

bool DatabaseCursor::Forward(bool inclusive, std::string_view key, CEOID oid, std::int64_t offset,
                             std::vector<Row>& rows) {
  if (inclusive && oid == 0 && offset == 0) {
    // Every CEOID is above 0: the first record of a key or beyond it.
    return First(*statements_.firstFrom, key, 0, rows);
  }
  // No record has CEOID 0: "on" a key with CEOID 0 is the key's first record.
  const size_t before = rows.size();
  Collect(*statements_.keys[inclusive ? kFrom : kAfter], false, key, oid, 1, offset, rows);
  return rows.size() > before;
}

bool DatabaseCursor::Backward(std::string_view key, CEOID oid, std::int64_t offset, std::vector<Row>& rows) {
  const size_t before = rows.size();
  Collect(*statements_.keys[kBefore], false, key, oid, 1, offset, rows);
  return rows.size() > before;
}

bool DatabaseCursor::Current(std::int64_t offset, std::vector<Row>& rows) {
  return place_ != Place::kEnd && Forward(place_ == Place::kOn, key_, oid_, offset, rows);
}

std::int64_t DatabaseCursor::RecordCount() {
  StoreStatementRun run(*statements_.total);
  run->Bind(1, database_);
  return run->Step() ? run->Int64(0) : 0;
}

DWORD DatabaseCursor::IndexOf(const Row& row) {
  // No B-tree of SQLite counts its entries; count the shorter way, which is from the end for the
  // recent records a time recorder mostly looks at.
  const std::int64_t after = Count(kAfter, row.key, row.oid, kCountFromEndLimit);
  if (after < kCountFromEndLimit) {
    return static_cast<DWORD>(std::max<std::int64_t>(RecordCount() - 1 - after, 0));
  }
  return static_cast<DWORD>(Count(kBefore, row.key, row.oid, -1));
}

// ---- Seeking.

bool DatabaseCursor::SeekValue(DWORD seekType, std::string_view key, WORD valueCount, std::vector<Row>& rows) {
  // The one row found stays in `rows` only when it starts with the key.
  auto keepWhenEqual = [&](bool found) {
    if (found && StartsWith(rows.back().key, key)) {
      return true;
    }
    Recycle(rows);
    return false;
  };
  auto firstEqual = [&] { return keepWhenEqual(Forward(true, key, 0, 0, rows)); };
  auto smaller = [&] {
    if (const size_t group = FixedSortKeyPrefixLength(Order(), valueCount)) {
      // Every key's first properties have this length: one look in the index.
      return First(*statements_.firstBelow, key, static_cast<std::int64_t>(group), rows);
    }
    if (!Backward(key, 0, 0, rows)) {
      return false;
    }
    // The first record of that key.
    const std::string& nearest = rows.back().key;
    const std::string group = nearest.substr(0, SortKeyPrefixLength(Order(), nearest, valueCount));
    Recycle(rows);
    return Forward(true, group, 0, 0, rows);
  };
  switch (seekType) {
    case CEDB_SEEK_VALUEFIRSTEQUAL:
      return firstEqual();
    case CEDB_SEEK_VALUENEXTEQUAL:
      // One record on from the current one (which, after a read that moved on, is the next).
      return keepWhenEqual(Current(1, rows));
    case CEDB_SEEK_VALUESMALLER:
      return smaller();
    case CEDB_SEEK_VALUESMALLEROREQUAL:
      return firstEqual() || smaller();
    case CEDB_SEEK_VALUEGREATER:
      SortKeySuccessor(key, successorKey_);
      return Forward(true, successorKey_, 0, 0, rows);
    case CEDB_SEEK_VALUEGREATEROREQUAL:
      return Forward(true, key, 0, 0, rows);
    default:
      throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
}

bool DatabaseCursor::SeekMoving(DWORD seekType, LONG distance, std::vector<Row>& rows) {
  switch (seekType) {
    case CEDB_SEEK_BEGINNING:
      if (distance < 0) {
        throw StoreFailure{ERROR_INVALID_PARAMETER};
      }
      return Forward(true, "", 0, distance, rows);
    case CEDB_SEEK_END:
      if (distance < 0) {
        throw StoreFailure{ERROR_INVALID_PARAMETER};
      }
      return Backward(kBeyondAllKeys, 0, distance, rows);
    case CEDB_SEEK_CURRENT: {
      if (distance >= 0) {
        return Current(distance, rows);
      }
      const std::int64_t back = -std::int64_t{distance} - 1;
      if (!Current(0, rows)) {
        return Backward(kBeyondAllKeys, 0, back, rows);
      }
      const Row current = std::move(rows.back());
      rows.pop_back();
      return Backward(current.key, current.oid, back, rows);
    }
    default:
      throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
}

bool DatabaseCursor::SeekRecord(CEOID record, std::vector<Row>& rows) {
  StoreStatementRun run(*statements_.byOid);
  run->Bind(1, record);
  run->Bind(2, database_);
  if (!run->Step()) {
    return false;
  }
  FillRow(*run, true, rows.emplace_back(SpareRow()));
  return true;
}

bool DatabaseCursor::SeekReadAhead(CEOID record) {
  if (!ahead_.usable || !(ahead_.version == connection_->CurrentVersion())) {
    return false;
  }
  const auto found = std::find_if(ahead_.rows.begin(), ahead_.rows.end(),
                                  [&](const Row& row) { return row.oid == record && row.loaded; });
  if (found == ahead_.rows.end()) {
    return false;
  }
  place_ = Place::kOn;
  key_ = found->key;
  oid_ = found->oid;
  readsSinceSeek_ = 0;
  seekGroup_.clear();
  ahead_.next = static_cast<size_t>(found - ahead_.rows.begin());
  ahead_.place = place_;
  ahead_.key = key_;
  ahead_.oid = oid_;
  return true;
}

void DatabaseCursor::FirstEqualWithItsKey(std::string_view key, std::vector<Row>& rows) {
  SortKeySuccessor(key, successorKey_);
  CollectGroup(key, 0, successorKey_, rows);
  if (!rows.empty() && !StartsWith(rows.front().key, key)) {
    Recycle(rows);
  }
}

CEOID DatabaseCursor::Seek(DWORD seekType, DWORD_PTR value, WORD valueCount, LPDWORD index) {
  const bool byValue = seekType >= CEDB_SEEK_VALUESMALLER;
  // Seek values are checked before anything moves.
  if (byValue) {
    SeekSortKey(Order(), reinterpret_cast<const CEPROPVAL*>(value), valueCount, seekKey_);
  }
  const std::string_view valueKey = byValue ? std::string_view(seekKey_) : std::string_view();
  const auto distance = static_cast<LONG>(static_cast<DWORD>(value));
  // A record read ahead a moment ago (and found unchanged) is where it was.
  if (seekType == CEDB_SEEK_CEOID && !index && SeekReadAhead(static_cast<CEOID>(value))) {
    return oid_;
  }

  ahead_.usable = false;
  const StoreVersion before = connection_->CurrentVersion();
  // The index must count the same records the seek saw.
  std::optional<StoreTransaction> snapshot;
  if (index) {
    snapshot.emplace(*connection_, StoreTransaction::Kind::kRead);
  }
  // The record found, and the records read ahead with it: a first-equal seek is followed by the
  // reads of its key (a day's records, say), which come in the same look. They take the place
  // (and the room) of the records read ahead before.
  Recycle(ahead_.rows);
  std::vector<Row>& rows = ahead_.rows;
  if (seekType == CEDB_SEEK_VALUEFIRSTEQUAL) {
    FirstEqualWithItsKey(valueKey, rows);
  } else if (seekType == CEDB_SEEK_CEOID) {
    SeekRecord(static_cast<CEOID>(value), rows);
  } else if (byValue) {
    SeekValue(seekType, valueKey, valueCount, rows);
  } else {
    SeekMoving(seekType, distance, rows);
  }
  if (rows.empty()) {
    if (byValue) {
      place_ = Place::kEnd;
    }
    throw StoreFailure{ERROR_NO_MORE_ITEMS};
  }
  const Row& found = rows.front();
  if (index) {
    if (seekType == CEDB_SEEK_BEGINNING) {
      *index = static_cast<DWORD>(distance);
    } else if (seekType == CEDB_SEEK_END) {
      *index = static_cast<DWORD>(std::max<std::int64_t>(RecordCount() - 1 - distance, 0));
    } else {
      *index = IndexOf(found);
    }
    snapshot->Commit();
  }
  place_ = Place::kOn;
  key_ = found.key;
  oid_ = found.oid;
  readsSinceSeek_ = 0;
  // Any other value seek lands on the first record of its key too: the next read takes the
  // records of that key.
  seekGroup_.clear();
  if (byValue && seekType != CEDB_SEEK_VALUENEXTEQUAL && seekType != CEDB_SEEK_VALUEFIRSTEQUAL) {
    seekGroup_.assign(key_, 0, SortKeyPrefixLength(Order(), key_, valueCount));
  }
  // A read usually follows: the record found is the first one read ahead. It is labelled with
  // the version from before the seek, so that a change stored at any time since (during the
  // seek too) makes every later use of it, which compares the version first, read anew.
  ahead_.version = before;
  ahead_.usable = true;
  ahead_.next = 0;
  ahead_.reachesEnd = false;
  ahead_.place = place_;
  ahead_.key = key_;
  ahead_.oid = oid_;
  return oid_;
}

CEOID DatabaseCursor::SeekReadingKey(DWORD seekType, const CEPROPVAL* values, WORD valueCount,
                                     const CEPROPID* ids, WORD idCount, CEPROPVAL* found) {
  const SORTORDERSPECEX& order = Order();
  if (seekType < CEDB_SEEK_VALUESMALLER || seekType > CEDB_SEEK_VALUEGREATEROREQUAL || !ids || !found) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  for (WORD i = 0; i < idCount; ++i) {
    const CEPROPID* property = std::find(order.rgPropID, order.rgPropID + order.wNumProps, ids[i]);
    if (property == order.rgPropID + order.wNumProps || FixedValueSize(TypeFromPropID(ids[i])) == 0) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
  }
  const CEOID oid = Seek(seekType, reinterpret_cast<DWORD_PTR>(values), valueCount, nullptr);
  // The record found is the first one read ahead; values of fixed size are whole in its key.
  const std::string_view key = ahead_.rows.front().key;
  keyValues_.resize(1);
  for (WORD i = 0; i < idCount; ++i) {
    const auto position = static_cast<int>(std::find(order.rgPropID, order.rgPropID + order.wNumProps, ids[i]) -
                                           order.rgPropID);
    found[i] = CEPROPVAL{};
    found[i].propid = ids[i];
    switch (StoredValueInSortKey(order, key, position, keyValues_[0])) {
      case KeyedValue::kPresent:
        FillFixedValue(found[i].val, TypeFromPropID(ids[i]), keyValues_[0].data());
        break;
      case KeyedValue::kMissing:
        found[i].wFlags = CEDB_PROPNOTFOUND;
        break;
      case KeyedValue::kUnknown:
        throw StoreFailure{ERROR_INVALID_DATA};
    }
  }
  return oid;
}

// ---- Reading.

bool DatabaseCursor::CursorIsWhereReadAheadGoesOn() const {
  return ahead_.place == place_ && ahead_.oid == oid_ && ahead_.key == key_;
}

void DatabaseCursor::FillReadAhead(const StoreVersion& before) {
  Recycle(ahead_.rows);
  bool reachesEnd = false;
  if (!seekGroup_.empty() && place_ == Place::kOn) {
    // The rest of the key found and the record after it (at most kMostGroupReadAhead of them).
    // Whether a record follows them is not known: a key of more records goes on with the next
    // read ahead.
    SortKeySuccessor(seekGroup_, successorKey_);
    CollectGroup(key_, oid_, successorKey_, ahead_.rows);
  } else {
    // A few records at first, more as reading goes on; one at a time while the store keeps
    // changing under the reader (or its version cannot be known).
    const bool worthIt = before.known && !(ahead_.usable && !(ahead_.version == before));
    const std::int64_t count =
        worthIt ? std::min<std::int64_t>(kMostReadAhead, std::int64_t{1} << (2 * std::min(readsSinceSeek_, 4))) : 1;
    ahead_.rows = Following(place_ == Place::kOn, key_, oid_, count, 0, true);
    reachesEnd = static_cast<std::int64_t>(ahead_.rows.size()) < count;
  }
  seekGroup_.clear();
  ahead_.version = before;
  ahead_.usable = before == connection_->CurrentVersion();
  ahead_.next = 0;
  ahead_.reachesEnd = reachesEnd;
  ahead_.place = place_;
  ahead_.key = key_;
  ahead_.oid = oid_;
}

const DatabaseCursor::Row* DatabaseCursor::RecordToRead(bool needsRecord) {
  const StoreVersion now = connection_->CurrentVersion();
  const bool current = ahead_.usable && ahead_.version == now && CursorIsWhereReadAheadGoesOn();
  const bool exhausted = ahead_.next == ahead_.rows.size();
  if (!current || (exhausted && !ahead_.reachesEnd) ||
      (!exhausted && needsRecord && !ahead_.rows[ahead_.next].loaded)) {
    FillReadAhead(now);
  }
  return ahead_.next < ahead_.rows.size() ? &ahead_.rows[ahead_.next] : nullptr;
}

bool DatabaseCursor::DecodeFromKey(const Row& row, WORD count, const CEPROPID* ids) {
  const SORTORDERSPECEX& order = Order();
  keyValues_.resize(count);
  decoded_.clear();
  for (WORD i = 0; i < count; ++i) {
    const CEPROPID* property = std::find(order.rgPropID, order.rgPropID + order.wNumProps, ids[i]);
    if (property == order.rgPropID + order.wNumProps) {
      return false;
    }
    const auto position = static_cast<int>(property - order.rgPropID);
    switch (StoredValueInSortKey(order, row.key, position, keyValues_[i])) {
      case KeyedValue::kPresent:
        decoded_.push_back({ids[i], keyValues_[i]});
        break;
      case KeyedValue::kMissing:
        break;
      case KeyedValue::kUnknown:
        return false;
    }
  }
  return true;
}

CEOID DatabaseCursor::Read(DWORD flags, LPWORD propertyCount, const CEPROPID* ids, LPBYTE* buffer,
                           LPDWORD bufferSize) {
  if (place_ == Place::kEnd) {
    throw StoreFailure{ERROR_NO_MORE_ITEMS};
  }
  // Properties asked for by id may all be in the key (the record's sort properties).
  const Row* row = RecordToRead(!ids);
  if (!row) {
    throw StoreFailure{ERROR_NO_MORE_ITEMS};
  }
  if (!row->loaded && !DecodeFromKey(*row, *propertyCount, ids)) {
    row = RecordToRead(true);
    if (!row) {
      throw StoreFailure{ERROR_NO_MORE_ITEMS};
    }
  }
  if (row->loaded && ids) {
    DecodeRecordFor(row->record, ids, *propertyCount, decoded_);
  } else if (row->loaded) {
    DecodeRecord(row->record, decoded_);
  }

  selected_.clear();
  bool foundAny = !ids;
  if (ids) {
    for (WORD i = 0; i < *propertyCount; ++i) {
      auto match = std::find_if(decoded_.begin(), decoded_.end(),
                                [&](const StoredProperty& property) { return property.id == ids[i]; });
      selected_.push_back(match == decoded_.end() ? nullptr : &*match);
      foundAny = foundAny || match != decoded_.end();
    }
  } else {
    for (const StoredProperty& property : decoded_) {
      selected_.push_back(&property);
    }
  }
  const size_t needed = ReadBufferSize(selected_);
  if (buffer) {
    const bool mayGrow = flags & CEDB_ALLOWREALLOC;
    const size_t available = *buffer ? *bufferSize : 0;
    if (needed > available) {
      if (!mayGrow) {
        *bufferSize = static_cast<DWORD>(needed);
        throw StoreFailure{ERROR_INSUFFICIENT_BUFFER};
      }
      void* grown = LocalReAlloc(*buffer, std::max<size_t>(needed, 1), LMEM_MOVEABLE);
      if (!grown) {
        throw StoreFailure{ERROR_NOT_ENOUGH_MEMORY};
      }
      *buffer = static_cast<LPBYTE>(grown);
    }
    FillReadBuffer(*buffer, selected_, ids);
  }
  if (bufferSize) {
    *bufferSize = static_cast<DWORD>(needed);
  }
  if (!ids) {
    *propertyCount = static_cast<WORD>(selected_.size());
  }
  place_ = autoIncrement_ ? Place::kAfter : Place::kOn;
  key_ = row->key;
  oid_ = row->oid;
  if (autoIncrement_) {
    ++ahead_.next;
    ++readsSinceSeek_;
  }
  ahead_.place = place_;
  ahead_.key = key_;
  ahead_.oid = oid_;
  if (!foundAny) {
    SetLastError(ERROR_NO_DATA);
  }
  return oid_;
}

std::int64_t DatabaseCursor::ReadEvery(const RecordVisit& visit) {
  return ReadEveryStored([&](CEOID oid, std::string_view stored) {
    // A record damaged by another program gives its properties in front of the damage.
    DecodeRecord(stored, decoded_);
    selected_.clear();
    for (const StoredProperty& property : decoded_) {
      selected_.push_back(&property);
    }
    const size_t bytes = ReadBufferSize(selected_);
    visitBuffer_.resize(std::max<size_t>(1, (bytes + sizeof(CEPROPVAL) - 1) / sizeof(CEPROPVAL)));
    FillReadBuffer(reinterpret_cast<BYTE*>(visitBuffer_.data()), selected_, nullptr);
    visit(oid, visitBuffer_.data(), static_cast<WORD>(selected_.size()));
  });
}

std::int64_t DatabaseCursor::ReadEveryStored(const StoredRecordVisit& visit) {
  ahead_.usable = false;
  Recycle(ahead_.rows);
  const ObjectStoreConnection::OnePassRead onePass(*connection_);
  // From the first key on (every key is at or above the empty one); a statement reads the store
  // as it stood at its first step, however long the visits take.
  StoreStatementRun run(*statements_.recordsFromKey);
  run->Bind(1, database_);
  run->BindBlobInPlace(2, std::string_view());
  std::int64_t count = 0;
  std::string lastKey;
  CEOID lastOid = 0;
  while (run->Step()) {
    lastOid = static_cast<CEOID>(run->Int64(0));
    lastKey.assign(run->Blob(1));
    visit(lastOid, run->Blob(2));
    ++count;
  }
  // After the last record read, where reading them one by one would have left the cursor.
  place_ = Place::kAfter;
  key_ = std::move(lastKey);
  oid_ = lastOid;
  readsSinceSeek_ = 0;
  seekGroup_.clear();
  return count;
}

// ---- Writing.

void DatabaseCursor::ReadStored(CEOID record, const std::vector<SORTORDERSPECEX>& orders, Stored& stored) {
  StoreStatementRun run(connection_->Statement("SELECT props, k0, k1, k2, k3 FROM records WHERE oid = ?1 AND db = ?2"));
  run->Bind(1, record);
  run->Bind(2, database_);
  if (!run->Step()) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  stored.bytes.assign(run->Blob(0));
  for (size_t position = 0; position < orders.size(); ++position) {
    const int column = 1 + static_cast<int>(position);
    // A key that another program left out is written again.
    stored.keys.push_back(run->IsNull(column) ? std::nullopt : std::optional<std::string>(run->Blob(column)));
  }
  if (!DecodeRecord(stored.bytes, stored.properties)) {
    // Damaged by another program: rewriting it would lose what cannot be read.
    throw StoreFailure{ERROR_INVALID_DATA};
  }
}

CEOID DatabaseCursor::StoreRecord(CEOID record, const Stored* old, const std::vector<StoredProperty>& properties,
                                  const std::vector<SORTORDERSPECEX>& orders) {
  if (properties.size() > 0xFFFF) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  const std::string bytes = SerializeRecord(properties);
  if (bytes.size() > CEDB_MAXRECORDSIZE) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  std::vector<std::string> keys;
  for (size_t position = 0; position < orders.size(); ++position) {
    bool lacksNonNull = false;
    keys.push_back(RecordSortKey(orders[position], properties, &lacksNonNull));
    if (lacksNonNull) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    if (IsUniqueSortOrder(orders[position])) {
      StoreStatementRun twin(connection_->Statement(
          Sql("SELECT 1 FROM records WHERE db = ?1 AND @ IS NOT NULL AND @ = ?2 AND oid <> ?3 LIMIT 1",
              KeyColumn(position))));
      twin->Bind(1, database_);
      twin->BindBlob(2, keys.back());
      twin->Bind(3, record);
      if (twin->Step()) {
        throw StoreFailure{ERROR_ALREADY_EXISTS};
      }
    }
  }
  // A rewrite that keeps the record's place in every sort order leaves the indexes alone.
  const bool keysKept = old && std::equal(keys.begin(), keys.end(), old->keys.begin(), old->keys.end(),
                                          [](const std::string& key, const std::optional<std::string>& stored) {
                                            return stored && *stored == key;
                                          });
  // A new record takes its CEOID in the statement that writes it.
  static const std::string insert = std::string("INSERT INTO records(oid, db, props, k0, k1, k2, k3) VALUES (") +
                                    ObjectStoreConnection::kNewOid + ", ?2, ?3, ?4, ?5, ?6, ?7)";
  StoreStatementRun store(connection_->Statement(
      !old       ? insert.c_str()
      : keysKept ? "UPDATE records SET props = ?3 WHERE oid = ?1 AND db = ?2"
                 : "UPDATE records SET props = ?3, k0 = ?4, k1 = ?5, k2 = ?6, k3 = ?7 WHERE oid = ?1 AND db = ?2"));
  if (old) {
    store->Bind(1, record);
  }
  store->Bind(2, database_);
  store->BindBlobInPlace(3, bytes);
  if (!keysKept) {
    for (size_t position = 0; position < keys.size(); ++position) {
      store->BindBlobInPlace(4 + static_cast<int>(position), keys[position]);
    }
  }
  store->Run();
  if (!old) {
    record = connection_->InsertedOid();
  }
  const std::int64_t oldSize = old ? static_cast<std::int64_t>(old->bytes.size()) : 0;
  ObjectStoreCatalog(*connection_).NoteRecordChange(database_, old ? 0 : 1,
                                                    static_cast<std::int64_t>(bytes.size()) - oldSize);
  return record;
}

CEOID DatabaseCursor::Write(CEOID record, WORD count, const CEPROPVAL* values) {
  if (count == 0 || !values) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  // The values in their stored form, checked before anything is written.
  const std::vector<std::string> encoded = EncodeValues(values, count);

  StoreTransaction transaction(*connection_, StoreTransaction::Kind::kWrite);
  // The orders of the moment: another handle may have added one since this one was opened.
  const std::vector<SORTORDERSPECEX> orders = ObjectStoreCatalog(*connection_).KeptOrders(database_);
  std::optional<Stored> old;
  std::vector<StoredProperty> properties;
  if (record != 0) {
    old.emplace();
    ReadStored(record, orders, *old);
    properties = old->properties;
  }
  ApplyValues(properties, values, count, encoded);
  InjectStoreWriteFault(StoreWriteStep::kWriteRecord);
  record = StoreRecord(record, old ? &*old : nullptr, properties, orders);
  transaction.Commit();
  return record;
}

void DatabaseCursor::Delete(CEOID record) {
  StoreTransaction transaction(*connection_, StoreTransaction::Kind::kWrite);
  std::int64_t size = 0;
  {
    StoreStatementRun stored(connection_->Statement("SELECT length(props) FROM records WHERE oid = ?1 AND db = ?2"));
    stored->Bind(1, record);
    stored->Bind(2, database_);
    if (!stored->Step()) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    size = stored->Int64(0);
  }
  InjectStoreWriteFault(StoreWriteStep::kDeleteRecord);
  {
    StoreStatementRun erase(connection_->Statement("DELETE FROM records WHERE oid = ?1"));
    erase->Bind(1, record);
    erase->Run();
  }
  connection_->RetireOid(record);
  ObjectStoreCatalog(*connection_).NoteRecordChange(database_, -1, -size);
  transaction.Commit();
}

}  // namespace qel
