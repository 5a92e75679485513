/*
 * Implements the 64-bit C run-time time calls on the C library. _time64 turns the platform's tick
 * clock into whole seconds, and the conversions share BreakDown, which checks the range before
 * calling localtime_r or gmtime_r. The forms without _s fill one thread-local struct tm, so a
 * later call on the same thread overwrites an earlier result.
 */
#include "wince/CrtTime.h"

#include <cerrno>

#include "wince/TestClock.h"
#include "wince/Time.h"

namespace {

bool IsInRange(__time64_t time) { return time >= 0 && time <= kLargestRunTimeTime; }

void FillInvalid(struct tm* result) {
  result->tm_sec = result->tm_min = result->tm_hour = -1;
  result->tm_mday = result->tm_mon = result->tm_year = -1;
  result->tm_wday = result->tm_yday = result->tm_isdst = -1;
}

errno_t BreakDown(struct tm* result, const __time64_t* time, bool local) {
  if (!result) {
    return EINVAL;
  }
  // A null time is handled like an out-of-range one, with the struct filled with -1. Only a null
  // result skips the fill.
  if (!time || !IsInRange(*time)) {
    FillInvalid(result);
    return EINVAL;
  }
  const time_t value = static_cast<time_t>(*time);
  if (local) {
    tzset();  // localtime_r does not look at TZ again by itself
    return localtime_r(&value, result) ? 0 : EINVAL;
  }
  return gmtime_r(&value, result) ? 0 : EINVAL;
}

struct tm* ThreadBuffer() {
  thread_local struct tm buffer {};
  return &buffer;
}

}  // namespace

__time64_t _time64(__time64_t* result) {
  const auto sinceUnix = static_cast<LONGLONG>(qel::UtcNowTicks()) -
                         static_cast<LONGLONG>(qel::kUnixEpochTicks);
  // Whole seconds, rounded down also before 1970.
  const LONGLONG perSecond = static_cast<LONGLONG>(qel::kTicksPerSecond);
  // Floor division: one tick before the epoch gives -((1 + p - 1) / p) = -1 rather than 0, where
  // plain division would round toward zero.
  const __time64_t now = sinceUnix >= 0 ? sinceUnix / perSecond : -((-sinceUnix + perSecond - 1) / perSecond);
  if (result) {
    *result = now;
  }
  return now;
}

errno_t _localtime64_s(struct tm* result, const __time64_t* time) {
  return BreakDown(result, time, true);
}

errno_t _gmtime64_s(struct tm* result, const __time64_t* time) {
  return BreakDown(result, time, false);
}

struct tm* _localtime64(const __time64_t* time) {
  return _localtime64_s(ThreadBuffer(), time) == 0 ? ThreadBuffer() : nullptr;
}

struct tm* _gmtime64(const __time64_t* time) {
  return _gmtime64_s(ThreadBuffer(), time) == 0 ? ThreadBuffer() : nullptr;
}

__time64_t _mktime64(struct tm* localTime) {
  if (!localTime) {
    return -1;
  }
  tzset();
  // mktime works on a copy, so a refused time leaves the caller's struct untouched.
  struct tm normalised = *localTime;
  const __time64_t result = mktime(&normalised);
  if (!IsInRange(result)) {
    return -1;
  }
  *localTime = normalised;
  return result;
}

__time64_t _mkgmtime64(struct tm* utcTime) {
  if (!utcTime) {
    return -1;
  }
  struct tm normalised = *utcTime;
  const __time64_t result = timegm(&normalised);
  if (!IsInRange(result)) {
    return -1;
  }
  *utcTime = normalised;
  return result;
}
