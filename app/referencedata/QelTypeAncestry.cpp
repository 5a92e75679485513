#include "app/referencedata/QelTypeAncestry.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "QelCommon/QelTypeListLean.h"
#include "wince/Locale.h"

#include <QCollator>
#include "wince/WideText.h"

// --- Work in steps ---

class CQelTypeAncestry::Budget {
 public:
  explicit Budget(Clock::time_point until) : m_until(until) {}
  static Budget Unlimited() { return Budget(Clock::time_point::max()); }

  // Whether one more step may run: the first always does, the later ones while the time lasts.
  bool More() {
    if (m_until == Clock::time_point::max()) {
      return true;
    }
    if (m_out) {
      return false;
    }
    ++m_steps;
    if (m_steps > 1 && m_steps % kStepsPerLook == 1 && Clock::now() >= m_until) {
      m_out = true;
    }
    return !m_out;
  }

 private:
  static constexpr int kStepsPerLook = 4;
  Clock::time_point m_until;
  int m_steps = 0;
  bool m_out = false;
};

// The making of the index: the items gathered, their places by address, then their names, ids
// and parent ids, then each item's parent and group looked up among the ids.
struct CQelTypeAncestry::Making {
  enum class Stage { kGather, kAddresses, kTexts, kParents };
  Stage stage = Stage::kGather;
  std::size_t next = 0;
  // The ids and parent ids as the items had them; the keys below view the ids' texts.
  std::vector<CStringLean> ids;
  std::vector<CStringLean> parentIds;
  std::unordered_map<std::u16string_view, int> firstOfId;  // each id's first place
};

// The places of the long names, found by a walk of the tree where it gives their order, else by
// collating every long name.
struct CQelTypeAncestry::LongNameWork {
  bool collating = false;
  // The walk.
  bool walking = false;
  std::vector<int> children;                        // m_childList, each item's put in order when visited
  std::vector<std::pair<int, qsizetype>> pending;  // items to visit with their parent's long name's length
  QString longName;
  QString previous;
  std::vector<int> ranks;
  std::size_t visited = 0;
  int rank = 0;
  // The collation.
  std::unique_ptr<qel::CollatedRankMaker> maker;
  std::size_t next = 0;
};

namespace {

// The parents' ids are compared as the list's index of the current ids compares them: up to the
// terminator.
std::u16string_view IdText(const CStringLean& id) {
  const LPCWSTR text = id.GetBuffer();
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Of's index: one list's at a time (the projects', the one list with long names).
struct Kept {
  unsigned long long listStamp = 0;
  CStringLean separator;
  unsigned long long wordOrder = 0;
  std::shared_ptr<const CQelTypeAncestry> ancestry;
};

Kept& KeptIndex() {
  static Kept kept;
  return kept;
}

bool IsKept(const Kept& kept, unsigned long long listStamp, const CStringLean& separator) {
  return kept.ancestry != nullptr && kept.listStamp == listStamp && kept.wordOrder == qel::WordOrderGeneration() &&
         kept.separator == separator;
}

CQelTypeAncestry::Preparation* g_preparation = nullptr;  // the one under way

}  // namespace

CQelTypeAncestry::CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator)
    : CQelTypeAncestry(list, separator, Unmade{}) {
  Budget budget = Budget::Unlimited();
  MakeSome(budget);
}

CQelTypeAncestry::CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator, Unmade)
    : m_list(list), m_separator(separator), m_making(std::make_unique<Making>()) {}

CQelTypeAncestry::~CQelTypeAncestry() = default;

