/*
 * Provides the object store database calls on an ObjectStoreConnection for the data folder.
 * OnStore opens that connection; OnDatabase reaches it through the DatabaseCursor behind an open
 * handle. Both run the work inside Guarded, which holds the connection's mutex and turns
 * StoreFailure, SQLite failures and allocation failures into the last error and a failure value.
 * Names and sort order specs are checked here before ObjectStoreCatalog reads or changes anything.
 * Adding sort orders can key records in groups, each group in its own write transaction, and falls
 * back to a single transaction when another connection commits in between.
 */
#include "wince/ObjectStore.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wince/BulkWrites.h"
#include "wince/DatabaseCursor.h"
#include "wince/ObjectStoreCatalog.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/SortKey.h"
#include "wince/SortOrderKeying.h"

namespace qel {

namespace {

// The handle of CeFindFirstDatabaseEx: the databases found when the enumeration started.
class DatabaseEnumeration : public KernelObject {
 public:
  // The list is taken when the enumeration starts, so databases created afterwards are not
  // returned.
  explicit DatabaseEnumeration(std::vector<CEOID> oids) : oids_(std::move(oids)) {}
  // Each oid is returned once, in the order stored; after the last one, every call gives 0.
  CEOID Next() { return next_ < oids_.size() ? oids_[next_++] : 0; }

