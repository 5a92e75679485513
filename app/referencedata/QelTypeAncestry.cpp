#include "app/referencedata/QelTypeAncestry.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "QelCommon/QelTypeListLean.h"
#include "wince/Locale.h"

#include <QCollator>
#include "wince/WideText.h"

namespace {

QStringView View(const CStringLean& text) { return QStringView(text.GetBuffer(), text.GetLength()); }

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
    m_ids.push_back(m_items[index]->GetId());
  }
  // From the last to the first: the first place of an item, and the first item with an id,
  // are written last and stay.
  for (std::size_t index = count; index-- > 0;) {
    m_byAddress.insert(m_items[index], static_cast<int>(index));
    m_byId.insert(View(m_ids[index]), static_cast<int>(index));
  }
  m_parents.reserve(count);
  for (const CQelTypeLean* item : m_items) {
    const CStringLean parentId = qel::ParentIdOf(*item);
    const auto found = parentId.IsEmpty() ? m_byId.constEnd() : m_byId.constFind(View(parentId));
    m_parents.push_back(found != m_byId.constEnd() ? found.value() : kNone);
  }
  m_visible.assign(count, -1);
  m_names.resize(count);
}

int CQelTypeAncestry::IndexOf(const CQelTypeLean* item) const {
  const auto found = m_byAddress.constFind(item);
  return found != m_byAddress.constEnd() ? found.value() : kNone;
}

int CQelTypeAncestry::ParentIndex(const CQelTypeLean& item) const {
  const int index = IndexOf(&item);
  if (index != kNone) {
    return m_parents[static_cast<std::size_t>(index)];
  }
  const CStringLean parentId = qel::ParentIdOf(item);
  const auto found = parentId.IsEmpty() ? m_byId.constEnd() : m_byId.constFind(View(parentId));
  return found != m_byId.constEnd() ? found.value() : kNone;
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
  if (std::optional<std::vector<int>> ranks = RanksByWalk()) {
    m_ranks = std::move(*ranks);
    return;
  }
  std::vector<QStringView> longNames;
  longNames.reserve(m_items.size());
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    const CStringLean& longName = NamesAt(static_cast<int>(index)).longName;
    longNames.emplace_back(longName.GetBuffer(), longName.GetLength());
  }
  m_ranks = qel::WordRanks(longNames);
}

std::optional<std::vector<int>> CQelTypeAncestry::RanksByWalk() const {
  // A walk of the tree that takes siblings in the word order of their own names lists the long
  // names in word order as a rule: the names are short, the long names long and alike. The
  // order the walk gives is checked pair by pair; where it fails (siblings whose names compare
  // equal, a separator that sorts after letters), or when a cycle leaves items out of the walk,
  // the caller collates every long name.
  const std::size_t count = m_items.size();
  const QCollator& collator = qel::WordCollator();
  std::vector<CStringLean> names;
  names.reserve(count);
  for (const CQelTypeLean* item : m_items) {
    names.push_back(qel::DisplayNameOf(*item));
  }
  const auto view = [](const CStringLean& text) { return QStringView(text.GetBuffer(), text.GetLength()); };
  // Siblings are few: their names are compared, not collated one by one.
  const auto inWordOrder = [&](std::vector<int> siblings) {
    std::stable_sort(siblings.begin(), siblings.end(), [&](int a, int b) {
      const QStringView first = view(names[static_cast<std::size_t>(a)]);
      const QStringView second = view(names[static_cast<std::size_t>(b)]);
      return first != second && collator.compare(first, second) < 0;
    });
    return siblings;
  };
  MakeChildren();
  std::vector<int> top;
  for (std::size_t index = 0; index < count; ++index) {
    if (m_parents[index] == kNone) {
      top.push_back(static_cast<int>(index));
    }
  }
  std::vector<int> order;
  order.reserve(count);
  std::vector<int> pending;
  const auto push = [&pending](const std::vector<int>& siblings) { pending.insert(pending.end(), siblings.rbegin(), siblings.rend()); };
  push(inWordOrder(std::move(top)));
  while (!pending.empty() && order.size() < count) {
    const int index = pending.back();
    pending.pop_back();
    order.push_back(index);
    if (!m_children.empty()) {
      push(inWordOrder(m_children[static_cast<std::size_t>(index)]));
    }
  }
  if (order.size() != count) {
    return std::nullopt;
  }
  std::vector<int> ranks(count, 0);
  int rank = 0;
  QStringView previous;
  for (std::size_t at = 0; at < count; ++at) {
    const CStringLean& longName = NamesAt(order[at]).longName;
    const QStringView current(longName.GetBuffer(), longName.GetLength());
    const int compared = at == 0 || current == previous ? 0 : collator.compare(previous, current);
    if (compared > 0) {
      return std::nullopt;
    }
    if (compared < 0) {
      rank = static_cast<int>(at);
    }
    ranks[static_cast<std::size_t>(order[at])] = rank;
    previous = current;
  }
  return ranks;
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
