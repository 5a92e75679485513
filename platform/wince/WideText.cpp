/*
 * Implements the device's wide C run-time functions on UTF-16 units, without the C library's
 * wchar_t versions. Comparisons, copies and searches walk the units directly. wcstol and wcstoul
 * share ScanInteger, which yields a sign, a saturating magnitude and a stop position that each
 * caller clamps to its own 32-bit type. wcstod checks the number's shape with ScanDecimal and
 * hands only that ASCII span to strtod_l under a C locale built once. The number writers share
 * WriteNumber over std::to_chars, and character classes and case mappings come from QChar.
 */
#include "wince/WideText.h"

#include <QChar>

#include <locale.h>  // newlocale, the C locale for strtod_l
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <stdlib.h>  // strtod_l
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// The value of a digit or letter in radices up to 36, or 36 for anything else.
int DigitValue(WCHAR c) {
  // Example: u'7' gives 7, u'f' and u'F' give 15, u'z' gives 35. The 36 for anything else fails
  // DigitValue(c) < radix for every radix up to 36, so it ends a digit run at any other character,
  // the terminating zero included.
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 36;
}

// Skips Unicode blanks as QChar::isSpace sees them, not only ASCII ones; the terminating zero is
// no blank, so it stops there.
const WCHAR* SkipBlanks(const WCHAR* text) {
  while (iswspace(*text)) ++text;
  return text;
}

// A null end means the caller wants no stop position.
void SetEnd(WCHAR** end, const WCHAR* position) {
  if (end) *end = const_cast<WCHAR*>(position);
}

// What the integer readers share: blanks, sign, radix prefix and the digits, read into a 64-bit
// magnitude that saturates once it exceeds every 32-bit result.
struct ScannedInteger {
  bool negative = false;
  bool anyDigit = false;
  // Stops growing once it reaches 2^33 while the digits are still consumed, so it stays below 2^33
  // * 36 + 36 and never overflows 64 bits.
  std::uint64_t magnitude = 0;
  // The very start of the text (before blanks and sign) when no digit was read, otherwise the
  // first character after the digits.
  const WCHAR* stop = nullptr;
};

bool HasHexPrefix(const WCHAR* text) {
  // The prefix counts only when a radix-16 digit follows, so "0x" alone or "0xg" reads as the
  // digit 0 and stops at the 'x'.
  return text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && DigitValue(text[2]) < 16;
}

ScannedInteger ScanInteger(const WCHAR* text, int radix) {
  ScannedInteger scanned;
  scanned.stop = text;
  const WCHAR* cursor = SkipBlanks(text);
  if (*cursor == u'-' || *cursor == u'+') {
    scanned.negative = *cursor == u'-';
    ++cursor;
  }
  if (radix == 0) {
    // Example: "0x1A" picks 16, "017" picks 8 and reads 15, "17" picks 10; a lone "0" picks 8 and
    // still reads 0.
    radix = HasHexPrefix(cursor) ? 16 : (cursor[0] == u'0' ? 8 : 10);
  }
  if (radix == 16 && HasHexPrefix(cursor)) cursor += 2;
  // Any magnitude at or above 2^33 already exceeds ULONG_MAX and LONG's negative limit, so
  // freezing it here gives the same clamped result.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;
  for (; DigitValue(*cursor) < radix; ++cursor) {
    scanned.anyDigit = true;
    if (scanned.magnitude < kSaturated) {
      scanned.magnitude = scanned.magnitude * static_cast<unsigned>(radix) + DigitValue(*cursor);
    }
  }
  if (scanned.anyDigit) scanned.stop = cursor;
  return scanned;
}

bool IsValidRadix(int radix) { return radix == 0 || (radix >= 2 && radix <= 36); }

// A value of type char16_t for a Unicode mapping that stays in the basic plane; others keep c.
WCHAR NarrowMapping(WCHAR c, char32_t mapped) {
  // A mapping beyond U+FFFF cannot fit one WCHAR, so the character is kept unchanged.
  return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : c;
}

// Writes magnitude in radix (lower-case letters) after an optional minus sign.
WCHAR* WriteNumber(std::uint32_t magnitude, bool negative, WCHAR* buffer, int radix) {
  // An unsupported radix writes empty text instead of calling to_chars.
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  // Holds the 32 binary digits of the largest value. to_chars writes neither sign nor terminator,
  // and both are added below.
  char digits[33];
  auto result = std::to_chars(digits, digits + sizeof digits, magnitude, radix);
  WCHAR* out = buffer;
  if (negative) *out++ = u'-';
  for (const char* digit = digits; digit != result.ptr; ++digit) *out++ = static_cast<WCHAR>(*digit);
  *out = 0;
  return buffer;
}

