#include "app/referencedata/QelTypeAncestry.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "QelCommon/QelTypeListLean.h"
#include "wince/Locale.h"

#include <QCollator>
#include "wince/WideText.h"

CQelTypeAncestry::CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator)
    : m_list(list), m_separator(separator) {
  for (int index = 0; index < list.GetCount(); ++index) {
    if (CQelTypeLean* item = list.GetAt(index)) {
      m_items.push_back(item);
    }
  }
  const std::size_t count = m_items.size();
  m_byAddress.reserve(count);
  // From the last to the first: the first place of an item is written last and stays.
  for (std::size_t index = count; index-- > 0;) {
    m_byAddress.insert(m_items[index], static_cast<int>(index));
  }
  // The parents and the groups of the ids through the list's own index of the current ids,
  // which the list keeps.
  m_names.reserve(count);
  m_parents.reserve(count);
  m_groups.reserve(count);
  m_topLevel.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const CQelTypeLean& item = *m_items[index];
    m_names.push_back(qel::DisplayNameOf(item));
    const CStringLean parentId = qel::ParentIdOf(item);
    m_topLevel.push_back(parentId.IsEmpty());
    m_parents.push_back(parentId.IsEmpty() ? kNone : IndexOf(list.FindByCurrentId(parentId)));
    const int first = IndexOf(list.FindByCurrentId(item.GetId()));
    m_groups.push_back(first != kNone ? first : static_cast<int>(index));
  }
  m_visible.assign(count, -1);
}

std::shared_ptr<const CQelTypeAncestry> CQelTypeAncestry::Of(const CQelTypeListLean& list, const CStringLean& separator) {
  // One list's index at a time: the projects' (the one list with long names).
  struct Kept {
    unsigned long long listStamp = 0;
    CStringLean separator;
    unsigned long long wordOrder = 0;
    std::shared_ptr<const CQelTypeAncestry> ancestry;
  };
  static Kept kept;
  const unsigned long long listStamp = list.GetContentStamp();
  const unsigned long long wordOrder = qel::WordOrderGeneration();
  if (kept.ancestry == nullptr || kept.listStamp != listStamp || kept.wordOrder != wordOrder ||
      !(kept.separator == separator)) {
    kept = Kept{listStamp, separator, wordOrder, std::make_shared<const CQelTypeAncestry>(list, separator)};
  }
  return kept.ancestry;
}

int CQelTypeAncestry::IndexOf(const CQelTypeLean* item) const {
  const auto found = m_byAddress.constFind(item);
  return found != m_byAddress.constEnd() ? found.value() : kNone;
}

int CQelTypeAncestry::ParentIndexById(const CQelTypeLean& item) const {
  const CStringLean parentId = qel::ParentIdOf(item);
  return parentId.IsEmpty() ? kNone : IndexOf(m_list.FindByCurrentId(parentId));
}

int CQelTypeAncestry::PlaceOf(const CQelTypeLean& item, int hint) const {
  if (hint >= 0 && static_cast<std::size_t>(hint) < m_items.size() && m_items[static_cast<std::size_t>(hint)] == &item) {
    return hint;
  }
  return IndexOf(&item);
}

CQelTypeNodeTree::FillEntry CQelTypeAncestry::FillEntryAt(int place, bool preselected) const {
  if (m_nameRanks.empty()) {
    std::vector<QStringView> names;
    names.reserve(m_names.size());
    for (const CStringLean& name : m_names) {
      names.emplace_back(name.GetBuffer(), name.GetLength());
    }
    m_nameRanks = qel::WordRanks(names);
  }
  const auto at = static_cast<std::size_t>(place);
  const int parentGroup = m_topLevel[at] ? CQelTypeNodeTree::FillEntry::kTopLevel
                                         : (m_parents[at] != kNone ? m_groups[static_cast<std::size_t>(m_parents[at])]
                                                                   : CQelTypeNodeTree::FillEntry::kNoGroup);
  return {m_items[at], preselected, m_names[at], m_groups[at], parentGroup, m_nameRanks[at]};
}

