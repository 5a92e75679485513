/*
 * Reads and writes the databases and sort_orders tables through the connection's cached
 * statements. Names are stored as little-endian UTF-16 blobs beside a case-folded key from
 * DatabaseNameKey, which the unique name_key column matches. Each database's sort orders are rows
 * by position: KeptOrders reads them and checks each property count through SortOrderOf, and
 * Database trims them to the stored sort_count. CreateDatabase runs its own write transaction; the
 * other writers run inside the caller's.
 */
#include "wince/ObjectStoreCatalog.h"

#include <QString>
#include <algorithm>
#include <chrono>

#include "wince/WideQString.h"

namespace qel {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeOfUnixEpoch = 116444736000000000;

// Nanoseconds since 1970 divided by 100, plus the offset; e.g. one second after the epoch gives
// 116444736010000000.
std::int64_t CurrentFileTime() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kFileTimeOfUnixEpoch + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

// Two bytes per unit, low byte first; e.g. 0x0041 becomes 0x41 0x00, so the result is twice the
// unit count and UnitsOf reverses it.
std::string LittleEndianUnits(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 * text.size());
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Pairs bytes low-first back into units; an odd trailing byte is dropped, and an empty blob gives
// an empty name.
std::u16string UnitsOf(std::string_view bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

// A sort order as stored. Its property count must be 1 to 3 (0 for the one order of a database
// created without sort orders); any other count is a damaged store, whose keys would be computed
// from property ids that are not there.
SORTORDERSPECEX SortOrderOf(StoreStatement& row, int first, bool ofDatabaseWithoutSortOrders) {
  // Columns from first on: version, key_flags, prop_count, then three prop/flags pairs, in the
  // order KeptOrders selects them.
  const std::int64_t count = row.Int64(first + 2);
  const bool countFits = ofDatabaseWithoutSortOrders ? count == 0 : count >= 1 && count <= CEDB_MAXSORTPROP;
  if (!countFits) {
    throw StoreSqliteFailure{SQLITE_CORRUPT, "a sort order has " + std::to_string(count) + " properties"};
  }
  SORTORDERSPECEX order{};
  order.wVersion = static_cast<WORD>(row.Int64(first));
  order.wKeyFlags = static_cast<WORD>(row.Int64(first + 1));
  order.wNumProps = static_cast<WORD>(count);
  // All three pairs are copied even past wNumProps; InsertSortOrder stores zeros in the unused
  // ones.
  for (int i = 0; i < CEDB_MAXSORTPROP; ++i) {
    order.rgPropID[i] = static_cast<CEPROPID>(row.Int64(first + 3 + 2 * i));
    order.rgdwFlags[i] = static_cast<DWORD>(row.Int64(first + 4 + 2 * i));
  }
  return order;
}

}  // namespace

// Case-folding before encoding gives names that differ only in case the same key, e.g. "Mail" and
// "MAIL".
std::string DatabaseNameKey(std::u16string_view name) {
  const QString folded = WideToQString(name).toCaseFolded();
  return LittleEndianUnits(std::u16string_view(reinterpret_cast<const char16_t*>(folded.utf16()),
                                               static_cast<size_t>(folded.size())));
}

std::vector<CEOID> ObjectStoreCatalog::DatabasesOfType(DWORD type) {
  StoreStatementRun run(connection_.Statement(
      "SELECT oid FROM databases WHERE ?1 = 0 OR type = ?1 ORDER BY oid"));
  run->Bind(1, type);
  std::vector<CEOID> oids;
  while (run->Step()) {
    oids.push_back(static_cast<CEOID>(run->Int64(0)));
  }
  return oids;
}

std::optional<DatabaseDescription> ObjectStoreCatalog::Database(CEOID oid) {
  DatabaseDescription description;
  {
    StoreStatementRun run(connection_.Statement(
        "SELECT name, type, db_flags, sort_count, record_count, size, modified FROM databases "
        "WHERE oid = ?1"));
    run->Bind(1, oid);
    if (!run->Step()) {
      return std::nullopt;
    }
    description.oid = oid;
    description.name = UnitsOf(run->Blob(0));
    description.type = static_cast<DWORD>(run->Int64(1));
    description.dbFlags = static_cast<DWORD>(run->Int64(2));
    // Clamped to 0..CEDB_MAXSORTORDER; this only sizes the vector, whose contents are replaced by
    // the kept orders below.
    description.sortOrders.resize(static_cast<size_t>(std::clamp<std::int64_t>(run->Int64(3), 0, CEDB_MAXSORTORDER)));
    description.recordCount = static_cast<DWORD>(std::max<std::int64_t>(run->Int64(4), 0));
    // A stored size beyond a DWORD reads as 0xFFFFFFFF, a negative one as 0.
    description.size = static_cast<DWORD>(std::clamp<std::int64_t>(run->Int64(5), 0, 0xFFFFFFFF));
    const auto modified = static_cast<std::uint64_t>(run->Int64(6));
    // The 64-bit count splits into low and high DWORDs; e.g. 0x0000000200000005 gives low 5, high
    // 2.
    description.modified = {static_cast<DWORD>(modified & 0xFFFFFFFF), static_cast<DWORD>(modified >> 32)};
  }
  const std::vector<SORTORDERSPECEX> kept = KeptOrders(oid);
  // A database created without sort orders has sort_count 0, so the one empty order KeptOrders
  // returns is dropped and sortOrders stays empty; otherwise at most sort_count kept orders are
  // copied.
  const size_t count = std::min(description.sortOrders.size(), kept.size());
  description.sortOrders.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
  return description;
}

std::optional<CEOID> ObjectStoreCatalog::DatabaseNamed(std::u16string_view name) {
  // The unique name_key column allows at most one matching row.
  StoreStatementRun run(connection_.Statement("SELECT oid FROM databases WHERE name_key = ?1"));
  run->BindBlob(1, DatabaseNameKey(name));
  if (!run->Step()) {
    return std::nullopt;
  }
  return static_cast<CEOID>(run->Int64(0));
}

std::optional<CEOID> ObjectStoreCatalog::RecordDatabase(CEOID record) {
  StoreStatementRun run(connection_.Statement("SELECT db FROM records WHERE oid = ?1"));
  run->Bind(1, record);
  if (!run->Step()) {
    return std::nullopt;
  }
  return static_cast<CEOID>(run->Int64(0));
}

std::vector<SORTORDERSPECEX> ObjectStoreCatalog::KeptOrders(CEOID database) {
  // The subquery hands every row the database's sort_count as column 9, so SortOrderOf knows
  // whether a zero-property order is allowed; only positions 0 to 3 are read, one for each key
  // column.
  StoreStatementRun run(connection_.Statement(
      "SELECT version, key_flags, prop_count, prop1, flags1, prop2, flags2, prop3, flags3, "
      "(SELECT sort_count FROM databases WHERE oid = ?1) "
      "FROM sort_orders WHERE db = ?1 AND position < 4 ORDER BY position"));
  run->Bind(1, database);
  std::vector<SORTORDERSPECEX> orders;
  while (run->Step()) {
    orders.push_back(SortOrderOf(*run, 0, run->Int64(9) == 0));
  }
  return orders;
}

CEOID ObjectStoreCatalog::CreateDatabase(const std::u16string& name, DWORD type, DWORD dbFlags,
                                         const std::vector<SORTORDERSPECEX>& sortOrders) {
  // The name check, oid allocation and inserts form one unit: a throw before Commit rolls them all
  // back, and inside a caller's transaction this becomes a savepoint.
  StoreTransaction transaction(connection_, StoreTransaction::Kind::kWrite);
  // Checked ahead of the UNIQUE name_key constraint, so a taken name gives ERROR_DUP_NAME and not
  // an SQLite constraint failure.
  if (DatabaseNamed(name)) {
    throw StoreFailure{ERROR_DUP_NAME};
  }
  const CEOID oid = connection_.AllocateOid();
  {
    StoreStatementRun insert(connection_.Statement(
        "INSERT INTO databases(oid, name, name_key, type, db_flags, sort_count, modified) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    insert->Bind(1, oid);
    insert->BindBlob(2, LittleEndianUnits(name));
    insert->BindBlob(3, DatabaseNameKey(name));
    insert->Bind(4, type);
    insert->Bind(5, dbFlags);
    // The count as given, 0 when none, even though one row is still inserted below for that case.
    insert->Bind(6, static_cast<std::int64_t>(sortOrders.size()));
    insert->Bind(7, CurrentFileTime());
    insert->Run();
  }
  std::vector<SORTORDERSPECEX> kept = sortOrders;
  // This zero-property row at position 0 is what KeptOrders returns for such a database, while
  // sort_count stays 0 so Database reports no orders.
  if (kept.empty()) {
    kept.push_back(SORTORDERSPECEX{SORTORDERSPECEX_VERSION, 0, 0, 0, {}, {}});
  }
  for (size_t position = 0; position < kept.size(); ++position) {
    InsertSortOrder(oid, position, kept[position]);
  }
  transaction.Commit();
  return oid;
}

void ObjectStoreCatalog::InsertSortOrder(CEOID database, size_t position, const SORTORDERSPECEX& order) {
  StoreStatementRun insert(connection_.Statement(
      "INSERT INTO sort_orders(db, position, version, key_flags, prop_count, prop1, flags1, "
      "prop2, flags2, prop3, flags3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
  insert->Bind(1, database);
  insert->Bind(2, static_cast<std::int64_t>(position));
  insert->Bind(3, order.wVersion);
  insert->Bind(4, order.wKeyFlags);
  insert->Bind(5, order.wNumProps);
  for (int i = 0; i < CEDB_MAXSORTPROP; ++i) {
    // Slots past wNumProps are written as 0, so leftover values in the caller's struct never reach
    // the store.
    const bool used = i < order.wNumProps;
    insert->Bind(6 + 2 * i, used ? order.rgPropID[i] : 0);
    insert->Bind(7 + 2 * i, used ? order.rgdwFlags[i] : 0);
  }
  insert->Run();
}

void ObjectStoreCatalog::ChangeDatabase(CEOID database, const std::u16string& name, DWORD type, DWORD dbFlags) {
  const std::optional<CEOID> named = DatabaseNamed(name);
  // A match on the same oid is let through, so a database can be renamed to another case of its
  // own name.
  if (named && *named != database) {
    throw StoreFailure{ERROR_DUP_NAME};
  }
  StoreStatementRun update(connection_.Statement(
      "UPDATE databases SET name = ?2, name_key = ?3, type = ?4, db_flags = ?5 WHERE oid = ?1"));
  update->Bind(1, database);
  update->BindBlob(2, LittleEndianUnits(name));
  update->BindBlob(3, DatabaseNameKey(name));
  update->Bind(4, type);
  update->Bind(5, dbFlags);
  update->Run();
}

void ObjectStoreCatalog::AppendSortOrders(CEOID database, const std::vector<SORTORDERSPECEX>& added) {
  // The new rows follow the existing ones: e.g. one kept order and two added go to positions 1 and
  // 2, and sort_count becomes 3.
  const size_t first = KeptOrders(database).size();
  for (size_t i = 0; i < added.size(); ++i) {
    InsertSortOrder(database, first + i, added[i]);
  }
  StoreStatementRun update(connection_.Statement("UPDATE databases SET sort_count = ?2 WHERE oid = ?1"));
  update->Bind(1, database);
  update->Bind(2, static_cast<std::int64_t>(first + added.size()));
  update->Run();
}

void ObjectStoreCatalog::NoteRecordChange(CEOID database, int countChange, std::int64_t sizeChange) {
  // max(..., 0) keeps the totals from going negative; e.g. record_count 1 with countChange -3
  // stores 0. Every call also stamps modified with the current time.
  StoreStatementRun update(connection_.Statement(
      "UPDATE databases SET record_count = max(record_count + ?2, 0), size = max(size + ?3, 0), "
      "modified = ?4 WHERE oid = ?1"));
  update->Bind(1, database);
  update->Bind(2, countChange);
  update->Bind(3, sizeChange);
  update->Bind(4, CurrentFileTime());
  update->Run();
}

}  // namespace qel
