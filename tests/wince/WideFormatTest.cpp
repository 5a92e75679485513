/*
 * Checks the wide printf-style functions from the header against expected text. Format forwards
 * its arguments to _vsnwprintf in a 256-unit buffer and checks the returned count against the
 * terminated length. ExpectAll compares each actual/expected pair as UTF-8 and names the index of
 * any failing case. The cut-buffer tests pre-fill with '#' so any write past the count shows.
 */
#include "wince/WideFormat.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "FrenchLocale.h"
#include "wince/WideText.h"

namespace {

// Each result must fit in 255 units plus the terminator; a longer one is cut, answers -1 and fails
// the length check.
std::u16string Format(const WCHAR* format, ...) {
  WCHAR buffer[256];
  va_list args;
  va_start(args, format);
  const int length = _vsnwprintf(buffer, std::size(buffer), format, args);
  va_end(args);
  EXPECT_EQ(length, static_cast<int>(wcslen(buffer)));
  return buffer;
}

struct FormatCase {
  std::u16string actual;
  std::u16string expected;
};

// UTF-8 lets gtest print non-ASCII text such as 'é' readably.
std::string Narrow(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

void ExpectAll(const std::vector<FormatCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Narrow(cases[i].actual), Narrow(cases[i].expected)) << "case " << i;
  }
}

TEST(WideFormat, TextConversionsTakeWideOrNarrowText) {
  const WCHAR* noText = nullptr;
  // %s and %ls take wide text while %S and %hs take narrow text, and a null %s prints (null).
  ExpectAll({
      {Format(u"Job id = '%s'", u"CE-1a-2b"), u"Job id = 'CE-1a-2b'"},
      {Format(u"%s", noText), u"(null)"},
      {Format(u"%S", "Qu\xC3\xA9"), u"Qué"},
      {Format(u"%hs|%ls", "narrow", u"wide"), u"narrow|wide"},
      {Format(u"%c%C", u'é', 'x'), u"éx"},
      {Format(u"%.2s|%10s|%-4s|", u"abcdef", u"right", u"ab"), u"ab|     right|ab  |"},
      {Format(u"%.3s", u"ab"), u"ab"},
  });
}

// %ld and %lu read the 32-bit LONG and DWORD; %hd narrows 70000 to 70000 - 65536 = 4464.
TEST(WideFormat, IntegerConversionsReadTheDevicesSizes) {
  const LONG negative = -5;
  const DWORD all = 0xFFFFFFFFu;
  ExpectAll({
      {Format(u"%d %i", -42, 7), u"-42 7"},
      {Format(u"%u", -1), u"4294967295"},
      {Format(u"%ld|%lu", negative, all), u"-5|4294967295"},
      {Format(u"%x %X %lx", 0xBEEFu, 0xBEEFu, all), u"beef BEEF ffffffff"},
      {Format(u"%lld %I64d", INT64_MIN, std::int64_t{1} << 40),
       u"-9223372036854775808 1099511627776"},
      {Format(u"%llu", UINT64_MAX), u"18446744073709551615"},
      {Format(u"%zu", size_t{12}), u"12"},
      {Format(u"%hd", 70000), u"4464"},
      {Format(u"%d.%d (%s %d)", 1, 2, u"build", 34), u"1.2 (build 34)"},
  });
}

// A negative '*' width acts as the '-' flag, so -3 left-aligns 7 as "7  ".
TEST(WideFormat, FlagsWidthAndPrecisionPadAsPrintfDoes) {
  ExpectAll({
      {Format(u"[%5d]", 42), u"[   42]"},
      {Format(u"[%-5d]", 42), u"[42   ]"},
      {Format(u"[%05d]", -42), u"[-0042]"},
      {Format(u"[%+d|% d]", 7, 7), u"[+7| 7]"},
      {Format(u"[%.3d|%5.3d]", 7, 7), u"[007|  007]"},
      {Format(u"[%05.3d]", 7), u"[  007]"},  // a precision turns the '0' flag off
      {Format(u"[%.0d]", 0), u"[]"},
      {Format(u"[%08X]", 0xBEEFu), u"[0000BEEF]"},
      {Format(u"[%#x|%#X|%#o]", 255u, 255u, 8u), u"[0xff|0XFF|010]"},
      {Format(u"[%*d|%-*d]", 4, 7, 3, 7), u"[   7|7  ]"},
      {Format(u"[%*d]", -3, 7), u"[7  ]"},
      {Format(u"[%.*s]", 2, u"abc"), u"[ab]"},
  });
}