int CQelTypeAncestry::ParentIndex(const CQelTypeLean& item) const {
  const int index = IndexOf(&item);
  return index != kNone ? m_parents[static_cast<std::size_t>(index)] : ParentIndexById(item);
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

bool CQelTypeAncestry::IsVisible(const CQelTypeLean& item, int hint) const {
  if (!item.IsVisible()) {
    return false;
  }
  const int index = PlaceOf(item, hint);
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
  if (m_longNames.empty()) {
    m_longNames.resize(m_items.size());  // only for a question about long names
  }
  Names& wanted = m_longNames[static_cast<std::size_t>(index)];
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
      CStringLean name = m_names[static_cast<std::size_t>(index)];
      WalkAncestors(index, [&](int next) {
        name = m_names[static_cast<std::size_t>(next)] + m_separator + name;
        return true;
      });
      wanted.longName = name;
      wanted.made = true;
      wanted.fromCycle = true;
      return wanted;
    }
    // A name found by a walk through a cycle is no prefix for the names below it.
    if (m_longNames[static_cast<std::size_t>(ancestor)].made && !m_longNames[static_cast<std::size_t>(ancestor)].fromCycle) {
      known = ancestor;
      break;
    }
    chain.push_back(ancestor);
  }
  // Without a cycle every long name of the chain is its parent's, the separator and its own
  // name. A parent keeps its long name with the separator for its other children.
  Names* parent = known != kNone ? &m_longNames[static_cast<std::size_t>(known)] : nullptr;
  for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
    const CStringLean& own = m_names[static_cast<std::size_t>(*member)];
    Names& names = m_longNames[static_cast<std::size_t>(*member)];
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
  const QCollator& collator = qel::WordCollator();
  if (std::optional<std::vector<int>> ranks = RanksByWalk(collator)) {
    m_ranks = std::move(*ranks);
    return;
  }
  std::vector<QStringView> longNames;
  longNames.reserve(m_items.size());
  for (std::size_t index = 0; index < m_items.size(); ++index) {
    const CStringLean& longName = NamesAt(static_cast<int>(index)).longName;
    longNames.emplace_back(longName.GetBuffer(), longName.GetLength());
  }
  m_ranks = qel::CollatedRanks(longNames, collator);
}

const std::vector<int>& CQelTypeAncestry::TextRanks(int key,
                                                    const std::function<CStringLean(const CQelTypeLean&)>& textOf) const {
  const auto found = m_textRanks.find(key);
  if (found != m_textRanks.end()) {
    return found->second;
  }
  std::vector<CStringLean> texts;
  texts.reserve(m_items.size());
  std::vector<QStringView> views;
  views.reserve(m_items.size());
  for (const CQelTypeLean* item : m_items) {
    texts.push_back(textOf(*item));
    views.emplace_back(texts.back().GetBuffer(), texts.back().GetLength());
  }
  return m_textRanks.emplace(key, qel::WordRanks(views)).first->second;
}

std::vector<CQelTypeLean*> CQelTypeAncestry::InLongNameOrder() const {
  if (m_ranks.empty()) {
    MakeRanks();
  }
  std::vector<int> order(m_items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return m_ranks[static_cast<std::size_t>(a)] < m_ranks[static_cast<std::size_t>(b)];
  });
  std::vector<CQelTypeLean*> items;
  items.reserve(order.size());
  for (int index : order) {
    items.push_back(m_items[static_cast<std::size_t>(index)]);
  }
  return items;
}

