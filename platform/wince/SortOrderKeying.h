#pragma once
// The keying of a database's records in sort orders added to it: each record's key of those
// orders written into its key column, a group of records at a time, inside the caller's write
// transaction: one over all of them (a failure anywhere takes the whole back with it), or one per
// group. A record may be rewritten in the same write as it is keyed: a conversion of every record
// and the keying then cost one pass.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wince/ObjectStore.h"
#include "wince/ObjectStoreConnection.h"

namespace qel {

class SortOrderKeying {
 public:
  // `orders` are the orders the database keeps now, the added ones among them.
  SortOrderKeying(ObjectStoreConnection& connection, CEOID database, std::vector<SORTORDERSPECEX> orders);

  // Keys every record of the database in the orders from position `first` on, each as `change`
  // (when set) rewrites it. Tells `progress` (when set) how many of `total` records were keyed
  // after each group, and done == total at the end. Answers the change of the records' stored
  // size. Throws StoreFailure(ERROR_INVALID_PARAMETER) when a record lacks a CEDB_SORT_NONNULL
  // property of an added order, or ERROR_ALREADY_EXISTS when two records share a key of an added
  // unique order.
  std::int64_t KeyRecords(size_t first, std::int64_t total, const SortOrderProgress& progress,
                          const StoredRecordChange& change = {});
  // Keys (and rewrites) the next group of records after `after`, in CEOID order, as KeyRecords
  // does, and moves `after` to its last record: false when none is left. Adds the records keyed
  // to `done` and the change of their stored size to `sizeChange`.
  bool KeyNextGroup(size_t first, const StoredRecordChange& change, CEOID& after, std::int64_t& done,
                    std::int64_t& sizeChange);
  // Throws StoreFailure(ERROR_ALREADY_EXISTS) when two records share a key of a unique order
  // from position `first` on.
  void CheckUniqueOrders(size_t first);

 private:
  struct Keyed {
    CEOID oid;
    std::vector<std::string> keys;  // of the added orders
    bool rewritten = false;
    std::string record;  // its new stored form, when rewritten
  };
  // The next group of records after `after`, keyed: false when none is left.
  bool NextGroup(CEOID after, size_t first, const StoredRecordChange& change, std::vector<Keyed>& group,
                 std::int64_t& sizeChange);
  void WriteKeys(size_t first, const std::vector<Keyed>& group);
  void CheckUnique(size_t position);

  ObjectStoreConnection& connection_;
  CEOID database_;
  std::vector<SORTORDERSPECEX> orders_;
  std::vector<Keyed> group_;  // reused from group to group
};

}  // namespace qel
