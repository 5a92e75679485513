/*
 * Checks the string class through its public calls: that null and empty are separate states though
 * both read as the empty text, that copies share text until one changes, how the tag passes
 * through copies and operations, and the rules of Replace, Trim, Compare, Find, Left, Right,
 * number conversion, concatenation and resource loading. Most tests are tables of cases run under
 * SCOPED_TRACE, and Text turns a string into a std::u16string through GetBuffer so contents
 * compare directly. The number tests run under the locale taken from the environment and put "C"
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/StringLean.h"
#include "wince/Resources.h"

namespace {

// GetBuffer is not null in any case checked below, so Text of a null string is u"".
std::u16string Text(const CStringLean& s) {
  return s.GetBuffer();
}

// ---------------------------------------------------------------------------------------------
// Null versus empty

struct NullEmptyCase {
  const char* name;
  std::function<CStringLean()> make;
  bool isNull;
  bool isEmpty;
  std::u16string text;
};

TEST(StringLeanNullEmpty, EachWayOfMakingAStringTellsNullFromEmpty) {
  const std::vector<NullEmptyCase> cases = {
      {"default", [] { return CStringLean(); }, true, false, u""},
      {"null text", [] { return CStringLean(nullptr); }, true, false, u""},
      {"empty text", [] { return CStringLean(u""); }, false, true, u""},
      {"text", [] { return CStringLean(u"abc"); }, false, false, u"abc"},
      {"attached buffer",
       [] {
         // The test writes two characters and then the terminating zero at index 2, one past the
         // length asked of AllocBuffer; the constructor with true is handed this buffer.
         WCHAR* buffer = CStringLean::AllocBuffer(2);
         buffer[0] = u'o';
         buffer[1] = u'k';
         buffer[2] = 0;
         return CStringLean(buffer, true);
       },
       false, false, u"ok"},
      {"SetNull on a text",
       [] {
         // SetNull makes a text null again, not merely empty.
         CStringLean s(u"abc");
         s.SetNull();
         return s;
       },
       true, false, u""},
      {"SetEmpty on a null string",
       [] {
         // SetEmpty turns a null string into an empty one.
         CStringLean s;
         s.SetEmpty();
         return s;
       },
       false, true, u""},
      {"null plus null",
       [] { return CStringLean() + CStringLean(); }, false, true, u""},
      {"null appended to null",
       [] {
         // Appending null to null gives empty, like null + null above: results of these operations
         // are never null.
         CStringLean s;
         s.Append(CStringLean());
         return s;
       },
       false, true, u""},
      {"Left(0)", [] { return CStringLean(u"abc").Left(0); }, false, true, u""},
      {"Right(-1)", [] { return CStringLean(u"abc").Right(-1); }, false, true, u""},
      {"trimmed to nothing",
       [] {
         // Trimming a text to nothing gives empty, while trimming a null string leaves it null, as
         // the next case shows.
         CStringLean s(u" \t ");
         s.Trim(u" \t\n\r");
         return s;
       },
       false, true, u""},
      {"trim of a null string",
       [] {
         CStringLean s;
         s.Trim(u" ");
         return s;
       },
       true, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringLean s = c.make();
    EXPECT_EQ(s.IsNull(), c.isNull);
    EXPECT_EQ(s.IsEmpty(), c.isEmpty);
    EXPECT_EQ(s.GetLength(), static_cast<int>(c.text.size()));
    EXPECT_EQ(Text(s), c.text);
    // Every string in the table, null ones included, gives a buffer that is not null.
    EXPECT_NE(s.GetBuffer(), nullptr);
  }
}

// Equality treats null and empty as the same text, against u"" and nullptr too.
TEST(StringLeanNullEmpty, NullAndEmptyBothReadAsTheEmptyText) {
  CStringLean null;
  CStringLean empty(u"");
  EXPECT_TRUE(null == empty);
  EXPECT_TRUE(null == u"");
  EXPECT_TRUE(empty == nullptr);
  // GetByteSize counts the terminator in 2-byte units: 2 for null, and 8 for "abc" from three
  // characters plus the zero.
  EXPECT_EQ(null.GetByteSize(), 2u);
  EXPECT_EQ(CStringLean(u"abc").GetByteSize(), 8u);
}

// ---------------------------------------------------------------------------------------------
// Sharing and copy-before-write

struct ChangeCase {
  const char* name;
  std::function<void(CStringLean&)> change;
  std::u16string changed;
};

TEST(StringLeanSharing, ChangingACopyLeavesTheOriginalAlone) {
  const std::vector<ChangeCase> cases = {
      {"Append", [](CStringLean& s) { s.Append(CStringLean(u"!")); }, u" aa b !"},
      {"Append itself", [](CStringLean& s) { s.Append(s); }, u" aa b  aa b "},
      {"Replace", [](CStringLean& s) { s.Replace(u"aa", u"c"); }, u" c b "},
      {"Trim", [](CStringLean& s) { s.Trim(u" "); }, u"aa b"},
      {"TrimLeft", [](CStringLean& s) { s.TrimLeft(u" a"); }, u"b "},
      {"TrimRight", [](CStringLean& s) { s.TrimRight(u" b"); }, u" aa"},
      {"SetFloat", [](CStringLean& s) { s.SetFloat(1.5f); }, u"1.50"},
      {"SetNull", [](CStringLean& s) { s.SetNull(); }, u""},
      {"SetEmpty", [](CStringLean& s) { s.SetEmpty(); }, u""},
      {"CopyBeforeWrite", [](CStringLean& s) { s.CopyBeforeWrite(); }, u" aa b "},
      {"assignment", [](CStringLean& s) { s = CStringLean(u"other"); }, u"other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringLean original(u" aa b ");
    original.SetTag(7);
    CStringLean copy(original);
    CStringLean assigned;
    assigned = original;
    // The original, the copy and the assigned string start out holding the same text; only the
    // copy is changed.
    c.change(copy);
    EXPECT_EQ(Text(copy), c.changed);
    EXPECT_EQ(Text(original), u" aa b ");
    EXPECT_EQ(Text(assigned), u" aa b ");
    EXPECT_EQ(original.GetTag(), 7);
  }
}

// CopyBeforeWrite on a copy of a null string keeps it null instead of giving it an empty text.
TEST(StringLeanSharing, CopyBeforeWriteOfASharedNullStringKeepsItNull) {
  CStringLean null;
  CStringLean copy(null);
  copy.CopyBeforeWrite();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_TRUE(null.IsNull());
}

// Every null string shares one representation that is never counted or freed: changing one
// null string must give it a text of its own and leave every other null string null, and null
// strings may be copied, assigned and destroyed in any order.
TEST(StringLeanSharing, ChangingANullStringLeavesEveryOtherNullStringNull) {
  const std::vector<ChangeCase> cases = {
      {"Append", [](CStringLean& s) { s.Append(CStringLean(u"!")); }, u"!"},
      {"Append null", [](CStringLean& s) { s.Append(CStringLean()); }, u""},
      {"Replace", [](CStringLean& s) { s.Replace(u"a", u"b"); }, u""},
      {"Trim", [](CStringLean& s) { s.Trim(u" "); }, u""},
      {"SetFloat", [](CStringLean& s) { s.SetFloat(2.0f); }, u"2.00"},
      {"SetEmpty", [](CStringLean& s) { s.SetEmpty(); }, u""},
      {"SetNull", [](CStringLean& s) { s.SetNull(); }, u""},
      {"CopyBeforeWrite", [](CStringLean& s) { s.CopyBeforeWrite(); }, u""},
      {"assignment of a text", [](CStringLean& s) { s = CStringLean(u"t"); }, u"t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first null string lives on the heap and is destroyed before the change, so the change
    // runs after one holder of the null state is gone; the other null strings come from a nullptr
    // text, SetNull, and assignment over a text.
    auto made = std::make_unique<CStringLean>();
    CStringLean fromNullText(nullptr);
    CStringLean madeNull(u"text");
    madeNull.SetNull();
    CStringLean copy(*made);
    CStringLean assigned(u"before");
    assigned = fromNullText;
    made.reset();
    c.change(copy);
    EXPECT_EQ(Text(copy), c.changed);
    // The three other null strings must stay null whatever the copy went through.
    for (const CStringLean* other : {&fromNullText, &madeNull, &assigned}) {
      EXPECT_TRUE(other->IsNull());
      EXPECT_EQ(Text(*other), u"");
    }
    EXPECT_TRUE(CStringLean().IsNull());
  }
}

TEST(StringLeanSharing, ANullStringAssignedOverASharedTextLeavesTheOtherSharerItsText) {
  // Assigning null over a shared text releases only that holder: the sharer keeps "shared". Then a
  // null string assigned from another null string stays null.
  CStringLean text(u"shared");
  CStringLean sharer(text);
  text = CStringLean();
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(Text(sharer), u"shared");
  sharer.SetNull();
  EXPECT_TRUE(sharer.IsNull());
  sharer = text;
  EXPECT_TRUE(sharer.IsNull());
}

TEST(StringLeanSharing, SelfAssignmentKeepsTheText) {
  CStringLean s(u"abc");
  CStringLean& same = s;
  s = same;
  EXPECT_EQ(Text(s), u"abc");
}

// ---------------------------------------------------------------------------------------------
// The tag

TEST(StringLeanTag, CopiesKeepTheTagAndNewTextsStartAtZero) {
  CStringLean tagged(u"x");
  tagged.SetTag(42);
  EXPECT_EQ(CStringLean(tagged).GetTag(), 42);
  CStringLean assigned;
  assigned = tagged;
  EXPECT_EQ(assigned.GetTag(), 42);
  // A sum takes the tag of its left operand: tagged + "y" has 42, while "y" + tagged has 0; Concat
  // likewise takes its first argument's tag.
  EXPECT_EQ((tagged + CStringLean(u"y")).GetTag(), 42);
  EXPECT_EQ((CStringLean(u"y") + tagged).GetTag(), 0);
  EXPECT_EQ(CStringLean::Concat(tagged, CStringLean()).GetTag(), 42);

  CStringLean replaced(tagged);
  replaced.Replace(u"x", u"z");
  EXPECT_EQ(replaced.GetTag(), 42);

  // Replace keeps the tag, but SetFloat writes a new text and resets the tag to 0.
  CStringLean floated(tagged);
  floated.SetFloat(12.5f);
  EXPECT_EQ(Text(floated), u"12.50");
  EXPECT_EQ(floated.GetTag(), 0);
}

// ---------------------------------------------------------------------------------------------
// Replace

struct ReplaceCase {
  std::u16string text;
  const char16_t* find;
  const char16_t* replacement;
  std::u16string expected;
  int count;
};

TEST(StringLeanReplace, ReplacesNonOverlappingOccurrencesLeftToRight) {
  // Matches are found left to right and never overlap: "aaaa" holds two "aa" and "aaa" only one,
  // leaving the last a. A null or empty search text changes nothing and returns 0, and a null
  // replacement acts as empty and removes each match.
  const std::vector<ReplaceCase> cases = {
      {u"aaaa", u"aa", u"b", u"bb", 2},
      {u"aaa", u"aa", u"b", u"ba", 1},
      {u"abc", u"x", u"y", u"abc", 0},
      {u"abc", u"", u"y", u"abc", 0},
      {u"abc", nullptr, u"y", u"abc", 0},
      {u"a-b-c", u"-", u"--", u"a--b--c", 2},
      {u"a-b-c", u"-", u"", u"abc", 2},
      {u"a-b-c", u"-", nullptr, u"abc", 2},
      {u"xx", u"xx", u"", u"", 1},
      {u"%s et %s", u"%s", u"<Titre>", u"<Titre> et <Titre>", 2},
      {u"", u"a", u"b", u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    CStringLean s(c.text.c_str());
    // Replace returns the number of replacements made.
    EXPECT_EQ(s.Replace(c.find, c.replacement), c.count);
    EXPECT_EQ(Text(s), c.expected);
  }
}

TEST(StringLeanReplace, ReplacingEverythingLeavesAnEmptyNotANullString) {
  CStringLean s(u"xx");
  s.Replace(u"xx", u"");
  EXPECT_TRUE(s.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Trim

enum class TrimSide { kLeft, kRight, kBoth };

struct TrimCase {
  std::u16string text;
  const char16_t* set;
  TrimSide side;
  std::u16string expected;
};

TEST(StringLeanTrim, RemovesTheCharactersOfTheSetFromTheChosenEnds) {
  const char16_t* blanks = u" \t\n\r";
  // Blanks inside the text stay; an empty or null set leaves the text as it was.
  const std::vector<TrimCase> cases = {
      {u" a ", blanks, TrimSide::kBoth, u"a"},
      {u"\t\r\na\n", blanks, TrimSide::kBoth, u"a"},
      {u"   ", blanks, TrimSide::kBoth, u""},
      {u" a b ", blanks, TrimSide::kBoth, u"a b"},
      {u" a ", blanks, TrimSide::kLeft, u"a "},
      {u" a ", blanks, TrimSide::kRight, u" a"},
      {u"xxaxx", u"x", TrimSide::kBoth, u"a"},
      {u" a ", u"", TrimSide::kBoth, u" a "},
      {u" a ", nullptr, TrimSide::kBoth, u" a "},
      {u"abc", blanks, TrimSide::kBoth, u"abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    CStringLean s(c.text.c_str());
    switch (c.side) {
      case TrimSide::kLeft:
        s.TrimLeft(c.set);
        break;
      case TrimSide::kRight:
        s.TrimRight(c.set);
        break;
      case TrimSide::kBoth:
        s.Trim(c.set);
        break;
    }
    EXPECT_EQ(Text(s), c.expected);
    // Trimming never makes a text null, even when nothing is left of "   ".
    EXPECT_FALSE(s.IsNull());
  }
}

// ---------------------------------------------------------------------------------------------
// Compare, find, left, right

struct CompareCase {
  std::u16string a;
  std::u16string b;
  bool ignoreCase;
  int sign;
};

// Reduces any int to -1, 0 or 1, since Compare without case is only checked by its sign.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

TEST(StringLeanCompare, OrdersExactlyByUnsignedCharactersOrIgnoringCase) {
  // Exactly, "B" sorts before "a" because 0x42 is below 0x61, but after it when case is ignored;
  // "ab" sorts before "abc" as its prefix, and the empty text sorts first.
  const std::vector<CompareCase> cases = {
      {u"B", u"a", false, -1},
      {u"B", u"a", true, 1},
      {u"a", u"B", true, -1},
      {u"abc", u"ABC", true, 0},
      {u"abc", u"ABC", false, 1},
      {u"abc", u"abc", false, 0},
      {u"ab", u"abc", false, -1},
      {u"abc", u"ab", false, 1},
      {u"", u"a", false, -1},
      // Characters above 0x7FFF are greater, not negative.
      {u"\uFF21", u"z", false, 1},
      {u"z", u"\uFF21", false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " / " + std::string(c.b.begin(), c.b.end()));
    const int result = CStringLean(c.a.c_str()).Compare(CStringLean(c.b.c_str()), c.ignoreCase);
    EXPECT_EQ(Sign(result), c.sign);
    if (!c.ignoreCase) {
      EXPECT_EQ(result, c.sign) << "exact comparison answers -1, 0 or 1";
    }
  }
}

// == and != compare exactly and keep case; a string equals itself.
TEST(StringLeanCompare, EqualityIsExactAndCaseSensitive) {
  CStringLean a(u"Abc");
  EXPECT_TRUE(a == CStringLean(u"Abc"));
  EXPECT_TRUE(a != CStringLean(u"abc"));
  EXPECT_TRUE(a == u"Abc");
  EXPECT_TRUE(a != u"abc");
  EXPECT_TRUE(a == a);
}

// FindChar and Find answer the index of the first match or -1; a null string finds nothing.
TEST(StringLeanFind, FindsTheFirstOccurrence) {
  CStringLean s(u"a-b-c");
  EXPECT_EQ(s.FindChar(u'-'), 1);
  EXPECT_EQ(s.FindChar(u'x'), -1);
  EXPECT_EQ(s.Find(CStringLean(u"b-")), 2);
  EXPECT_EQ(s.Find(CStringLean(u"c-")), -1);
  EXPECT_EQ(CStringLean().FindChar(u'a'), -1);
}

struct SliceCase {
  int n;
  std::u16string left;
  std::u16string right;
};

TEST(StringLeanSlice, LeftAndRightClampTheirCount) {
  // Left and Right clamp the count to 0 through the length: -1 and 0 give empty, 10 gives the
  // whole "abc".
  const std::vector<SliceCase> cases = {
      {-1, u"", u""}, {0, u"", u""}, {1, u"a", u"c"}, {2, u"ab", u"bc"},
      {3, u"abc", u"abc"}, {10, u"abc", u"abc"},
  };
  const CStringLean s(u"abc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Text(s.Left(c.n)), c.left);
    EXPECT_EQ(Text(s.Right(c.n)), c.right);
  }
}

// ---------------------------------------------------------------------------------------------
// Numbers: always '.', whatever the session's locale.

class StringLeanNumbers : public ::testing::Test {
 protected:
  // setlocale with "" takes the locale from the environment, so a locale whose decimal separator
  // is a comma would show in these results; TearDown restores "C" for the tests that follow.
  void SetUp() override { std::setlocale(LC_ALL, ""); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

struct ToNumberCase {
  std::u16string text;
  LONG integer;
  float number;
};

TEST_F(StringLeanNumbers, TextToNumbers) {
  // ToInt skips leading blanks, takes an optional sign and stops at the first other character, so
  // "  -17x" gives -17; "12,5" gives 12 for both, since only '.' separates decimals; text without
  // digits gives 0.
  const std::vector<ToNumberCase> cases = {
      {u"42", 42, 42.0f},     {u"  -17x", -17, -17.0f}, {u"+8", 8, 8.0f},
      {u"12.5", 12, 12.5f},   {u"12,5", 12, 12.0f},     {u"abc", 0, 0.0f},
      {u"", 0, 0.0f},         {u"0.01", 0, 0.01f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    CStringLean s(c.text.c_str());
    EXPECT_EQ(s.ToInt(), c.integer);
    EXPECT_FLOAT_EQ(s.ToFloat(), c.number);
  }
  EXPECT_EQ(CStringLean().ToInt(), 0);
}

struct FloatTextCase {
  float value;
  std::u16string text;
};

TEST_F(StringLeanNumbers, SetFloatWritesTwoDecimalsWithAPoint) {
  // SetFloat writes two decimals with '.', e.g. -4.2f as "-4.20"; 1234567 is below 2^24 and so
  // held exactly in a float, giving "1234567.00".
  const std::vector<FloatTextCase> cases = {
      {12.5f, u"12.50"}, {0.0f, u"0.00"}, {-4.2f, u"-4.20"}, {1234567.0f, u"1234567.00"},
  };
  for (const auto& c : cases) {
    CStringLean s;
    s.SetFloat(c.value);
    EXPECT_EQ(Text(s), c.text);
    EXPECT_FALSE(s.IsNull());
  }
}

TEST_F(StringLeanNumbers, IntegerConstructorWritesDecimalText) {
  EXPECT_EQ(Text(CStringLean(0)), u"0");
  EXPECT_EQ(Text(CStringLean(-42)), u"-42");
  EXPECT_EQ(Text(CStringLean(INT_MAX)), u"2147483647");
  // The integer constructor covers the whole int range, INT_MIN included.
  EXPECT_EQ(Text(CStringLean(INT_MIN)), u"-2147483648");
}

// ---------------------------------------------------------------------------------------------
// Concatenation

TEST(StringLeanConcat, JoinsTheTextsWithoutChangingTheOperands) {
  // + and Concat return new strings and leave both operands unchanged; Append changes only the
  // string it is called on.
  CStringLean a(u"ab");
  CStringLean b(u"cd");
  EXPECT_EQ(Text(a + b), u"abcd");
  EXPECT_EQ(Text(CStringLean::Concat(b, a)), u"cdab");
  EXPECT_EQ(Text(a), u"ab");
  EXPECT_EQ(Text(b), u"cd");
  a.Append(b);
  EXPECT_EQ(Text(a), u"abcd");
}

// ---------------------------------------------------------------------------------------------
// Resources

struct ResourceCase {
  UINT id;
  bool isNull;
};

TEST(StringLeanResource, LoadsAStringOfAnyLengthWholeAndAMissingOneAsNull) {
  const std::vector<ResourceCase> cases = {
      {65025, false},  // far beyond the first buffer of 64 characters
      {65050, false},  // beyond 64 characters
      {65081, false},  // "Oui"
      {9, true},       // no such string
  };
  // The program and its libraries share one table: any instance handle will do.
  const HINSTANCE module = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CStringLean s(module, c.id);
    EXPECT_EQ(s.IsNull(), c.isNull);
    // The loaded text must equal what qel::LoadStringResource gives for the same id, whole.
    EXPECT_EQ(Text(s), qel::LoadStringResource(c.id));
  }
  EXPECT_EQ(Text(CStringLean(module, 65050)),
            u"Vous êtes en train de commencer une nouvelle activité pour un jour passé ou un jour "
            u"prochain. Continuer malgré tout ?");
  // A length above 128 shows the text spans more than two buffers of 64 characters.
  EXPECT_GT(CStringLean(module, 65025).GetLength(), 128);
}

}  // namespace
