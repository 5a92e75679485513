#include "app/referencedata/QelTypeAncestry.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "QelCommon/QelTypeListLean.h"
#include "wince/Locale.h"
#include "wince/WideText.h"

namespace {

std::u16string_view View(const CStringLean& text) {
  return std::u16string_view(text.GetBuffer(), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace

CQelTypeAncestry::CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator)
    : m_list(list), m_separator(separator) {
  for (int index = 0; index < list.GetCount(); ++index) {
    if (CQelTypeLean* item = list.GetAt(index)) {
      m_items.push_back(item);
    }
  }
  const std::size_t count = m_items.size();
  m_byAddress.reserve(count);
  m_ids.reserve(count);
  m_byId.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    m_byAddress.emplace(m_items[index], static_cast<int>(index));  // the first place of an item stays
    m_ids.push_back(m_items[index]->GetId());
    m_byId.emplace(View(m_ids.back()), static_cast<int>(index));  // the first item with the id stays
  }
  m_parents.reserve(count);
  for (const CQelTypeLean* item : m_items) {
    const CStringLean parentId = qel::ParentIdOf(*item);
    const auto found = parentId.IsEmpty() ? m_byId.end() : m_byId.find(View(parentId));
    m_parents.push_back(found != m_byId.end() ? found->second : kNone);
  }
  m_visible.assign(count, -1);
  m_names.resize(count);
}

int CQelTypeAncestry::IndexOf(const CQelTypeLean* item) const {
  const auto found = m_byAddress.find(item);
  return found != m_byAddress.end() ? found->second : kNone;
}

int CQelTypeAncestry::ParentIndex(const CQelTypeLean& item) const {
  const int index = IndexOf(&item);
  if (index != kNone) {
    return m_parents[static_cast<std::size_t>(index)];
  }
  const CStringLean parentId = qel::ParentIdOf(item);
  const auto found = parentId.IsEmpty() ? m_byId.end() : m_byId.find(View(parentId));
  return found != m_byId.end() ? found->second : kNone;
}

CQelTypeLean* CQelTypeAncestry::Parent(const CQelTypeLean& item) const {
  const int parent = ParentIndex(item);
  return parent != kNone ? m_items[static_cast<std::size_t>(parent)] : nullptr;
}

template <typename Visit>
void CQelTypeAncestry::WalkAncestors(int index, Visit visit) const {
  // Parent ids written by other programs may form cycles: every item is visited once at most.
  std::vector<int> visited{index};
  for (int ancestor = m_parents[static_cast<std::size_t>(index)];
       ancestor != kNone && std::find(visited.begin(), visited.end(), ancestor) == visited.end();
       ancestor = m_parents[static_cast<std::size_t>(ancestor)]) {
    if (!visit(ancestor)) {
      return;
    }
    visited.push_back(ancestor);
  }
}

bool CQelTypeAncestry::IsVisible(const CQelTypeLean& item) const {
  if (!item.IsVisible()) {
    return false;
  }
  const int index = IndexOf(&item);
  return index != kNone ? VisibleAt(index) : item.IsVisible(&m_list);  // not an item of the list
}

bool CQelTypeAncestry::VisibleAt(int index) const {
  if (m_visible[static_cast<std::size_t>(index)] >= 0) {
    return m_visible[static_cast<std::size_t>(index)] != 0;
  }
  // Up to the first ancestor whose answer is known (it holds for everything below it), or to
  // the top. Through a cycle the walk of each item differs: that item's own walk.
  std::vector<int> chain{index};
  bool visible = m_items[static_cast<std::size_t>(index)]->IsVisible();
  for (int ancestor = m_parents[static_cast<std::size_t>(index)]; visible && ancestor != kNone;
       ancestor = m_parents[static_cast<std::size_t>(ancestor)]) {
    if (std::find(chain.begin(), chain.end(), ancestor) != chain.end()) {
      WalkAncestors(index, [&](int next) {
        visible = m_items[static_cast<std::size_t>(next)]->IsVisible();
        return visible;
      });
      m_visible[static_cast<std::size_t>(index)] = visible ? 1 : 0;
      return visible;
    }
    if (m_visible[static_cast<std::size_t>(ancestor)] >= 0) {
      visible = m_visible[static_cast<std::size_t>(ancestor)] != 0;
      break;
    }
    if (!m_items[static_cast<std::size_t>(ancestor)]->IsVisible()) {
      visible = false;
      break;
    }
    chain.push_back(ancestor);
  }
  // Every member of the chain but the first is visible itself: they share the answer of what
  // lies above (an invisible item answers false in any case).
  for (int member : chain) {
    m_visible[static_cast<std::size_t>(member)] = visible ? 1 : 0;
  }
  return visible;
}

CQelTypeAncestry::Names& CQelTypeAncestry::NamesAt(int index) const {
  Names& wanted = m_names[static_cast<std::size_t>(index)];
  if (wanted.made) {
    return wanted;
  }
  // The chain from the item up to the first ancestor whose names are known, or to the top.
  std::vector<int> chain{index};
  int known = kNone;
  for (int ancestor = m_parents[static_cast<std::size_t>(index)]; ancestor != kNone;
       ancestor = m_parents[static_cast<std::size_t>(ancestor)]) {
    if (std::find(chain.begin(), chain.end(), ancestor) != chain.end()) {
      // Where a walk through a cycle stops depends on where it starts: this item's own walk.
      CStringLean name = qel::DisplayNameOf(*m_items[static_cast<std::size_t>(index)]);
      WalkAncestors(index, [&](int next) {
        name = qel::DisplayNameOf(*m_items[static_cast<std::size_t>(next)]) + m_separator + name;
        return true;
      });
      wanted.longName = name;
      wanted.made = true;
      wanted.fromCycle = true;
      return wanted;
    }
    // A name found by a walk through a cycle is no prefix for the names below it.
    if (m_names[static_cast<std::size_t>(ancestor)].made && !m_names[static_cast<std::size_t>(ancestor)].fromCycle) {
      known = ancestor;
      break;
    }
    chain.push_back(ancestor);
  }
  // Without a cycle every long name of the chain is its parent's, the separator and its own
  // name. A parent keeps its long name with the separator for its other children.
  Names* parent = known != kNone ? &m_names[static_cast<std::size_t>(known)] : nullptr;
  for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
    const CStringLean own = qel::DisplayNameOf(*m_items[static_cast<std::size_t>(*member)]);
    Names& names = m_names[static_cast<std::size_t>(*member)];
    if (parent == nullptr) {
      names.longName = own;
    } else {
      if (!parent->withSeparatorMade) {
        parent->withSeparator = parent->longName + m_separator;
        parent->withSeparatorMade = true;
      }
      names.longName = parent->withSeparator + own;
    }
    names.made = true;
    parent = &names;
  }
  return wanted;
}