bool CQelTypeAncestry::MakeSome(Budget& budget) {
  using Stage = Making::Stage;
  while (m_making != nullptr && budget.More()) {
    Making& making = *m_making;
    const std::size_t count = m_items.size();
    switch (making.stage) {
      case Stage::kGather:
        for (int index = 0; index < m_list.GetCount(); ++index) {
          if (CQelTypeLean* item = m_list.GetAt(index)) {
            m_items.push_back(item);
          }
        }
        m_byAddress.reserve(static_cast<qsizetype>(m_items.size()));
        m_names.reserve(m_items.size());
        making.ids.reserve(m_items.size());
        making.parentIds.reserve(m_items.size());
        making.firstOfId.reserve(m_items.size());
        making.stage = Stage::kAddresses;
        break;
      case Stage::kAddresses:
        // From the last to the first: the first place of an item is written last and stays.
        if (making.next < count) {
          const std::size_t index = count - 1 - making.next++;
          m_byAddress.insert(m_items[index], static_cast<int>(index));
        } else {
          making.next = 0;
          making.stage = Stage::kTexts;
        }
        break;
      case Stage::kTexts:
        if (making.next < count) {
          const std::size_t index = making.next++;
          const CQelTypeLean& item = *m_items[index];
          m_names.push_back(qel::DisplayNameOf(item));
          making.ids.push_back(item.GetId());
          making.parentIds.push_back(qel::ParentIdOf(item));
          making.firstOfId.try_emplace(IdText(making.ids.back()), static_cast<int>(index));
        } else {
          making.next = 0;
          m_parents.reserve(count);
          m_groups.reserve(count);
          m_topLevel.reserve(count);
          making.stage = Stage::kParents;
        }
        break;
      case Stage::kParents:
        if (making.next < count) {
          // The first item of the list that bears the parent id, and of the item's own id.
          const std::size_t index = making.next++;
          const CStringLean& parentId = making.parentIds[index];
          m_topLevel.push_back(parentId.IsEmpty());
          const auto parent = parentId.IsEmpty() ? making.firstOfId.end() : making.firstOfId.find(IdText(parentId));
          m_parents.push_back(parent != making.firstOfId.end() ? parent->second : kNone);
          m_groups.push_back(making.firstOfId.at(IdText(making.ids[index])));
        } else {
          m_visible.assign(count, -1);
          m_making.reset();
        }
        break;
    }
  }
  return m_making == nullptr;
}

bool CQelTypeAncestry::PrepareSome(Budget& budget) {
  return MakeSome(budget) && MakeLongNameRoomSome(budget) && FindVisibilitySome(budget) && MakeNameRanksSome(budget) &&
         MakeLongNameRanksSome(budget);
}

bool CQelTypeAncestry::MakeLongNameRoomSome(Budget& budget) const {
  // The room is the memory first touched: a large block, slow to come at the first opening.
  if (!m_longNames.empty() || m_items.empty()) {
    return true;
  }
  if (!budget.More()) {
    return false;
  }
  m_longNames.resize(m_items.size());
  return true;
}

bool CQelTypeAncestry::FindVisibilitySome(Budget& budget) const {
  while (m_visibleFound < m_items.size() && budget.More()) {
    VisibleAt(static_cast<int>(m_visibleFound++));
  }
  return m_visibleFound == m_items.size();
}

std::shared_ptr<const CQelTypeAncestry> CQelTypeAncestry::Of(const CQelTypeListLean& list, const CStringLean& separator) {
  Kept& kept = KeptIndex();
  const unsigned long long listStamp = list.GetContentStamp();
  if (IsKept(kept, listStamp, separator)) {
    return kept.ancestry;
  }
  if (g_preparation != nullptr && &g_preparation->m_list == &list) {
    if (g_preparation->m_separator == separator) {
      Budget budget = Budget::Unlimited();
      g_preparation->Work(budget);
      if (IsKept(kept, listStamp, separator)) {
        return kept.ancestry;
      }
    } else {
      g_preparation->End();
    }
  }
  kept = Kept{listStamp, separator, qel::WordOrderGeneration(), std::make_shared<const CQelTypeAncestry>(list, separator)};
  return kept.ancestry;
}

// --- The preparation ---

CQelTypeAncestry::Preparation::Preparation(const CQelTypeListLean& list, const CStringLean& separator)
    : m_list(list), m_separator(separator) {
  if (g_preparation != nullptr) {
    g_preparation->End();
  }
  g_preparation = this;
}

