#pragma once
// The device's time-zone call, built from the system time-zone database for the session's zone
// (TZ honoured; an unknown zone counts as UTC, as in the C run time).
//
// GetTimeZoneInformation describes the zone by its rules of the current year: Bias is the
// standard offset (UTC = local time + bias, in minutes), StandardBias 0, DaylightBias the extra
// offset of daylight saving (-60 for one hour). StandardDate and DaylightDate are day-in-month
// rules: wYear 0, wMonth the month, wDayOfWeek the weekday (0 = Sunday), wDay the week 1 to 5
// (5 = the last such weekday of the month), and the time of the change in the local time in
// effect before it (02:00 for the start of summer time in Paris, 03:00 for its end). A zone
// without daylight saving this year has wMonth 0 in both rules and answers
// TIME_ZONE_ID_UNKNOWN; otherwise the answer is TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT
// as the zone is now. A null argument answers TIME_ZONE_ID_INVALID with ERROR_INVALID_PARAMETER.

#include <QDateTime>
#include <QTimeZone>

#include "wince/WinCETypes.h"

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION information);

namespace qel {

// The session's zone: QTimeZone::systemTimeZone(), read again whenever TZ changes; UTC when
// the database does not know it.
QTimeZone SessionTimeZone();
bool IsSessionTimeZoneKnown();

// A FILETIME count in UTC as a QDateTime (to the millisecond).
QDateTime UtcDateTime(ULONGLONG utcTicks);

// The offset of local time from UTC, in seconds, in effect at a UTC moment (FILETIME count).
int UtcOffsetSecondsAt(ULONGLONG utcTicks);
// The part of that offset that daylight saving adds (0 in standard time), in seconds.
int DaylightSavingSecondsAt(ULONGLONG utcTicks);
// The UTC moment (FILETIME count) of a local wall-clock time (a FILETIME count read as local
// time), by the offsets the zone database gives for that date, whatever the season now. A time
// of the hour skipped by a change is read with the offset before the change (02:30 on the day
// Paris moves to summer time is 03:30 summer time); a time of the repeated hour gives the first
// of its two moments.
ULONGLONG LocalTicksToUtcTicks(ULONGLONG localTicks);

}  // namespace qel
