#pragma once
// The parents of the items of one reference list looked up through a hash index made once:
// the answers of the items' own walks (CQelTypeLean::GetParent, IsVisible with a list,
// GetLongName), where the item's parent is the first item of the list, in list order, whose
// current id is the parent id, and a walk ends at a missing parent and at an item already
// visited. The items' walks scan the list for every parent; a dialog that shows thousands of
// items asks through this index instead.
//
// The index describes the list as it stood when it was made: whoever holds one drops it as
// soon as the list or one of its items changes.

#include <string>
#include <unordered_map>
#include <vector>

#include "QelCommon/StringLean.h"

class CQelTypeLean;
class CQelTypeListLean;

class CQelTypeAncestry {
 public:
  // separator joins the names of the long names.
  CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator);

  // The first item of the list whose current id is the item's parent id, or null.
  CQelTypeLean* Parent(const CQelTypeLean& item) const;
  // The item's own visible flag and that of every ancestor found.
  bool IsVisible(const CQelTypeLean& item) const;
  // The ancestors' display names from the top down, then the item's own, joined by the
  // separator. Kept once made.
  const CStringLean& LongName(const CQelTypeLean& item) const;
  // Every item of the list that descends from one of the given items through the parent ids,
  // each once, depth first in list order below each given item; the given items themselves are
  // left out.
  std::vector<CQelTypeLean*> Descendants(const std::vector<const CQelTypeLean*>& items) const;

 private:
  // Calls visit for the parent and each further ancestor, nearest first, while it answers true.
  template <typename Visit>
  void WalkAncestors(const CQelTypeLean& item, Visit visit) const;

  const CQelTypeListLean& m_list;
  CStringLean m_separator;
  std::unordered_map<std::u16string, CQelTypeLean*> m_byId;
  // The items by parent id, in list order.
  std::unordered_map<std::u16string, std::vector<CQelTypeLean*>> m_children;
  mutable std::unordered_map<const CQelTypeLean*, CStringLean> m_longNames;
};
