/*
 * Implements the wide printf family over UTF-16 text. _vsnwprintf copies literal characters into
 * an Output, which bounds writes to the buffer size and notes truncation. Each '%' is parsed by
 * ReadConversion into a Conversion holding flags, width, precision, size and type. PutConversion
 * then takes the matching argument from the shared Arguments list and renders it as a Field, which
 * PutField lays out within the width. _snwprintf is the variadic form; wvsprintfW and wsprintfW
 * assume a 1024-character buffer and answer the length written even when the text was cut.
 */
#include "wince/WideFormat.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "wince/WideText.h"

namespace {

// wsprintfW and wvsprintfW take no size from their callers, so their output stops at 1023
// characters plus the terminator.
constexpr size_t kWsprintfBufferSize = 1024;

// The output buffer: keeps room for the terminating zero and notes when text had to be cut.
class Output {
 public:
  // count is the buffer's size in characters, the terminator included.
  Output(WCHAR* buffer, size_t count) : buffer_(buffer), count_(count) {}

  void Put(WCHAR c) {
    // One slot is always kept for the terminator: with count 4, three characters go in and the
    // fourth Put sets cut_.
    if (length_ + 1 < count_) {
      buffer_[length_++] = c;
    } else {
      cut_ = true;
    }
  }
  void Put(std::u16string_view text) {
    // Stops at the first character that does not fit, so a cut text leaves only its leading part.
    for (auto c = text.begin(); c != text.end() && !cut_; ++c) Put(*c);
  }
  void Pad(WCHAR c, size_t count) {
    // Padding also stops at the first cut, so a huge width cannot loop long after the buffer is
    // full.
    for (; count > 0 && !cut_; --count) Put(c);
  }
  bool IsCut() const { return cut_; }

  // Terminates the text; the length written, or -1 when something did not fit.
  int Finish() {
    // A zero-size buffer cannot hold even the terminator, so nothing is written and the answer is
    // -1.
    if (count_ == 0) return -1;
    // length_ stays below count_ whenever count_ is positive, so the terminator always has its
    // slot.
    buffer_[length_] = 0;
    return cut_ ? -1 : static_cast<int>(length_);
  }

 private:
  WCHAR* buffer_;
  size_t count_;
  size_t length_ = 0;
  bool cut_ = false;
};

// The argument list, wrapped so that the conversions can take from it in turn.
struct Arguments {
  // A va_list handed by value to a function cannot be used again by its caller. Wrapping it in a
  // struct passed by reference lets every helper take arguments from the same running position.
  va_list list;
};

enum class Size { Default, Short, Long, LongLong, SizeT, LongDouble };

struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::Default;
  WCHAR type = 0;
};

// A decimal number of the format, or '*' for one taken from the arguments.
int ReadCount(const WCHAR*& format, Arguments& arguments) {
  // A '*' takes the next int argument, ahead of the value it applies to, in the order of the
  // format.
  if (*format == u'*') {
    ++format;
    return va_arg(arguments.list, int);
  }
  int value = 0;
  for (; iswdigit(*format); ++format) {
    // Extra digits are skipped but no longer added, so the count tops out at 999999 and cannot
    // overflow: a width of "99999999" reads as 999999.
    if (value < 100000) value = value * 10 + (*format - u'0');
  }
  return value;
}

void ReadFlags(const WCHAR*& format, Conversion& conversion) {
  // Flags may repeat and come in any order; the loop ends at the first other character, which is
  // left for the width.
  for (;; ++format) {
    switch (*format) {
      case u'-': conversion.leftAlign = true; break;
      case u'0': conversion.zeroPad = true; break;
      case u'+': conversion.plusSign = true; break;
      case u' ': conversion.spaceSign = true; break;
      case u'#': conversion.alternate = true; break;
      default: return;
    }
  }
}

bool StartsWith(const WCHAR* text, std::u16string_view start) {
  for (WCHAR c : start) {
    if (*text++ != c) return false;  // stops at the terminator, which matches nothing here
  }
  return true;
}

void ReadSize(const WCHAR*& format, Conversion& conversion) {
  // The longer forms are tried first, so "I64" and "I32" are not taken as a lone 'I' (size_t) and
  // "ll" is not taken as 'l'.
  if (StartsWith(format, u"I64")) {
    conversion.size = Size::LongLong;
    format += 3;
  } else if (StartsWith(format, u"I32")) {
    conversion.size = Size::Long;
    format += 3;
  } else if (StartsWith(format, u"ll")) {
    conversion.size = Size::LongLong;
    format += 2;
  } else if (*format == u'l' || *format == u'w') {
    conversion.size = Size::Long;
    ++format;
  } else if (*format == u'h') {
    conversion.size = Size::Short;
    ++format;
  } else if (*format == u'z' || *format == u'I') {
    conversion.size = Size::SizeT;
    ++format;
  } else if (*format == u'L') {
    conversion.size = Size::LongDouble;
    ++format;
  }
}