const CStringLean& CQelTypeAncestry::LongName(const CQelTypeLean& item) const {
  const int index = IndexOf(&item);
  return index != kNone ? NamesAt(index).longName : Foreign(item).longName;
}

const CQelTypeAncestry::Names& CQelTypeAncestry::Foreign(const CQelTypeLean& item) const {
  // Not an item of the list: its own walk, kept until the next such question.
  m_foreign = Names();
  item.GetLongName(m_foreign.longName, m_separator, &m_list);
  return m_foreign;
}

int CQelTypeAncestry::LongNameRank(const CQelTypeLean& item) const {
  if (m_ranks.empty()) {
    MakeRanks();
  }
  const int index = IndexOf(&item);
  return index != kNone ? m_ranks[static_cast<std::size_t>(index)] : std::numeric_limits<int>::max();
}

void CQelTypeAncestry::MakeRanks() const {
  // One sort key per long name: the sort compares keys, which order as lstrcmpiW orders texts.
  const QCollator& collator = qel::WordCollator();
  std::vector<std::pair<QCollatorSortKey, int>> keys;
  keys.reserve(m_items.size());
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    const CStringLean& longName = NamesAt(static_cast<int>(index)).longName;
    keys.emplace_back(
        collator.sortKey(QString::fromRawData(reinterpret_cast<const QChar*>(longName.GetBuffer()), longName.GetLength())),
        static_cast<int>(index));
  }
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  m_ranks.assign(m_items.size(), 0);
  int rank = 0;
  for (std::size_t at = 0; at < keys.size(); ++at) {
    if (at > 0 && keys[at].first.compare(keys[at - 1].first) != 0) {
      rank = static_cast<int>(at);
    }
    m_ranks[static_cast<std::size_t>(keys[at].second)] = rank;
  }
}

void CQelTypeAncestry::MakeChildren() const {
  if (!m_children.empty() || m_items.empty()) {
    return;
  }
  m_children.resize(m_items.size());
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    if (m_parents[index] != kNone) {
      m_children[static_cast<std::size_t>(m_parents[index])].push_back(static_cast<int>(index));
    }
  }
}

std::vector<CQelTypeLean*> CQelTypeAncestry::Descendants(const std::vector<const CQelTypeLean*>& items) const {
  MakeChildren();
  std::vector<CQelTypeLean*> found;
  std::unordered_set<int> seen;
  std::unordered_set<int> given;
  std::vector<int> pending;
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    const int index = IndexOf(*item);
    if (index != kNone) {
      seen.insert(index);
      given.insert(index);
      pending.push_back(index);
    }
  }
  // A stack of the items still to visit; children go on in reverse so that they come off in
  // list order, each reported when it comes off (parents before their children).
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    if (given.count(index) == 0) {
      found.push_back(m_items[static_cast<std::size_t>(index)]);
    }
    const std::vector<int>& children = m_children[static_cast<std::size_t>(index)];
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (seen.insert(*child).second) {
        pending.push_back(*child);
      }
    }
  }
  return found;
}
