/*
 * Checks the wide text functions from the header: number readers, comparisons, case mapping and
 * classes, integer-to-text, copying and searching. Tables of cases run in loops whose SCOPED_TRACE
 * or streamed message names the failing input. Each reader is checked both for its value and,
 * through StopIndex, for where its end pointer landed.
 */
#include "wince/WideText.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "FrenchLocale.h"

namespace {

// Mapping null to "<null>" keeps a null result out of the std::u16string constructor and makes it
// fail the comparison instead.
std::u16string Show(const WCHAR* text) { return text ? std::u16string(text) : u"<null>"; }

// Where a reader stopped, as an index into its text.
long StopIndex(const WCHAR* text, const WCHAR* end) { return end - text; }

// stop is the index the end pointer should land on; outOfRange says whether errno should be
// ERANGE.
struct LongCase {
  const WCHAR* text;
  int radix;
  LONG expected;
  long stop;
  bool outOfRange;
};

// Out-of-range values clamp to INT32_MAX or INT32_MIN with ERANGE yet still consume every digit,
// so "99999999999999999999x" stops at 20. With no digits the stop is 0, even after blanks or a
// sign; radix 0 reads "017" as octal 15.
TEST(WideText, WcstolClampsTo32BitsAndReportsWhereItStopped) {
  const std::vector<LongCase> cases = {
      {u"42", 10, 42, 2, false},
      {u"  -17abc", 10, -17, 5, false},
      {u"\t+8", 10, 8, 3, false},
      {u"007", 10, 7, 3, false},
      {u"2147483647", 10, INT32_MAX, 10, false},
      {u"2147483648", 10, INT32_MAX, 10, true},
      {u"-2147483648", 10, INT32_MIN, 11, false},
      {u"-2147483649", 10, INT32_MIN, 11, true},
      {u"99999999999999999999x", 10, INT32_MAX, 20, true},
      {u"abc", 10, 0, 0, false},
      {u"   ", 10, 0, 0, false},
      {u" -", 10, 0, 0, false},
      {u"", 10, 0, 0, false},
      {u"ff", 16, 255, 2, false},
      {u"0x1A", 16, 26, 4, false},
      {u"0x1A", 0, 26, 4, false},
      {u"017", 0, 15, 3, false},
      {u"19", 0, 19, 2, false},
      {u"0xg", 16, 0, 1, false},
      {u"101", 2, 5, 3, false},
      {u"12", 1, 0, 0, false},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(std::string("text ") + QString::fromUtf16(c.text).toStdString() + " radix " +
                 std::to_string(c.radix));
    // Cleared each time so that an ERANGE left by an earlier case cannot pass for this one.
    errno = 0;
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(c.text, &end, c.radix), c.expected);
    EXPECT_EQ(StopIndex(c.text, end), c.stop);
    EXPECT_EQ(errno == ERANGE, c.outOfRange);
  }
}

// "4294967296" clamps to the 32-bit maximum with ERANGE, and "-1" is negated as unsigned, giving
// 0xFFFFFFFF.
TEST(WideText, WcstoulClampsTo32BitsAndWrapsANegativeValue) {
  errno = 0;
  EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 4294967295u);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295u);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(wcstoul(u"ffffffff", nullptr, 16), 0xFFFFFFFFu);
}

// _wtol and _wtoi read decimal only, so "0x10" stops at the x with 0, and overflow clamps to
// INT32_MAX.
TEST(WideText, ShortFormsReadDecimal) {
  EXPECT_EQ(_wtol(u" -12 h"), -12);
  EXPECT_EQ(_wtoi(u"0x10"), 0);
  EXPECT_EQ(_wtoi(u"99999999999"), INT32_MAX);
}

struct DoubleCase {
  const WCHAR* text;
  double expected;
  long stop;
};

using WideTextUnderFrenchLocale = qel::test::FrenchLocale;

// The point is the only separator under the French fixture, so "3,25" stops at the comma; "1e+"
// leaves the bare exponent unread, and "0x10" reads just the 0.
TEST_F(WideTextUnderFrenchLocale, WcstodReadsThePointAsDecimalSeparator) {
  const std::vector<DoubleCase> cases = {
      {u"3.25", 3.25, 4},
      {u"3,25", 3.0, 1},
      {u"  -0.5x", -0.5, 6},
      {u"+.5", 0.5, 3},
      {u"1.", 1.0, 2},
      {u"45.00 EUR", 45.0, 5},
      {u"1e3", 1000.0, 3},
      {u"2.5E-1", 0.25, 6},
      {u"1e", 1.0, 1},
      {u"1e+", 1.0, 1},
      {u".", 0.0, 0},
      {u"-", 0.0, 0},
      {u"", 0.0, 0},
      {u"inf", 0.0, 0},
      {u"nan", 0.0, 0},
      {u"0x10", 0.0, 1},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    WCHAR* end = nullptr;
    EXPECT_DOUBLE_EQ(wcstod(c.text, &end), c.expected);
    EXPECT_EQ(StopIndex(c.text, end), c.stop);
  }
}

// Overflow answers HUGE_VAL with its sign and sets ERANGE; underflow answers 0.
TEST(WideText, WcstodOutOfRangeGivesHugeValue) {
  errno = 0;
  EXPECT_EQ(wcstod(u"1e999", nullptr), HUGE_VAL);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(wcstod(u"-1e999", nullptr), -HUGE_VAL);
  EXPECT_EQ(wcstod(u"1e-999", nullptr), 0.0);
}

struct CompareCase {
  const WCHAR* a;
  const WCHAR* b;
  int sign;  // -1, 0 or 1
};

