#pragma once
// The C run time's 64-bit time functions in the device's form. They stand on the C library's
// own conversions (the session's TZ is read again on every call) and differ from them where
// the device's run time does:
// - _time64 reads the platform's clock, so it follows the test clock (wince/TestClock.h);
// - times before 1970-01-01 00:00:00 UTC or after 3000-12-31 23:59:59 UTC are refused: the
//   conversions to broken-down time answer EINVAL (their struct tm filled with -1) or null, and
//   _mktime64/_mkgmtime64 answer -1 and leave the struct tm as it was.
// _mktime64 normalises the struct tm it is given and, with tm_isdst -1, lets the zone's rules
// decide whether daylight saving applies.

#include <cstdint>
#include <ctime>

using errno_t = int;             // the device's name for an error number
using __time64_t = std::int64_t;  // seconds since 1970-01-01 00:00:00 UTC
static_assert(sizeof(time_t) == sizeof(__time64_t), "the C library needs a 64-bit time_t");

constexpr __time64_t kLargestRunTimeTime = 32'535'215'999;  // 3000-12-31 23:59:59 UTC

__time64_t _time64(__time64_t* result);
errno_t _localtime64_s(struct tm* result, const __time64_t* time);
errno_t _gmtime64_s(struct tm* result, const __time64_t* time);
// These two answer a per-thread buffer, or null for a refused time.
struct tm* _localtime64(const __time64_t* time);
struct tm* _gmtime64(const __time64_t* time);
__time64_t _mktime64(struct tm* localTime);
__time64_t _mkgmtime64(struct tm* utcTime);