Conversion ReadConversion(const WCHAR*& format, Arguments& arguments) {
  Conversion conversion;
  ReadFlags(format, conversion);
  conversion.width = ReadCount(format, arguments);
  // Only a '*' width can be negative, since digits alone always read as a positive count.
  if (conversion.width < 0) {  // a negative '*' width asks for left alignment
    conversion.leftAlign = true;
    // Negating INT32_MIN would overflow, so that width counts as 0.
    conversion.width = conversion.width == INT32_MIN ? 0 : -conversion.width;
  }
  if (*format == u'.') {
    ++format;
    conversion.precision = ReadCount(format, arguments);
    // A negative '*' precision counts as none given, not as zero.
    if (conversion.precision < 0) conversion.precision = -1;
  }
  ReadSize(format, conversion);
  // A format that ends right after '%' gives type 0, and the pointer stays on the terminator so
  // the main loop ends there.
  conversion.type = *format;
  if (*format) ++format;
  return conversion;
}

// One converted value: a sign or radix prefix, leading zeros the precision asks for, the body.
struct Field {
  std::u16string_view prefix;
  size_t zeros;
  std::u16string_view body;
  bool zeroPadAllowed;  // the '0' flag fills the width with zeros after the prefix
};

// Writes the field within the conversion's width.
void PutField(Output& output, const Conversion& conversion, const Field& field) {
  // The width counts every part of the field; a field already wider than the width gets no padding
  // and is never truncated.
  const size_t length = field.prefix.size() + field.zeros + field.body.size();
  const size_t width = static_cast<size_t>(conversion.width);
  const size_t padding = width > length ? width - length : 0;
  // The '0' flag gives way to '-' and to fields that refuse it, such as text and integers with a
  // precision.
  const bool padWithZeros = conversion.zeroPad && field.zeroPadAllowed && !conversion.leftAlign;
  // Space padding goes before the sign and zero padding after it: %6d of -42 gives "   -42" and
  // %06d gives "-00042".
  if (!conversion.leftAlign && !padWithZeros) output.Pad(u' ', padding);
  output.Put(field.prefix);
  output.Pad(u'0', field.zeros + (padWithZeros ? padding : 0));
  output.Put(field.body);
  if (conversion.leftAlign) output.Pad(u' ', padding);
}

void PutText(Output& output, const Conversion& conversion, std::u16string_view text) {
  PutField(output, conversion, Field{u"", 0, text, false});
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A negative value always shows '-'; otherwise '+' takes precedence over ' ' when both flags are
// given.
std::u16string SignPrefix(bool negative, const Conversion& conversion) {
  if (negative) return u"-";
  if (conversion.plusSign) return u"+";
  if (conversion.spaceSign) return u" ";
  return u"";
}

// Signed values: the device's int and long are both 32 bits wide.
std::int64_t TakeSigned(Arguments& arguments, Size size) {
  switch (size) {
    // A short is promoted to int when passed, so it is read as an int and cut back to 16 bits.
    case Size::Short: return static_cast<short>(va_arg(arguments.list, int));
    case Size::LongLong: return va_arg(arguments.list, long long);
    case Size::SizeT: return va_arg(arguments.list, std::ptrdiff_t);
    default: return va_arg(arguments.list, int);
  }
}

std::uint64_t TakeUnsigned(Arguments& arguments, Size size) {
  switch (size) {
    // The same promotion applies to unsigned short, which is read as unsigned and cut back to 16
    // bits.
    case Size::Short: return static_cast<unsigned short>(va_arg(arguments.list, unsigned));
    case Size::LongLong: return va_arg(arguments.list, unsigned long long);
    case Size::SizeT: return va_arg(arguments.list, size_t);
    default: return va_arg(arguments.list, unsigned);
  }
}

void PutInteger(Output& output, const Conversion& conversion, std::uint64_t magnitude,
                bool negative) {
  int radix = 10;
  // 'p' gives upper-case hexadecimal, as 'X' does.
  if (conversion.type == u'x' || conversion.type == u'X' || conversion.type == u'p') radix = 16;
  if (conversion.type == u'o') radix = 8;
  char digits[64];
  // 64 characters are enough for the longest digit string, a 64-bit value in octal, which has 22
  // digits.
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude, radix).ptr;
  std::u16string body = Widen(std::string_view(digits, end - digits));
  if (conversion.type == u'X' || conversion.type == u'p') {
    for (WCHAR& c : body) c = towupper(c);
  }
  // A zero precision with a zero value prints no digits at all, so %.0d of 0 gives an empty field,
  // padded to the width.
  if (conversion.precision == 0 && magnitude == 0) body.clear();
  size_t zeros = 0;
  if (conversion.precision > 0 && body.size() < static_cast<size_t>(conversion.precision)) {
    // The precision counts digits: %.5d of 42 adds 3 zeros and gives "00042".
    zeros = conversion.precision - body.size();
  }
  std::u16string prefix;
  const bool isSigned = conversion.type == u'd' || conversion.type == u'i';
  if (isSigned) prefix = SignPrefix(negative, conversion);
  if (conversion.alternate && magnitude != 0) {
    if (conversion.type == u'x') prefix = u"0x";
    if (conversion.type == u'X') prefix = u"0X";
    // With '#', octal gets one leading zero only when the precision added none; hexadecimal gets
    // its prefix only for a non-zero value.
    if (conversion.type == u'o' && zeros == 0) zeros = 1;
  }
  // An explicit precision turns off '0' padding: %08.3d of 5 gives "     005".
  PutField(output, conversion, Field{prefix, zeros, body, conversion.precision < 0});
}

