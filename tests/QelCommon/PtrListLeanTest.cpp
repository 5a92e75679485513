/*
 * Checks the pointer list's observer notifications, ownership and growth. A table of operations
 * runs against a three-item owning list watched by a recording observer; both write into one
 * EventLog, so notifications and deletions can be compared in their real order. Further tests
 * cover observer order, duplicate and null registration, observers added during a notification,
 * the modified flag, clamping of constructor arguments, capacity doubling, and the deletion of
 * what an owning list still holds when it is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "QelCommon/PtrListLean.h"

namespace {

using qel::test::EventLog;
using qel::test::Item;
using qel::test::Names;
using qel::test::OwningList;
using qel::test::RecordingObserver;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// What each operation tells the observers, what an owning list deletes, and in which order.

struct OperationCase {
  const char* name;
  std::function<void(CPtrListLean&)> operation;
  Strings events;  // notifications and deletions, in order
  Strings items;   // the list afterwards
  // IsModified afterwards; the flag is cleared after setup, so this shows only what the operation
  // itself set.
  bool modified;
};

// Every case starts from a, b, c in a list of capacity 4, so Add fills the last free slot at index
// 3 without growing.
TEST(PtrListLeanNotifications, EachOperationNotifiesAndDeletesInOrder) {
  const std::vector<OperationCase> cases = {
      {"Add", [](CPtrListLean& l) { l.Add(new Item{"d"}); }, {"inserted d 3"},
       {"a", "b", "c", "d"}, true},
      {"InsertAt the front", [](CPtrListLean& l) { l.InsertAt(0, new Item{"d"}); },
       {"inserted d 0"}, {"d", "a", "b", "c"}, true},
      {"InsertAt count appends", [](CPtrListLean& l) { l.InsertAt(3, new Item{"d"}); },
       {"inserted d 3"}, {"a", "b", "c", "d"}, true},
      {"InsertAt count + 1 is refused",
       [](CPtrListLean& l) {
         // The unique_ptr keeps d alive and frees it, because the refused inserts at count + 1 (4)
         // and at -1 take nothing and tell no one.
         auto d = std::make_unique<Item>(Item{"d"});
         l.InsertAt(4, d.get());
         l.InsertAt(-1, d.get());
       },
       {}, {"a", "b", "c"}, false},
      {"SetAt deletes the old item first",
       [](CPtrListLean& l) { l.SetAt(1, new Item{"d"}, false); }, {"deleted b", "replaced d 1"},
       {"a", "d", "c"}, false},
      {"SetAt with keepOld",
       [](CPtrListLean& l) {
         // The test takes b over before calling SetAt with keepOld, so b is freed once; reading
         // its name afterwards proves the list did not delete it.
         std::unique_ptr<Item> b(static_cast<Item*>(l.GetAt(1)));
         l.SetAt(1, new Item{"d"}, true);
         EXPECT_EQ(b->name, "b");
       },
       {"replaced d 1"}, {"a", "d", "c"}, false},
      {"SetAt with the same item keeps it",
       [](CPtrListLean& l) { l.SetAt(1, l.GetAt(1), false); }, {"replaced b 1"},
       {"a", "b", "c"}, false},
      {"SetAt outside",
       [](CPtrListLean& l) {
         auto d = std::make_unique<Item>(Item{"d"});
         l.SetAt(3, d.get(), false);
         l.SetAt(-1, d.get(), false);
       },
       {}, {"a", "b", "c"}, false},
      {"RemoveAt tells before it deletes", [](CPtrListLean& l) { l.RemoveAt(1, false); },
       {"removed b 1", "deleted b"}, {"a", "c"}, true},
      {"RemoveAt with keepItem",
       [](CPtrListLean& l) {
         std::unique_ptr<Item> b(static_cast<Item*>(l.GetAt(1)));
         l.RemoveAt(1, true);
         EXPECT_EQ(b->name, "b");
       },
       {"removed b 1"}, {"a", "c"}, true},
      {"RemoveAt outside",
       [](CPtrListLean& l) {
         l.RemoveAt(3, false);
         l.RemoveAt(-1, false);
       },
       {}, {"a", "b", "c"}, false},
      {"RemoveAll with notify", [](CPtrListLean& l) { l.RemoveAll(true); },
       {"all removed 3", "deleted c", "deleted b", "deleted a"}, {}, true},
      {"RemoveAll without notify", [](CPtrListLean& l) { l.RemoveAll(false); },
       {"deleted c", "deleted b", "deleted a"}, {}, true},
      {"update brackets",
       [](CPtrListLean& l) {
         // The hint passes through unchanged, and the brackets alone do not mark the list
         // modified.
         l.NotifyBeginUpdate(3);
         l.NotifyEndUpdate(3);
       },
       {"begin 3", "end 3"}, {"a", "b", "c"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    {
      OwningList<CPtrListLean> list(log, 4);
      for (const char* name : {"a", "b", "c"}) {
        list.Add(new Item{name});
      }
      // Clears the flag set by the three Adds; the observer is attached afterwards, so setup
      // events stay out of the log.
      list.SetModified(false);
      RecordingObserver observer(log);
      list.AddObserver(&observer);

      c.operation(list);
      EXPECT_EQ(log.lines, c.events);
      EXPECT_EQ(Names(list), c.items);
      EXPECT_EQ(list.IsModified(), c.modified);
      // The observer is declared after the list and so is destroyed first; unregistering here
      // keeps the list from holding a pointer to it.
      list.RemoveObserver(&observer);
    }
  }
}

TEST(PtrListLeanNotifications, ANonOwningListNeverDeletes) {
  std::vector<std::unique_ptr<Item>> items;
  CPtrListLean list(false, 4, 0);
  for (const char* name : {"a", "b", "c"}) {
    items.push_back(std::make_unique<Item>(Item{name}));
    list.Add(items.back().get());
  }
  list.RemoveAt(0, false);
  // Removing and replacing items, and RemoveAll, leave the caller's items alive; items[1] is still
  // readable at the end.
  list.SetAt(0, items[0].get(), false);
  list.RemoveAll(true);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(items[1]->name, "b");
}

// ---------------------------------------------------------------------------------------------
// Observers

TEST(PtrListLeanObservers, AreCalledInTheOrderTheyRegistered) {
  EventLog log;
  RecordingObserver first(log, "first");
  RecordingObserver second(log, "second");
  Item a{"a"};
  CPtrListLean list(false, 4, 0);
  list.AddObserver(&first);
  list.AddObserver(&second);
  list.Add(&a);
  list.RemoveAt(0, false);
  EXPECT_EQ(log.lines, (Strings{"first: inserted a 0", "second: inserted a 0",
                                "first: removed a 0", "second: removed a 0"}));
}

TEST(PtrListLeanObservers, ASecondRegistrationIsIgnoredAndRemovalStopsTheCalls) {
  RecordingObserver observer;
  RecordingObserver stranger;
  Item a{"a"};
  CPtrListLean list(false, 4, 0);
  // A null observer, and the removal of one never added, change nothing. The second AddObserver of
  // the same observer is ignored, so the count is 1.
  list.AddObserver(nullptr);
  list.RemoveObserver(&stranger);
  list.AddObserver(&observer);
  list.AddObserver(&observer);
  EXPECT_EQ(list.GetObserverCount(), 1);
  list.Add(&a);
  EXPECT_EQ(observer.events, (Strings{"inserted a 0"}));

  list.RemoveObserver(&stranger);
  list.RemoveObserver(&observer);
  EXPECT_EQ(list.GetObserverCount(), 0);
  list.RemoveAt(0, false);
  EXPECT_EQ(observer.events, (Strings{"inserted a 0"}));
  EXPECT_TRUE(stranger.events.empty());
}

// An observer that registers another one while it is being notified.
class RecruitingObserver : public RecordingObserver {
 public:
  explicit RecruitingObserver(CListLeanObserver* recruit) : recruit_(recruit) {}
  void OnItemInserted(void* item, int index, CPtrListLean* list) override {
    RecordingObserver::OnItemInserted(item, index, list);
    // Registers a new observer while the list is still notifying.
    list->AddObserver(recruit_);
  }

 private:
  CListLeanObserver* recruit_;
};

TEST(PtrListLeanObservers, AnObserverRegisteredDuringANotificationHearsItToo) {
  RecordingObserver recruit;
  RecruitingObserver recruiter(&recruit);
  Item a{"a"};
  CPtrListLean list(false, 4, 0);
  list.AddObserver(&recruiter);
  list.Add(&a);
  // The recruit hears the same insertion, so the notification loop also reaches observers added
  // during it.
  EXPECT_EQ(recruit.events, (Strings{"inserted a 0"}));
}

// ---------------------------------------------------------------------------------------------
// The modified flag

TEST(PtrListLeanModified, RemoveAllOfAnEmptyListLeavesTheFlagAsItWas) {
  // Emptying an already empty list, with or without notifying, leaves the flag at whatever value
  // it had.
  for (bool flag : {false, true}) {
    CPtrListLean list(false, 4, 0);
    list.SetModified(flag);
    list.RemoveAll(false);
    EXPECT_EQ(list.IsModified(), flag);
    list.RemoveAll(true);
    EXPECT_EQ(list.IsModified(), flag);
  }
}

TEST(PtrListLeanModified, ANewListIsNotModified) {
  CPtrListLean list(false, 4, 0);
  EXPECT_FALSE(list.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Construction and growth

struct ConstructionCase {
  int capacity;
  int count;
  int expectedCapacity;
  int expectedCount;
};

TEST(PtrListLeanConstruction, ClampsCapacityAndCountAndReadsNullOutside) {
  // A count above the capacity or below zero becomes 0, and a negative capacity becomes 0. GetAt
  // reads null at -1, at the count, and at every slot that a count creates.
  const std::vector<ConstructionCase> cases = {
      {5, 3, 5, 3}, {5, 5, 5, 5}, {5, 6, 5, 0}, {5, -2, 5, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << "/" << c.count);
    CPtrListLean list(false, c.capacity, c.count);
    EXPECT_EQ(list.GetCapacity(), c.expectedCapacity);
    EXPECT_EQ(list.GetCount(), c.expectedCount);
    for (int i = -1; i <= list.GetCount(); ++i) {
      EXPECT_EQ(list.GetAt(i), nullptr);
    }
  }
}

struct GrowthCase {
  int capacity;
  int adds;
  int expectedCapacity;
};

TEST(PtrListLeanGrowth, DoublesWhenFullKeepingTheOrder) {
  // The capacity doubles when the list is full: 100 becomes 200 on the 101st Add and 3 becomes 6.
  // From 0 it goes 1, 2, 4, so three Adds end at 4. A capacity of -5 behaves like 0, so two Adds
  // end at 2.
  const std::vector<GrowthCase> cases = {
      {100, 100, 100}, {100, 101, 200}, {3, 4, 6}, {0, 1, 1}, {0, 3, 4}, {-5, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " + " << c.adds);
    // Sized once before the Adds, so the stored addresses stay valid.
    std::vector<Item> items(static_cast<size_t>(c.adds));
    CPtrListLean list(false, c.capacity, 0);
    for (auto& item : items) {
      list.Add(&item);
    }
    EXPECT_EQ(list.GetCapacity(), c.expectedCapacity);
    ASSERT_EQ(list.GetCount(), c.adds);
    for (int i = 0; i < c.adds; ++i) {
      EXPECT_EQ(list.GetAt(i), &items[static_cast<size_t>(i)]);
      EXPECT_EQ(list.IndexOf(&items[static_cast<size_t>(i)]), i);
    }
  }
}

TEST(PtrListLeanGrowth, InsertIntoAListWithoutRoom) {
  Item a{"a"};
  Item b{"b"};
  CPtrListLean list(false, 0, 0);
  // An insert at index 0 of an empty list without room has to grow first. The second insert then
  // shifts b to index 1.
  list.InsertAt(0, &b);
  list.InsertAt(0, &a);
  EXPECT_EQ(Names(list), (Strings{"a", "b"}));
}

TEST(PtrListLeanLifetime, AnOwningTypedListDeletesWhatItStillHoldsWhenDestroyed) {
  EventLog log;
  {
    // The capacity of 2 makes the third Add grow the list. At destruction the items go from last
    // to first without any notification, since the observer is gone by then.
    OwningList<CPtrListLean> list(log, 2);
    RecordingObserver observer(log);
    list.AddObserver(&observer);
    list.Add(new Item{"a"});
    list.Add(new Item{"b"});
    list.Add(new Item{"c"});
    list.RemoveObserver(&observer);
  }
  EXPECT_EQ(log.lines, (Strings{"inserted a 0", "inserted b 1", "inserted c 2", "deleted c",
                                "deleted b", "deleted a"}));
}

}  // namespace
