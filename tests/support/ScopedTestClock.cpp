/*
 * Builds SYSTEMTIME and FILETIME values for tests and implements the two guards. The clock guard
 * sets the test clock when built and clears it when destroyed. The zone guard records TZ, or that
 * it was unset, before switching, and restores that on destruction.
 */
#include "support/ScopedTestClock.h"

#include <cstdlib>
#include <stdexcept>

#include "wince/TestClock.h"
#include "wince/Time.h"

namespace qel::test {

SYSTEMTIME MakeSystemTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                          WORD milliseconds) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

FILETIME MakeFileTime(const SYSTEMTIME& time) {
  FILETIME result{};
  // An out-of-range field makes the conversion fail, so a bad date throws and never sets the
  // clock.
  if (!SystemTimeToFileTime(&time, &result)) {
    throw std::invalid_argument("not a valid SYSTEMTIME");
  }
  return result;
}

ScopedTestClock::ScopedTestClock(const SYSTEMTIME& utc) { Set(utc); }

ScopedTestClock::ScopedTestClock(const FILETIME& utc) { SetTestClock(utc); }

ScopedTestClock::~ScopedTestClock() { ClearTestClock(); }

void ScopedTestClock::Set(const SYSTEMTIME& utc) { SetTestClock(MakeFileTime(utc)); }

void ScopedTestClock::Advance(std::uint64_t milliseconds) { AdvanceTestClock(milliseconds); }

ScopedTestTimeZone::ScopedTestTimeZone(const char* zoneName) {
  if (const char* tz = std::getenv("TZ")) {
    previous_ = tz;
  }
  if (!SetTestTimeZone(zoneName)) {
    // A constructor that throws gets no destructor call, so the previous zone is put back here
    // before throwing.
    SetTestTimeZone(previous_ ? previous_->c_str() : nullptr);
    throw std::invalid_argument(std::string("unknown time zone: ") + (zoneName ? zoneName : ""));
  }
}

ScopedTestTimeZone::~ScopedTestTimeZone() {
  SetTestTimeZone(previous_ ? previous_->c_str() : nullptr);
}

}  // namespace qel::test
