/*
 * Converts property values between CEPROPVAL and the bytes a record keeps, and back into the
 * buffer a read hands out. A record is a 2-byte little-endian count, then each property's 4-byte
 * id and value: fixed types as FixedValueSize little-endian bytes, texts and blobs as a 4-byte
 * count then UTF-16 units or bytes, unterminated. EncodeValues, ApplyValues and SerializeRecord
 * build a record; DecodeRecord or DecodeRecordFor, then ReadBufferSize and FillReadBuffer, read
 * one, the last two sharing one buffer layout.
 */
#include "wince/PropertyRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "wince/StoreStatement.h"

namespace qel {

namespace {

// The most UTF-16 units a text may hold: its terminator counts towards CEDB_MAXPROPDATASIZE.
constexpr size_t kMaxTextUnits = CEDB_MAXPROPDATASIZE / sizeof(WCHAR) - 1;
// A blob may use the whole CEDB_MAXPROPDATASIZE, having no terminator.
constexpr size_t kMaxBlobBytes = CEDB_MAXPROPDATASIZE;

void AppendLittle16(std::string& out, std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  out.append(bytes, sizeof bytes);
}

void AppendLittle32(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
  out.append(bytes, sizeof bytes);
}

[[noreturn]] void InvalidValue() { throw StoreFailure{ERROR_INVALID_PARAMETER}; }

// A null text is encoded as an empty one. The count is in units, so a 3-unit text takes 4 + 6 = 10
// bytes.
std::string EncodeText(const WCHAR* text) {
  size_t length = 0;
  if (text) {
    // Bounded: a text without a terminator within the limit is refused, never overrun.
    while (text[length] != 0) {
      if (++length > kMaxTextUnits) {
        InvalidValue();
      }
    }
  }
  std::string out;
  out.reserve(4 + 2 * length);
  AppendLittle32(out, static_cast<std::uint32_t>(length));
  // On a little-endian host the units are already in stored order and are copied whole.
  if constexpr (std::endian::native == std::endian::little) {
    out.append(reinterpret_cast<const char*>(text), 2 * length);
  } else {
    for (size_t i = 0; i < length; ++i) {
      AppendLittle16(out, text[i]);
    }
  }
  return out;
}

std::string EncodeBlob(const CEBLOB& blob) {
  // A count of 0 is accepted whatever the pointer; a nonzero count needs bytes.
  if (blob.dwCount > kMaxBlobBytes || (blob.dwCount > 0 && !blob.lpb)) {
    InvalidValue();
  }
  std::string out;
  AppendLittle32(out, blob.dwCount);
  out.append(reinterpret_cast<const char*>(blob.lpb), blob.dwCount);
  return out;
}

// The stored size of the value at the front of `bytes`, 0 when it does not fit or is too long.
size_t StoredValueSize(WORD type, std::string_view bytes) {
  // A nonzero FixedValueSize marks a fixed type; otherwise the 4-byte count decides.
  if (const size_t fixed = FixedValueSize(type)) {
    return bytes.size() >= fixed ? fixed : 0;
  }
  if (bytes.size() < 4) {
    return 0;
  }
  const std::uint32_t length = LoadLittle32(bytes.data());
  // Example: a text count of 5 needs 4 + 10 bytes; with 12 bytes present, 10 exceeds 8 and 0 is
  // returned. The subtraction cannot wrap after the check above.
  const size_t limit = type == CEVT_LPWSTR ? kMaxTextUnits : kMaxBlobBytes;
  const size_t dataSize = type == CEVT_LPWSTR ? 2 * size_t{length} : size_t{length};
  if (length > limit || dataSize > bytes.size() - 4) {
    return 0;
  }
  return 4 + dataSize;
}

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Bytes of data that the value of `property` occupies after the CEPROPVAL array.
size_t DataSize(const StoredProperty& property) {
  // A text needs its units plus a terminator in the read buffer, so 3 stored units take 8 bytes; a
  // blob needs its bytes without the count; fixed values live inside CEPROPVAL.
  switch (TypeFromPropID(property.id)) {
    case CEVT_LPWSTR:
      return 2 * (TextLength(property.value) + 1);
    case CEVT_BLOB:
      return property.value.size() - 4;
    default:
      return 0;
  }
}

}  // namespace

// Signed types are read as unsigned and cast back, so stored bytes FE FF give an I2 of -2; other
// types leave the union untouched.
void FillFixedValue(CEVALUNION& out, WORD type, const char* bytes) {
  switch (type) {
    case CEVT_I2:
      out.iVal = static_cast<std::int16_t>(LoadLittle16(bytes));
      break;
    case CEVT_UI2:
      out.uiVal = LoadLittle16(bytes);
      break;
    case CEVT_I4:
      out.lVal = static_cast<LONG>(LoadLittle32(bytes));
      break;
    case CEVT_UI4:
      out.ulVal = LoadLittle32(bytes);
      break;
    case CEVT_BOOL:
      out.boolVal = static_cast<BOOL>(LoadLittle32(bytes));
      break;
    case CEVT_FILETIME:
      out.filetime.dwLowDateTime = LoadLittle32(bytes);
      out.filetime.dwHighDateTime = LoadLittle32(bytes + 4);
      break;
    case CEVT_R8: {
      const std::uint64_t bits = LoadLittle32(bytes) | std::uint64_t{LoadLittle32(bytes + 4)} << 32;
      std::memcpy(&out.dblVal, &bits, sizeof bits);
      break;
    }
    default:
      break;
  }
}

// Returns 0 for a type that is not fixed, which EncodeValue takes as the sign to encode a text or
// blob instead.
size_t FixedStoredForm(const CEPROPVAL& value, char (&stored)[8]) {
  std::uint64_t bits = 0;
  const WORD type = TypeFromPropID(value.propid);
  switch (type) {
    case CEVT_I2:
      // Cast to 16 bits unsigned so a negative value is not sign-extended into the upper bytes: -2
      // becomes 0xFFFE.
      bits = static_cast<std::uint16_t>(value.val.iVal);
      break;
    case CEVT_UI2:
      bits = value.val.uiVal;
      break;
    case CEVT_I4:
      bits = static_cast<std::uint32_t>(value.val.lVal);
      break;
    case CEVT_UI4:
      bits = value.val.ulVal;
      break;
    case CEVT_BOOL:
      bits = static_cast<std::uint32_t>(value.val.boolVal);
      break;
    case CEVT_FILETIME:
      bits = value.val.filetime.dwLowDateTime | std::uint64_t{value.val.filetime.dwHighDateTime} << 32;
      break;
    case CEVT_R8:
      std::memcpy(&bits, &value.val.dblVal, sizeof bits);
      break;
    default:
      return 0;
  }
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(stored, &bits, sizeof bits);
  } else {
    for (size_t i = 0; i < sizeof bits; ++i) {
      stored[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
  }
  return FixedValueSize(type);
}

std::string EncodeValue(const CEPROPVAL& value) {
  char stored[8];
  if (const size_t size = FixedStoredForm(value, stored)) {
    return std::string(stored, size);
  }
  switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR:
      return EncodeText(value.val.lpwstr);
    case CEVT_BLOB:
      return EncodeBlob(value.val.blob);
    default:
      InvalidValue();
  }
}

// The reserved size is exactly what the loop appends: 2 for the count, then 4 per id plus the
// value's bytes.
std::string SerializeRecord(const std::vector<StoredProperty>& properties) {
  size_t size = 2;
  for (const StoredProperty& property : properties) {
    size += 4 + property.value.size();
  }
  std::string out;
  out.reserve(size);
  AppendLittle16(out, static_cast<std::uint16_t>(properties.size()));
  for (const StoredProperty& property : properties) {
    AppendLittle32(out, property.id);
    out += property.value;
  }
  return out;
}

// Encoding every value before ApplyValues lets an invalid one throw while the record is unchanged;
// deleted entries keep an empty string, which ApplyValues never reads.
std::vector<std::string> EncodeValues(const CEPROPVAL* values, WORD count) {
  std::vector<std::string> encoded(count);
  for (WORD i = 0; i < count; ++i) {
    if (!(values[i].wFlags & CEDB_PROPDELETE)) {
      encoded[i] = EncodeValue(values[i]);
    }
  }
  return encoded;
}

// A delete removes the property with that id if present, a known id is replaced in place and a new
// one appended. For values A=1 then A=2, A is appended, then replaced by 2.
void ApplyValues(std::vector<StoredProperty>& properties, const CEPROPVAL* values, WORD count,
                 const std::vector<std::string>& encoded) {
  for (WORD i = 0; i < count; ++i) {
    auto same = std::find_if(properties.begin(), properties.end(),
                             [&](const StoredProperty& property) { return property.id == values[i].propid; });
    if (values[i].wFlags & CEDB_PROPDELETE) {
      if (same != properties.end()) {
        properties.erase(same);
      }
    } else if (same != properties.end()) {
      same->value = encoded[i];
    } else {
      properties.push_back({values[i].propid, encoded[i]});
    }
  }
}

namespace {

// Decodes properties in stored order as far as the record is valid, until `done` says so after a
// property: true when the record was valid up to where decoding stopped.
template <typename Done>
bool DecodeProperties(std::string_view record, std::vector<StoredProperty>& properties, Done&& done) {
  // No record this store writes is larger; a larger one from elsewhere is read up to the limit,
  // which also bounds the buffer a read hands out.
  const bool oversized = record.size() > CEDB_MAXRECORDSIZE;
  record = record.substr(0, CEDB_MAXRECORDSIZE);
  // Fewer than 2 bytes cannot hold the count: nothing is decoded and the record is invalid.
  if (record.size() < 2) {
    properties.clear();
    return false;
  }
  const size_t count = LoadLittle16(record.data());
  // Room for the properties the record counts and can hold (each takes at least 6 bytes),
  // filled in place, with no growth checks, then cut to those decoded.
  const size_t room = std::min(count, (record.size() - 2) / 6);
  properties.resize(room);
  size_t decoded = 0;
  size_t position = 2;
  bool valid = false;
  // Stops at the first property that does not fit: no room, under 4 bytes for an id, an unstorable
  // type or a value cut short; earlier properties are kept.
  while (decoded < count) {
    if (decoded == room || record.size() - position < 4) {
      break;
    }
    const CEPROPID id = LoadLittle32(record.data() + position);
    position += 4;
    const WORD type = TypeFromPropID(id);
    const std::string_view rest(record.data() + position, record.size() - position);
    const size_t size = IsStorableType(type) ? StoredValueSize(type, rest) : 0;
    if (size == 0) {
      break;
    }
    StoredProperty& property = properties[decoded++];
    property = {id, rest.substr(0, size)};
    position += size;
    // A property `done` accepts makes the record valid, though later bytes were never read.
    if (done(property)) {
      valid = true;
      break;
    }
  }
  // Otherwise valid needs every counted property decoded, no cut at the size limit and no byte
  // left over. Example: count 1, one I4 and a stray byte after it keeps the property but answers
  // false.
  if (decoded == count) {
    valid = valid || (!oversized && position == record.size());
  }
  properties.resize(decoded);
  return valid;
}

}  // namespace

bool DecodeRecord(std::string_view record, std::vector<StoredProperty>& properties) {
  return DecodeProperties(record, properties, [](const StoredProperty&) { return false; });
}

// Decodes only until every wanted id was seen, so `properties` holds everything up to the last
// wanted one, unwanted ones included. Validity is not returned.
void DecodeRecordFor(std::string_view record, const CEPROPID* ids, WORD count,
                     std::vector<StoredProperty>& properties) {
  std::vector<bool> found(count, false);
  WORD missing = count;
  for (WORD i = 0; i < count; ++i) {
    // An id asked for twice is found once.
    if (std::find(ids, ids + i, ids[i]) != ids + i) {
      found[i] = true;
      --missing;
    }
  }
  // missing is 0 here only when count is 0, as the first id is never a repeat.
  if (missing == 0) {
    properties.clear();
    return;
  }
  // For ids {A, B, A} missing starts at 2 and decoding stops once both A and B were seen, in
  // either order.
  DecodeProperties(record, properties, [&](const StoredProperty& property) {
    for (WORD i = 0; i < count; ++i) {
      if (!found[i] && ids[i] == property.id) {
        found[i] = true;
        --missing;
      }
    }
    return missing == 0;
  });
}

// Example: a text of 3 units, a missing property and a 5-byte blob need three CEPROPVAL slots
// rounded up to their alignment, then 8 bytes of text and 5 of blob.
size_t ReadBufferSize(const std::vector<const StoredProperty*>& selected) {
  size_t size = AlignUp(selected.size() * sizeof(CEPROPVAL), alignof(CEPROPVAL));
  size_t blobs = 0;
  for (const StoredProperty* property : selected) {
    if (!property) {
      continue;
    }
    (TypeFromPropID(property->id) == CEVT_BLOB ? blobs : size) += DataSize(*property);
  }
  return size + blobs;
}

// `buffer` must hold ReadBufferSize(selected) bytes, aligned for CEPROPVAL; `ids` is read only
// where the selection is null, to report that id as CEDB_PROPNOTFOUND.
void FillReadBuffer(BYTE* buffer, const std::vector<const StoredProperty*>& selected,
                    const CEPROPID* ids) {
  auto* values = reinterpret_cast<CEPROPVAL*>(buffer);
  // Texts first (2-byte aligned after the array), blobs after them.
  BYTE* data = buffer + AlignUp(selected.size() * sizeof(CEPROPVAL), alignof(CEPROPVAL));
  // Blobs come after all texts because an odd blob size would put a later text on an odd address.
  std::vector<size_t> blobIndexes;
  for (size_t i = 0; i < selected.size(); ++i) {
    CEPROPVAL& out = values[i];
    out = CEPROPVAL{};
    const StoredProperty* property = selected[i];
    if (!property) {
      out.propid = ids[i];
      out.wFlags = CEDB_PROPNOTFOUND;
      continue;
    }
    out.propid = property->id;
    const WORD type = TypeFromPropID(property->id);
    if (type == CEVT_LPWSTR) {
      auto* text = reinterpret_cast<WCHAR*>(data);
      const size_t length = TextLength(property->value);
      if constexpr (std::endian::native == std::endian::little) {
        // The stored units are little-endian already.
        std::memcpy(text, property->value.data() + 4, length * sizeof(WCHAR));
      } else {
        for (size_t unit = 0; unit < length; ++unit) {
          text[unit] = TextUnit(property->value, unit);
        }
      }
      // The stored text has no terminator; this one was counted by DataSize.
      text[length] = 0;
      out.val.lpwstr = text;
      data += DataSize(*property);
    } else if (type == CEVT_BLOB) {
      blobIndexes.push_back(i);
    } else {
      FillFixedValue(out.val, type, property->value.data());
    }
  }
  for (size_t i : blobIndexes) {
    const StoredProperty& property = *selected[i];
    const size_t size = DataSize(property);
    std::memcpy(data, property.value.data() + 4, size);
    values[i].val.blob.dwCount = static_cast<DWORD>(size);
    values[i].val.blob.lpb = size ? data : nullptr;
    data += size;
  }
}

}  // namespace qel
