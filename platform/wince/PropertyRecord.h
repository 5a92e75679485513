#pragma once
// The stored form of a record: a little-endian 16-bit count, then for each property its 32-bit id
// and its value: 2, 4 or 8 bytes for the fixed types (a FILETIME low word first), a 32-bit length
// and the UTF-16 code units of a text (no terminator) or the bytes of a blob.
// Records are read back bounds-checked: a record damaged by another program gives the properties
// in front of the damage.

#include <string>
#include <string_view>
#include <vector>

#include "wince/ObjectStore.h"

namespace qel {

// A stored property; the value is in the stored form and points into the record's bytes.
struct StoredProperty {
  CEPROPID id;
  std::string_view value;
};

// The size of a fixed-size value, stored or in a sort key; 0 for a text or blob (a length and
// its data).
inline size_t FixedValueSize(WORD type) {
  switch (type) {
    case CEVT_I2:
    case CEVT_UI2:
      return 2;
    case CEVT_I4:
    case CEVT_UI4:
    case CEVT_BOOL:
      return 4;
    case CEVT_R8:
    case CEVT_FILETIME:
      return 8;
    default:
      return 0;
  }
}

// The types a property may have: 16- and 32-bit integers, BOOL, double, FILETIME, text, blob.
inline bool IsStorableType(WORD type) {
  return FixedValueSize(type) != 0 || type == CEVT_LPWSTR || type == CEVT_BLOB;
}

// The stored form of a written value. Throws StoreFailure(ERROR_INVALID_PARAMETER) for a type
// that cannot be stored, a text or blob above CEDB_MAXPROPDATASIZE bytes or a blob without bytes.
// A null text is the empty text.
std::string EncodeValue(const CEPROPVAL& value);
// The stored form of a value of fixed size (FixedValueSize) without making a string; its size, 0
// for a value of another type.
size_t FixedStoredForm(const CEPROPVAL& value, char (&stored)[8]);

std::string SerializeRecord(const std::vector<StoredProperty>& properties);

// The values of a record write (CeWriteRecordProps) in their stored form, checked as EncodeValue
// checks them; a value marked CEDB_PROPDELETE gets none.
std::vector<std::string> EncodeValues(const CEPROPVAL* values, WORD count);
// A record write applied to a record's properties: a value replaces the first property of its
// id, or is added at the end; a deletion takes that property away. The properties then point
// into `encoded` (EncodeValues of the same values).
void ApplyValues(std::vector<StoredProperty>& properties, const CEPROPVAL* values, WORD count,
                 const std::vector<std::string>& encoded);

// Decodes `record` into `properties` (cleared first) as far as it is valid; true when all of it
// was.
bool DecodeRecord(std::string_view record, std::vector<StoredProperty>& properties);
// As DecodeRecord, but only as far as the first property of each of the `count` ids: what a read
// of those properties needs.
void DecodeRecordFor(std::string_view record, const CEPROPID* ids, WORD count,
                     std::vector<StoredProperty>& properties);

inline std::uint16_t LoadLittle16(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

inline std::uint32_t LoadLittle32(const char* bytes) {
  return LoadLittle16(bytes) | std::uint32_t{LoadLittle16(bytes + 2)} << 16;
}

// The number of UTF-16 units of a stored text, and unit i of it.
inline size_t TextLength(std::string_view value) { return (value.size() - 4) / 2; }
inline char16_t TextUnit(std::string_view value, size_t index) {
  return static_cast<char16_t>(LoadLittle16(value.data() + 4 + 2 * index));
}

// A value of fixed size (FixedValueSize) from its stored form.
void FillFixedValue(CEVALUNION& out, WORD type, const char* bytes);

// The layout that CeReadRecordPropsEx hands out: the CEPROPVAL array, then the texts (with their
// terminators) and blobs the values point to. A null entry of `selected` is a property asked for
// and missing: it gets `ids[i]` and CEDB_PROPNOTFOUND.
size_t ReadBufferSize(const std::vector<const StoredProperty*>& selected);
void FillReadBuffer(BYTE* buffer, const std::vector<const StoredProperty*>& selected,
                    const CEPROPID* ids);

}  // namespace qel
