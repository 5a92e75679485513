/*
 * Converts ids between their stored and prefixed forms: an id of one to nine characters counts as
 * legacy and gains or loses a two-letter kind prefix, while empty and longer ids pass through
 * unchanged.
 */
#include "QelCommon/QelTypeIds.h"

namespace {

// Legacy numeric ids are at most nine characters long; device-made ids are far longer.
constexpr int kMaxLegacyIdLength = 9;

bool IsLegacyId(const CStringLean& id) {
  const int length = id.GetLength();
  return length >= 1 && length <= kMaxLegacyIdLength;
}

CStringLean WithPrefix(LPCWSTR prefix, const CStringLean& id) {
  return IsLegacyId(id) ? CStringLean(prefix) + id : id;
}

}  // namespace

CStringLean NormalizeWorkTypeId(const CStringLean& id) {
  return WithPrefix(u"WT", id);
}

CStringLean NormalizeProjectId(const CStringLean& id) {
  return WithPrefix(u"PR", id);
}

CStringLean NormalizePersonId(const CStringLean& id) {
  return WithPrefix(u"PE", id);
}

CStringLean NormalizeCollaborationTypeId(const CStringLean& id) {
  return WithPrefix(u"CT", id);
}

CStringLean StripTypeIdPrefix(const CStringLean& id) {
  // Exactly two characters are removed without looking at them: "WT14" gives "14".
  return IsLegacyId(id) ? id.Right(id.GetLength() - 2) : id;
}
