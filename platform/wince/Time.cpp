/*
 * Converts between broken-down SYSTEMTIME values and 64-bit FILETIME tick counts. It uses the
 * Gregorian calendar of std::chrono and counts days from 1601-01-01. The clock calls read
 * UtcNowTicks and TickCountNow, so a set test clock is followed. Local times come from adding the
 * session zone's offset at the present moment, from UtcOffsetSecondsAt, not the offset at the
 * converted time.
 */
#include "wince/Time.h"

#include <chrono>
#include <limits>

#include "wince/TestClock.h"
#include "wince/TimeZone.h"

namespace {

using namespace std::chrono;

constexpr sys_days kFileTimeEpoch{year{1601} / January / 1};
// 2^63 - 1, the largest count accepted, so every accepted count also fits a LONGLONG.
constexpr ULONGLONG kLargestFileTime = static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max());

bool IsValidSystemTime(const SYSTEMTIME& time) {
  const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
  // date.ok() rejects a day the month lacks, such as 2023-02-29, and the year bounds keep the day
  // count from the epoch non-negative.
  return time.wYear >= 1601 && time.wYear <= 30827 && date.ok() && time.wHour < 24 &&
         time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

ULONGLONG SystemTimeToTicks(const SYSTEMTIME& time) {
  const sys_days date{year{time.wYear} / month{time.wMonth} / day{time.wDay}};
  // Whole days since the epoch: 1970-01-01 is 134774 days after 1601-01-01, and 134774 *
  // kTicksPerDay equals kUnixEpochTicks.
  const auto days = static_cast<ULONGLONG>((date - kFileTimeEpoch).count());
  return days * qel::kTicksPerDay + time.wHour * 60 * qel::kTicksPerMinute +
         time.wMinute * qel::kTicksPerMinute + time.wSecond * qel::kTicksPerSecond +
         time.wMilliseconds * qel::kTicksPerMillisecond;
}

SYSTEMTIME TicksToSystemTime(ULONGLONG ticks) {
  // The cast to int holds because accepted counts stay below 2^63, about 10.7 million days.
  const sys_days date = kFileTimeEpoch + days{static_cast<int>(ticks / qel::kTicksPerDay)};
  const year_month_day calendar{date};
  ULONGLONG withinDay = ticks % qel::kTicksPerDay;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(static_cast<int>(calendar.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(calendar.month()));
  time.wDay = static_cast<WORD>(static_cast<unsigned>(calendar.day()));
  // c_encoding gives 0 for Sunday, which is the numbering of wDayOfWeek.
  time.wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
  // The time of day comes from successive remainders: 452967890000 ticks give 12 h, then 34 min,
  // then 56 s, then 789 ms.
  time.wHour = static_cast<WORD>(withinDay / (60 * qel::kTicksPerMinute));
  withinDay %= 60 * qel::kTicksPerMinute;
  time.wMinute = static_cast<WORD>(withinDay / qel::kTicksPerMinute);
  withinDay %= qel::kTicksPerMinute;
  time.wSecond = static_cast<WORD>(withinDay / qel::kTicksPerSecond);
  withinDay %= qel::kTicksPerSecond;
  time.wMilliseconds = static_cast<WORD>(withinDay / qel::kTicksPerMillisecond);
  return time;
}

// Moves a file time by an offset in seconds; FALSE when the result leaves the valid range.
BOOL ShiftFileTime(const FILETIME* from, LPFILETIME to, LONGLONG offsetSeconds) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG ticks = qel::FileTimeToTicks(*from);
  const LONGLONG shift = offsetSeconds * static_cast<LONGLONG>(qel::kTicksPerSecond);
  // Rejects an input above the limit and any shift that would go below zero or past it: a count of
  // 100 with a shift of -200 fails instead of wrapping.
  if (ticks > kLargestFileTime || (shift < 0 && ticks < static_cast<ULONGLONG>(-shift)) ||
      (shift > 0 && kLargestFileTime - ticks < static_cast<ULONGLONG>(shift))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *to = qel::TicksToFileTime(ticks + static_cast<ULONGLONG>(shift));
  return TRUE;
}

// The offset at the present moment is used in both directions of the local conversion, whatever
// date is being converted.
LONGLONG OffsetNowSeconds() { return qel::UtcOffsetSecondsAt(qel::UtcNowTicks()); }

}  // namespace

void GetSystemTime(LPSYSTEMTIME systemTime) {
  if (systemTime) {
    *systemTime = TicksToSystemTime(qel::UtcNowTicks());
  }
}

void GetLocalTime(LPSYSTEMTIME localTime) {
  if (localTime) {
    const ULONGLONG now = qel::UtcNowTicks();
    // A negative offset converted to unsigned subtracts through modular wraparound: -3600 s moves
    // the time back one hour.
    const LONGLONG offset = qel::UtcOffsetSecondsAt(now) * static_cast<LONGLONG>(qel::kTicksPerSecond);
    *localTime = TicksToSystemTime(now + static_cast<ULONGLONG>(offset));
  }
}

DWORD GetTickCount() { return qel::TickCountNow(); }

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime || !IsValidSystemTime(*systemTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *fileTime = qel::TicksToFileTime(SystemTimeToTicks(*systemTime));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  // The same 2^63 limit as ShiftFileTime, which also keeps the day count within int in
  // TicksToSystemTime.
  if (!fileTime || !systemTime || qel::FileTimeToTicks(*fileTime) > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *systemTime = TicksToSystemTime(qel::FileTimeToTicks(*fileTime));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  return ShiftFileTime(fileTime, localFileTime, OffsetNowSeconds());
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  // With an offset of +3600 s now, local 13:00 becomes 12:00 UTC, even for a date in another
  // season.
  return ShiftFileTime(localFileTime, fileTime, -OffsetNowSeconds());
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second) {
  const ULONGLONG a = qel::FileTimeToTicks(*first);
  const ULONGLONG b = qel::FileTimeToTicks(*second);
  return a < b ? -1 : (a > b ? 1 : 0);
}
