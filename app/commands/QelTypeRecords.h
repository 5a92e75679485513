#pragma once
// How the reference-data commands write one item's record: the item's synchronisation flags are
// cleared first (which stamps it), and every operation takes the database lock.

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"

namespace qel {

// True when the record was written. Under CCommand::ListsOnly they do nothing and answer true.
bool AddTypeRecord(CQelTypeDatabase& database, CQelTypeLean& item);
bool RewriteTypeRecord(CQelTypeDatabase& database, CQelTypeLean& item);
// True when the item has no record afterwards: also when another process had deleted it
// already. False when the database could not be locked or the record stays.
bool DeleteTypeRecord(CQelTypeDatabase& database, const CQelTypeLean& item);

// The command description of the string table's id; none (empty) for 0.
CStringLean LoadCommandDescription(UINT id);

}  // namespace qel
