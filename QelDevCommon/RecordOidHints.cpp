/*
 * Maps record ids to CEOIDs through a table of 65536 slots allocated on the first Remember, each
 * chosen by the id's FNV-1a hash modulo the slot count; a slot also keeps the full hash, so Hint
 * refuses an id whose slot another id took.
 */
#include "QelDevCommon/RecordOidHints.h"

namespace qel {

std::uint32_t RecordOidHints::Hash(LPCWSTR id) {
  // FNV-1a over the UTF-16 units.
  std::uint32_t hash = 2166136261u;
  for (LPCWSTR unit = id; *unit; ++unit) {
    hash = (hash ^ *unit) * 16777619u;
  }
  return hash;
}

void RecordOidHints::Remember(const CStringLean& id, CEOID oid) {
  if (slots_.empty()) {
    slots_.resize(kSlots, Slot{0, 0});
  }
  const std::uint32_t hash = Hash(id.GetBuffer());
  // Overwrites whatever id held the slot before.
  slots_[hash % kSlots] = Slot{hash, oid};
}

void RecordOidHints::WillRemember(LPCWSTR id) const {
  if (!slots_.empty() && id) {
    __builtin_prefetch(&slots_[Hash(id) % kSlots], 1);
  }
}

CEOID RecordOidHints::Hint(const CStringLean& id) const {
  if (slots_.empty()) {
    return 0;
  }
  const std::uint32_t hash = Hash(id.GetBuffer());
  const Slot& slot = slots_[hash % kSlots];
  return slot.hash == hash ? slot.oid : 0;
}

}  // namespace qel
