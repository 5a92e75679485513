// The wide formatter with the device's rules, on formats the program could write (any flags,
// widths, precisions, sizes and conversions, '*' included) and arbitrary arguments of the types
// those conversions take: any number, any double, any wide text (null, lone surrogates), any
// narrow text (invalid UTF-8), into buffers of any size, through _snwprintf, wsprintfW and
// CString::Format. Outside text is only ever an argument, never the format, so the format's
// literal parts carry no '%' of their own.
//
// Input, from the back: the pieces of the format and the arguments they take, then the buffer
// size; the literal texts from the front.

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzText.h"
#include "framework/core/String.h"
#include "wince/WideFormat.h"

namespace {

enum class Kind { kInt, kLongLong, kDouble, kLongDouble, kWide, kNarrow, kPointer };

struct Argument {
  Kind kind = Kind::kInt;
  std::int64_t number = 0;
  double real = 0;
  bool null = false;
  std::u16string wide;
  std::string narrow;
};

constexpr size_t kMaxArguments = 3;
constexpr int kMaxPieces = 8;

// Where the formatted text goes: a buffer of the input's size, the device's wsprintf buffer
// and the framework's string.
struct Targets {
  std::vector<WCHAR> buffer;
  std::vector<WCHAR> device = std::vector<WCHAR>(1024);
  CString text;
  // CString grows its buffer until the text fits, up to 16M units: a width near INT_MAX would
  // make every such input take seconds.
  bool withString = true;
};

template <typename... Args>
void FormatAll(Targets& targets, const char16_t* format, Args... args) {
  _snwprintf(targets.buffer.data(), targets.buffer.size(), format, args...);
  wsprintfW(targets.device.data(), format, args...);
  if (targets.withString) {
    targets.text.Format(format, args...);
  }
}

// Formats with the arguments, each passed with its own type.
template <size_t Depth, typename... Args>
void Call(Targets& targets, const char16_t* format, const std::vector<Argument>& arguments, Args... collected) {
  if constexpr (Depth == kMaxArguments) {
    FormatAll(targets, format, collected...);
  } else {
    if (Depth == arguments.size()) {
      FormatAll(targets, format, collected...);
      return;
    }
    const Argument& a = arguments[Depth];
    switch (a.kind) {
      case Kind::kInt: Call<Depth + 1>(targets, format, arguments, collected..., static_cast<int>(a.number)); break;
      case Kind::kLongLong:
        Call<Depth + 1>(targets, format, arguments, collected..., static_cast<long long>(a.number));
        break;
      case Kind::kDouble: Call<Depth + 1>(targets, format, arguments, collected..., a.real); break;
      case Kind::kLongDouble:
        Call<Depth + 1>(targets, format, arguments, collected..., static_cast<long double>(a.real));
        break;
      case Kind::kWide:
        Call<Depth + 1>(targets, format, arguments, collected..., a.null ? nullptr : a.wide.c_str());
        break;
      case Kind::kNarrow:
        Call<Depth + 1>(targets, format, arguments, collected..., a.null ? nullptr : a.narrow.c_str());
        break;
      case Kind::kPointer:
        Call<Depth + 1>(targets, format, arguments, collected...,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(a.number)));
        break;
    }
  }
}

// A number for a width or precision: mostly around the buffers' sizes (256 to 4096 units), now
// and then any, which `huge` notes.
int CountValue(FuzzedDataProvider& input, bool& huge) {
  if (input.ConsumeIntegralInRange(0, 63) == 0) {
    huge = true;
    return input.ConsumeIntegral<int>();
  }
  return input.ConsumeIntegralInRange(-20000, 20000);
}

// A width or precision: none, a number, or '*' while there is room for its argument and the
// conversion's own.
void AddCount(std::u16string& format, std::vector<Argument>& arguments, FuzzedDataProvider& input, bool& huge) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: case 1: case 2: break;
    case 3: case 4:
      format += qel::fuzz::WideText(std::to_string(input.ConsumeIntegralInRange(0, 40)), false);
      break;
    case 5:
      format += qel::fuzz::WideText(std::to_string(std::abs(static_cast<long long>(CountValue(input, huge)))), false);
      break;
    default:
      if (arguments.size() + 2 <= kMaxArguments) {
        format += u'*';
        Argument count;
        count.number = CountValue(input, huge);
        arguments.push_back(count);
      }
      break;
  }
}

