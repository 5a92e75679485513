/*
 * Keeps one process-wide clock state, guarded by a mutex, that the platform's time readings
 * consult. While the state is set, UtcNowTicks and TickCountNow answer its stored values instead
 * of reading the system clocks. The first set after a clear captures the real tick count, and
 * later sets change only the UTC moment. AdvanceTestClock moves both values together.
 * SetTestTimeZone rewrites TZ and has the C run time read it again.
 */
#include "wince/TestClock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "wince/Time.h"
#include "wince/TimeZone.h"

namespace qel {
namespace {

struct TestClockState {
  std::mutex mutex;
  bool set = false;
  ULONGLONG utcTicks = 0;
  DWORD tickCount = 0;
};

TestClockState& State() {
  // Built on first use, so any caller reaches an initialised mutex whatever the order of static
  // initialisation.
  static TestClockState state;
  return state;
}

ULONGLONG RealUtcNowTicks() {
  using namespace std::chrono;
  const auto sinceUnixEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  // Nanoseconds since 1970 become 100-ns ticks when divided by 100, then move by the 1601-to-1970
  // distance.
  return kUnixEpochTicks + static_cast<ULONGLONG>(sinceUnixEpoch.count() / 100);
}

DWORD RealTickCount() {
  // The monotonic clock counts from start-up, like the device's tick count.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
  // Keeps only the low 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(milliseconds);
}

}  // namespace

bool SetTestClock(const SYSTEMTIME& utc) {
  FILETIME fileTime{};
  if (!SystemTimeToFileTime(&utc, &fileTime)) {
    return false;
  }
  SetTestClock(fileTime);
  return true;
}

void SetTestClock(const FILETIME& utc) {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  // Only the first set after ClearTestClock captures the real tick count; later sets leave the
  // frozen count as it is.
  if (!state.set) {
    state.tickCount = RealTickCount();
    state.set = true;
  }
  state.utcTicks = FileTimeToTicks(utc);
}

void AdvanceTestClock(std::uint64_t milliseconds) {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.set) {
    state.utcTicks += milliseconds * kTicksPerMillisecond;
    state.tickCount = static_cast<DWORD>(state.tickCount + milliseconds);  // wraps as the device's
  }
}

void ClearTestClock() {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  state.set = false;
}

bool IsTestClockSet() {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  return state.set;
}

bool SetTestTimeZone(const char* zoneName) {
  if (zoneName && *zoneName) {
    setenv("TZ", zoneName, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // IsSessionTimeZoneKnown compares TZ with the value its cache was read for, so the new zone is
  // picked up here.
  return IsSessionTimeZoneKnown();
}

ULONGLONG UtcNowTicks() {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  return state.set ? state.utcTicks : RealUtcNowTicks();
}

DWORD TickCountNow() {
  TestClockState& state = State();
  std::lock_guard lock(state.mutex);
  return state.set ? state.tickCount : RealTickCount();
}

}  // namespace qel
