#include "support/LocalFileTimes.h"

#include <cstdio>
#include <ctime>

#include "wince/Time.h"

namespace qel::test {

// The C library's own conversions, with the zone's rules of the date itself: the times the tests
// write and read are true wall-clock times, whatever the season of the test clock.

struct tm WallClockFields(int year, int month, int day, int hour, int minute, int second) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return local;
}

std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = WallClockFields(year, month, day, hour, minute, second);
  tzset();
  return mktime(&local);
}

FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  const std::time_t moment = LocalSeconds(year, month, day, hour, minute, second);
  return qel::TicksToFileTime(qel::kUnixEpochTicks + static_cast<ULONGLONG>(moment) * qel::kTicksPerSecond);
}

FILETIME LocalDay(WORD year, WORD month, WORD day) {
  SYSTEMTIME midnight{};
  midnight.wYear = year;
  midnight.wMonth = month;
  midnight.wDay = day;
  FILETIME result{};
  SystemTimeToFileTime(&midnight, &result);
  return result;
}

std::string LocalClock(const FILETIME& utc) {
  if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) {
    return "running";
  }
  const auto moment = static_cast<time_t>((qel::FileTimeToTicks(utc) - qel::kUnixEpochTicks) / qel::kTicksPerSecond);
  struct tm time {};
  tzset();
  localtime_r(&moment, &time);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", time.tm_mon + 1, time.tm_mday,
                time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

}  // namespace qel::test