void PutPointer(Output& output, const Conversion& conversion, Arguments& arguments) {
  const auto address = reinterpret_cast<std::uintptr_t>(va_arg(arguments.list, void*));
  Conversion pointer = conversion;
  // Without a precision a pointer shows all of its hexadecimal digits: twice the pointer's size in
  // bytes, with leading zeros.
  if (pointer.precision < 0) pointer.precision = sizeof(void*) * 2;
  PutInteger(output, pointer, address, false);
}

// %f, %e, %g: digits and decimal point of the C locale, whatever the session's locale.
void PutFloating(Output& output, const Conversion& conversion, Arguments& arguments) {
  // A long double is narrowed to double before it is formatted.
  const double value = conversion.size == Size::LongDouble
                           ? static_cast<double>(va_arg(arguments.list, long double))
                           : va_arg(arguments.list, double);
  const WCHAR type = conversion.type;
  const bool upper = type == u'E' || type == u'G' || type == u'F';
  // signbit is true for -0.0 and for a NaN whose sign bit is set, so these print with '-'.
  const std::u16string prefix = SignPrefix(std::signbit(value), conversion);
  const double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude)) {
    const std::u16string_view name =
        std::isnan(magnitude) ? (upper ? u"NAN" : u"nan") : (upper ? u"INF" : u"inf");
    PutField(output, conversion, Field{prefix, 0, name, false});
    return;
  }
  // Every double is written exactly within 1100 decimals; a larger precision is cut to that,
  // which keeps the scratch buffer bounded.
  const int precision = conversion.precision < 0 ? 6 : std::min(conversion.precision, 1100);
  // Only the six floating types reach here: 'f'/'F' use fixed notation, 'e'/'E' scientific and
  // 'g'/'G' general.
  std::chars_format style = std::chars_format::fixed;
  if (type == u'e' || type == u'E') style = std::chars_format::scientific;
  if (type == u'g' || type == u'G') style = std::chars_format::general;
  // The 400 characters beyond the precision hold the integer digits of the largest double (309),
  // plus the sign, point and exponent.
  std::string digits(static_cast<size_t>(precision) + 400, '\0');
  // General style with precision 0 asks for one significant digit.
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, style,
                                 style == std::chars_format::general && precision == 0 ? 1 : precision)
                       .ptr;
  digits.resize(static_cast<size_t>(end - digits.data()));
  // '#' keeps the point without decimals: %#.0f of 3 gives "3." and %#.0e gives "3.e+00".
  if (conversion.alternate && precision == 0 && style != std::chars_format::general) {
    // '#' keeps the decimal point even without decimals: before the exponent, if any.
    const std::string exponent = digits.substr(std::min(digits.find_first_of("eE"), digits.size()));
    digits.resize(digits.size() - exponent.size());
    digits += '.';
    digits += exponent;
  }
  std::u16string body = Widen(digits);
  // towupper changes only the exponent letter and "inf"/"nan"; digits, the point and the signs
  // stay as they are.
  if (upper) {
    for (WCHAR& c : body) c = towupper(c);
  }
  PutField(output, conversion, Field{prefix, 0, body, true});
}

