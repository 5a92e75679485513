/*
 * Encodes records and seek values as byte strings that compare like the sort order, and decodes
 * values back out of them. RecordSortKey and SeekSortKey append one component per sort property
 * through AppendComponent, which uses OrderedBits for fixed-size values and AppendText for texts.
 * SortKeyPrefixLength walks those components again, which StoredValueInSortKey uses to find one
 * value and undo its encoding. SortKeySuccessor gives the exclusive upper bound of all keys
 * sharing a prefix.
 */
#include "wince/SortKey.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cstring>

#include "wince/StoreStatement.h"
#include "wince/WideQString.h"

namespace qel {

namespace {

// A missing property's tag alone decides its place: 0 sorts below any present value's tag 1, and 2
// sorts above it.
constexpr char kMissingFirst = 0;
constexpr char kPresent = 1;
constexpr char kMissingLast = 2;

// The bytes of a value of fixed size (2, 4 or 8 bytes): each size a single load or store, as a
// seek makes and reads a key per call.
std::uint16_t Swapped(std::uint16_t value) { return __builtin_bswap16(value); }
std::uint32_t Swapped(std::uint32_t value) { return __builtin_bswap32(value); }
std::uint64_t Swapped(std::uint64_t value) { return __builtin_bswap64(value); }

// Leaves the value as it is when the native byte order is the one asked for, and byte-swaps it
// otherwise.
template <typename Unsigned>
Unsigned InOrder(Unsigned value, bool bigEndian) {
  return (std::endian::native == std::endian::big) == bigEndian ? value : Swapped(value);
}

template <typename Unsigned>
void Put(char* out, std::uint64_t value, bool bigEndian) {
  const Unsigned ordered = InOrder(static_cast<Unsigned>(value), bigEndian);
  std::memcpy(out, &ordered, sizeof ordered);
}

// Any size other than 2 or 4 writes 8 bytes; callers pass sizes from FixedValueSize.
void PutBytes(char* out, std::uint64_t value, size_t size, bool bigEndian) {
  switch (size) {
    case 2:
      Put<std::uint16_t>(out, value, bigEndian);
      break;
    case 4:
      Put<std::uint32_t>(out, value, bigEndian);
      break;
    default:
      Put<std::uint64_t>(out, value, bigEndian);
      break;
  }
}

// Reads `sizeof(Unsigned)` big-endian bytes into a native number.
template <typename Unsigned>
std::uint64_t Load(const char* bytes) {
  Unsigned value;
  std::memcpy(&value, bytes, sizeof value);
  return InOrder(value, true);
}

std::uint64_t LoadBig(const char* bytes, size_t size) {
  switch (size) {
    case 2:
      return Load<std::uint16_t>(bytes);
    case 4:
      return Load<std::uint32_t>(bytes);
    default:
      return Load<std::uint64_t>(bytes);
  }
}

void AppendBigUnit(std::string& out, char16_t unit) {
  char big[2];
  Put<std::uint16_t>(big, unit, true);
  out.append(big, sizeof big);
}

std::u16string StoredText(std::string_view value) {
  const size_t length = TextLength(value);
  std::u16string text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = TextUnit(value, i);
    if (unit == 0) {
      break;  // a text ends at its first zero unit, as a written one does
    }
    text += unit;
  }
  return text;
}

std::u16string Folded(const std::u16string& text) {
  const QString folded = WideToQString(text).toCaseFolded();
  return std::u16string(reinterpret_cast<const char16_t*>(folded.utf16()), static_cast<size_t>(folded.size()));
}

// The order-preserving number of a stored value of fixed size: its bytes big-endian make the key.
std::uint64_t OrderedBits(WORD type, const char* bytes) {
  // Unsigned views whose byte order is the value order. For I2, -1 (0xFFFF) becomes 0x7FFF and 0
  // becomes 0x8000, so -1 sorts first. For R8, a positive number gets its sign bit set and a
  // negative one has every bit inverted: +1.0 (0x3FF0…) becomes 0xBFF0…, and -1.0 (0xBFF0…)
  // becomes 0x400F…, which is lower.
  switch (type) {
    case CEVT_I2:
      return LoadLittle16(bytes) ^ 0x8000u;
    case CEVT_UI2:
      return LoadLittle16(bytes);
    case CEVT_I4:
    case CEVT_BOOL:
      return LoadLittle32(bytes) ^ 0x80000000u;
    case CEVT_UI4:
      return LoadLittle32(bytes);
    case CEVT_FILETIME:
      // High word first in the key, low word first in the stored form: one 64-bit number.
      return LoadLittle32(bytes) | std::uint64_t{LoadLittle32(bytes + 4)} << 32;
    case CEVT_R8: {
      const std::uint64_t bits = LoadLittle32(bytes) | std::uint64_t{LoadLittle32(bytes + 4)} << 32;
      // Negative numbers reversed below the positive ones.
      return (bits >> 63) ? ~bits : bits ^ (std::uint64_t{1} << 63);
    }
    default:
      return 0;
  }
}

// Appends the order-preserving bytes of a stored text (none for a type that no key orders).
void AppendText(std::string& key, WORD type, DWORD flags, std::string_view value) {
  // Any type other than text and the fixed-size ones adds only its tag byte.
  if (type != CEVT_LPWSTR) {
    return;
  }
  std::u16string text = StoredText(value);
  if (flags & CEDB_SORT_CASEINSENSITIVE) {
    text = Folded(text);
  }
  for (char16_t unit : text) {
    AppendBigUnit(key, unit);
  }
  // The zero terminator puts a text before the longer texts it starts. "ab" ends 00 62 00 00 and
  // "abc" has 00 62 00 63 there, so 00 < 63 decides. StoredText stops at the first zero unit, so
  // the terminator is the only zero unit.
  AppendBigUnit(key, 0);
}

void AppendComponent(std::string& key, WORD type, DWORD flags, std::string_view value) {
  const bool descending = flags & CEDB_SORT_DESCENDING;
  // The largest component is the tag plus an 8-byte value, which makes 9 bytes.
  if (const size_t size = FixedValueSize(type)) {
    // Put together first and appended in one go: a seek makes a key per call.
    char component[9];
    component[0] = kPresent;
    const std::uint64_t bits = OrderedBits(type, value.data());
    // Inverting the bits reverses the order for a descending property; PutBytes keeps only the low
    // `size` bytes.
    PutBytes(component + 1, descending ? ~bits : bits, size, true);
    key.append(component, 1 + size);
    return;
  }
  // The tag stays uninverted, so missing-first and missing-last keep their places in descending
  // orders. A descending text's terminator becomes FF FF.
  key += kPresent;
  const size_t start = key.size();
  AppendText(key, type, flags, value);
  if (descending) {
    for (size_t i = start; i < key.size(); ++i) {
      key[i] = static_cast<char>(~key[i]);
    }
  }
}

}  // namespace

