#pragma once
// Where records were last seen, by their id: a table of CEOIDs, so that a record can be looked at
// at once instead of being found among the records of its day. A hint may be stale (the record
// deleted or changed since, or one of another id in its slot): whoever takes it checks the record
// read against what it looks for. The table has a fixed number of slots; a later record takes
// the slot of an earlier one.

#include <cstdint>
#include <vector>

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

namespace qel {

class RecordOidHints {
 public:
  void Remember(const CStringLean& id, CEOID oid);
  // Tells the processor that the id's slot will be written soon: the table is larger than its
  // caches, and the record's decoding in between hides the fetch.
  void WillRemember(LPCWSTR id) const;
  // The CEOID last remembered for the id, or 0.
  CEOID Hint(const CStringLean& id) const;

 private:
  static constexpr std::size_t kSlots = 65536;
  struct Slot {
    std::uint32_t hash;
    CEOID oid;
  };
  static std::uint32_t Hash(LPCWSTR id);

  std::vector<Slot> slots_;  // empty until a record is remembered
};

}  // namespace qel
