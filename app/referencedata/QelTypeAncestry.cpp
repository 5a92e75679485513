#include "app/referencedata/QelTypeAncestry.h"

#include <algorithm>
#include <unordered_set>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"

namespace {

std::u16string Key(const CStringLean& text) { return std::u16string(text.GetBuffer(), text.GetLength()); }

std::u16string ParentKey(const CQelTypeLean& item) {
  CStringLean parentId;
  item.GetParentId(parentId);
  return Key(parentId);
}

}  // namespace

CQelTypeAncestry::CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator)
    : m_list(list), m_separator(separator) {
  const int count = list.GetCount();
  m_byId.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    CQelTypeLean* item = list.GetAt(index);
    if (item == nullptr) {
      continue;
    }
    m_byId.emplace(Key(item->GetId()), item);  // the first item with the id stays
    std::u16string parent = ParentKey(*item);
    if (!parent.empty()) {
      m_children[std::move(parent)].push_back(item);
    }
  }
}

CQelTypeLean* CQelTypeAncestry::Parent(const CQelTypeLean& item) const {
  const std::u16string parent = ParentKey(item);
  if (parent.empty()) {
    return nullptr;
  }
  const auto found = m_byId.find(parent);
  return found != m_byId.end() ? found->second : nullptr;
}

template <typename Visit>
void CQelTypeAncestry::WalkAncestors(const CQelTypeLean& item, Visit visit) const {
  // Parent ids written by other programs may form cycles: every item is visited once at most.
  std::vector<const CQelTypeLean*> visited{&item};
  for (const CQelTypeLean* ancestor = Parent(item);
       ancestor != nullptr && std::find(visited.begin(), visited.end(), ancestor) == visited.end();
       ancestor = Parent(*ancestor)) {
    if (!visit(*ancestor)) {
      return;
    }
    visited.push_back(ancestor);
  }
}

bool CQelTypeAncestry::IsVisible(const CQelTypeLean& item) const {
  if (!item.IsVisible()) {
    return false;
  }
  bool visible = true;
  WalkAncestors(item, [&](const CQelTypeLean& ancestor) {
    visible = ancestor.IsVisible();
    return visible;
  });
  return visible;
}

const CStringLean& CQelTypeAncestry::LongName(const CQelTypeLean& item) const {
  const auto known = m_longNames.find(&item);
  if (known != m_longNames.end()) {
    return known->second;
  }
  CStringLean name;
  item.GetDisplayName(name);
  WalkAncestors(item, [&](const CQelTypeLean& ancestor) {
    CStringLean ancestorName;
    ancestor.GetDisplayName(ancestorName);
    name = ancestorName + m_separator + name;
    return true;
  });
  return m_longNames.emplace(&item, name).first->second;
}

std::vector<CQelTypeLean*> CQelTypeAncestry::Descendants(const std::vector<const CQelTypeLean*>& items) const {
  std::unordered_set<const CQelTypeLean*> seen(items.begin(), items.end());
  std::vector<CQelTypeLean*> found;
  // A stack of the items still to visit; children go on in reverse so that they come off in
  // list order, each reported when it comes off (parents before their children).
  std::vector<const CQelTypeLean*> pending(items.rbegin(), items.rend());
  const std::unordered_set<const CQelTypeLean*> given(items.begin(), items.end());
  while (!pending.empty()) {
    const CQelTypeLean* item = pending.back();
    pending.pop_back();
    if (given.count(item) == 0) {
      found.push_back(const_cast<CQelTypeLean*>(item));  // a list item, never a const object
    }
    const auto children = m_children.find(Key(item->GetId()));
    if (children == m_children.end()) {
      continue;
    }
    for (auto child = children->second.rbegin(); child != children->second.rend(); ++child) {
      if (seen.insert(*child).second) {
        pending.push_back(*child);
      }
    }
  }
  return found;
}
