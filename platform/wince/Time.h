#pragma once
// The device's clock and calendar calls: the current time in UTC and local time, the tick count,
// and the conversions between SYSTEMTIME (broken-down) and FILETIME (100-nanosecond intervals
// since 1601-01-01). Local file times are converted with the bias in effect now, not the bias of
// the converted date, exactly as the device does; code that needs the bias of a date corrects for
// it itself. Every reading of the clock goes through the test clock when one is set
// (wince/TestClock.h).

#include "wince/WinCETypes.h"

void GetSystemTime(LPSYSTEMTIME systemTime);  // UTC, with milliseconds
void GetLocalTime(LPSYSTEMTIME localTime);    // in the current time zone (TZ honoured)
DWORD GetTickCount();                         // milliseconds since start-up, wraps after 49.7 days

// FALSE with ERROR_INVALID_PARAMETER for a field out of range (year 1601 to 30827, a day that
// the month does not have, hour, minute, second or millisecond too large); wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
// Fills every field, the day of the week included (0 = Sunday); FALSE with
// ERROR_INVALID_PARAMETER for a file time at or above 2^63.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
// UTC to local and back, both with the bias in effect now.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
// -1, 0 or 1 as the first time lies before, at or after the second.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

namespace qel {

// A FILETIME as one 64-bit count of 100-nanosecond intervals since 1601-01-01.
constexpr ULONGLONG kTicksPerMillisecond = 10'000;
constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kTicksPerMinute = 60 * kTicksPerSecond;
constexpr ULONGLONG kTicksPerDay = 86'400 * kTicksPerSecond;
// 1970-01-01 00:00:00 UTC as a FILETIME count.
constexpr ULONGLONG kUnixEpochTicks = 116'444'736'000'000'000;

constexpr ULONGLONG FileTimeToTicks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr FILETIME TicksToFileTime(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace qel
