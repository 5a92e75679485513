#pragma once
// Every record of an open database read in one pass (qel::ReadEveryStoredRecord) on a thread of
// its own, while the calling thread makes use of the records read so far: the store's stepping
// and the making of items overlap. The records reach the calling thread in blocks, in stored
// order; the reading thread only copies their stored forms, into blocks that go back and forth.

#include <string_view>

#include "wince/ObjectStore.h"

namespace qel {

// Calls `visit` on this thread for every record, in stored order, and answers as
// ReadEveryStoredRecord does: the number of records read, or -1 with GetLastError telling why
// they could not be read to the end (the records visited before stay visited). `visit` runs
// while the store is held and must not call it. A visit that throws ends the reading: the
// reading thread stops at its next record, and a lack of memory answers -1
// (ERROR_NOT_ENOUGH_MEMORY) as the store answers it; anything else is thrown on.
LONG ReadEveryStoredRecordAhead(HANDLE database, const StoredRecordVisit& visit);

}  // namespace qel
