#include "support/LocalFileTimes.h"

#include <cstdio>

#include "wince/Time.h"

namespace qel::test {

FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  FILETIME localFileTime{};
  FILETIME utc{};
  SystemTimeToFileTime(&local, &localFileTime);
  LocalFileTimeToFileTime(&localFileTime, &utc);
  return utc;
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
  FILETIME local{};
  SYSTEMTIME time{};
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
  return text;
}

}  // namespace qel::test
