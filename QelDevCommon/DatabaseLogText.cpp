/*
 * Each function checks IsLogWriteBound on every call, so texts appear as soon as logging binds;
 * while unbound it returns a default CStringLean and never formats the FILETIME.
 */
#include "QelDevCommon/DatabaseLogText.h"

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/LogLibrary.h"

namespace qel {

CStringLean LocalDayDateText(const FILETIME& day) {
  return IsLogWriteBound() ? FormatDate(day, true, kDateStyleShort) : CStringLean();
}

CStringLean LocalDayTimeText(const FILETIME& day) {
  return IsLogWriteBound() ? FormatTime(day, true, false, kTimeDefaultFlags) : CStringLean();
}

CStringLean ModificationTimeText(const FILETIME& utc) {
  return IsLogWriteBound() ? FormatTime(utc, false, true, kTimeDefaultFlags) : CStringLean();
}

}  // namespace qel
