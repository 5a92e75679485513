#pragma once
// A reference item's display name and parent id as values: the items hand them out through an
// out-argument.

#include "QelCommon/QelTypeLean.h"

namespace qel {

inline CStringLean DisplayNameOf(const CQelTypeLean& item) {
  CStringLean name;
  item.GetDisplayName(name);
  return name;
}

inline CStringLean ParentIdOf(const CQelTypeLean& item) {
  CStringLean parentId;
  item.GetParentId(parentId);
  return parentId;
}

}  // namespace qel
