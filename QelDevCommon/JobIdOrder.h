#pragma once
// The activity databases' second sort order, on the activity id (after the one on the local day
// and start, which the databases are opened in): a record is found by its id in it without
// reading the others. Databases created by this version have it from their creation; a database
// of an older store gets it at the first start of this version (AddTo).

#include <cstdint>
#include <functional>
#include <vector>

#include "wince/ObjectStore.h"

namespace qel {

class JobIdOrder {
 public:
  // The order: the id alone, ascending, case-sensitive as ids are compared. A record without an
  // id (written by another program) is kept too, after the others.
  static SORTORDERSPECEX Shape();
  // True when the database of this description has the order.
  static bool IsIn(const CEDBASEINFOEX& database);
  // The description of the database (`info` as CeOidGetInfoEx2 gave it) made into a change that
  // gives it the order, after those it keeps: false when it has it or has no room for one more.
  static bool MakeAddition(CEDBASEINFOEX& database);

  // A handle on the database in this order (without automatic increment), closed with the
  // object. Not open when the database lacks the order (GetLastError: ERROR_INVALID_PARAMETER)
  // or cannot be opened.
  explicit JobIdOrder(CEOID database);
  ~JobIdOrder();
  JobIdOrder(const JobIdOrder&) = delete;
  JobIdOrder& operator=(const JobIdOrder&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

  // Told `done` of `total` records keyed.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
  // Gives the order to each of the databases, keying all their records a group at a time and
  // adding the order to the database at its end (one that fails stays without it; the others
  // keep it). `progress` is told over
  // the records of all of them, never done == total: the conversion that follows at the first
  // start tells its own progress and end. False when one of them could not be given the order
  // (GetLastError says why).
  static bool AddTo(const std::vector<CEOID>& databases, const Progress& progress);

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace qel