std::optional<std::vector<int>> CQelTypeAncestry::RanksByWalk(const QCollator& collator) const {
  // A walk of the tree that takes siblings in the word order of their own names lists the long
  // names in word order as a rule: the names are short, the long names long and alike. The
  // order the walk gives is checked pair by pair; where it fails (siblings whose names compare
  // equal, a separator that sorts after letters), or when a cycle leaves items out of the walk,
  // the caller collates every long name. The walk spells each long name in one buffer, its
  // parent's long name being the buffer's start: no long name is kept.
  const std::size_t count = m_items.size();
  std::vector<QStringView> views;
  views.reserve(count);
  for (const CStringLean& name : m_names) {
    views.emplace_back(name.GetBuffer(), name.GetLength());
  }
  MakeChildren();
  // The top items, then every item's children, each group in the order of its names. Siblings
  // are few: their names are compared, not collated one by one.
  std::vector<int> top;
  for (std::size_t index = 0; index < count; ++index) {
    if (m_parents[index] == kNone) {
      top.push_back(static_cast<int>(index));
    }
  }
  std::vector<int> children = m_childList;
  const auto inWordOrder = [&](std::vector<int>::iterator first, std::vector<int>::iterator last) {
    std::stable_sort(first, last, [&](int a, int b) {
      const QStringView one = views[static_cast<std::size_t>(a)];
      const QStringView other = views[static_cast<std::size_t>(b)];
      return one != other && collator.compare(one, other) < 0;
    });
  };
  inWordOrder(top.begin(), top.end());
  // Each item still to visit with the length of its parent's long name (kNone at the top).
  std::vector<std::pair<int, qsizetype>> pending;
  const auto push = [&pending](std::vector<int>::const_iterator first, std::vector<int>::const_iterator last,
                               qsizetype parentLength) {
    for (auto sibling = last; sibling != first;) {
      pending.emplace_back(*--sibling, parentLength);
    }
  };
  push(top.cbegin(), top.cend(), kNone);
  const QStringView separator(m_separator.GetBuffer(), m_separator.GetLength());
  QString longName;
  QString previous;
  std::vector<int> ranks(count, 0);
  std::size_t visited = 0;
  int rank = 0;
  while (!pending.empty() && visited < count) {
    const auto [index, parentLength] = pending.back();
    pending.pop_back();
    if (parentLength == kNone) {
      longName.truncate(0);
    } else {
      longName.truncate(parentLength);
      longName.append(separator);
    }
    longName.append(views[static_cast<std::size_t>(index)]);
    const int compared = visited == 0 || longName == previous ? 0 : collator.compare(previous, longName);
    if (compared > 0) {
      return std::nullopt;
    }
    if (compared < 0) {
      rank = static_cast<int>(visited);
    }
    ranks[static_cast<std::size_t>(index)] = rank;
    ++visited;
    // A copy into the buffer's own room: sharing the text would make the next name a new one.
    previous.truncate(0);
    previous.append(QStringView(longName));
    const auto first = children.begin() + m_childStart[static_cast<std::size_t>(index)];
    const auto last = children.begin() + m_childStart[static_cast<std::size_t>(index) + 1];
    inWordOrder(first, last);
    push(first, last, longName.size());
  }
  if (visited != count) {
    return std::nullopt;
  }
  return ranks;
}

void CQelTypeAncestry::MakeChildren() const {
  if (!m_childStart.empty()) {
    return;
  }
  // Every item's children in list order, one item's after another's in one array.
  const std::size_t count = m_items.size();
  m_childStart.assign(count + 1, 0);
  for (const int parent : m_parents) {
    if (parent != kNone) {
      ++m_childStart[static_cast<std::size_t>(parent) + 1];
    }
  }
  for (std::size_t index = 0; index < count; ++index) {
    m_childStart[index + 1] += m_childStart[index];
  }
  m_childList.resize(static_cast<std::size_t>(m_childStart[count]));
  std::vector<int> next(m_childStart.begin(), m_childStart.end() - 1);
  for (std::size_t index = 0; index < count; ++index) {
    if (m_parents[index] != kNone) {
      m_childList[static_cast<std::size_t>(next[static_cast<std::size_t>(m_parents[index])]++)] = static_cast<int>(index);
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
    const int first = m_childStart[static_cast<std::size_t>(index)];
    for (int child = m_childStart[static_cast<std::size_t>(index) + 1] - 1; child >= first; --child) {
      if (seen.insert(m_childList[static_cast<std::size_t>(child)]).second) {
        pending.push_back(m_childList[static_cast<std::size_t>(child)]);
      }
    }
  }
  return found;
}
