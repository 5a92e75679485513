#pragma once
// The parents of the items of one reference list looked up through an index made once: the
// answers of the items' own walks (CQelTypeLean::GetParent, IsVisible with a list,
// GetLongName), where the item's parent is the first item of the list, in list order, whose
// current id is the parent id, and a walk ends at a missing parent and at an item already
// visited. The items' walks scan the list for every parent; a dialog that shows thousands of
// items asks through this index instead, and keeps each answer once found.
//
// The index describes the list as it stood when it was made: whoever holds one drops it as
// soon as the list or one of its items changes. Of() hands out one index of a list as it stands,
// kept between callers (one opening of a dialog after another) until the list, one of its items,
// the separator or the locale's word order changes: the long names and their places are then
// found once for all of them. A Preparation makes that index ahead, a part at a time, in the
// program's idle time, so that even the first caller finds it made.

#include <QHash>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "QelCommon/StringLean.h"
#include "app/referencedata/QelTypeNodeTree.h"

class QCollator;

class CQelTypeLean;
namespace qel {
class CollatedRankMaker;
}
class CQelTypeListLean;

class CQelTypeAncestry {
 public:
  using Clock = std::chrono::steady_clock;
  class Preparation;

  // separator joins the names of the long names.
  CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator);
  ~CQelTypeAncestry();
  CQelTypeAncestry(const CQelTypeAncestry&) = delete;
  CQelTypeAncestry& operator=(const CQelTypeAncestry&) = delete;

  // The index of the list as it stands with this separator: the one handed out last when nothing
  // changed since, or the one a Preparation of the same list and separator makes (what is left of
  // its work done now), else a new one. A Preparation of the same list for another separator
  // ends: that separator is no longer asked for.
  static std::shared_ptr<const CQelTypeAncestry> Of(const CQelTypeListLean& list, const CStringLean& separator);

  // The item's place in the list, or -1 for an item the list does not hold. hint, the place
  // where the item stands in the list when the caller knows it, saves a search.
  int PlaceOf(const CQelTypeLean& item, int hint = -1) const;
  // The first item of the list whose current id is the item's parent id, or null.
  CQelTypeLean* Parent(const CQelTypeLean& item) const;
  // The item's own visible flag and that of every ancestor found (hint as for PlaceOf).
  bool IsVisible(const CQelTypeLean& item, int hint = -1) const;
  // What a fill of the tree takes of the item at the place (PlaceOf), as the list stood when
  // this index was made: the index may be held for a fill made later, after the items changed.
  CQelTypeNodeTree::FillEntry FillEntryAt(int place, bool preselected) const;
  // The ancestors' display names from the top down, then the item's own, joined by the
  // separator.
  const CStringLean& LongName(const CQelTypeLean& item) const;
  // The place of the item's long name among those of every item of the list, in the order of
  // lstrcmpiW (the session locale's words, ignoring case); equal long names share a place. Two places compare as the long names compare: a sort by
  // long name compares two numbers, all of them found at the first call.
  int LongNameRank(const CQelTypeLean& item) const;
  // Each item's place (by PlaceOf) among the texts textOf gives of every item of the list, in
  // the order of lstrcmpiW, equal texts sharing a place: found once for each key the caller
  // chooses for a text that depends on the item alone (a column's).
  const std::vector<int>& TextRanks(int key, const std::function<CStringLean(const CQelTypeLean&)>& textOf) const;
  // Every item of the list in the order of the long names (LongNameRank's), items whose long
  // names compare equal in list order: what a stable sort by lstrcmpiW gives, without a sort key
  // of every long name where the tree's own order holds.
  std::vector<CQelTypeLean*> InLongNameOrder() const;
  // Every item of the list that descends from one of the given items through the parent ids,
  // each once, depth first in list order below each given item; the given items themselves are
  // left out.
  std::vector<CQelTypeLean*> Descendants(const std::vector<const CQelTypeLean*>& items) const;

 private:
  static constexpr int kNone = -1;

  // The work of making the index, and of the answers found ahead, is done in steps; a budget
  // says how many may run now.
  class Budget;
  struct Making;
  struct LongNameWork;
  enum class Walked { kMore, kDone, kFailed };
  struct Unmade {};

  // An index whose making waits for MakeSome.
  CQelTypeAncestry(const CQelTypeListLean& list, const CStringLean& separator, Unmade);
  // Each answers whether its work is done. The index itself: every item's place, name, parent
  // and group.
  bool MakeSome(Budget& budget);
  // Then what a dialog's opening asks for at once: the room for the long names, every item's
  // visibility, the places of the names, the places of the long names.
  bool PrepareSome(Budget& budget);
  // The room for every item's long name, spelt when first asked for.
  bool MakeLongNameRoomSome(Budget& budget) const;
  bool FindVisibilitySome(Budget& budget) const;
  bool MakeNameRanksSome(Budget& budget) const;
  bool MakeLongNameRanksSome(Budget& budget) const;
  // The places of the long names found by a walk of the tree (see MakeLongNameRanksSome).
  Walked WalkSome(LongNameWork& work, const QCollator& collator, Budget& budget) const;

  struct Names {
    CStringLean longName;
    // Made for the first child: the long name followed by the separator.
    CStringLean withSeparator;
    bool made = false;
    bool fromCycle = false;  // found by the item's own walk through a cycle
    bool withSeparatorMade = false;
  };

  // The item's place in the list, or kNone for an item the list does not hold.
  int IndexOf(const CQelTypeLean* item) const;
  int ParentIndex(const CQelTypeLean& item) const;
  // The place of the first item of the list whose current id is the item's parent id, or kNone.
  int ParentIndexById(const CQelTypeLean& item) const;
  // Calls visit for the parent and each further ancestor, nearest first, while it answers true;
  // every item once at most.
  template <typename Visit>
  void WalkAncestors(int index, Visit visit) const;
  bool VisibleAt(int index) const;
  Names& NamesAt(int index) const;
  const Names& Foreign(const CQelTypeLean& item) const;
  // What one of the steps above makes, made now to its end when still missing.
  void MakeAtOnce(bool (CQelTypeAncestry::*makeSome)(Budget&) const) const;
  void MakeChildren() const;

  const CQelTypeListLean& m_list;
  CStringLean m_separator;
  std::vector<CQelTypeLean*> m_items;   // in list order
  std::vector<CStringLean> m_names;     // their display names
  std::vector<int> m_parents;           // each item's parent's place, or kNone
  // Each item's group for a fill: the place of the first item of its id; and whether its
  // parent id is empty.
  std::vector<int> m_groups;
  std::vector<bool> m_topLevel;
  std::unique_ptr<Making> m_making;      // while the index is made
  mutable std::vector<int> m_nameRanks;  // the places of the display names
  mutable bool m_nameRanksMade = false;
  mutable std::size_t m_nameRanksAdded = 0;  // while they are found
  mutable std::unique_ptr<qel::CollatedRankMaker> m_nameRankMaker;
  mutable std::map<int, std::vector<int>> m_textRanks;  // by the callers' keys
  // An open hash table: made for every item each time a dialog fills.
  QHash<const CQelTypeLean*, int> m_byAddress;  // each item's place in the list
  mutable std::vector<signed char> m_visible;           // -1 until known
  mutable std::size_t m_visibleFound = 0;               // the items whose answer was found ahead
  mutable std::vector<Names> m_longNames;
  mutable std::vector<int> m_ranks;                     // the places of the long names
  mutable bool m_ranksMade = false;
  mutable std::unique_ptr<LongNameWork> m_rankWork;     // while they are found
  // The children of item i, in list order: m_childList from m_childStart[i] up to
  // m_childStart[i + 1]; empty until made.
  mutable std::vector<int> m_childStart;
  mutable std::vector<int> m_childList;
  mutable Names m_foreign;
};