// The end of the longest number wcstod accepts at text (after blanks and sign), or text itself.
const WCHAR* ScanDecimal(const WCHAR* text) {
  const WCHAR* cursor = text;
  const auto skipDigits = [](const WCHAR* position) {
    while (iswdigit(*position)) ++position;
    return position;
  };
  cursor = skipDigits(cursor);
  bool anyDigit = cursor != text;
  // A point counts only with a digit on at least one side: "5." and ".5" are numbers, "." alone is
  // not.
  if (*cursor == u'.') {
    const WCHAR* fraction = cursor + 1;
    cursor = skipDigits(fraction);
    anyDigit = anyDigit || cursor != fraction;
  }
  if (!anyDigit) return text;
  // The exponent is taken only when a digit follows its optional sign, so "1e" and "1e+" end just
  // before the 'e' and read as 1.
  if (*cursor == u'e' || *cursor == u'E') {
    const WCHAR* exponent = cursor + 1;
    if (*exponent == u'+' || *exponent == u'-') ++exponent;
    if (iswdigit(*exponent)) cursor = skipDigits(exponent);
  }
  return cursor;
}

// The C locale, for reading numbers with '.' whatever locale the session runs in.
locale_t CLocale() {
  // Created on the first call, reused by every later ParseDecimal, and released by freelocale at
  // program exit.
  static const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> locale(
      newlocale(LC_ALL_MASK, "C", nullptr), &freelocale);
  return locale.get();
}

// Reads the number in [first, last), already checked to be ASCII digits, '.', exponent and sign.
// Out of range gives HUGE_VAL (or 0 when too small) with errno ERANGE, as strtod does.
double ParseDecimal(const WCHAR* first, const WCHAR* last) {
  // Each unit narrows to one char. This keeps the text intact only because ScanDecimal let through
  // nothing but ASCII digits, '.', 'e' or 'E' and a sign.
  const std::string ascii(first, last);
  // Under the C locale, strtod_l reads '.' as the point even when the session locale uses ','.
  return strtod_l(ascii.c_str(), nullptr, CLocale());
}

}  // namespace

size_t wcslen(const WCHAR* text) {
  return std::char_traits<WCHAR>::length(text);
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  // Compared as unsigned 16-bit units, so u'é' sorts after u'z'.
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (; count > 0; --count, ++a, ++b) {
    // Stops at the first mismatch or at a terminator both texts share; a count of 0 gives equal.
    if (*a != *b || !*a) return static_cast<int>(*a) - static_cast<int>(*b);
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  // The largest count is never reached, so only a mismatch or the shared terminator ends the
  // comparison.
  return _wcsnicmp(a, b, std::numeric_limits<size_t>::max());
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (; count > 0; --count, ++a, ++b) {
    const int lowerA = towlower(*a);
    const int lowerB = towlower(*b);
    // Example: u"ABC" against u"abd" differs at the third unit and gives u'c' - u'd' = -1.
    if (lowerA != lowerB || !lowerA) return lowerA - lowerB;
  }
  return 0;
}

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
  WCHAR* out = destination;
  while ((*out++ = *source++)) {
  }
  return destination;
}

WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i]; ++i) destination[i] = source[i];
  // Pads with zeros up to count; when source has count or more characters, no terminator is
  // written.
  for (; i < count; ++i) destination[i] = 0;
  return destination;
}

WCHAR* wcscat(WCHAR* destination, const WCHAR* source) {
  wcscpy(destination + wcslen(destination), source);
  return destination;
}

WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count) {
  WCHAR* out = destination + wcslen(destination);
  // Example: destination u"ab", source u"cdef" and count 2 give u"abcd".
  for (; count > 0 && *source; --count) *out++ = *source++;
  *out = 0;
  return destination;
}

const WCHAR* wcschr(const WCHAR* text, WCHAR c) {
  for (;; ++text) {
    // Tested before the terminator check, so a search for 0 returns the terminator.
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}

const WCHAR* wcsrchr(const WCHAR* text, WCHAR c) {
  const WCHAR* last = nullptr;
  for (;; ++text) {
    // Keeps the latest match; a search for 0 ends on the terminator and returns it.
    if (*text == c) last = text;
    if (!*text) return last;
  }
}

const WCHAR* wcsstr(const WCHAR* text, const WCHAR* find) {
  const size_t findLength = wcslen(find);
  for (; *text; ++text) {
    // Comparing only findLength units lets find match a prefix of the rest of text.
    if (wcsncmp(text, find, findLength) == 0) return text;
  }
  // With an empty find, the first position already matched unless text is empty; then the end of
  // text is returned.
  return findLength == 0 ? text : nullptr;
}

WCHAR* wcschr(WCHAR* text, WCHAR c) {
  // Only the result loses const, and it points into the caller's writable text.
  return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), c));
}

