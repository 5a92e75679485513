#pragma once
// Keys of a sort order as byte strings whose byte-wise order (SQLite's order of blobs) is the
// sort order's: per sort property a tag byte (0 missing and sorted first, 1 present, 2 missing and
// sorted last) and, when present, the value big-endian with its sign bit flipped, or a text's
// UTF-16 units big-endian ending in a zero unit; the value's bytes inverted for a descending
// property. A key of fewer properties is a byte prefix of the keys it equals.

#include <string>
#include <string_view>
#include <vector>

#include "wince/ObjectStore.h"
#include "wince/PropertyRecord.h"

namespace qel {

bool IsSortableType(WORD type);
// No two records of a database may share a key of the order.
bool IsUniqueSortOrder(const SORTORDERSPECEX& order);

// The record's key in `order`; `lacksNonNull` tells whether a CEDB_SORT_NONNULL property is
// missing.
std::string RecordSortKey(const SORTORDERSPECEX& order, const std::vector<StoredProperty>& properties,
                          bool* lacksNonNull);

// The key of the first `count` properties of `order` given as seek values. Throws
// StoreFailure(ERROR_INVALID_PARAMETER) when a value's propid is not the sort property's, or the
// count is 0 or above the sort order's.
std::string SeekSortKey(const SORTORDERSPECEX& order, const CEPROPVAL* values, WORD count);
// The same into `key`, whose room is reused.
void SeekSortKey(const SORTORDERSPECEX& order, const CEPROPVAL* values, WORD count, std::string& key);

// The length of the first `properties` properties of a key (the whole key when shorter).
size_t SortKeyPrefixLength(const SORTORDERSPECEX& order, std::string_view key, int properties);

// The length of the first `properties` properties of `order` in every key, when it is the same
// for every key (each of them of a fixed-size type and never missing); 0 otherwise.
size_t FixedSortKeyPrefixLength(const SORTORDERSPECEX& order, int properties);

// The least byte string above every key that starts with `prefix` (a non-empty key prefix).
std::string SortKeySuccessor(std::string_view prefix);
// The same into `next` (not a view of it), whose room is reused.
void SortKeySuccessor(std::string_view prefix, std::string& next);

// What a record's key tells of sort property `property` (counted from 0) of `order`: present,
// with its stored form put into `value`; missing from the record; or unknown, for a text (which
// the key may hold folded) or a key that does not hold the property whole.
enum class KeyedValue { kPresent, kMissing, kUnknown };
KeyedValue StoredValueInSortKey(const SORTORDERSPECEX& order, std::string_view key, int property,
                                std::string& value);

}  // namespace qel
