#include "QelDevCommon/DatabaseLogText.h"

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/LogLibrary.h"

namespace qel {

bool IsLogWriteBound() { return BoundLogEntryPoints().write != nullptr; }

CStringLean LocalDayDateText(const FILETIME& day) {
  return IsLogWriteBound() ? FormatDate(day, true, kDateStyleShort) : CStringLean(u"");
}

CStringLean LocalDayTimeText(const FILETIME& day) {
  return IsLogWriteBound() ? FormatTime(day, true, false, kTimeDefaultFlags) : CStringLean(u"");
}

CStringLean ModificationTimeText(const FILETIME& utc) {
  return IsLogWriteBound() ? FormatTime(utc, false, true, kTimeDefaultFlags) : CStringLean(u"");
}

}  // namespace qel
