#pragma once
// The state of one listed reference item before a command changes it: its flag string, its
// modification time and its modified flag, and, when asked, all of its values. A command whose
// record could not be written puts the item back exactly as it was, so that the list shows what
// the database holds.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/StringLean.h"

namespace qel {

class QelTypeSnapshot {
 public:
  QelTypeSnapshot() = default;
  // Remembers the item's state now (all its values too with withValues); a null item is
  // remembered as none.
  QelTypeSnapshot(CQelTypeLean* item, bool withValues);

  // Puts the remembered state back (the item's lists hear of the change). Nothing without an
  // item.
  void Restore() const;

 private:
  CQelTypeLean* item_ = nullptr;
  std::unique_ptr<CQelTypeLean> values_;
  CStringLean flags_;
  FILETIME lastModified_{};
  bool modified_ = false;
};

}  // namespace qel
