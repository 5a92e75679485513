#pragma once
// Ids of reference data. Older records carry numeric ids of one to nine characters; a reference
// item's own id is then the number behind a two-letter kind prefix ("WT14"), while an activity
// stores the bare number and looks it up with the prefix of the kind in front. Ids made on the
// device ("CE-...") are longer and never take a prefix.

#include "QelCommon/StringLean.h"

// The id with the kind prefix put in front when it has 1 to 9 characters, else unchanged (an
// empty id stays empty).
CStringLean NormalizeWorkTypeId(const CStringLean& id);
CStringLean NormalizeProjectId(const CStringLean& id);
CStringLean NormalizePersonId(const CStringLean& id);
CStringLean NormalizeCollaborationTypeId(const CStringLean& id);

// The inverse for display (the "No." columns): an id of 1 to 9 characters loses its first two
// characters; other ids come back unchanged.
CStringLean StripTypeIdPrefix(const CStringLean& id);

// Predefined collaboration types. "CT0" is the one chosen for activity types done alone.
inline constexpr WCHAR kTypeIdCT0[] = u"CT0";
inline constexpr WCHAR kTypeIdCT1[] = u"CT1";
inline constexpr WCHAR kTypeIdCT2[] = u"CT2";

// Predefined activity types. "WT0" is the type of a new activity, "WT40" the one a resumed
// activity gets; "WT0", "WT40" and "WT57" cannot be deleted; "WT58" to "WT61" are built in:
// they cannot be deleted and are never offered for picking or managing.
inline constexpr WCHAR kTypeIdWT0[] = u"WT0";
inline constexpr WCHAR kTypeIdWT1[] = u"WT1";
inline constexpr WCHAR kTypeIdWT3[] = u"WT3";
inline constexpr WCHAR kTypeIdWT8[] = u"WT8";
inline constexpr WCHAR kTypeIdWT14[] = u"WT14";
inline constexpr WCHAR kTypeIdWT20[] = u"WT20";
inline constexpr WCHAR kTypeIdWT25[] = u"WT25";
inline constexpr WCHAR kTypeIdWT39[] = u"WT39";
inline constexpr WCHAR kTypeIdWT40[] = u"WT40";
inline constexpr WCHAR kTypeIdWT42[] = u"WT42";
inline constexpr WCHAR kTypeIdWT43[] = u"WT43";
inline constexpr WCHAR kTypeIdWT57[] = u"WT57";
inline constexpr WCHAR kTypeIdWT58[] = u"WT58";
inline constexpr WCHAR kTypeIdWT59[] = u"WT59";
inline constexpr WCHAR kTypeIdWT60[] = u"WT60";
inline constexpr WCHAR kTypeIdWT61[] = u"WT61";