bool IsSortableType(WORD type) { return IsStorableType(type) && type != CEVT_BLOB; }

// The order is unique when the key flags or any single property's flags ask for it.
bool IsUniqueSortOrder(const SORTORDERSPECEX& order) {
  if (order.wKeyFlags & CEDB_SORT_UNIQUE) {
    return true;
  }
  for (int i = 0; i < order.wNumProps; ++i) {
    if (order.rgdwFlags[i] & CEDB_SORT_UNIQUE) {
      return true;
    }
  }
  return false;
}

// The first stored property with a matching id is used. lacksNonNull accumulates over all sort
// properties rather than stopping at the first.
std::string RecordSortKey(const SORTORDERSPECEX& order, const std::vector<StoredProperty>& properties,
                          bool* lacksNonNull) {
  std::string key;
  *lacksNonNull = false;
  for (int i = 0; i < order.wNumProps; ++i) {
    const CEPROPID id = order.rgPropID[i];
    const DWORD flags = order.rgdwFlags[i];
    const StoredProperty* found = nullptr;
    for (const StoredProperty& property : properties) {
      if (property.id == id) {
        found = &property;
        break;
      }
    }
    if (found) {
      AppendComponent(key, TypeFromPropID(id), flags, found->value);
    } else {
      key += (flags & CEDB_SORT_UNKNOWNFIRST) ? kMissingFirst : kMissingLast;
      *lacksNonNull = *lacksNonNull || (flags & CEDB_SORT_NONNULL);
    }
  }
  return key;
}

std::string SeekSortKey(const SORTORDERSPECEX& order, const CEPROPVAL* values, WORD count) {
  std::string key;
  SeekSortKey(order, values, count, key);
  return key;
}

void SeekSortKey(const SORTORDERSPECEX& order, const CEPROPVAL* values, WORD count, std::string& key) {
  // A count below wNumProps makes a prefix key, as the header's prefix property allows.
  if (!values || count == 0 || count > order.wNumProps) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  key.clear();
  for (int i = 0; i < count; ++i) {
    if (values[i].propid != order.rgPropID[i]) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
    // FixedStoredForm answers 0 for a value of no fixed size, whose stored form then comes from
    // EncodeValue.
    char stored[8];
    const size_t size = FixedStoredForm(values[i], stored);
    const WORD type = TypeFromPropID(order.rgPropID[i]);
    if (size != 0) {
      AppendComponent(key, type, order.rgdwFlags[i], std::string_view(stored, size));
    } else {
      AppendComponent(key, type, order.rgdwFlags[i], EncodeValue(values[i]));
    }
  }
}

