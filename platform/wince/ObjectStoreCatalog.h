#pragma once
// The databases of the object store: their names, types, flags, sort orders and running totals.
// Every call runs on the caller's connection, under its mutex.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wince/ObjectStore.h"
#include "wince/ObjectStoreConnection.h"

namespace qel {

struct DatabaseDescription {
  CEOID oid = 0;
  std::u16string name;
  DWORD type = 0;
  DWORD dbFlags = 0;
  std::vector<SORTORDERSPECEX> sortOrders;  // as created, 0 to CEDB_MAXSORTORDER
  DWORD recordCount = 0;
  DWORD size = 0;
  FILETIME modified{};
};

class ObjectStoreCatalog {
 public:
  explicit ObjectStoreCatalog(ObjectStoreConnection& connection) : connection_(connection) {}

  // The databases of a type (0: all), in creation order.
  std::vector<CEOID> DatabasesOfType(DWORD type);
  std::optional<DatabaseDescription> Database(CEOID oid);
  // By name, ignoring case.
  std::optional<CEOID> DatabaseNamed(std::u16string_view name);
  // The database of a record.
  std::optional<CEOID> RecordDatabase(CEOID record);

  // The orders the records of a database are kept in: its sort orders, or for a database
  // created without any, one order of no properties (the order the records were added in).
  // Throws StoreSqliteFailure(SQLITE_CORRUPT) for a sort order without 1 to 3 properties: the
  // store is damaged.
  std::vector<SORTORDERSPECEX> KeptOrders(CEOID database);

  // Creates a database; the sort orders must have been checked. Throws StoreFailure
  // (ERROR_DUP_NAME when the name, ignoring case, is taken).
  CEOID CreateDatabase(const std::u16string& name, DWORD type, DWORD dbFlags,
                       const std::vector<SORTORDERSPECEX>& sortOrders);

  // Gives a database another name, type and flags; inside a write transaction. Throws
  // StoreFailure (ERROR_DUP_NAME when another database has the name, ignoring case).
  void ChangeDatabase(CEOID database, const std::u16string& name, DWORD type, DWORD dbFlags);
  // Adds sort orders, checked, after those a database created with sort orders has; inside the
  // write transaction that keys its records in them.
  void AppendSortOrders(CEOID database, const std::vector<SORTORDERSPECEX>& added);

  // Keeps a database's record count, size and last change up to date; inside the write.
  void NoteRecordChange(CEOID database, int countChange, std::int64_t sizeChange);

 private:
  void InsertSortOrder(CEOID database, size_t position, const SORTORDERSPECEX& order);

  ObjectStoreConnection& connection_;
};

// The text compared when names are compared ignoring case.
std::string DatabaseNameKey(std::u16string_view name);

}  // namespace qel
