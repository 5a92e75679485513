#pragma once
// The shape of the store that GenerateStore writes and the benchmarks read: activities on
// consecutive days from the first day on, kActivitiesPerDay a day except every tenth day, which
// stays empty; reference items of the five kinds.

#include "wince/WinCETypes.h"

namespace bench {

constexpr WORD kFirstYear = 1925;
constexpr int kActivitiesPerDay = 30;
// Every kEmptyDayEvery-th day (counted from the first) has no activity.
constexpr int kEmptyDayEvery = 10;
constexpr int kDefaultActivities = 1000000;
constexpr int kDefaultReferenceItems = 5000;

// FILETIME ticks.
constexpr ULONGLONG kSecond = 10000000ULL;
constexpr ULONGLONG kDay = 86400ULL * kSecond;

inline FILETIME FromTicks(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
inline ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace bench
