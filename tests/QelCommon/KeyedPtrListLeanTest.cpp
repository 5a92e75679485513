/*
 * Tests the keyed pointer list: the bucket HashKey gives a key, the order GetKeys walks the index
 * in, case-insensitive SortByKey, exact-key lookup, and how the index keeps up with inserts,
 * removals and clears. The items sit in an owning list that writes "deleted <name>" to an event
 * log each time it deletes one, so tests can check that every item is deleted once and in what
 * order. Several tests add two items under one id to show that each keeps its own entry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "QelCommon/KeyedPtrListLean.h"

namespace {

using qel::test::EventLog;
using qel::test::Item;
using qel::test::Names;
using qel::test::OwningList;
using qel::test::RecordingObserver;
using Strings = std::vector<std::string>;

// Copies a key array into standard strings so it can be compared with an expected vector.
std::vector<std::u16string> Texts(const CStringArrayLean& array) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < array.GetCount(); ++i) {
    texts.emplace_back(array.GetAt(i).GetBuffer());
  }
  return texts;
}

// Casts each UTF-16 unit to char, which is enough for the ASCII keys used as item names and serves
// only as a trace label for the one non-ASCII key.
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// An owning keyed list whose items are named after their keys.
class KeyedListFixture : public ::testing::Test {
 protected:
  void AddKeyed(const std::u16string& key) {
    list.AddWithKey(CStringLean(key.c_str()), new Item{Narrow(key)});
  }

  EventLog log;
  // Built with 7; the key-order test's expected order matches the buckets HashKey gives these keys
  // for 7.
  OwningList<CKeyedPtrListLean> list{log, 7};
};

// ---------------------------------------------------------------------------------------------
// Hashing

struct HashCase {
  std::u16string key;
  int bucketCount;
  int bucket;
};

TEST(KeyedPtrListLeanHash, FoldsFromTheLastCharacterAndKeepsTheBucketNonNegative) {
  // Case matters: ab, AB, aB and Ab land in four different buckets for 7, and the empty key lands
  // in bucket 0.
  const std::vector<HashCase> cases = {
      {u"", 7, 0},
      {u"WT3", 7, 0},
      {u"PR1", 7, 4},
      {u"ab", 7, 6},
      {u"AB", 7, 4},
      {u"aB", 7, 1},
      {u"Ab", 7, 2},
      {u"x", 7, 1},
      {u"CE-1", 7, 0},
      {u"PE12", 100, 58},
      {u"\u00e9", 7, 2},
      // The hash wraps below zero for these.
      {u"zzzzzzzz", 100, 88},
      {u"zzzzzzzz", 7, 0},
      {u"CE-1d5e2f0a-3c4b5a60-1-1f2e3d", 100, 48},
      {u"CE-1d5e2f0a-3c4b5a60-1-1f2e3d", 7, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.key));
    EXPECT_EQ(CKeyedPtrListLean::HashKey(c.key.c_str(), c.bucketCount), c.bucket);
  }
}

// ---------------------------------------------------------------------------------------------
// Key order and sorting

TEST_F(KeyedListFixture, GetKeysWalksTheBucketsFromTheLastAndSortByKeyOrdersCaseInsensitively) {
  // With 7 buckets these keys land as ab 6, PR1 and AB 4, Ab 2, x 1, WT3 and CE-1 0.
  for (const char16_t* key : {u"WT3", u"PR1", u"ab", u"AB", u"x", u"CE-1", u"Ab"}) {
    AddKeyed(key);
  }
  // GetKeys walks buckets 6 down to 0 and, within a bucket, takes keys in the order they were
  // added: PR1 before AB and WT3 before CE-1.
  EXPECT_EQ(Texts(list.GetKeys()),
            (std::vector<std::u16string>{u"ab", u"PR1", u"AB", u"Ab", u"x", u"WT3", u"CE-1"}));

  RecordingObserver observer;
  list.AddObserver(&observer);
  // Cleared first, so the check after sorting shows SortByKey itself does not set the flag.
  list.SetModified(false);
  // Returns the item count, 7 here, and reports each index as replaced rather than as removals and
  // inserts.
  EXPECT_EQ(list.SortByKey(), 7);
  // ab, AB and Ab compare equal when case is ignored and keep the order GetKeys gave them, from
  // buckets 6, 4 and 2.
  EXPECT_EQ(Names(list), (Strings{"ab", "AB", "Ab", "CE-1", "PR1", "WT3", "x"}));
  EXPECT_EQ(observer.events, (Strings{"replaced ab 0", "replaced AB 1", "replaced Ab 2",
                                      "replaced CE-1 3", "replaced PR1 4", "replaced WT3 5",
                                      "replaced x 6"}));
  EXPECT_FALSE(list.IsModified());
  EXPECT_TRUE(log.lines.empty()) << "sorting deletes nothing";
  // Detached while the observer, a local, still exists, so the fixture's list keeps no pointer to
  // it.
  list.RemoveObserver(&observer);
}

TEST_F(KeyedListFixture, KeysThatDifferOnlyInCaseAreFoundOnlyByTheExactKey) {
  for (const char16_t* key : {u"ab", u"AB", u"Ab"}) {
    AddKeyed(key);
  }
  struct Lookup {
    const char16_t* key;
    const char* found;
  };
  // aB matches none of the three keys exactly, and an empty or null key finds nothing.
  for (const Lookup& lookup : {Lookup{u"ab", "ab"}, Lookup{u"AB", "AB"}, Lookup{u"Ab", "Ab"},
                               Lookup{u"aB", nullptr}, Lookup{u"", nullptr},
                               Lookup{nullptr, nullptr}}) {
    auto* item = static_cast<Item*>(list.FindByKey(lookup.key));
    if (lookup.found) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->name, lookup.found);
    } else {
      EXPECT_EQ(item, nullptr);
    }
  }
}

TEST_F(KeyedListFixture, GetKeysOfAnEmptyListIsEmpty) {
  EXPECT_EQ(list.GetKeys().GetCount(), 0);
  EXPECT_EQ(list.SortByKey(), 0);
}

// ---------------------------------------------------------------------------------------------
// The index follows the keyed forms

TEST_F(KeyedListFixture, InsertWithKeyAtARefusedIndexEntersNoKey) {
  AddKeyed(u"a");
  auto refused = std::make_unique<Item>(Item{"b"});
  // Index 2 is past the end of a one-item list and -1 is below zero; both are refused, no key is
  // entered and the item stays with the unique_ptr.
  list.InsertWithKey(2, CStringLean(u"b"), refused.get());
  list.InsertWithKey(-1, CStringLean(u"b"), refused.get());
  EXPECT_EQ(list.FindByKey(u"b"), nullptr);
  EXPECT_EQ(Names(list), (Strings{"a"}));

  // Ownership passes to the list only at the insert that succeeds, so the item is deleted exactly
  // once.
  list.InsertWithKey(0, CStringLean(u"b"), refused.release());
  EXPECT_EQ(Names(list), (Strings{"b", "a"}));
  EXPECT_EQ(static_cast<Item*>(list.FindByKey(u"b"))->name, "b");
}

TEST_F(KeyedListFixture, RemoveAtWithKeyDropsTheEntryAndAnOutsideIndexChangesNothing) {
  AddKeyed(u"a");
  AddKeyed(u"b");
  // Index 2 is outside a two-item list, so b keeps its entry and nothing is deleted.
  list.RemoveAtWithKey(2, CStringLean(u"b"), false);
  EXPECT_NE(list.FindByKey(u"b"), nullptr);

  list.RemoveAtWithKey(1, CStringLean(u"b"), false);
  EXPECT_EQ(list.FindByKey(u"b"), nullptr);
  EXPECT_EQ(Names(list), (Strings{"a"}));
  // The owning list deletes the removed item and logs it once.
  EXPECT_EQ(log.lines, (Strings{"deleted b"}));
}

TEST_F(KeyedListFixture, RemoveAllEmptiesTheIndex) {
  AddKeyed(u"a");
  AddKeyed(u"b");
  list.RemoveAll(true);
  EXPECT_EQ(list.FindByKey(u"a"), nullptr);
  EXPECT_EQ(list.FindByKey(u"b"), nullptr);
  EXPECT_EQ(list.GetKeys().GetCount(), 0);
  AddKeyed(u"a");
  EXPECT_EQ(Texts(list.GetKeys()), (std::vector<std::u16string>{u"a"}));
}

TEST_F(KeyedListFixture, AnItemRemovedUnderAKeyItNoLongerHasLeavesNoEntryBehind) {
  AddKeyed(u"old");
  AddKeyed(u"other");
  // The item's id changed after it was added: it is removed under its current id.
  list.RemoveAtWithKey(0, CStringLean(u"new"), false);
  EXPECT_EQ(list.FindByKey(u"old"), nullptr);
  EXPECT_NE(list.FindByKey(u"other"), nullptr);
  EXPECT_EQ(Names(list), (Strings{"other"}));
}

// ---------------------------------------------------------------------------------------------
// Two items with the same id: each keeps its own entry and is deleted exactly once.

struct SameIdCase {
  int removedIndex;
  const char* removed;
  const char* kept;
};

TEST(KeyedPtrListLeanSameId, EachItemIsDeletedExactlyOnce) {
  for (const SameIdCase& c : {SameIdCase{0, "first", "second"}, SameIdCase{1, "second", "first"}}) {
    SCOPED_TRACE(c.removed);
    EventLog log;
    {
      OwningList<CKeyedPtrListLean> list(log, 7);
      list.AddWithKey(CStringLean(u"WT3"), new Item{"first"});
      // A second item under the same key; both stay in the list and in the index.
      list.AddWithKey(CStringLean(u"WT3"), new Item{"second"});
      list.AddWithKey(CStringLean(u"PR1"), new Item{"other"});

      // Removing either one by index leaves the other findable under WT3.
      list.RemoveAtWithKey(c.removedIndex, CStringLean(u"WT3"), false);
      auto* found = static_cast<Item*>(list.FindByKey(u"WT3"));
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, c.kept);

      // PR1 sorts before WT3 when case is ignored, so other comes first and the kept item sits at
      // index 1.
      list.SortByKey();
      EXPECT_EQ(Names(list), (Strings{"other", c.kept}));
      list.RemoveAtWithKey(1, CStringLean(u"WT3"), false);
      EXPECT_EQ(list.FindByKey(u"WT3"), nullptr);
    }
    // The removed item is deleted at its removal, the kept one at the second removal, and other
    // when the list leaves scope.
    EXPECT_EQ(log.lines, (Strings{std::string("deleted ") + c.removed,
                                  std::string("deleted ") + c.kept, "deleted other"}));
  }
}

TEST(KeyedPtrListLeanSameId, SortByKeyKeepsBothItemsAndRemoveAllDeletesEachOnce) {
  EventLog log;
  OwningList<CKeyedPtrListLean> list(log, 7);
  list.AddWithKey(CStringLean(u"x"), new Item{"x"});
  list.AddWithKey(CStringLean(u"WT3"), new Item{"first"});
  list.AddWithKey(CStringLean(u"WT3"), new Item{"second"});
  list.SortByKey();
  // Entries of one key follow their chain: the head, then the newest.
  EXPECT_EQ(Names(list), (Strings{"first", "second", "x"}));
  list.RemoveAll(true);
  // RemoveAll(true) deletes from the end of the list back to the start, as the logged order shows.
  EXPECT_EQ(log.lines, (Strings{"deleted x", "deleted second", "deleted first"}));
}

TEST(KeyedPtrListLeanSameId, SortByKeyLeavesAListWhoseIndexLostStepAlone) {
  EventLog log;
  {
    OwningList<CKeyedPtrListLean> list(log, 7);
    list.AddWithKey(CStringLean(u"b"), new Item{"b"});
    // Add enters no key, so the index holds one entry for two items.
    list.Add(new Item{"a"});  // no entry in the index
    list.SortByKey();
    // Sorting keeps the order as it was rather than dropping the item the index lacks.
    EXPECT_EQ(Names(list), (Strings{"b", "a"}));
  }
  // Leaving the scope deletes the items from the last to the first.
  EXPECT_EQ(log.lines, (Strings{"deleted a", "deleted b"}));
}

// ---------------------------------------------------------------------------------------------
// Capacity

TEST(KeyedPtrListLeanCapacity, AListBuiltWithoutRoomStillIndexesAndGrows) {
  for (int capacity : {0, -3}) {
    EventLog log;
    OwningList<CKeyedPtrListLean> list(log, capacity);
    // A capacity of zero or below still yields one bucket, so every key shares it.
    EXPECT_EQ(list.GetBucketCount(), 1);
    for (const char* name : {"c", "a", "b"}) {
      list.AddWithKey(CStringLean(std::u16string(name, name + 1).c_str()), new Item{name});
    }
    // All three keys are chained in that single bucket, yet lookup finds each by its exact key and
    // sorting orders them.
    EXPECT_EQ(static_cast<Item*>(list.FindByKey(u"a"))->name, "a");
    list.SortByKey();
    EXPECT_EQ(Names(list), (Strings{"a", "b", "c"}));
  }
}

}  // namespace
