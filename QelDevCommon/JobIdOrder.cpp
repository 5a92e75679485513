/*
 * Builds the sort order on CJobDatabase::kPropId, finds it among a database's sort specs, appends
 * it to a database description and opens a handle in it. AddTo reads every database's description
 * and record count first, then gives the order to each one lacking it through
 * AddSortOrdersInGroups, with progress counted over all their records together.
 */
#include "QelDevCommon/JobIdOrder.h"

#include <algorithm>

#include "QelDevCommon/JobDatabase.h"

namespace qel {

namespace {

// Two specs match only when the property count, the key flags and each property id with its flags
// agree; wVersion is not compared.
bool SameOrder(const SORTORDERSPECEX& a, const SORTORDERSPECEX& b) {
  return a.wNumProps == b.wNumProps && a.wKeyFlags == b.wKeyFlags &&
         std::equal(a.rgPropID, a.rgPropID + a.wNumProps, b.rgPropID) &&
         std::equal(a.rgdwFlags, a.rgdwFlags + a.wNumProps, b.rgdwFlags);
}

}  // namespace

SORTORDERSPECEX JobIdOrder::Shape() {
  SORTORDERSPECEX order{};
  order.wVersion = SORTORDERSPECEX_VERSION;
  order.wNumProps = 1;
  order.rgPropID[0] = CJobDatabase::kPropId;
  return order;
}

bool JobIdOrder::IsIn(const CEDBASEINFOEX& database) {
  const SORTORDERSPECEX shape = Shape();
  // Clamped so that a count above CEDB_MAXSORTORDER never reads past the array's end.
  const int count = std::min<int>(database.wNumSortOrder, CEDB_MAXSORTORDER);
  return std::any_of(database.rgSortSpecs, database.rgSortSpecs + count,
                     [&](const SORTORDERSPECEX& order) { return SameOrder(order, shape); });
}

bool JobIdOrder::MakeAddition(CEDBASEINFOEX& database) {
  if (IsIn(database) || database.wNumSortOrder >= CEDB_MAXSORTORDER) {
    return false;
  }
  database.rgSortSpecs[database.wNumSortOrder++] = Shape();
  database.dwFlags = CEDB_VALIDSORTSPEC;
  return true;
}

JobIdOrder::JobIdOrder(CEOID database) {
  SORTORDERSPECEX shape = Shape();
  CEGUID store{};
  handle_ = CeOpenDatabaseEx2(&store, &database, nullptr, &shape, 0, nullptr);
}

JobIdOrder::~JobIdOrder() {
  if (IsOpen()) {
    CloseHandle(handle_);
  }
}

bool JobIdOrder::AddTo(const std::vector<CEOID>& databases, const Progress& progress) {
  std::vector<CEOIDINFOEX> infos;
  std::int64_t total = 0;
  for (CEOID database : databases) {
    CEOIDINFOEX& info = infos.emplace_back();
    info.wVersion = CEOIDINFOEX_VERSION;
    // Every description is read before any database changes, so one that cannot be read, or is not
    // a database, leaves all of them as they were.
    if (!CeOidGetInfoEx2(nullptr, database, &info) || info.wObjType != OBJTYPE_DATABASE) {
      return false;
    }
    total += info.infDatabase.dwNumRecords;
  }
  std::int64_t before = 0;
  bool added = true;
  for (size_t i = 0; i < databases.size(); ++i) {
    CEDBASEINFOEX& database = infos[i].infDatabase;
    const std::int64_t count = database.dwNumRecords;
    if (!MakeAddition(database)) {
      // A database the order could not be added to counts as a success only when it already has
      // the order; a full one makes the result false.
      added = added && IsIn(database);
      before += count;
      continue;
    }
    const bool done = AddSortOrdersInGroups(databases[i], &database,
                                                     [&](std::int64_t keyed, std::int64_t) {
                                                       if (progress && total > 0) {
                                                         // before adds the records of the databases handled
                                                         // earlier; the cap keeps done below total, e.g.
                                                         // total 10 reports at most 9.
                                                         progress(std::min(before + keyed, total - 1), total);
                                                       }
                                                     });
    added = added && done;
    before += count;
  }
  return added;
}

}  // namespace qel
