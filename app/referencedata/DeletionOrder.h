#pragma once
// The order in which a set of reference items is deleted so that every item goes before its
// parent, and an undo, which runs the deletions backwards, restores the parents first.

#include <vector>

#include "QelCommon/StringLean.h"

namespace qel {

struct DeletionEntry {
  CStringLean id;
  CStringLean parentId;
};

// The positions of the entries, in the order their deletions are to run. A first walk, from
// the last entry to the first, puts at the end every entry whose parent is not being deleted;
// then walks over what is left, each from the last to the first, put at the front every entry
// whose parent was already placed. Entries whose parents only lead back to one another (a
// cycle, an item that is its own parent) are never placed by those walks: once a walk places
// nothing, they follow at the end in entry order. Every position comes exactly once.
std::vector<int> OrderChildrenFirst(const std::vector<DeletionEntry>& entries);

}  // namespace qel