using WideFormatUnderFrenchLocale = qel::test::FrenchLocale;

TEST_F(WideFormatUnderFrenchLocale, FloatingConversionsWriteThePoint) {
  ExpectAll({
      {Format(u"%.2f", 12.5), u"12.50"},
      {Format(u"Standard (%.2f EUR)", 45.0), u"Standard (45.00 EUR)"},
      {Format(u"%f", 0.1), u"0.100000"},
      {Format(u"%.0f|%.0f", 2.5, 3.5), u"2|4"},
      {Format(u"[%8.3f]", -3.14159), u"[  -3.142]"},
      {Format(u"[%08.2f]", -1.5), u"[-0001.50]"},
      {Format(u"[%-7.1f]", 2.25), u"[2.2    ]"},
      {Format(u"%+.1f", 0.0), u"+0.0"},
      {Format(u"%e", 12345.678), u"1.234568e+04"},
      {Format(u"%g|%G", 0.0001, 1e20), u"0.0001|1E+20"},
      {Format(u"%#.0f", 3.0), u"3."},
  });
}

// An unknown letter is copied and takes no argument, so %y%d with 5 gives y5; a lone '%' at the
// end is dropped.
TEST(WideFormat, PercentAndUnknownLettersTakeNoArgument) {
  ExpectAll({
      {Format(u"100%%"), u"100%"},
      {Format(u"%y%d", 5), u"y5"},
      {Format(u"%n%s", u"x"), u"nx"},  // never a write through an argument
      {Format(u"end%"), u"end"},
  });
}

// Only the last eight hex digits are read back because wcstoul clamps to 32 bits; they must match
// the low 32 bits of the address.
TEST(WideFormat, PointerIsWrittenInFullWidth) {
  int target = 0;
  const std::u16string text = Format(u"%p", static_cast<void*>(&target));
  EXPECT_EQ(text.size(), sizeof(void*) * 2);
  EXPECT_EQ(wcstoul(text.substr(text.size() - 8).c_str(), nullptr, 16),
            static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(&target)));
}

struct CutCase {
  size_t count;
  int result;
  std::u16string text;
};

// The count includes the terminator: count 6 fits five letters, answers -1 and still terminates,
// and the '#' at index count shows nothing went further; count 0 writes nothing at all.
TEST(WideFormat, CutTextIsTerminatedAndAnswersMinusOne) {
  const std::vector<CutCase> cases = {
      {7, 6, u"abcdef"},  // room for the text and its terminator
      {6, -1, u"abcde"},  // no room for the terminator: cut
      {3, -1, u"ab"},
      {1, -1, u""},
  };
  for (const CutCase& c : cases) {
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(_snwprintf(buffer, c.count, u"%s", u"abcdef"), c.result) << c.count;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.count;
    EXPECT_EQ(buffer[c.count], u'#') << "wrote beyond the count " << c.count;
  }
  WCHAR untouched = u'#';
  EXPECT_EQ(_snwprintf(&untouched, 0, u"x"), -1);
  EXPECT_EQ(untouched, u'#');
}

// With no buffer size given, 2000 letters are cut to 1023 with the terminator at index 1023.
TEST(WideFormat, WsprintfCutsAt1023Characters) {
  const std::u16string longText(2000, u'a');
  std::vector<WCHAR> buffer(2100, u'#');
  EXPECT_EQ(wsprintfW(buffer.data(), u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], u'\0');
  EXPECT_EQ(buffer[1024], u'#');
  EXPECT_EQ(wsprintfW(buffer.data(), u"%d items", 3), 7);
  EXPECT_EQ(std::u16string(buffer.data()), u"3 items");
}

}  // namespace