 private:
  std::vector<CEOID> oids_;
  size_t next_ = 0;
};

// A null volume GUID means the object store, and so does the system GUID; callers refuse any other
// volume.
bool IsObjectStore(const CEGUID* volume) { return !volume || CHECK_SYSTEMGUID(volume); }

// Runs `body` on the connection under its mutex and turns failures into the last error.
template <typename Result, typename Body>
Result Guarded(ObjectStoreConnection& connection, Result failure, bool writing, Body&& body) {
  // The connection's mutex is held for the whole body, including the usability check, so calls on
  // one connection from several threads run one at a time.
  std::lock_guard guard(connection.Mutex());
  try {
    connection.CheckUsable();
    return body();
  } catch (const StoreFailure& error) {
    SetLastError(error.code);
  } catch (const StoreSqliteFailure& error) {
    // ErrorFor is told whether the call writes, together with the SQLite failure, and picks the
    // error from both.
    SetLastError(connection.ErrorFor(error, writing));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return failure;
}

// `body` on the store of the data folder.
template <typename Result, typename Body>
Result OnStore(Result failure, bool writing, Body&& body) {
  std::shared_ptr<ObjectStoreConnection> connection;
  try {
    // The connection is obtained outside Guarded, since there is nothing to lock yet; its failures
    // become the last error here.
    connection = ObjectStoreConnection::ForDataFolder();
  } catch (const StoreFailure& error) {
    SetLastError(error.code);
    return failure;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
  // body receives the shared_ptr itself, so a cursor built from it, as in CeOpenDatabaseEx2,
  // shares ownership of the connection.
  return Guarded(*connection, failure, writing, [&] { return body(connection); });
}

// `body` on the open database behind a handle of this process.
template <typename Result, typename Body>
Result OnDatabase(HANDLE handle, Result failure, bool writing, Body&& body) {
  DatabaseCursor* cursor = HandleObject<DatabaseCursor>(handle);
  if (!cursor) {
    return failure;
  }
  // A cursor whose connection does not belong to this process is refused with ERROR_INVALID_HANDLE
  // before its mutex is taken.
  if (!cursor->Connection().BelongsToThisProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  return Guarded(cursor->Connection(), failure, writing, [&] { return body(*cursor); });
}

// A name of 1 to 31 characters, read without passing CEDB_MAXDBASENAMELEN characters.
std::u16string CheckedName(const WCHAR* name) {
  std::u16string text;
  // Reads at most CEDB_MAXDBASENAMELEN units. Example: "Abc\0" returns "Abc" on reaching the
  // terminator at i == 3; the longest accepted name has CEDB_MAXDBASENAMELEN - 1 units, with its
  // terminator in the last slot read.
  for (size_t i = 0; name && i < CEDB_MAXDBASENAMELEN; ++i) {
    if (name[i] == 0) {
      if (text.empty()) {
        break;
      }
      return text;
    }
    text += name[i];
  }
  // Reached for a null pointer, an empty name, or a name with no terminator within the limit.
  throw StoreFailure{ERROR_INVALID_PARAMETER};
}

std::vector<SORTORDERSPECEX> CheckedSortOrders(const CEDBASEINFOEX& info) {
  std::vector<SORTORDERSPECEX> orders;
  // Without CEDB_VALIDSORTSPEC the specs are not read at all, and no sort orders are requested.
  if (!(info.dwFlags & CEDB_VALIDSORTSPEC)) {
    return orders;
  }
  if (info.wNumSortOrder > CEDB_MAXSORTORDER) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  for (WORD i = 0; i < info.wNumSortOrder; ++i) {
    const SORTORDERSPECEX& order = info.rgSortSpecs[i];
    if (order.wVersion != SORTORDERSPECEX_VERSION || order.wNumProps == 0 ||
        order.wNumProps > CEDB_MAXSORTPROP) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    // The copy starts zeroed and takes only the first wNumProps ids and flags, so no slot beyond
    // them carries anything from the caller.
    SORTORDERSPECEX kept{};
    kept.wVersion = order.wVersion;
    kept.wNumProps = order.wNumProps;
    kept.wKeyFlags = order.wKeyFlags;
    for (WORD p = 0; p < order.wNumProps; ++p) {
      // A single unsortable property type refuses the whole call before any caller changes the
      // catalog.
      if (!IsSortableType(TypeFromPropID(order.rgPropID[p]))) {
        throw StoreFailure{ERROR_INVALID_PARAMETER};
      }
      kept.rgPropID[p] = order.rgPropID[p];
      kept.rgdwFlags[p] = order.rgdwFlags[p];
    }
    orders.push_back(kept);
  }
  return orders;
}

bool SameSortOrder(const SORTORDERSPECEX& a, const SORTORDERSPECEX& b) {
  // wVersion is not compared. Properties are compared position by position, so the same properties
  // in another order form a different sort order.
  if (a.wNumProps != b.wNumProps || a.wKeyFlags != b.wKeyFlags) {
    return false;
  }
  // The loop also stops at CEDB_MAXSORTPROP, because CeOpenDatabaseEx2 compares a caller's pSort
  // whose wNumProps has not been checked.
  for (WORD i = 0; i < a.wNumProps && i < CEDB_MAXSORTPROP; ++i) {
    if (a.rgPropID[i] != b.rgPropID[i] || a.rgdwFlags[i] != b.rgdwFlags[i]) {
      return false;
    }
  }
  return true;
}

// The sort orders that `wanted` adds after those the database has; the ones it has must stay as
// they are, in their places.
std::vector<SORTORDERSPECEX> AddedSortOrders(const DatabaseDescription& database,
                                             const std::vector<SORTORDERSPECEX>& wanted) {
  const std::vector<SORTORDERSPECEX>& kept = database.sortOrders;
  const bool keepsThem = wanted.size() >= kept.size() &&
                         std::equal(kept.begin(), kept.end(), wanted.begin(), SameSortOrder);
  // Example: with A,B kept, wanting A,B,C gives {C} and wanting A,B gives {}. Wanting B,A or only
  // A throws ERROR_SHARING_VIOLATION. A database with no orders cannot gain any later.
  if (!keepsThem || (kept.empty() && !wanted.empty())) {
    throw StoreFailure{ERROR_SHARING_VIOLATION};
  }
  return {wanted.begin() + static_cast<std::ptrdiff_t>(kept.size()), wanted.end()};
}

void FillDatabaseInfo(CEDBASEINFOEX& info, const DatabaseDescription& database) {
  // Zeroing first means the name is terminated: copy writes at most CEDB_MAXDBASENAMELEN - 1 units
  // and adds no terminator itself.
  info = CEDBASEINFOEX{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  info.wNumSortOrder = static_cast<WORD>(database.sortOrders.size());
  // dbFlags was masked to the high 16 bits when it was stored, and is returned ORed into dwFlags
  // next to the validity bits.
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME |
                 CEDB_VALIDDBFLAGS | database.dbFlags;
  database.name.copy(info.szDbaseName, CEDB_MAXDBASENAMELEN - 1);
  info.dwDbaseType = database.type;
  info.dwNumRecords = database.recordCount;
  info.dwSize = database.size;
  info.ftLastModified = database.modified;
  // Every stored order is copied; their number stayed within CEDB_MAXSORTORDER because each create
  // or addition here checked the whole wanted list.
  for (size_t i = 0; i < database.sortOrders.size(); ++i) {
    info.rgSortSpecs[i] = database.sortOrders[i];
  }
}

}  // namespace

}  // namespace qel

using qel::DatabaseCursor;
using qel::ObjectStoreCatalog;
using qel::ObjectStoreConnection;
using qel::StoreFailure;

HANDLE CeFindFirstDatabaseEx(PCEGUID pguid, DWORD dwDbaseType) {
  if (!qel::IsObjectStore(pguid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return qel::OnStore(INVALID_HANDLE_VALUE, false, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
    std::vector<CEOID> oids = ObjectStoreCatalog(*store).DatabasesOfType(dwDbaseType);
    return qel::RegisterHandle(std::make_unique<qel::DatabaseEnumeration>(std::move(oids)));
  });
}

CEOID CeFindNextDatabase(HANDLE hEnum) {
  auto* enumeration = qel::HandleObject<qel::DatabaseEnumeration>(hEnum);
  if (!enumeration) {
    return 0;
  }
  const CEOID oid = enumeration->Next();
  if (oid == 0) {
    // Both the end of the list and an unknown handle give 0; only the end sets ERROR_NO_MORE_ITEMS
    // here.
    SetLastError(ERROR_NO_MORE_ITEMS);
  }
  return oid;
}

CEOID CeFindNextDatabaseEx(HANDLE hEnum, PCEGUID pguid) {
  const CEOID oid = CeFindNextDatabase(hEnum);
  if (oid != 0 && pguid) {
    // Every oid found here lies in the object store, so the volume reported is the system GUID.
    CREATE_SYSTEMGUID(pguid);
  }
  return oid;
}

BOOL CeOidGetInfoEx2(PCEGUID pguid, CEOID oid, CEOIDINFOEX* oidInfo) {
  if (!qel::IsObjectStore(pguid) || !oidInfo || oidInfo->wVersion != CEOIDINFOEX_VERSION || oid == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return qel::OnStore(FALSE, false, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
    ObjectStoreCatalog catalog(*store);
    // An oid is looked up first as a database and then as a record; if it is neither, the call
    // fails with ERROR_INVALID_PARAMETER.
    if (std::optional<qel::DatabaseDescription> database = catalog.Database(oid)) {
      oidInfo->wObjType = OBJTYPE_DATABASE;
      qel::FillDatabaseInfo(oidInfo->infDatabase, *database);
      return TRUE;
    }
    if (std::optional<CEOID> parent = catalog.RecordDatabase(oid)) {
      oidInfo->wObjType = OBJTYPE_RECORD;
      oidInfo->infRecord.oidParent = *parent;
      return TRUE;
    }
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  });
}

CEOID CeCreateDatabaseEx2(PCEGUID pguid, CEDBASEINFOEX* pInfo) {
  if (!qel::IsObjectStore(pguid) || !pInfo || pInfo->wVersion != CEDBASEINFOEX_VERSION ||
      !(pInfo->dwFlags & CEDB_VALIDNAME)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return qel::OnStore(CEOID{0}, true, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
    const std::u16string name = qel::CheckedName(pInfo->szDbaseName);
    const std::vector<SORTORDERSPECEX> orders = qel::CheckedSortOrders(*pInfo);
    const DWORD type = (pInfo->dwFlags & CEDB_VALIDTYPE) ? pInfo->dwDbaseType : 0;
    // Without CEDB_VALIDTYPE the type is 0. With CEDB_VALIDDBFLAGS only the high 16 bits of
    // dwFlags become database flags; for example, 0x0001000F gives 0x00010000.
    const DWORD dbFlags = (pInfo->dwFlags & CEDB_VALIDDBFLAGS) ? (pInfo->dwFlags & 0xFFFF0000u) : 0;
    return ObjectStoreCatalog(*store).CreateDatabase(name, type, dbFlags, orders);
  });
}

HANDLE CeOpenDatabaseEx2(PCEGUID pguid, PCEOID poid, LPWSTR lpszName, SORTORDERSPECEX* pSort,
                         DWORD dwFlags, CENOTIFYREQUEST* pRequest) {
  // With *poid equal to 0 the database is looked up by lpszName, so one of the two must be given.
  if (!qel::IsObjectStore(pguid) || !poid || (*poid == 0 && !lpszName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Change notification requests are refused before the store is opened.
  if (pRequest) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  return qel::OnStore(INVALID_HANDLE_VALUE, false, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
    ObjectStoreCatalog catalog(*store);
    CEOID oid = *poid;
    if (oid == 0) {
      std::optional<CEOID> named = catalog.DatabaseNamed(qel::CheckedName(lpszName));
      if (!named) {
        throw StoreFailure{ERROR_FILE_NOT_FOUND};
      }
      oid = *named;
    }
    std::optional<qel::DatabaseDescription> database = catalog.Database(oid);
    if (!database) {
      throw StoreFailure{ERROR_FILE_NOT_FOUND};
    }
    std::vector<SORTORDERSPECEX> kept = catalog.KeptOrders(oid);
    // The cursor is never built on an empty list of kept orders; that case counts as a damaged
    // database.
    if (kept.empty()) {
      throw StoreFailure{ERROR_BADDB};
    }
    size_t position = 0;
    // Without pSort the cursor reads by the first order. With pSort, it must equal one of the
    // database's orders; for example, orders A,B with pSort B give position 1.
    if (pSort) {
      while (position < database->sortOrders.size() && !qel::SameSortOrder(database->sortOrders[position], *pSort)) {
        ++position;
      }
      if (position == database->sortOrders.size()) {
        throw StoreFailure{ERROR_INVALID_PARAMETER};
      }
    }
    // The cursor holds the shared connection, and CEDB_AUTOINCREMENT is passed on as a flag.
    auto cursor = std::make_unique<DatabaseCursor>(store, oid, std::move(kept), position,
                                                   (dwFlags & CEDB_AUTOINCREMENT) != 0);
    *poid = oid;
    return qel::RegisterHandle(std::move(cursor));
  });
}

BOOL CeSetDatabaseInfoEx2(PCEGUID pguid, CEOID oidDbase, CEDBASEINFOEX* pNewInfo) {
  // Runs the same work as the progress variant, with an empty progress callback.
  return qel::SetDatabaseInfoTellingProgress(pguid, oidDbase, pNewInfo, {});
}

BOOL qel::SetDatabaseInfoTellingProgress(PCEGUID pguid, CEOID oidDbase, CEDBASEINFOEX* pNewInfo,
                                         const SortOrderProgress& progress, const StoredRecordChange& change) {
  if (!IsObjectStore(pguid) || !pNewInfo || pNewInfo->wVersion != CEDBASEINFOEX_VERSION || oidDbase == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return OnStore(FALSE, true, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
    ObjectStoreCatalog catalog(*store);
    // One write transaction covers the lookup, the field changes and the keying of every record;
    // Commit is reached only if every step succeeds.
    StoreTransaction transaction(*store, StoreTransaction::Kind::kWrite);
    std::optional<DatabaseDescription> database = catalog.Database(oidDbase);
    if (!database) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    const DWORD flags = pNewInfo->dwFlags;
    // Each field that is not flagged valid keeps the database's current value.
    const std::u16string name = (flags & CEDB_VALIDNAME) ? CheckedName(pNewInfo->szDbaseName) : database->name;
    const DWORD type = (flags & CEDB_VALIDTYPE) ? pNewInfo->dwDbaseType : database->type;
    const DWORD dbFlags = (flags & CEDB_VALIDDBFLAGS) ? (flags & 0xFFFF0000u) : database->dbFlags;
    // The new specs are checked, and must begin with the existing orders unchanged, before
    // anything is written.
    const std::vector<SORTORDERSPECEX> added =
        (flags & CEDB_VALIDSORTSPEC) ? AddedSortOrders(*database, CheckedSortOrders(*pNewInfo))
                                     : std::vector<SORTORDERSPECEX>{};
    catalog.ChangeDatabase(oidDbase, name, type, dbFlags);
    if (!added.empty()) {
      catalog.AppendSortOrders(oidDbase, added);
      // Records are keyed from the position of the first added order, database->sortOrders.size(),
      // and a nonzero size change is then noted on the database.
      const std::int64_t sizeChange = SortOrderKeying(*store, oidDbase, catalog.KeptOrders(oidDbase))
                                          .KeyRecords(database->sortOrders.size(), database->recordCount, progress, change);
      if (sizeChange != 0) {
        catalog.NoteRecordChange(oidDbase, 0, sizeChange);
      }
    }
    transaction.Commit();
    return TRUE;
  });
}

namespace qel {

namespace {

// How a group-by-group addition of sort orders ended: failed, done, or left to the change in one
// transaction (another connection wrote meanwhile, or there was nothing to key).
enum class GroupedAddition { kFailed, kAdded, kLeftToOneTransaction };

// The records of the database keyed in `orders` from position `first` on (and rewritten), a group
// per transaction: false when another connection committed between two of them.
bool KeyInGroups(ObjectStoreConnection& store, CEOID database, const std::vector<SORTORDERSPECEX>& orders,
                 size_t first, std::int64_t total, const SortOrderProgress& progress,
                 const StoredRecordChange& change, std::int64_t& otherCommits) {
  const BulkWrites bulk(store);
  SortOrderKeying keying(store, database, orders);
  // after and done are passed to every KeyNextGroup call and carried from one group to the next.
  CEOID after = 0;
  std::int64_t done = 0;
  for (bool more = true; more;) {
    StoreTransaction transaction(store, StoreTransaction::Kind::kWrite);
    // The count of other connections' commits read with the orders is compared again at the start
    // of every group's transaction.
    if (store.OtherCommits() != otherCommits) {
      return false;  // every record is keyed again in one transaction: the rest need not be now
    }
    std::int64_t sizeChange = 0;
    more = keying.KeyNextGroup(first, change, after, done, sizeChange);
    if (sizeChange != 0) {
      ObjectStoreCatalog(store).NoteRecordChange(database, 0, sizeChange);
    }
    transaction.Commit();
    // Example: with total 100, a group that brings done to 120 while more records remain reports
    // 99; with total 0 it reports 0.
    if (more && progress) {
      // The end is told once the orders are added; records that another program added without
      // counting them may take it past the total.
      progress(std::min(done, std::max<std::int64_t>(total - 1, 0)), total);
    }
  }
  return true;
}

GroupedAddition AddInGroups(ObjectStoreConnection& store, CEOID database, const CEDBASEINFOEX& info,
                            const SortOrderProgress& progress, const StoredRecordChange& change) {
  std::optional<DatabaseDescription> description;
  std::vector<SORTORDERSPECEX> added;
  std::int64_t otherCommits = 0;
  {
    // One read transaction gives a single view of the description, the checked new orders and the
    // commit count that later groups compare against.
    StoreTransaction transaction(store, StoreTransaction::Kind::kRead);
    description = ObjectStoreCatalog(store).Database(database);
    if (!description) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    added = AddedSortOrders(*description, CheckedSortOrders(info));
    otherCommits = store.OtherCommits();
  }
  // With no orders to add there is nothing to key in groups, so the single-transaction call
  // finishes the work.
  if (added.empty()) {
    return GroupedAddition::kLeftToOneTransaction;
  }
  // first is the index in orders where the added orders begin.
  const size_t first = description->sortOrders.size();
  std::vector<SORTORDERSPECEX> orders = description->sortOrders;
  orders.insert(orders.end(), added.begin(), added.end());
  if (!KeyInGroups(store, database, orders, first, description->recordCount, progress, change, otherCommits)) {
    return GroupedAddition::kLeftToOneTransaction;
  }
  // The orders are appended only in a final write transaction that still finds no commits from
  // other connections; otherwise the whole addition is redone in one transaction.
  StoreTransaction transaction(store, StoreTransaction::Kind::kWrite);
  if (store.OtherCommits() != otherCommits) {
    return GroupedAddition::kLeftToOneTransaction;
  }
  ObjectStoreCatalog catalog(store);
  catalog.AppendSortOrders(database, added);
  // The uniqueness check runs in the same transaction, so if it throws, Commit is never reached
  // and the orders are not appended.
  SortOrderKeying(store, database, orders).CheckUniqueOrders(first);
  transaction.Commit();
  if (progress) {
    progress(description->recordCount, description->recordCount);
  }
  return GroupedAddition::kAdded;
}

}  // namespace

}  // namespace qel

BOOL qel::AddSortOrdersInGroups(CEOID oidDbase, CEDBASEINFOEX* pNewInfo, const SortOrderProgress& progress,
                                const StoredRecordChange& change) {
  // Any flags other than CEDB_VALIDSORTSPEC alone, or a store transaction that is already open,
  // send the call to the path where every change commits together.
  if (!pNewInfo || pNewInfo->wVersion != CEDBASEINFOEX_VERSION || oidDbase == 0 ||
      pNewInfo->dwFlags != CEDB_VALIDSORTSPEC || ObjectStoreTransaction::IsOpen()) {
    return SetDatabaseInfoTellingProgress(nullptr, oidDbase, pNewInfo, progress, change);
  }
  const GroupedAddition result =
      OnStore(GroupedAddition::kFailed, true, [&](const std::shared_ptr<ObjectStoreConnection>& store) {
        return AddInGroups(*store, oidDbase, *pNewInfo, progress, change);
      });
  // kFailed already has its last error set inside OnStore; kLeftToOneTransaction runs the whole
  // change again as a single transaction.
  switch (result) {
    case GroupedAddition::kAdded:
      return TRUE;
    case GroupedAddition::kLeftToOneTransaction:
      return SetDatabaseInfoTellingProgress(nullptr, oidDbase, pNewInfo, progress, change);
    case GroupedAddition::kFailed:
      break;
  }
  return FALSE;
}

LONG qel::ReadEveryRecord(HANDLE database, const RecordVisit& visit) {
  // -1 reports failure; otherwise the count from ReadEvery is returned, narrowed to LONG.
  return qel::OnDatabase(database, LONG{-1}, false,
                         [&](DatabaseCursor& cursor) { return static_cast<LONG>(cursor.ReadEvery(visit)); });
}

LONG qel::ReadEveryStoredRecord(HANDLE database, const StoredRecordVisit& visit) {
  return qel::OnDatabase(database, LONG{-1}, false,
                         [&](DatabaseCursor& cursor) { return static_cast<LONG>(cursor.ReadEveryStored(visit)); });
}

CEOID qel::SeekByValueReadingKey(HANDLE database, DWORD seekType, const CEPROPVAL* values, WORD valueCount,
                                 const CEPROPID* ids, WORD idCount, CEPROPVAL* found) {
  return qel::OnDatabase(database, CEOID{0}, false, [&](DatabaseCursor& cursor) {
    return cursor.SeekReadingKey(seekType, values, valueCount, ids, idCount, found);
  });
}

CEOID CeSeekDatabaseEx(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, WORD wNumVals,
                       LPDWORD lpdwIndex) {
  return qel::OnDatabase(hDatabase, CEOID{0}, false, [&](DatabaseCursor& cursor) {
    return cursor.Seek(dwSeekType, dwValue, wNumVals, lpdwIndex);
  });
}

CEOID CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, LPDWORD lpdwIndex) {
  // Seeks by a single value.
  return CeSeekDatabaseEx(hDatabase, dwSeekType, dwValue, 1, lpdwIndex);
}

CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                          LPBYTE* lplpBuffer, LPDWORD lpcbBuffer, HANDLE hHeap) {
  // lpcPropID is required, a buffer pointer needs its size pointer, and any heap handle is
  // refused.
  if (!lpcPropID || (lplpBuffer && !lpcbBuffer) || hHeap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return qel::OnDatabase(hDbase, CEOID{0}, false, [&](DatabaseCursor& cursor) {
    return cursor.Read(dwFlags, lpcPropID, rgPropID, lplpBuffer, lpcbBuffer);
  });
}

CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal) {
  // Marked as writing, so a SQLite failure is reported as a write's error.
  return qel::OnDatabase(hDbase, CEOID{0}, true, [&](DatabaseCursor& cursor) {
    return cursor.Write(oidRecord, cPropID, rgPropVal);
  });
}

BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord) {
  return qel::OnDatabase(hDatabase, FALSE, true, [&](DatabaseCursor& cursor) {
    // Delete reports failure only by throwing, and Guarded turns that into FALSE.
    cursor.Delete(oidRecord);
    return TRUE;
  });
}