// Wide text, read no further than the precision when one is given.
std::u16string_view WideArgument(const WCHAR* text, int precision) {
  // A null wide string prints as "(null)", still cut to the precision.
  if (!text) text = u"(null)";
  size_t length = 0;
  while ((precision < 0 || length < static_cast<size_t>(precision)) && text[length]) ++length;
  return std::u16string_view(text, length);
}

// Narrow text is UTF-8 here; the precision counts the bytes read, as on the device.
std::u16string NarrowArgument(const char* text, int precision) {
  // A null narrow string prints as "(null)".
  if (!text) return u"(null)";
  size_t length = 0;
  while ((precision < 0 || length < static_cast<size_t>(precision)) && text[length]) ++length;
  const QString wide = QString::fromUtf8(text, static_cast<qsizetype>(length));
  return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), wide.size());
}

// %s and %c take wide text, %S and %C narrow; 'h' asks for narrow and 'l' or 'w' for wide.
bool IsWideTextConversion(const Conversion& conversion) {
  // The size letter decides before the type's case does: %hs reads narrow text and %lS reads wide
  // text.
  if (conversion.size == Size::Short) return false;
  if (conversion.size == Size::Long) return true;
  return conversion.type == u's' || conversion.type == u'c';
}

void PutString(Output& output, const Conversion& conversion, Arguments& arguments) {
  if (IsWideTextConversion(conversion)) {
    const WCHAR* text = va_arg(arguments.list, const WCHAR*);
    PutText(output, conversion, WideArgument(text, conversion.precision));
  } else {
    const char* text = va_arg(arguments.list, const char*);
    PutText(output, conversion, NarrowArgument(text, conversion.precision));
  }
}

void PutCharacter(Output& output, const Conversion& conversion, Arguments& arguments) {
  // Characters are promoted to int when passed, so both kinds are read as int.
  const int value = va_arg(arguments.list, int);
  // A narrow character is one byte, read as Latin-1.
  const WCHAR c = IsWideTextConversion(conversion) ? static_cast<WCHAR>(value)
                                                   : static_cast<WCHAR>(static_cast<unsigned char>(value));
  // The character goes through PutText, so the width and '-' apply to it as they do to a string.
  PutText(output, conversion, std::u16string_view(&c, 1));
}

void PutConversion(Output& output, const Conversion& conversion, Arguments& arguments) {
  switch (conversion.type) {
    case u'd':
    case u'i': {
      const std::int64_t value = TakeSigned(arguments, conversion.size);
      // The negation is done in unsigned arithmetic so that the most negative value works:
      // INT64_MIN gives 9223372036854775808.
      const std::uint64_t magnitude =
          value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
      PutInteger(output, conversion, magnitude, value < 0);
      break;
    }
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      PutInteger(output, conversion, TakeUnsigned(arguments, conversion.size), false);
      break;
    case u'p': PutPointer(output, conversion, arguments); break;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G': PutFloating(output, conversion, arguments); break;
    case u's':
    case u'S': PutString(output, conversion, arguments); break;
    case u'c':
    case u'C': PutCharacter(output, conversion, arguments); break;
    // %% takes no argument, and any flags or width given with it are dropped.
    case u'%': output.Put(u'%'); break;
    case 0: break;  // a lone '%' at the end of the format
    // Anything else, %n included, takes no argument and stands for itself.
    default: output.Put(conversion.type); break;
  }
}

}  // namespace

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  Output output(buffer, count);
  // A null format writes an empty string and answers 0, or -1 when count is 0.
  if (!format) return output.Finish();
  Arguments arguments;
  // Only the copy is consumed, so the caller's list is left as it was received.
  va_copy(arguments.list, args);
  // Formatting stops at the first cut; Finish then answers -1, and the buffer holds the part that
  // fit, terminated.
  while (*format && !output.IsCut()) {
    if (*format != u'%') {
      output.Put(*format++);
      continue;
    }
    ++format;
    const Conversion conversion = ReadConversion(format, arguments);
    PutConversion(output, conversion, arguments);
  }
  va_end(arguments.list);
  return output.Finish();
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args) {
  const int result = _vsnwprintf(buffer, kWsprintfBufferSize, format, args);
  // When the text was cut, the answer is the length actually written, at most 1023, instead of -1.
  return result < 0 ? static_cast<int>(wcslen(buffer)) : result;
}

int wsprintfW(WCHAR* buffer, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = wvsprintfW(buffer, format, args);
  va_end(args);
  return result;
}