// Of's index of a list made ahead, a part at a time, with the answers that the projects dialog
// and the activity sheet ask for at once on opening (every item's visibility, the places of the
// names and of the long names), as Of would make them then. Once made it is Of's kept index.
// While it is under way, Of asked for the same list and separator makes what is left at once;
// asked for the list with another separator, it ends the preparation. A change of the list, of
// one of its items or of the word order between two parts starts the work again on the list as
// it then stands. One preparation at a time: a new one ends the one before. The list must
// outlive the preparation.
class CQelTypeAncestry::Preparation {
 public:
  Preparation(const CQelTypeListLean& list, const CStringLean& separator);
  ~Preparation();
  Preparation(const Preparation&) = delete;
  Preparation& operator=(const Preparation&) = delete;

  // Works until the time comes (one step at least, the clock read every few steps): true once
  // nothing is left, the index made and kept, or the preparation ended.
  bool Advance(Clock::time_point until);
  bool IsOver() const { return m_over; }
  // The index it made and left to Of, while Of keeps it; null before, and when it ended unmade.
  std::shared_ptr<const CQelTypeAncestry> Made() const { return m_made.lock(); }

 private:
  friend class CQelTypeAncestry;
  bool Work(Budget& budget);
  void End();

  const CQelTypeListLean& m_list;
  CStringLean m_separator;
  unsigned long long m_listStamp = 0;
  unsigned long long m_wordOrder = 0;
  std::shared_ptr<CQelTypeAncestry> m_index;  // being made
  std::weak_ptr<const CQelTypeAncestry> m_made;
  bool m_over = false;
};
