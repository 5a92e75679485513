#pragma once
// The platform's one reading of the clock, and a clock and time zone that tests can set.
// While a test clock is set, the clock stands still except where a test advances it, and every
// clock reading of the platform follows it: GetSystemTime, GetLocalTime, GetTickCount, _time64,
// and the default "now" of the date and time formatting calls. Program code reads the time only
// through these calls, never from std::chrono or QDateTime directly.

#include <cstdint>

#include "wince/WinCETypes.h"

namespace qel {

// Sets the clock to a UTC moment; FALSE (and no change) for an invalid SYSTEMTIME. The tick count
// keeps its value when the clock is set, as it does when the device's clock is set, and from then
// on moves only with AdvanceTestClock.
bool SetTestClock(const SYSTEMTIME& utc);
void SetTestClock(const FILETIME& utc);
// Moves the test clock and the tick count forward; does nothing while no test clock is set.
void AdvanceTestClock(std::uint64_t milliseconds);
// Back to the real clock.
void ClearTestClock();
bool IsTestClockSet();

// Sets the session's time zone (TZ) to an IANA name such as "Europe/Paris" or a POSIX rule, and
// makes the C run time and the platform's time-zone calls follow it. A null or empty name unsets
// TZ (the system's zone). Answers whether the zone database knows the zone; an unknown zone
// counts as UTC, as in the C run time.
bool SetTestTimeZone(const char* zoneName);

// Now, as a FILETIME count in UTC (test clock or real clock).
ULONGLONG UtcNowTicks();
// The tick count (test clock or milliseconds since start-up).
DWORD TickCountNow();

}  // namespace qel