CQelTypeAncestry::Preparation::~Preparation() { End(); }

void CQelTypeAncestry::Preparation::End() {
  m_over = true;
  m_index.reset();
  if (g_preparation == this) {
    g_preparation = nullptr;
  }
}

bool CQelTypeAncestry::Preparation::Advance(Clock::time_point until) {
  Budget budget(until);
  return Work(budget);
}

bool CQelTypeAncestry::Preparation::Work(Budget& budget) {
  if (m_over) {
    return true;
  }
  // What was made of the list as it stood before a change goes; so does what holds items that
  // may be gone.
  const unsigned long long listStamp = m_list.GetContentStamp();
  const unsigned long long wordOrder = qel::WordOrderGeneration();
  if (m_index == nullptr || listStamp != m_listStamp || wordOrder != m_wordOrder) {
    m_listStamp = listStamp;
    m_wordOrder = wordOrder;
    m_index = std::shared_ptr<CQelTypeAncestry>(new CQelTypeAncestry(m_list, m_separator, Unmade{}));
  }
  if (!m_index->PrepareSome(budget)) {
    return false;
  }
  m_made = m_index;
  KeptIndex() = Kept{m_listStamp, m_separator, m_wordOrder, std::move(m_index)};
  End();
  return true;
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
  MakeAtOnce(&CQelTypeAncestry::MakeNameRanksSome);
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
  MakeAtOnce(&CQelTypeAncestry::MakeLongNameRanksSome);
  const int index = IndexOf(&item);
  return index != kNone ? m_ranks[static_cast<std::size_t>(index)] : std::numeric_limits<int>::max();
}

void CQelTypeAncestry::MakeAtOnce(bool (CQelTypeAncestry::*makeSome)(Budget&) const) const {
  Budget budget = Budget::Unlimited();
  (this->*makeSome)(budget);
}

bool CQelTypeAncestry::MakeNameRanksSome(Budget& budget) const {
  if (m_nameRanksMade) {
    return true;
  }
  if (m_nameRankMaker == nullptr) {
    m_nameRankMaker = std::make_unique<qel::CollatedRankMaker>(qel::WordCollator(), m_names.size());
  }
  while (m_nameRanksAdded < m_names.size() && budget.More()) {
    const CStringLean& name = m_names[m_nameRanksAdded++];
    m_nameRankMaker->Add(QStringView(name.GetBuffer(), name.GetLength()));
  }
  if (m_nameRanksAdded < m_names.size() || !budget.More()) {
    return false;
  }
  m_nameRanks = m_nameRankMaker->Ranks();
  m_nameRankMaker.reset();
  m_nameRanksMade = true;
  return true;
}

