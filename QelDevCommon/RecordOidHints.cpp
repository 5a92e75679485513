#include "QelDevCommon/RecordOidHints.h"

namespace qel {

std::uint32_t RecordOidHints::Hash(const CStringLean& id) {
  // FNV-1a over the UTF-16 units.
  std::uint32_t hash = 2166136261u;
  for (LPCWSTR unit = id.GetBuffer(); *unit; ++unit) {
    hash = (hash ^ *unit) * 16777619u;
  }
  return hash;
}

void RecordOidHints::Remember(const CStringLean& id, CEOID oid) {
  if (slots_.empty()) {
    slots_.resize(kSlots, Slot{0, 0});
  }
  const std::uint32_t hash = Hash(id);
  slots_[hash % kSlots] = Slot{hash, oid};
}

CEOID RecordOidHints::Hint(const CStringLean& id) const {
  if (slots_.empty()) {
    return 0;
  }
  const std::uint32_t hash = Hash(id);
  const Slot& slot = slots_[hash % kSlots];
  return slot.hash == hash ? slot.oid : 0;
}

}  // namespace qel
