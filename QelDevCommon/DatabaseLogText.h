#pragma once
// Texts of the databases' log lines. Formatting a date costs more than reading a record, so the
// texts are only made while the logging library can take them (IsLogWriteBound); otherwise they
// are null strings, which cost nothing.

#include "QelCommon/LogLibrary.h"
#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

namespace qel {

// A local day (local midnight, not converted) as the short date and as the time with flags 74.
CStringLean LocalDayDateText(const FILETIME& day);
CStringLean LocalDayTimeText(const FILETIME& day);
// A UTC modification time as the local time with flags 74, corrected for daylight saving.
CStringLean ModificationTimeText(const FILETIME& utc);

}  // namespace qel
