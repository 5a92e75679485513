#pragma once
// Texts of the databases' log lines. Formatting a date costs more than reading a record, so the
// texts are only made while the logging library can take them; otherwise they are empty.

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

namespace qel {

// True while the logging library's write entry point is bound.
bool IsLogWriteBound();
// A local day (local midnight, not converted) as the short date and as the time with flags 74.
CStringLean LocalDayDateText(const FILETIME& day);
CStringLean LocalDayTimeText(const FILETIME& day);
// A UTC modification time as the local time with flags 74, corrected for daylight saving.
CStringLean ModificationTimeText(const FILETIME& utc);

}  // namespace qel
