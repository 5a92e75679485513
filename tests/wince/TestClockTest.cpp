/*
 * Checks the test clock that ScopedTestClock installs. Under it, GetSystemTime and GetTickCount
 * stand still and move only by Advance. Set changes the date but keeps the tick count. An invalid
 * time is refused, and once the clock is cleared the real clock moves again.
 */
#include "wince/TestClock.h"

#include <gtest/gtest.h>

#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace {

using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;
using qel::test::ScopedTestClock;

// The clock as ticks, so moves can be counted in kTicksPerMillisecond steps.
ULONGLONG SystemTimeNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return qel::FileTimeToTicks(MakeFileTime(now));
}

TEST(TestClock, StandsStillAndMovesTheTickCountOnlyWhenAdvanced) {
  ScopedTestClock clock(MakeSystemTime(2026, 12, 16, 8, 0, 0, 500));
  const ULONGLONG start = SystemTimeNow();
  const DWORD ticks = GetTickCount();
  EXPECT_EQ(start, qel::FileTimeToTicks(MakeFileTime(MakeSystemTime(2026, 12, 16, 8, 0, 0, 500))));
  EXPECT_EQ(SystemTimeNow(), start);
  EXPECT_EQ(GetTickCount(), ticks);

  const std::uint64_t steps[] = {1, 999, 60'000, 86'400'000};
  ULONGLONG expectedClock = start;
  DWORD expectedTicks = ticks;
  for (std::uint64_t step : steps) {
    clock.Advance(step);
    // Each step in milliseconds moves the clock by step * kTicksPerMillisecond and the tick count
    // by step; the last step, 86,400,000, is one whole day.
    expectedClock += step * qel::kTicksPerMillisecond;
    expectedTicks += static_cast<DWORD>(step);
    EXPECT_EQ(SystemTimeNow(), expectedClock) << step;
    EXPECT_EQ(GetTickCount(), expectedTicks) << step;
  }
}

TEST(TestClock, SettingTheClockAgainKeepsTheTickCount) {
  ScopedTestClock clock(MakeSystemTime(2026, 1, 1));
  clock.Advance(1500);
  const DWORD ticks = GetTickCount();
  clock.Set(MakeSystemTime(2020, 6, 1));  // back in time, as a user may set the device's clock
  EXPECT_EQ(GetTickCount(), ticks);
  EXPECT_EQ(SystemTimeNow(), qel::FileTimeToTicks(MakeFileTime(MakeSystemTime(2020, 6, 1))));
}

TEST(TestClock, RefusesAnInvalidTimeAndGoesBackToTheRealClockWhenCleared) {
  // 30 February does not exist, so no clock is set.
  EXPECT_FALSE(qel::SetTestClock(MakeSystemTime(2026, 2, 30)));
  EXPECT_FALSE(qel::IsTestClockSet());
  {
    ScopedTestClock clock(MakeSystemTime(1999, 1, 1));
    EXPECT_TRUE(qel::IsTestClockSet());
  }
  EXPECT_FALSE(qel::IsTestClockSet());
  // With no test clock set, Advance has nothing to move and does not start a clock.
  qel::AdvanceTestClock(1000);  // no test clock: nothing to move
  EXPECT_FALSE(qel::IsTestClockSet());
  // The real clock: after 2025 and moving.
  EXPECT_GT(SystemTimeNow(), qel::FileTimeToTicks(MakeFileTime(MakeSystemTime(2025, 1, 1))));
  const DWORD before = GetTickCount();
  const ULONGLONG clockBefore = SystemTimeNow();
  // Waits until the real tick count moves, then checks that the system time did not go back.
  while (GetTickCount() == before) {
  }
  EXPECT_GE(SystemTimeNow(), clockBefore);
}

}  // namespace