// Collapses a compare result to -1, 0 or 1, since only its sign is checked.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(WideText, CaseInsensitiveCompareMapsToLowerCase) {
  const std::vector<CompareCase> cases = {
      {u"abc", u"ABC", 0},
      {u"B", u"a", 1},
      // Lower-case mapping puts '_' (0x5F) before letters; an upper-case one would not.
      {u"_x", u"a", -1},
      {u"Élan", u"élan", 0},
      {u"ÇA VA", u"ça va", 0},
      {u"Œuvre", u"œuvre", 0},
      {u"ab", u"abc", -1},
      {u"", u"", 0},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " / " + QString::fromUtf16(c.b).toStdString());
    EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.sign);
  }
  // With count 3 the differing d/E is never reached; with count 4 it is, and d sorts before e.
  EXPECT_EQ(_wcsnicmp(u"ABCd", u"abcE", 3), 0);
  EXPECT_LT(_wcsnicmp(u"ABCd", u"abcE", 4), 0);
}

// No case folding: 'B' (0x42) sorts before 'a' (0x61), and 'é' (0xE9) sorts after 'z' (0x7A).
TEST(WideText, ExactCompareOrdersByUnsignedCharacterValue) {
  EXPECT_LT(wcscmp(u"B", u"a"), 0);
  EXPECT_GT(wcscmp(u"é", u"z"), 0);
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_EQ(wcsncmp(u"abX", u"abY", 2), 0);
  EXPECT_LT(wcsncmp(u"ab", u"abc", 5), 0);
}

TEST(WideText, CaseMappingsAndClassesCoverFrenchLetters) {
  EXPECT_EQ(towlower(u'É'), u'é');
  EXPECT_EQ(towupper(u'ç'), u'Ç');
  EXPECT_EQ(towupper(u'ÿ'), u'Ÿ');  // U+0178, outside Latin-1
  EXPECT_EQ(towlower(u'Œ'), u'œ');
  EXPECT_EQ(towupper(u'7'), u'7');
  EXPECT_TRUE(iswalpha(u'é'));
  EXPECT_TRUE(iswalnum(u'Ê'));
  EXPECT_TRUE(iswalnum(u'9'));
  EXPECT_FALSE(iswalnum(u'_'));
  EXPECT_FALSE(iswalnum(u'-'));
  EXPECT_FALSE(iswdigit(u'٣'));  // the number readers know ASCII digits only
  EXPECT_TRUE(iswspace(u'\t'));
  EXPECT_TRUE(iswspace(u'\n'));
  EXPECT_FALSE(iswspace(u'x'));
  EXPECT_TRUE(iswupper(u'À'));
  EXPECT_TRUE(iswlower(u'ß'));
  EXPECT_FALSE(iswlower(u'1'));
}

struct NumberTextCase {
  LONG value;
  int radix;
  const WCHAR* expected;
};

// Only radix 10 prints a sign; other radices write the unsigned 32-bit pattern, so -1 in radix 16
// is ffffffff. 34 units fit 32 binary digits, a sign and the terminator.
TEST(WideText, IntegerToTextSignsOnlyInRadix10) {
  const std::vector<NumberTextCase> cases = {
      {-42, 10, u"-42"},       {0, 10, u"0"},   {INT32_MIN, 10, u"-2147483648"},
      {255, 16, u"ff"},        {-1, 16, u"ffffffff"}, {5, 2, u"101"},
      {INT32_MAX, 36, u"zik0zj"},
  };
  for (const NumberTextCase& c : cases) {
    WCHAR buffer[34];
    EXPECT_EQ(Show(_itow(c.value, buffer, c.radix)), c.expected) << c.value << " radix " << c.radix;
    EXPECT_EQ(Show(_ltow(c.value, buffer, c.radix)), c.expected) << c.value << " radix " << c.radix;
  }
  WCHAR buffer[34];
  EXPECT_EQ(Show(_ultow(4294967295u, buffer, 10)), u"4294967295");
}

TEST(WideText, CopyAndAppendKeepTheirLimits) {
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  wcsncpy(buffer, u"ab", 5);  // pads with zeros up to the count
  EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"ab\0\0\0#", 6));
  wcsncpy(buffer, u"abcdef", 3);  // a longer source gets no terminator
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"abc\0", 4));

  WCHAR text[16] = u"ab";
  // wcsncat appends at most 2 units and then terminates, giving abcd.
  wcsncat(text, u"cdef", 2);
  EXPECT_EQ(Show(text), u"abcd");
  wcscat(text, u"!");
  EXPECT_EQ(Show(text), u"abcd!");
  EXPECT_EQ(wcslen(text), 5u);
}

// The text a\b\c is five units long, so wcschr for the terminator finds text+5, and an empty
// needle matches at the start.
TEST(WideText, SearchesFindFirstLastAndEmpty) {
  const WCHAR* text = u"a\\b\\c";
  EXPECT_EQ(wcschr(text, u'\\'), text + 1);
  EXPECT_EQ(wcsrchr(text, u'\\'), text + 3);
  EXPECT_EQ(wcschr(text, u'x'), nullptr);
  EXPECT_EQ(wcschr(text, u'\0'), text + 5);
  EXPECT_EQ(wcsstr(text, u"b\\"), text + 2);
  EXPECT_EQ(wcsstr(text, u""), text);
  EXPECT_EQ(wcsstr(text, u"c\\"), nullptr);
  WCHAR writable[] = u"x;y";
  WCHAR* separator = wcschr(writable, u';');
  ASSERT_NE(separator, nullptr);
  *separator = 0;
  EXPECT_EQ(Show(writable), u"x");
}

TEST(WideText, StandardNumberConversionsStillCompileBesideOurs) {
  // The header must not make the standard library's own wchar_t readers ambiguous.
  EXPECT_EQ(std::stol(std::wstring(L"12")), 12);
}

}  // namespace
