/*
 * Tests the time functions of the Windows API layer. SYSTEMTIME and FILETIME convert both ways
 * within their valid range, and the day of the week is worked out on the way back. CompareFileTime
 * orders times as whole 64-bit values. Local conversion uses the bias in effect at the clock's
 * present moment. GetSystemTime and GetLocalTime follow a scoped test clock and zone. Times are
 * compared as Describe strings, so a failure shows every field, the day of the week included.
 */
#include "wince/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScopedTestClock.h"

namespace {

using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;

// Includes the day of the week, so comparing two Describe strings also checks it.
std::string Describe(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u (dow %u)", t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
  return text;
}

SYSTEMTIME WithDayOfWeek(SYSTEMTIME time, WORD dayOfWeek) {
  time.wDayOfWeek = dayOfWeek;
  return time;
}

TEST(SystemTimeFileTime, RoundTripsAndFindsTheDayOfWeek) {
  struct Case {
    SYSTEMTIME time;  // with the day of the week expected back
    ULONGLONG ticks;  // 0: not checked
  };
  // 1601-01-01, FILETIME zero, is a Monday (1) and 1970-01-01 a Thursday (4); 30827-12-31 is the
  // last day accepted, since 30828-01-01 is refused below.
  const std::vector<Case> cases = {
      {WithDayOfWeek(MakeSystemTime(1601, 1, 1), 1), 0},
      {WithDayOfWeek(MakeSystemTime(1970, 1, 1), 4), qel::kUnixEpochTicks},
      {WithDayOfWeek(MakeSystemTime(2000, 2, 29, 12, 0, 0, 1), 2), 0},
      {WithDayOfWeek(MakeSystemTime(2005, 2, 8, 13, 25, 10), 2), 0},
      {WithDayOfWeek(MakeSystemTime(2026, 12, 16, 23, 59, 59, 999), 3), 0},
      {WithDayOfWeek(MakeSystemTime(2100, 3, 1), 1), 0},
      {WithDayOfWeek(MakeSystemTime(30827, 12, 31, 23, 59, 59, 999), 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.time));
    SYSTEMTIME asked = c.time;
    // Any day of the week given on input is ignored; the one read back must still be the day
    // expected.
    asked.wDayOfWeek = 6;  // ignored on the way in
    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&asked, &fileTime));
    if (c.ticks) {
      EXPECT_EQ(qel::FileTimeToTicks(fileTime), c.ticks);
    }
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    EXPECT_EQ(Describe(back), Describe(c.time));
  }
}

TEST(SystemTimeFileTime, RefusesInvalidFieldsWithInvalidParameter) {
  const std::vector<SYSTEMTIME> invalid = {
      MakeSystemTime(2026, 2, 29),  MakeSystemTime(2100, 2, 29),  MakeSystemTime(2026, 4, 31),
      MakeSystemTime(2026, 0, 1),   MakeSystemTime(2026, 13, 1),  MakeSystemTime(2026, 1, 0),
      MakeSystemTime(2026, 1, 32),  MakeSystemTime(1600, 12, 31), MakeSystemTime(30828, 1, 1),
      MakeSystemTime(2026, 1, 1, 24), MakeSystemTime(2026, 1, 1, 0, 60),
      MakeSystemTime(2026, 1, 1, 0, 0, 60), MakeSystemTime(2026, 1, 1, 0, 0, 0, 1000),
  };
  for (const SYSTEMTIME& time : invalid) {
    SCOPED_TRACE(Describe(time));
    // Preset values show whether a refused conversion wrote its output.
    FILETIME fileTime{0x1234, 0x5678};
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SystemTimeToFileTime(&time, &fileTime));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(fileTime.dwLowDateTime, 0x1234u);  // left untouched
  }
}

TEST(SystemTimeFileTime, RefusesFileTimesFromTwoToTheSixtyThree) {
  const FILETIME tooLarge{0, 0x80000000u};
  SYSTEMTIME time{};
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &time));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The largest value below 2^63 still converts: 30828-09-14 02:48:05.477, a Thursday.
  const FILETIME largest{0xFFFFFFFFu, 0x7FFFFFFFu};
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &time));
  EXPECT_EQ(Describe(time), "30828-09-14 02:48:05.477 (dow 4)");
}

TEST(CompareFileTime, OrdersByTheWhole64BitValue) {
  struct Case {
    FILETIME first;
    FILETIME second;
    LONG expected;
  };
  const std::vector<Case> cases = {
      {{5, 1}, {5, 1}, 0},
      {{4, 1}, {5, 1}, -1},
      {{0xFFFFFFFFu, 1}, {0, 2}, -1},  // the high half decides before the low half
      {{0, 2}, {0xFFFFFFFFu, 1}, 1},
      {{0x80000000u, 0}, {0x7FFFFFFFu, 0}, 1},  // halves compare unsigned
      {{0, 0x80000000u}, {0, 0x7FFFFFFFu}, 1},
  };
  for (const Case& c : cases) {
    // The message shows each time as high:low.
    EXPECT_EQ(CompareFileTime(&c.first, &c.second), c.expected)
        << c.first.dwHighDateTime << ":" << c.first.dwLowDateTime << " vs "
        << c.second.dwHighDateTime << ":" << c.second.dwLowDateTime;
  }
}