bool CQelTypeAncestry::MakeLongNameRanksSome(Budget& budget) const {
  if (m_ranksMade) {
    return true;
  }
  if (m_rankWork == nullptr) {
    m_rankWork = std::make_unique<LongNameWork>();
  }
  LongNameWork& work = *m_rankWork;
  const QCollator& collator = qel::WordCollator();
  if (!work.collating) {
    const Walked walked = WalkSome(work, collator, budget);
    if (walked == Walked::kMore) {
      return false;
    }
    if (walked == Walked::kDone) {
      m_ranks = std::move(work.ranks);
      m_rankWork.reset();
      m_ranksMade = true;
      return true;
    }
    work = LongNameWork();
    work.collating = true;
  }
  // Where the walk does not give the order, every long name is collated.
  const std::size_t count = m_items.size();
  if (work.maker == nullptr) {
    work.maker = std::make_unique<qel::CollatedRankMaker>(collator, count);
  }
  while (work.next < count && budget.More()) {
    const CStringLean& longName = NamesAt(static_cast<int>(work.next++)).longName;
    work.maker->Add(QStringView(longName.GetBuffer(), longName.GetLength()));
  }
  if (work.next < count || !budget.More()) {
    return false;
  }
  m_ranks = work.maker->Ranks();
  m_rankWork.reset();
  m_ranksMade = true;
  return true;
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
  MakeAtOnce(&CQelTypeAncestry::MakeLongNameRanksSome);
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

CQelTypeAncestry::Walked CQelTypeAncestry::WalkSome(LongNameWork& work, const QCollator& collator,
                                                    Budget& budget) const {
  // A walk of the tree that takes siblings in the word order of their own names lists the long
  // names in word order as a rule: the names are short, the long names long and alike. The
  // order the walk gives is checked pair by pair; where it fails (siblings whose names compare
  // equal, a separator that sorts after letters), or when a cycle leaves items out of the walk,
  // the caller collates every long name. The walk spells each long name in one buffer, its
  // parent's long name being the buffer's start: no long name is kept.
  const std::size_t count = m_items.size();
  // Siblings are few: their names are compared, not collated one by one, unless the places of
  // the names are known.
  const auto inWordOrder = [&](std::vector<int>::iterator first, std::vector<int>::iterator last) {
    if (m_nameRanksMade) {
      std::stable_sort(first, last, [this](int a, int b) {
        return m_nameRanks[static_cast<std::size_t>(a)] < m_nameRanks[static_cast<std::size_t>(b)];
      });
      return;
    }
    std::stable_sort(first, last, [&](int a, int b) {
      const CStringLean& one = m_names[static_cast<std::size_t>(a)];
      const CStringLean& other = m_names[static_cast<std::size_t>(b)];
      const QStringView oneView(one.GetBuffer(), one.GetLength());
      const QStringView otherView(other.GetBuffer(), other.GetLength());
      return oneView != otherView && collator.compare(oneView, otherView) < 0;
    });
  };
  const auto push = [&work](std::vector<int>::const_iterator first, std::vector<int>::const_iterator last,
                            qsizetype parentLength) {
    for (auto sibling = last; sibling != first;) {
      work.pending.emplace_back(*--sibling, parentLength);
    }
  };
  if (!work.walking) {
    if (!budget.More()) {
      return Walked::kMore;
    }
    // The top items, then every item's children when it is visited, each group in the order of
    // its names.
    MakeChildren();
    std::vector<int> top;
    for (std::size_t index = 0; index < count; ++index) {
      if (m_parents[index] == kNone) {
        top.push_back(static_cast<int>(index));
      }
    }
    work.children = m_childList;
    inWordOrder(top.begin(), top.end());
    push(top.cbegin(), top.cend(), kNone);
    work.ranks.assign(count, 0);
    work.walking = true;
  }
  const QStringView separator(m_separator.GetBuffer(), m_separator.GetLength());
  while (!work.pending.empty() && work.visited < count) {
    if (!budget.More()) {
      return Walked::kMore;
    }
    const auto [index, parentLength] = work.pending.back();
    work.pending.pop_back();
    QString& longName = work.longName;
    if (parentLength == kNone) {
      longName.truncate(0);
    } else {
      longName.truncate(parentLength);
      longName.append(separator);
    }
    const CStringLean& name = m_names[static_cast<std::size_t>(index)];
    longName.append(QStringView(name.GetBuffer(), name.GetLength()));
    const int compared =
        work.visited == 0 || longName == work.previous ? 0 : collator.compare(work.previous, longName);
    if (compared > 0) {
      return Walked::kFailed;
    }
    if (compared < 0) {
      work.rank = static_cast<int>(work.visited);
    }
    work.ranks[static_cast<std::size_t>(index)] = work.rank;
    ++work.visited;
    // A copy into the buffer's own room: sharing the text would make the next name a new one.
    work.previous.truncate(0);
    work.previous.append(QStringView(longName));
    const auto first = work.children.begin() + m_childStart[static_cast<std::size_t>(index)];
    const auto last = work.children.begin() + m_childStart[static_cast<std::size_t>(index) + 1];
    inWordOrder(first, last);
    push(first, last, longName.size());
  }
  return work.visited == count ? Walked::kDone : Walked::kFailed;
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