WCHAR* wcsrchr(WCHAR* text, WCHAR c) {
  return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), c));
}

WCHAR* wcsstr(WCHAR* text, const WCHAR* find) {
  return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(text), find));
}

LONG wcstol(const WCHAR* text, WCHAR** end, int radix) {
  // An unusable radix sets EINVAL and leaves *end at the start of the text.
  if (!IsValidRadix(radix)) {
    SetEnd(end, text);
    errno = EINVAL;
    return 0;
  }
  const ScannedInteger scanned = ScanInteger(text, radix);
  SetEnd(end, scanned.stop);
  constexpr std::uint64_t kMax = std::numeric_limits<LONG>::max();
  if (scanned.negative) {
    // The negative limit is one further than the positive: "-2147483648" reads exactly, while
    // "-2147483649" clamps to LONG_MIN.
    if (scanned.magnitude > kMax + 1) {
      errno = ERANGE;
      return std::numeric_limits<LONG>::min();
    }
    // Negated in 64 bits, where 2^31 fits, before narrowing.
    return static_cast<LONG>(-static_cast<std::int64_t>(scanned.magnitude));
  }
  if (scanned.magnitude > kMax) {
    errno = ERANGE;
    return std::numeric_limits<LONG>::max();
  }
  return static_cast<LONG>(scanned.magnitude);
}

ULONG wcstoul(const WCHAR* text, WCHAR** end, int radix) {
  if (!IsValidRadix(radix)) {
    SetEnd(end, text);
    errno = EINVAL;
    return 0;
  }
  const ScannedInteger scanned = ScanInteger(text, radix);
  SetEnd(end, scanned.stop);
  // Clamped on the magnitude before the sign is applied, so "-4294967296" gives ULONG_MAX with
  // ERANGE.
  if (scanned.magnitude > std::numeric_limits<ULONG>::max()) {
    errno = ERANGE;
    return std::numeric_limits<ULONG>::max();
  }
  const auto value = static_cast<ULONG>(scanned.magnitude);
  // Negation wraps modulo 2^32: "-5" gives 4294967291.
  return scanned.negative ? static_cast<ULONG>(0u - value) : value;
}

double wcstod(const WCHAR* text, WCHAR** end) {
  const WCHAR* cursor = SkipBlanks(text);
  // The sign is taken here so that ParseDecimal sees only unsigned digits; "-0" gives negative
  // zero.
  const bool negative = *cursor == u'-';
  if (*cursor == u'-' || *cursor == u'+') ++cursor;
  const WCHAR* numberEnd = ScanDecimal(cursor);
  if (numberEnd == cursor) {
    // Without a number, end points at the original text, before any blanks or sign.
    SetEnd(end, text);
    return 0.0;
  }
  SetEnd(end, numberEnd);
  const double magnitude = ParseDecimal(cursor, numberEnd);
  return negative ? -magnitude : magnitude;
}

LONG _wtol(const WCHAR* text) { return wcstol(text, nullptr, 10); }

int _wtoi(const WCHAR* text) { return wcstol(text, nullptr, 10); }

WCHAR* _itow(int value, WCHAR* buffer, int radix) { return _ltow(value, buffer, radix); }

WCHAR* _ltow(LONG value, WCHAR* buffer, int radix) {
  // Only radix 10 writes a sign: -1 in radix 16 is written "ffffffff".
  const bool negative = radix == 10 && value < 0;
  const auto bits = static_cast<std::uint32_t>(value);
  // 0u - bits gives the magnitude even for LONG_MIN, whose 2^31 has no positive LONG: it is
  // written "-2147483648".
  return WriteNumber(negative ? 0u - bits : bits, negative, buffer, radix);
}

WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix) {
  return WriteNumber(value, false, buffer, radix);
}

int iswalnum(WCHAR c) { return iswalpha(c) || iswdigit(c); }

int iswalpha(WCHAR c) { return QChar::isLetter(c); }

// ASCII only, the same digits that ScanDecimal and the integer readers accept.
int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

int iswspace(WCHAR c) { return QChar::isSpace(c); }

int iswupper(WCHAR c) { return QChar::isUpper(c); }

int iswlower(WCHAR c) { return QChar::isLower(c); }

// Example: u'É' maps to u'é'.
WCHAR towlower(WCHAR c) { return NarrowMapping(c, QChar::toLower(char32_t{c})); }

WCHAR towupper(WCHAR c) { return NarrowMapping(c, QChar::toUpper(char32_t{c})); }
