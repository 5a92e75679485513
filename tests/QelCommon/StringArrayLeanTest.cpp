/*
 * Checks the string array through its public calls: how constructor arguments are clamped, how the
 * capacity grows on Add and InsertAt, that copies and assignments keep their own elements, how
 * indexes outside the array are ignored, and the rules of lookup and sorting. Make fills an array
 * through Add, and Texts reads it back as a vector of UTF-16 strings, so whole contents compare in
 * one EXPECT_EQ. Most tests are tables of cases run in a loop under SCOPED_TRACE, so a failure
 * names the case that broke.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QelCommon/StringArrayLean.h"
#include "wince/WideText.h"

namespace {

// Reads the elements 0 to GetCount - 1 through GetBuffer; a null element comes back as the empty
// text, so Texts alone cannot tell null from empty, and tests that care call IsNull.
std::vector<std::u16string> Texts(const CStringArrayLean& array) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < array.GetCount(); ++i) {
    texts.emplace_back(array.GetAt(i).GetBuffer());
  }
  return texts;
}

// Starts with count 0 so the array holds only the given texts; the default capacity of 100 leaves
// room, and tests pass a smaller capacity when the array must be full.
CStringArrayLean Make(std::initializer_list<const char16_t*> texts, int capacity = 100) {
  CStringArrayLean array(capacity, 0);
  for (const char16_t* text : texts) {
    array.Add(CStringLean(text));
  }
  return array;
}

// ---------------------------------------------------------------------------------------------
// Construction and growth

struct ConstructionCase {
  // The capacity and count passed to the constructor, then what GetCapacity and GetCount must
  // report.
  int capacity;
  int count;
  int expectedCapacity;
  int expectedCount;
};

TEST(StringArrayLeanConstruction, ClampsCapacityAndCount) {
  // A count above the capacity or below zero gives an empty array, a negative capacity gives 0,
  // and with capacity 0 even count 1 gives 0; for example {5, 6} yields capacity 5 and count 0.
  const std::vector<ConstructionCase> cases = {
      {5, 3, 5, 3}, {5, 5, 5, 5}, {5, 6, 5, 0}, {5, -1, 5, 0}, {-3, 0, 0, 0}, {0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << "/" << c.count);
    CStringArrayLean array(c.capacity, c.count);
    EXPECT_EQ(array.GetCapacity(), c.expectedCapacity);
    EXPECT_EQ(array.GetCount(), c.expectedCount);
    // The slots the constructor creates start null, not empty.
    for (int i = 0; i < array.GetCount(); ++i) {
      EXPECT_TRUE(array.GetAt(i).IsNull());
    }
  }
}

struct GrowthCase {
  int capacity;
  // The number of Add calls; each call adds the decimal text of its index, tagged with that index.
  int adds;
  int expectedCapacity;
};

TEST(StringArrayLeanGrowth, DoublesWhenFullAndAnArrayWithoutRoomStillGrows) {
  // The capacity doubles only when the array is full: 100 stays 100 after 100 adds and becomes 200
  // on the 101st; capacity 1 goes 1, 2, 4 over three adds; capacity 0 or below becomes 1 on the
  // first add, so 0 with three adds ends at 4.
  const std::vector<GrowthCase> cases = {
      {100, 100, 100}, {100, 101, 200}, {1, 3, 4}, {0, 1, 1}, {0, 2, 2}, {0, 3, 4}, {-5, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " + " << c.adds);
    CStringArrayLean array(c.capacity, 0);
    for (int i = 0; i < c.adds; ++i) {
      // Add returns the index of the new element, which is the count before the call; the second
      // argument is the tag.
      EXPECT_EQ(array.Add(CStringLean(i), i), i);
    }
    EXPECT_EQ(array.GetCapacity(), c.expectedCapacity);
    ASSERT_EQ(array.GetCount(), c.adds);
    for (int i = 0; i < c.adds; ++i) {
      // CStringLean(i) holds i as decimal text, so ToInt checks the text and GetTag checks the tag
      // separately.
      EXPECT_EQ(array.GetAt(i).ToInt(), i);
      EXPECT_EQ(array.GetAt(i).GetTag(), i);
    }
  }
}

// An array with capacity 0 must also make room on InsertAt; inserting at 0 twice puts the later
// text first.
TEST(StringArrayLeanGrowth, InsertIntoAnArrayWithoutRoom) {
  CStringArrayLean array(0, 0);
  array.InsertAt(0, CStringLean(u"b"));
  array.InsertAt(0, CStringLean(u"a"));
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"a", u"b"}));
}

// ---------------------------------------------------------------------------------------------
// Sharing

struct ChangeCase {
  const char* name;
  std::function<void(CStringArrayLean&)> change;
  std::vector<std::u16string> changed;
};

// Each change is applied to the copy alone; the original and a separately assigned array must keep
// c, a, B and the original its capacity.
TEST(StringArrayLeanSharing, ChangingACopyLeavesTheOriginalAlone) {
  const std::vector<ChangeCase> cases = {
      {"Add", [](CStringArrayLean& a) { a.Add(CStringLean(u"d")); }, {u"c", u"a", u"B", u"d"}},
      {"SetAt", [](CStringArrayLean& a) { a.SetAt(0, CStringLean(u"x")); }, {u"x", u"a", u"B"}},
      {"InsertAt", [](CStringArrayLean& a) { a.InsertAt(1, CStringLean(u"x")); },
       {u"c", u"x", u"a", u"B"}},
      {"RemoveAt", [](CStringArrayLean& a) { a.RemoveAt(0); }, {u"a", u"B"}},
      {"RemoveAll", [](CStringArrayLean& a) { a.RemoveAll(); }, {}},
      {"Sort", [](CStringArrayLean& a) { a.Sort(); }, {u"a", u"B", u"c"}},
  };
  // A full array (capacity 3) and one with room to spare (capacity 100): the copy gets its own
  // storage of the same capacity, which doubles only when the change needs more.
  for (int capacity : {3, 100}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", capacity " << capacity);
      CStringArrayLean original = Make({u"c", u"a", u"B"}, capacity);
      CStringArrayLean copy(original);
      // Starts with capacity 1 and a different state, so the assignment has to replace what the
      // array held.
      CStringArrayLean assigned(1, 0);
      assigned = original;
      c.change(copy);
      EXPECT_EQ(Texts(copy), c.changed);
      // The copy keeps the original's capacity unless the change needs more: at capacity 3 only
      // Add and InsertAt reach four elements and double the copy to 6; at 100 no case grows it.
      EXPECT_EQ(copy.GetCapacity(), capacity == 3 && c.changed.size() > 3 ? 6 : capacity);
      EXPECT_EQ(Texts(original), (std::vector<std::u16string>{u"c", u"a", u"B"}));
      EXPECT_EQ(Texts(assigned), (std::vector<std::u16string>{u"c", u"a", u"B"}));
      EXPECT_EQ(original.GetCapacity(), capacity);
    }
  }
}

// Both elements fit in capacity 2, so the copy does not grow; the tag 5 set before copying must
// survive, and the element added to the copy must not reach the original.
TEST(StringArrayLeanSharing, ElementsKeepTheirTagsAcrossCopies) {
  CStringArrayLean original(2, 0);
  original.Add(CStringLean(u"a"), 5);
  CStringArrayLean copy(original);
  copy.Add(CStringLean(u"b"), 6);
  EXPECT_EQ(copy.GetAt(0).GetTag(), 5);
  EXPECT_EQ(copy.GetAt(1).GetTag(), 6);
  EXPECT_EQ(original.GetCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Positions

TEST(StringArrayLeanPositions, OutsideIndexesReadNullAndChangeNothing) {
  CStringArrayLean array = Make({u"a", u"b", u"c"});
  EXPECT_TRUE(array.GetAt(-1).IsNull());
  EXPECT_TRUE(array.GetAt(3).IsNull());

  // Insert positions run from 0 to GetCount, so 4 is past the end of three elements while 3
  // appends, as the last InsertAt shows; SetAt and RemoveAt take only 0 to GetCount - 1, and each
  // call outside these ranges changes nothing.
  array.InsertAt(4, CStringLean(u"x"));
  array.InsertAt(-1, CStringLean(u"x"));
  array.SetAt(3, CStringLean(u"x"));
  array.SetAt(-1, CStringLean(u"x"));
  array.RemoveAt(3);
  array.RemoveAt(-1);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"a", u"b", u"c"}));

  array.InsertAt(3, CStringLean(u"d"));
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
}

TEST(StringArrayLeanPositions, InsertingOneOfItsOwnElements) {
  // Capacity 3 is full, so this InsertAt must grow the array while its argument comes from GetAt
  // on the same array; the expected b, a, b, c shows the inserted text is still b after the move.
  CStringArrayLean array = Make({u"a", u"b", u"c"}, 3);
  array.InsertAt(0, array.GetAt(1));
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"b", u"a", u"b", u"c"}));
  array.Add(array.GetAt(3));
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"b", u"a", u"b", u"c", u"c"}));
}

// String objects are made for slots only when used, in memory that grows up to the capacity: an
// element of the array itself that is added, inserted or set must survive the array making room
// for more strings, whether the capacity doubles (capacity 4) or only the room grows (100).
struct OwnElementCase {
  const char* name;
  std::function<void(CStringArrayLean&)> change;
  std::vector<std::u16string> changed;
};

TEST(StringArrayLeanPositions, OwnElementsSurviveTheArrayMakingRoom) {
  const std::vector<OwnElementCase> cases = {
      {"Add", [](CStringArrayLean& a) { a.Add(a.GetAt(0), 7); }, {u"a", u"b", u"c", u"d", u"a"}},
      {"InsertAt front", [](CStringArrayLean& a) { a.InsertAt(0, a.GetAt(3)); },
       {u"d", u"a", u"b", u"c", u"d"}},
      {"InsertAt end", [](CStringArrayLean& a) { a.InsertAt(4, a.GetAt(1)); },
       {u"a", u"b", u"c", u"d", u"b"}},
      {"SetAt", [](CStringArrayLean& a) { a.SetAt(3, a.GetAt(0)); }, {u"a", u"b", u"c", u"a"}},
  };
  for (int capacity : {4, 100}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", capacity " << capacity);
      // The arrays start full at capacity 4; every case but SetAt ends with five elements and
      // doubles the capacity to 8.
      CStringArrayLean array = Make({u"a", u"b", u"c", u"d"}, capacity);
      c.change(array);
      EXPECT_EQ(Texts(array), c.changed);
      EXPECT_EQ(array.GetCapacity(), capacity == 4 && c.changed.size() > 4 ? 8 : capacity);
    }
  }
}

// The slots beyond the count hold null strings whatever the array held there before.
TEST(StringArrayLeanPositions, SlotsGivenUpReadNullAndComeBackNull) {
  // Count 2 of capacity 4 gives two null slots; SetAt fills slot 1 and leaves slot 0 null.
  CStringArrayLean array(4, 2);
  array.SetAt(1, CStringLean(u"b"));
  EXPECT_TRUE(array.GetAt(0).IsNull());
  // Inserting at the front shifts the null slot to 1 and b to 2.
  array.InsertAt(0, CStringLean(u"a"));
  EXPECT_TRUE(array.GetAt(1).IsNull());
  EXPECT_EQ(std::u16string(array.GetAt(2).GetBuffer()), u"b");
  // Removing b drops the count to 2, and slot 2, now past the count, must read null rather than
  // the old b.
  array.RemoveAt(2);
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_TRUE(array.GetAt(2).IsNull());
  // RemoveAll empties the array without giving up the capacity, and the next Add reuses slot 0
  // with its own tag.
  array.RemoveAll();
  EXPECT_TRUE(array.GetAt(0).IsNull());
  EXPECT_EQ(array.GetCapacity(), 4);
  array.Add(CStringLean(u"x"), 1);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"x"}));
  EXPECT_EQ(array.GetAt(0).GetTag(), 1);
}

TEST(StringArrayLeanPositions, RemoveAtMovesTheRestDownAndKeepsTheCapacity) {
  // Removing from a full array of capacity 3 frees a slot, so the following Add fits without
  // doubling.
  CStringArrayLean array = Make({u"a", u"b", u"c"}, 3);
  array.RemoveAt(0);
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"b", u"c"}));
  EXPECT_EQ(array.GetCapacity(), 3);
  array.Add(CStringLean(u"d"));
  EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"b", u"c", u"d"}));
  EXPECT_EQ(array.GetCapacity(), 3);
}

TEST(StringArrayLeanPositions, RemoveAllKeepsTheCapacity) {
  CStringArrayLean array = Make({u"a", u"b", u"c"}, 4);
  array.RemoveAll();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 4);
}

TEST(StringArrayLeanPositions, SetAtCarriesTheTagAndAddSetsItsOwn) {
  // SetAt stores the string with its tag 9; the second argument of Add sets the tag of the stored
  // element only, and the string passed keeps 9.
  CStringArrayLean array = Make({u"a"});
  CStringLean tagged(u"t");
  tagged.SetTag(9);
  array.SetAt(0, tagged);
  EXPECT_EQ(array.GetAt(0).GetTag(), 9);
  array.Add(tagged, 3);
  EXPECT_EQ(array.GetAt(1).GetTag(), 3);
  EXPECT_EQ(tagged.GetTag(), 9);
}

// ---------------------------------------------------------------------------------------------
// Lookup

TEST(StringArrayLeanLookup, IndexOfIsExact) {
  // IndexOf compares with case and answers the first match: PE1 at 0 and 2 gives 0, and PE2
  // differs from pe2 only in case and gives -1.
  CStringArrayLean array = Make({u"PE1", u"pe2", u"PE1"});
  EXPECT_EQ(array.IndexOf(CStringLean(u"PE1")), 0);
  EXPECT_EQ(array.IndexOf(CStringLean(u"pe2")), 1);
  EXPECT_EQ(array.IndexOf(CStringLean(u"PE2")), -1);
}

struct SameSetCase {
  std::vector<const char16_t*> a;
  std::vector<const char16_t*> b;
  bool same;
};

TEST(StringArrayLeanLookup, IsSameSetIgnoresOrder) {
  // Order does not matter, but sizes must match in both directions, the comparison keeps case (PE1
  // against pe1 is false), and two empty arrays are the same set.
  const std::vector<SameSetCase> cases = {
      {{u"PE1", u"PE2"}, {u"PE2", u"PE1"}, true},
      {{u"PE1", u"PE2"}, {u"PE1"}, false},
      {{u"PE1"}, {u"PE1", u"PE2"}, false},
      {{u"PE1", u"PE2"}, {u"PE1", u"PE3"}, false},
      {{u"PE1"}, {u"pe1"}, false},
      {{}, {}, true},
  };
  for (const auto& c : cases) {
    // Capacity 1 makes the arrays grow as the texts are added.
    CStringArrayLean a(1, 0);
    CStringArrayLean b(1, 0);
    for (const char16_t* text : c.a) a.Add(CStringLean(text));
    for (const char16_t* text : c.b) b.Add(CStringLean(text));
    EXPECT_EQ(a.IsSameSet(b), c.same);
  }
}

// ---------------------------------------------------------------------------------------------
// Sort

struct SortCase {
  std::vector<const char16_t*> input;
  std::vector<std::u16string> sorted;
};

TEST(StringArrayLeanSort, AscendingCaseInsensitiveAndStable) {
  // Texts compare without case and equal ones keep their input order: ab, AB, Ab, aB stay as
  // given, and in the fifth case Ab, ab, AB keep their relative order while x moves after them;
  // the empty text sorts first.
  const std::vector<SortCase> cases = {
      {{}, {}},
      {{u"b"}, {u"b"}},
      {{u"B", u"a"}, {u"a", u"B"}},
      {{u"ab", u"AB", u"Ab", u"aB"}, {u"ab", u"AB", u"Ab", u"aB"}},
      {{u"Ab", u"x", u"ab", u"AB"}, {u"Ab", u"ab", u"AB", u"x"}},
      {{u"WT3", u"PR1", u"ab", u"AB", u"x", u"CE-1", u"Ab"},
       {u"ab", u"AB", u"Ab", u"CE-1", u"PR1", u"WT3", u"x"}},
      {{u"c", u"", u"b", u"a"}, {u"", u"a", u"b", u"c"}},
  };
  for (const auto& c : cases) {
    CStringArrayLean array(1, 0);
    for (const char16_t* text : c.input) array.Add(CStringLean(text));
    array.Sort();
    EXPECT_EQ(Texts(array), c.sorted);
  }
}

TEST(StringArrayLeanSort, MatchesAStableSortOnALongerArrayAndKeepsTags) {
  const char16_t* words[] = {u"delta", u"Alpha", u"charlie", u"ALPHA", u"bravo", u"Delta",
                             u"echo",  u"alpha", u"Bravo",   u"foxtrot", u"DELTA"};
  // 11 words over three rounds make 33 elements; starting at capacity 4 the array doubles to 64 on
  // the way. Each tag is the insertion index, so matching tags after the sort show equal words
  // kept their insertion order and each tag moved with its text.
  CStringArrayLean array(4, 0);
  std::vector<std::pair<std::u16string, int>> expected;
  for (int round = 0; round < 3; ++round) {
    for (const char16_t* word : words) {
      const int tag = static_cast<int>(expected.size());
      array.Add(CStringLean(word), tag);
      expected.emplace_back(word, tag);
    }
  }
  // The expected order comes from std::stable_sort with the case-insensitive _wcsicmp over the
  // same word and tag pairs.
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return _wcsicmp(a.first.c_str(), b.first.c_str()) < 0;
  });
  array.Sort();
  ASSERT_EQ(array.GetCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < array.GetCount(); ++i) {
    EXPECT_EQ(std::u16string(array.GetAt(i).GetBuffer()), expected[static_cast<size_t>(i)].first);
    EXPECT_EQ(array.GetAt(i).GetTag(), expected[static_cast<size_t>(i)].second);
  }
}

}  // namespace
