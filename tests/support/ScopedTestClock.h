#pragma once
// Test guards for the platform's clock and time zone: the clock stands at the given UTC moment
// (and moves only with Advance) while a ScopedTestClock lives; the session's time zone is the
// given one while a ScopedTestTimeZone lives. Both put back what was there before.

#include <cstdint>
#include <optional>
#include <string>

#include "wince/WinCETypes.h"

namespace qel::test {

SYSTEMTIME MakeSystemTime(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0,
                          WORD second = 0, WORD milliseconds = 0);
// The FILETIME of a valid SYSTEMTIME (throws std::invalid_argument for an invalid one).
FILETIME MakeFileTime(const SYSTEMTIME& time);

class ScopedTestClock {
 public:
  explicit ScopedTestClock(const SYSTEMTIME& utc);
  explicit ScopedTestClock(const FILETIME& utc);
  ~ScopedTestClock();
  ScopedTestClock(const ScopedTestClock&) = delete;
  ScopedTestClock& operator=(const ScopedTestClock&) = delete;

  void Set(const SYSTEMTIME& utc);
  void Advance(std::uint64_t milliseconds);
};

class ScopedTestTimeZone {
 public:
  // Throws std::invalid_argument when the zone database does not know the zone.
  explicit ScopedTestTimeZone(const char* zoneName);
  ~ScopedTestTimeZone();
  ScopedTestTimeZone(const ScopedTestTimeZone&) = delete;
  ScopedTestTimeZone& operator=(const ScopedTestTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace qel::test