// The argument a conversion takes, by the formatter's documented rules.
Argument ValueFor(char16_t type, const std::u16string& size, FuzzedDataProvider& input, bool rawUnits) {
  Argument a;
  const bool isLongLong = size == u"ll" || size == u"I64";
  const bool isSize = size == u"z" || size == u"I";
  switch (type) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
      a.kind = isLongLong || isSize ? Kind::kLongLong : Kind::kInt;
      a.number = input.ConsumeIntegral<std::int64_t>();
      break;
    case u'c': case u'C':
      a.kind = Kind::kInt;
      a.number = input.ConsumeIntegral<int>();
      break;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G':
      a.kind = size == u"L" ? Kind::kLongDouble : Kind::kDouble;
      a.real = input.ConsumeBool() ? input.ConsumeFloatingPoint<double>()
                                   : std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
      break;
    case u'p':
      a.kind = Kind::kPointer;
      a.number = input.ConsumeIntegral<std::int64_t>();
      break;
    case u's': case u'S': {
      const bool wide = size == u"h" ? false : (size == u"l" || size == u"w" || size == u"I32") ? true : type == u's';
      a.kind = wide ? Kind::kWide : Kind::kNarrow;
      a.null = input.ConsumeIntegralInRange(0, 7) == 0;
      const std::string bytes = input.ConsumeRandomLengthString(512);
      a.wide = qel::fuzz::WideText(bytes, rawUnits);
      a.narrow = bytes;
      break;
    }
    default:
      break;
  }
  return a;
}

// One conversion: flags, width, precision, size and type; its arguments in order. False when it
// is a lone '%' that ends the format.
bool AddConversion(std::u16string& format, std::vector<Argument>& arguments, FuzzedDataProvider& input,
                   bool rawUnits, bool& huge) {
  static constexpr char16_t kTypes[] = {u'd', u'i', u'u', u'x', u'X', u'o', u'c', u'C', u'f', u'F', u'e',
                                        u'E', u'g', u'G', u'p', u's', u'S', u'%', u'n', u'k', 0};
  static constexpr const char16_t* kSizes[] = {u"", u"", u"h", u"l", u"w", u"ll", u"I64", u"I32", u"z", u"I", u"L"};
  format += u'%';
  const int flags = input.ConsumeIntegral<std::uint8_t>() & 0x1F;
  for (int bit = 0; bit < 5; ++bit) {
    if (flags & (1 << bit)) format += u"-0+ #"[bit];
  }
  AddCount(format, arguments, input, huge);
  if (input.ConsumeBool()) {
    format += u'.';
    AddCount(format, arguments, input, huge);
  }
  const std::u16string size = input.PickValueInArray(kSizes);
  char16_t type = input.PickValueInArray(kTypes);
  const bool takesValue = type != u'%' && type != u'n' && type != u'k' && type != 0;
  if (takesValue && arguments.size() >= kMaxArguments) {
    type = u'%';
  }
  format += size;
  if (type == 0) {
    return false;
  }
  format += type;
  const Argument value = ValueFor(type, size, input, rawUnits);
  if (type != u'%' && type != u'n' && type != u'k') {
    arguments.push_back(value);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool rawUnits = input.ConsumeBool();
  std::u16string format;
  std::vector<Argument> arguments;
  bool huge = false;
  for (int i = 0; i < kMaxPieces && input.remaining_bytes() > 0; ++i) {
    if (input.ConsumeBool()) {
      std::u16string literal = qel::fuzz::ConsumeWideText(input, 32, rawUnits);
      for (char16_t c : literal) {
        if (c == u'%') {
          format += u"%%";
        } else if (c != 0) {
          format += c;
        }
      }
    } else if (!AddConversion(format, arguments, input, rawUnits, huge)) {
      break;
    }
  }
  Targets targets;
  targets.withString = !huge;
  targets.buffer.resize(input.ConsumeIntegralInRange<size_t>(0, 4096));
  Call<0>(targets, format.c_str(), arguments);
  return 0;
}