// The device converts with the bias in effect now, whatever the date converted: a summer date
// read while the clock is in winter comes out with the winter offset, and the other way round.
TEST(LocalFileTime, ConvertsWithTheBiasInEffectNow) {
  struct Case {
    const char* zone;
    SYSTEMTIME clockUtc;
    SYSTEMTIME utc;
    SYSTEMTIME expectedLocal;
  };
  const std::vector<Case> cases = {
      // Paris: winter +1, summer +2.
      {"Europe/Paris", MakeSystemTime(2026, 1, 15, 12), MakeSystemTime(2026, 7, 14, 12),
       MakeSystemTime(2026, 7, 14, 13)},
      {"Europe/Paris", MakeSystemTime(2026, 7, 14, 12), MakeSystemTime(2026, 1, 15, 12),
       MakeSystemTime(2026, 1, 15, 14)},
      {"Europe/Paris", MakeSystemTime(2026, 7, 14, 12), MakeSystemTime(2026, 7, 14, 22, 30),
       MakeSystemTime(2026, 7, 15, 0, 30)},
      // Sydney: winter (July) +10, summer (January) +11.
      {"Australia/Sydney", MakeSystemTime(2026, 7, 1), MakeSystemTime(2026, 1, 15, 3),
       MakeSystemTime(2026, 1, 15, 13)},
      {"Australia/Sydney", MakeSystemTime(2026, 1, 15), MakeSystemTime(2026, 7, 1, 3),
       MakeSystemTime(2026, 7, 1, 14)},
      // Tokyo keeps +9 all year.
      {"Asia/Tokyo", MakeSystemTime(2026, 1, 15), MakeSystemTime(2026, 7, 1, 20),
       MakeSystemTime(2026, 7, 2, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " clock " + Describe(c.clockUtc) + " utc " + Describe(c.utc));
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(c.clockUtc);
    const FILETIME utc = MakeFileTime(c.utc);
    FILETIME local{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(qel::FileTimeToTicks(local), qel::FileTimeToTicks(MakeFileTime(c.expectedLocal)));
    FILETIME back{};
    // Converting back uses the same bias, so the original UTC time must return exactly.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(CompareFileTime(&back, &utc), 0);
  }
}

TEST(LocalFileTime, ConvertsInPlace) {
  ScopedTestTimeZone zone("Europe/Paris");
  ScopedTestClock clock(MakeSystemTime(2026, 1, 15, 12));
  FILETIME time = MakeFileTime(MakeSystemTime(2026, 3, 1, 10));
  // Same object as source and destination: the result must still use the original value.
  ASSERT_TRUE(FileTimeToLocalFileTime(&time, &time));
  EXPECT_EQ(qel::FileTimeToTicks(time), qel::FileTimeToTicks(MakeFileTime(MakeSystemTime(2026, 3, 1, 11))));
}

TEST(LocalFileTime, RefusesAResultOutsideTheRange) {
  // New York is behind UTC, so converting FILETIME zero to local time would fall before 1601 and
  // is refused, while converting local to UTC moves it later and succeeds.
  ScopedTestTimeZone zone("America/New_York");
  const FILETIME earliest{0, 0};
  FILETIME local{};
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FileTimeToLocalFileTime(&earliest, &local));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(LocalFileTimeToFileTime(&earliest, &local));
}

TEST(Clock, SystemAndLocalTimeFollowTheTestClockAndZone) {
  struct Case {
    const char* zone;
    SYSTEMTIME clockUtc;
    SYSTEMTIME expectedLocal;  // with its day of the week
  };
  const std::vector<Case> cases = {
      {"Europe/Paris", MakeSystemTime(2026, 7, 14, 10, 0, 0, 250),
       WithDayOfWeek(MakeSystemTime(2026, 7, 14, 12, 0, 0, 250), 2)},
      {"Europe/Paris", MakeSystemTime(2026, 12, 16, 23, 30, 5, 7),
       WithDayOfWeek(MakeSystemTime(2026, 12, 17, 0, 30, 5, 7), 4)},
      {"Australia/Sydney", MakeSystemTime(2026, 12, 31, 13, 0),
       WithDayOfWeek(MakeSystemTime(2027, 1, 1, 0, 0), 5)},
      {"America/Sao_Paulo", MakeSystemTime(2026, 1, 1, 1, 0),
       WithDayOfWeek(MakeSystemTime(2025, 12, 31, 22, 0), 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + Describe(c.clockUtc));
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(c.clockUtc);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    FILETIME asked = MakeFileTime(c.clockUtc);
    SYSTEMTIME expectedUtc{};
    // The expected UTC is worked out through FileTimeToSystemTime, so it carries the day of the
    // week that GetSystemTime must fill.
    FileTimeToSystemTime(&asked, &expectedUtc);
    EXPECT_EQ(Describe(utc), Describe(expectedUtc));
    SYSTEMTIME local{};
    // Local time crosses midnight in the later cases: 23:30 UTC on 16 December in Paris becomes
    // 00:30 on Thursday 17 December, and Sao Paulo at -3 turns 01:00 on 1 January 2026 into 22:00
    // on 31 December 2025.
    GetLocalTime(&local);
    EXPECT_EQ(Describe(local), Describe(c.expectedLocal));
  }
}

}  // namespace
