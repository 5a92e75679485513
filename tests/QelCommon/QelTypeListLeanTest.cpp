/*
 * Tests a list of CQelTypeLean items that finds items by id, removes and owns them, passes on item
 * changes, stamps its content, keeps modified flags and copies itself. CountedType counts its live
 * instances, and the fixture resets that count before each test and expects it back at zero
 * afterwards, so every test must let each item it made be deleted by a list or by itself.
 * ScanComparer checks the id look-ups against a plain scan in list order, both after each change
 * and while the list is notifying it. ChangeObserver records removals and item changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "ReferenceTestSupport.h"

namespace {

using qel::test::ChangeObserver;
using qel::test::Narrow;
using qel::test::ReferenceClock;
using qel::test::Text;

// Counts the items of this class that are alive, to see which ones a list deletes.
class CountedType : public CQelTypeLean {
 public:
  // Id and name both start as the given text, and the instance counts as alive until its
  // destructor runs.
  explicit CountedType(const char16_t* id) : CQelTypeLean(false) {
    SetId(id);
    SetName(id);
    ++alive;
  }
  ~CountedType() override { --alive; }
  // The fresh instance built here counts as alive like any other, so every clone a list holds must
  // be deleted too.
  CQelTypeLean* Clone() const override { return FinishClone(new CountedType(u"")); }

  // Shared by all tests; SetUp sets it to zero and TearDown expects zero.
  static inline int alive = 0;
};

// Collects the current ids in list order, so order and content can be compared in one expectation.
std::vector<std::u16string> Ids(const CQelTypeListLean& list) {
  std::vector<std::u16string> ids;
  for (int i = 0; i < list.GetCount(); ++i) {
    ids.push_back(Text(list.GetAt(i)->GetId()));
  }
  return ids;
}

class QelTypeListLeanTest : public ::testing::Test {
 protected:
  void SetUp() override { CountedType::alive = 0; }
  void TearDown() override { EXPECT_EQ(CountedType::alive, 0); }

  ReferenceClock clock_;
};

// ---------------------------------------------------------------------------------------------
// Finding items

TEST_F(QelTypeListLeanTest, FindByIdUsesTheIdAtAddingAndIndexOfIdTheCurrentOne) {
  // The first argument makes the list own its items, so the list deletes them and TearDown finds
  // none alive.
  CQelTypeListLean list(true, 100);
  list.AddType(new CountedType(u"WT1"));
  auto* item = new CountedType(u"WT2");
  list.AddType(item);

  // The id changes after the item was added: FindById still answers to the id it had then, while
  // IndexOfId answers to the new one.
  item->SetId(u"WT9");

  EXPECT_EQ(list.FindById(u"WT2"), item);
  EXPECT_EQ(list.FindById(u"WT9"), nullptr);
  EXPECT_EQ(list.IndexOfId(u"WT9"), 1);
  EXPECT_EQ(list.IndexOfId(u"WT2"), -1);
  EXPECT_EQ(list.FindById(u"wt1"), nullptr);  // ids are case-sensitive
  EXPECT_EQ(list.IndexOfId(u"wt1"), -1);
  // Indices outside 0..count-1 give nullptr instead of failing.
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
}

// The index of first items by current id against a scan of the list in order, the way the
// look-up always answered: after every kind of change, for ids that several items bear, ids an
// item gets or gives up while listed, and ids of other programs (empty, differing in case only,
// not of the device's form). An observer looks up while the list tells it of a change.
class ScanComparer : public CListLeanObserver {
 public:
  explicit ScanComparer(const CQelTypeListLean& list) : m_list(list) {}

  // Reference answer: the first index whose current id equals the given one, or -1.
  static int Scan(const CQelTypeListLean& list, const std::u16string& id) {
    for (int i = 0; i < list.GetCount(); ++i) {
      if (Text(list.GetAt(i)->GetId()) == id) {
        return i;
      }
    }
    return -1;
  }
  // Every id of the table and of the list answers as the scan does.
  void Check(const std::vector<std::u16string>& ids) const {
    for (const std::u16string& id : ids) {
      const int index = Scan(m_list, id);
      // When the id is absent the index is -1, and GetAt(-1) is nullptr, which is what
      // FindByCurrentId must then return.
      ASSERT_EQ(m_list.IndexOfId(CStringLean(id.c_str())), index) << Narrow(id);
      ASSERT_EQ(m_list.FindByCurrentId(CStringLean(id.c_str())), m_list.GetAt(index)) << Narrow(id);
    }
  }
  // Runs inside a notification, so the index must already agree with the list's new state when the
  // observer is told.
  void CheckTold(void* item) const {
    ASSERT_NE(item, nullptr);
    const std::u16string id = Text(static_cast<CQelTypeLean*>(item)->GetId());
    ASSERT_EQ(m_list.IndexOfId(CStringLean(id.c_str())), Scan(m_list, id)) << "told of " << Narrow(id);
  }

  void OnItemInserted(void* item, int, CPtrListLean*) override { CheckTold(item); }
  void OnItemReplaced(void* item, int, CPtrListLean*) override { CheckTold(item); }
  void OnItemRemoved(void* item, int, CPtrListLean*) override { CheckTold(item); }
  // These calls carry no item, so there is nothing to look up.
  void OnAllRemoved(CPtrListLean*) override {}
  void OnBeginUpdate(int, CPtrListLean*) override {}
  void OnEndUpdate(int, CPtrListLean*) override {}
  void OnItemChanged(void* item, int, CPtrListLean*) override { CheckTold(item); }

 private:
  // Only a reference, so the comparer must be removed from the list before either of them is
  // destroyed.
  const CQelTypeListLean& m_list;
};

TEST_F(QelTypeListLeanTest, TheFirstItemOfACurrentIdIsFoundAsAScanInListOrderFindsIt) {
  const std::vector<std::u16string> ids = {u"WT1", u"wt1", u"", u"PR7", u"CE-1-2-3-4", u"Équipe", u"WT1 "};
  CQelTypeListLean list(true, 100);
  ScanComparer comparer(list);
  list.AddObserver(&comparer);
  // A fixed seed makes every run take the same 3000 steps, so a failure repeats.
  std::uint32_t seed = 2024;
  const auto next = [&seed](std::uint32_t below) {
    // Linear congruential step; the low 8 bits are then dropped, and the remainder modulo the
    // bound gives a value in 0..below-1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % below);
  };
  const auto anyId = [&] { return ids[static_cast<std::size_t>(next(static_cast<std::uint32_t>(ids.size())))]; };
  for (int step = 0; step < 3000; ++step) {
    const int count = list.GetCount();
    // Of eight outcomes, two add, one inserts, two remove, one changes an id, one copies over an
    // item, and the rest sort or, one time in twenty, clear the list.
    switch (next(8)) {
      case 0:
      case 1:
        list.AddType(new CountedType(anyId().c_str()));
        break;
      case 2:
        // count+1 lets the insert land after the last item too.
        list.InsertType(next(static_cast<std::uint32_t>(count + 1)), new CountedType(anyId().c_str()));
        break;
      case 3:
      case 4:
        // On an empty list index 0 is out of range, so this also checks that a refused removal
        // leaves the index as it was.
        list.RemoveAt(count > 0 ? next(static_cast<std::uint32_t>(count)) : 0, false);
        break;
      case 5:
        if (count > 0) {
          list.GetAt(next(static_cast<std::uint32_t>(count)))->SetId(CStringLean(anyId().c_str()));
        }
        break;
      case 6:
        if (count > 0) {
          // A copy that takes another item's values, id included, while notifications are off.
          auto other = std::make_unique<CountedType>(anyId().c_str());
          list.GetAt(next(static_cast<std::uint32_t>(count)))->CopyFrom(*other);
        }
        break;
      default:
        if (next(20) == 0) {
          list.RemoveAll(true);
        } else {
          list.SortByKey();
        }
        break;
    }
    // Stops the loop at the first mismatch and names the step that caused it.
    ASSERT_NO_FATAL_FAILURE(comparer.Check(ids)) << "after step " << step;
  }
  // Detached before the list and the comparer go out of scope.
  list.RemoveObserver(&comparer);
}

TEST_F(QelTypeListLeanTest, OfTwoItemsOfOneIdTheEarlierInListOrderIsFoundAndTheOtherOnceItGoes) {
  CQelTypeListLean list(true, 100);
  auto* later = new CountedType(u"PR1");
  auto* earlier = new CountedType(u"PR1");
  list.AddType(new CountedType(u"PR0"));
  list.AddType(later);
  // Only later bears PR1 at this point, at index 1.
  EXPECT_EQ(list.FindByCurrentId(CStringLean(u"PR1")), later);
  list.InsertType(0, earlier);
  EXPECT_EQ(list.FindByCurrentId(CStringLean(u"PR1")), earlier);
  EXPECT_EQ(list.IndexOfId(CStringLean(u"PR1")), 0);
  // The owning list deletes earlier here, so later becomes the first PR1 again, now at index 1.
  list.RemoveAt(0, false);
  EXPECT_EQ(list.FindByCurrentId(CStringLean(u"PR1")), later);
  EXPECT_EQ(list.IndexOfId(CStringLean(u"PR1")), 1);
  // Once later gives up PR1, no item bears that id.
  later->SetId(CStringLean(u"PR2"));
  EXPECT_EQ(list.FindByCurrentId(CStringLean(u"PR1")), nullptr);
  EXPECT_EQ(list.FindByCurrentId(CStringLean(u"PR2")), later);
}

TEST_F(QelTypeListLeanTest, AnItemRemovedAfterItsIdChangedLeavesNoKeyBehind) {
  CQelTypeListLean list(true, 100);
  auto* item = new CountedType(u"WT2");
  list.AddType(item);
  // The list keyed the item as WT2 when it was added; removal must drop that key even though the
  // item now reads WT9.
  item->SetId(u"WT9");

  list.RemoveAt(0, false);

  EXPECT_EQ(list.FindById(u"WT2"), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(QelTypeListLeanTest, InsertTypeKeysTheItemAndRefusesAnIndexOutOfRange) {
  CQelTypeListLean list(true, 100);
  list.AddType(new CountedType(u"a"));
  // The list holds one item, so index 0 puts b in front and index 2 then appends c after a.
  list.InsertType(0, new CountedType(u"b"));
  list.InsertType(2, new CountedType(u"c"));
  auto* refused = new CountedType(u"d");
  // With three items, 4 is past the end: the list refuses the item and does not take ownership, so
  // the test deletes it itself.
  list.InsertType(4, refused);

  EXPECT_EQ(Ids(list), (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_EQ(list.FindById(u"c"), list.GetAt(2));
  EXPECT_EQ(list.FindById(u"d"), nullptr);
  delete refused;
}

TEST_F(QelTypeListLeanTest, SortByKeyOrdersTheItemsByIdCaseInsensitively) {
  CQelTypeListLean list(true, 100);
  for (const char16_t* id : {u"WT3", u"PR1", u"x", u"CE-1", u"ab"}) {
    list.AddType(new CountedType(id));
  }
  // With five items listed it returns 5; compared without case, "ab" < "CE-1" < "PR1" < "WT3" <
  // "x".
  EXPECT_EQ(list.SortByKey(), 5);
  EXPECT_EQ(Ids(list), (std::vector<std::u16string>{u"ab", u"CE-1", u"PR1", u"WT3", u"x"}));
}

// ---------------------------------------------------------------------------------------------
// Removal and ownership

struct RemoveCase {
  // Label shown by SCOPED_TRACE.
  const char* name;
  int index;
  bool keepItem;
  // Ids expected to remain, in order.
  std::vector<std::u16string> left;
  // CountedType instances expected alive right after the removal, before the list is destroyed.
  int alive;
};

TEST_F(QelTypeListLeanTest, RemoveAtTakesOutOneItemAndAnOwningListDeletesIt) {
  // Index 3 equals the count and -1 is below zero, so both leave all three items; keeping the last
  // item leaves three alive though only two are listed.
  const std::vector<RemoveCase> cases = {
      {"first", 0, false, {u"b", u"c"}, 2},
      {"last, kept", 2, true, {u"a", u"b"}, 3},
      {"index count", 3, false, {u"a", u"b", u"c"}, 3},
      {"index -1", -1, false, {u"a", u"b", u"c"}, 3},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture resets only per test, so each case starts its own count.
    CountedType::alive = 0;
    // Declared outside the list's block so a kept item outlives the list and is deleted at the end
    // of the iteration.
    std::unique_ptr<CountedType> kept;
    {
      CQelTypeListLean list(true, 100);
      for (const char16_t* id : {u"a", u"b", u"c"}) {
        list.AddType(new CountedType(id));
      }
      ChangeObserver observer;
      list.AddObserver(&observer);
      // Clears the flag so that IsModified afterwards shows the removal alone.
      list.SetModified(false);
      CQelTypeLean* item = list.GetAt(c.index);
      // For an out-of-range index GetAt gives nullptr and the id stays empty; it is used only when
      // something was removed.
      const std::u16string removedId = item ? Text(item->GetId()) : u"";

      list.RemoveAt(c.index, c.keepItem);

      EXPECT_EQ(Ids(list), c.left);
      EXPECT_EQ(CountedType::alive, c.alive);
      // A removal happened exactly when fewer than three ids remain.
      const bool removed = c.left.size() < 3;
      EXPECT_EQ(observer.removed, removed ? 1 : 0);
      EXPECT_EQ(list.IsModified(), removed);
      if (removed) {
        EXPECT_EQ(list.FindById(removedId.c_str()), nullptr);
      }
      if (c.keepItem) {
        // The test takes over the item the list let go, so it is deleted once.
        kept.reset(static_cast<CountedType*>(item));
        // The list no longer listens to the item it let go.
        kept->SetName(u"changed");
        EXPECT_TRUE(observer.changes.empty());
      }
    }
  }
}

TEST_F(QelTypeListLeanTest, RemoveAllAndTheDestructorDeleteTheItemsOfAnOwningListOnly) {
  // On the stack: only a list that does not own it may hold it.
  CountedType survivor(u"s");
  {
    CQelTypeListLean owning(true, 100);
    owning.AddType(new CountedType(u"a"));
    owning.AddType(new CountedType(u"b"));
    ChangeObserver observer;
    owning.AddObserver(&observer);
    owning.RemoveAll(true);
    EXPECT_EQ(observer.allRemoved, 1);
    // Only the survivor remains after the owning list deleted a and b.
    EXPECT_EQ(CountedType::alive, 1);
    EXPECT_EQ(owning.FindById(u"a"), nullptr);

    owning.AddType(new CountedType(u"c"));
    CQelTypeListLean notOwning(false, 100);
    notOwning.AddType(&survivor);
    // Alive are the survivor and c; the non-owning list added nothing.
    EXPECT_EQ(CountedType::alive, 2);
  }
  // The owning list's destructor deleted c, while the non-owning list left the survivor alone.
  EXPECT_EQ(CountedType::alive, 1);
  // The survivor outlived a list that held it: it no longer calls that list.
  survivor.SetName(u"still here");
}

// ---------------------------------------------------------------------------------------------
// Change notification

TEST_F(QelTypeListLeanTest, AChangeReachesTheObserversOfEveryListHoldingTheItemOnce) {
  // A different item type, held by both lists without ownership.
  CWorkTypeLean item(false);
  item.SetName(u"type");
  CountedType other(u"other");
  CQelTypeListLean first(false, 100);
  CQelTypeListLean second(false, 100);
  first.AddType(&other);
  // The item sits at index 1 in the first list and at index 0 in the second, and each observer is
  // told the index within its own list.
  first.AddType(&item);
  second.AddType(&item);
  ChangeObserver firstObserver;
  ChangeObserver secondObserver;
  first.AddObserver(&firstObserver);
  first.AddObserver(&firstObserver);  // registered once only
  second.AddObserver(&secondObserver);

  item.SetName(u"renamed");

  EXPECT_EQ(firstObserver.changes, (std::vector<std::string>{"renamed@1"}));
  EXPECT_EQ(secondObserver.changes, (std::vector<std::string>{"renamed@0"}));

  // Taking the item out of the second list stops that list from passing on its changes, so only
  // the first observer hears of the comment.
  second.RemoveAt(0, true);
  item.SetComment(u"c");
  EXPECT_EQ(firstObserver.changes.size(), 2u);
  EXPECT_EQ(secondObserver.changes.size(), 1u);
}

// Every change of the list or of a listed item gives the list a new stamp, and a look without a
// change the same one; no two lists share one, also a list made where another one was.
TEST_F(QelTypeListLeanTest, TheContentStampChangesWithEveryChangeAndIsNeverAnotherListsStamp) {
  // One kind of change, named for the trace.
  struct Case {
    const char* what;
    std::function<void(CQelTypeListLean&)> change;
  };
  const std::vector<Case> cases = {
      {"an item renamed", [](CQelTypeListLean& list) { list.GetAt(0)->SetName(u"renamed"); }},
      {"an item's id changed", [](CQelTypeListLean& list) { list.GetAt(1)->SetId(u"c"); }},
      {"an item hidden", [](CQelTypeListLean& list) { list.GetAt(0)->SetVisible(false); }},
      {"an item copied over", [](CQelTypeListLean& list) {
         CountedType other(u"other");
         list.GetAt(0)->CopyFrom(other);
       }},
      {"an item added", [](CQelTypeListLean& list) { list.AddType(new CountedType(u"new")); }},
      {"an item inserted", [](CQelTypeListLean& list) { list.InsertType(0, new CountedType(u"new")); }},
      {"an item removed", [](CQelTypeListLean& list) { list.RemoveAt(0, false); }},
      {"an item replaced", [](CQelTypeListLean& list) { list.SetAt(0, new CountedType(u"a"), false); }},
      {"every item removed", [](CQelTypeListLean& list) { list.RemoveAll(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list per case, so each change is measured against an untouched stamp.
    CQelTypeListLean list(true, 100);
    list.AddType(new CountedType(u"a"));
    list.AddType(new CountedType(u"b"));
    const unsigned long long before = list.GetContentStamp();
    // Reading the stamp twice without a change gives the same value.
    EXPECT_EQ(list.GetContentStamp(), before);
    list.GetAt(0)->SetChecked(true);  // a mark of the dialogs' sort, no change of the item
    EXPECT_EQ(list.GetContentStamp(), before);
    c.change(list);
    EXPECT_NE(list.GetContentStamp(), before);
  }

  std::vector<unsigned long long> stamps;
  // Each list is destroyed at the end of its iteration, so the next one may be made in the same
  // memory, yet its stamp must still differ.
  for (int made = 0; made < 3; ++made) {
    auto list = std::make_unique<CQelTypeListLean>(true, 100);
    list->AddType(new CountedType(u"a"));
    stamps.push_back(list->GetContentStamp());
  }
  EXPECT_NE(stamps[0], stamps[1]);
  EXPECT_NE(stamps[1], stamps[2]);
  EXPECT_NE(stamps[0], stamps[2]);
}

// ---------------------------------------------------------------------------------------------
// Modified flags

TEST_F(QelTypeListLeanTest, TheListIsModifiedWhenItOrAnyItemIs) {
  CQelTypeListLean list(true, 100);
  auto* item = new CountedType(u"a");
  list.AddType(item);
  // Adding an item marks the list modified.
  EXPECT_TRUE(list.IsModified());

  // Setting false clears the items' flags as well as the list's own.
  list.SetModified(false);
  EXPECT_FALSE(item->IsModified());
  EXPECT_FALSE(list.IsModified());

  item->SetName(u"b");
  EXPECT_TRUE(list.IsModified());

  list.SetModified(true);
  // Clearing the item alone does not clear the list's own flag.
  item->SetModified(false);
  EXPECT_TRUE(list.IsModified());
  list.SetModified(true);
  EXPECT_FALSE(item->IsModified());  // true leaves the items alone
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST_F(QelTypeListLeanTest, ACopyHoldsClonesInTheSameOrderAndOwnsThem) {
  CQelTypeListLean original(true, 100);
  original.AddType(new CountedType(u"a"));
  original.AddType(new CountedType(u"b"));
  {
    // The copy holds clones: other objects with the same ids and order, which the copy owns and
    // deletes.
    CQelTypeListLean copy(original);
    EXPECT_EQ(Ids(copy), Ids(original));
    EXPECT_NE(copy.GetAt(0), original.GetAt(0));
    EXPECT_EQ(copy.FindById(u"b"), copy.GetAt(1));
    EXPECT_FALSE(copy.GetAt(1)->IsModified());
    // Two originals plus two clones.
    EXPECT_EQ(CountedType::alive, 4);

    ChangeObserver observer;
    copy.AddObserver(&observer);
    // Copying from itself removes nothing, which the zero count of all-removed notifications
    // shows.
    copy.CopyFrom(copy);  // itself: nothing happens
    EXPECT_EQ(observer.allRemoved, 0);

    CQelTypeListLean other(true, 100);
    other.AddType(new CountedType(u"z"));
    // Copying from another list first removes every item, notified once, then takes clones of the
    // other list's items.
    copy.CopyFrom(other);
    EXPECT_EQ(observer.allRemoved, 1);
    EXPECT_EQ(Ids(copy), (std::vector<std::u16string>{u"z"}));
  }
  // The copy and the other list deleted their items; only the original's two remain.
  EXPECT_EQ(CountedType::alive, 2);
}

}  // namespace