// Skips one component per property: only the tag for a missing value, the tag and size bytes for a
// fixed one, and for a text, aligned unit pairs up to its 00 00 (FF FF when descending)
// terminator. A truncated key clamps the result to its length.
size_t SortKeyPrefixLength(const SORTORDERSPECEX& order, std::string_view key, int properties) {
  size_t position = 0;
  for (int i = 0; i < properties && i < order.wNumProps && position < key.size(); ++i) {
    if (key[position++] != kPresent) {
      continue;
    }
    const WORD type = TypeFromPropID(order.rgPropID[i]);
    if (type != CEVT_LPWSTR) {
      position += FixedValueSize(type);
      continue;
    }
    const char end = (order.rgdwFlags[i] & CEDB_SORT_DESCENDING) ? static_cast<char>(0xFF) : 0;
    while (position + 1 < key.size() && !(key[position] == end && key[position + 1] == end)) {
      position += 2;
    }
    position += 2;
  }
  return std::min(position, key.size());
}

// Any text or possibly missing property makes the length vary, so the answer is 0. Two NONNULL I4
// properties give (1+4)×2 = 10.
size_t FixedSortKeyPrefixLength(const SORTORDERSPECEX& order, int properties) {
  size_t length = 0;
  for (int i = 0; i < properties; ++i) {
    const size_t size = i < order.wNumProps ? FixedValueSize(TypeFromPropID(order.rgPropID[i])) : 0;
    if (size == 0 || !(order.rgdwFlags[i] & CEDB_SORT_NONNULL)) {
      return 0;
    }
    length += 1 + size;
  }
  return length;
}

std::string SortKeySuccessor(std::string_view prefix) {
  std::string next;
  SortKeySuccessor(prefix, next);
  return next;
}

// Drops trailing 0xFF bytes, then raises the last byte: 01 7F FF gives 01 80. A prefix made only
// of 0xFF bytes yields an empty string.
void SortKeySuccessor(std::string_view prefix, std::string& next) {
  next.assign(prefix);
  while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xFF) {
    next.pop_back();
  }
  if (!next.empty()) {
    next.back() = static_cast<char>(static_cast<unsigned char>(next.back()) + 1);
  }
}

KeyedValue StoredValueInSortKey(const SORTORDERSPECEX& order, std::string_view key, int property,
                                std::string& value) {
  if (property < 0 || property >= order.wNumProps) {
    return KeyedValue::kUnknown;
  }
  // This is the offset of the property's tag byte.
  const size_t position = SortKeyPrefixLength(order, key, property);
  if (position >= key.size()) {
    return KeyedValue::kUnknown;
  }
  if (key[position] == kMissingFirst || key[position] == kMissingLast) {
    return KeyedValue::kMissing;
  }
  const WORD type = TypeFromPropID(order.rgPropID[property]);
  const size_t size = FixedValueSize(type);
  // Texts (size 0) and keys cut short inside the value cannot be decoded.
  if (key[position] != kPresent || size == 0 || key.size() - position - 1 < size) {
    return KeyedValue::kUnknown;
  }
  // The value's bytes, big-endian, back from their descending form.
  std::uint64_t bits = LoadBig(key.data() + position + 1, size);
  if (order.rgdwFlags[property] & CEDB_SORT_DESCENDING) {
    // The mask keeps only the `size` bytes loaded: 0xFFFF for size 2, and all 64 bits for size 8.
    bits = ~bits & (~std::uint64_t{0} >> (64 - 8 * size));
  }
  switch (type) {
    case CEVT_I2:
      bits ^= 0x8000u;
      break;
    case CEVT_I4:
    case CEVT_BOOL:
      bits ^= 0x80000000u;
      break;
    case CEVT_R8:
      // A set top bit marks an originally positive R8, so only the sign bit is cleared; otherwise
      // every bit is inverted back.
      bits = (bits >> 63) ? bits ^ (std::uint64_t{1} << 63) : ~bits;
      break;
    default:
      break;
  }
  // A FILETIME's high word comes first in the key, its low word first in the stored form: both
  // are the one 64-bit number, big-endian and little-endian.
  char stored[8];
  // Writing little-endian restores the stored form: for a FILETIME the low word comes first.
  PutBytes(stored, bits, size, false);
  value.assign(stored, size);
  return KeyedValue::kPresent;
}

}  // namespace qel
