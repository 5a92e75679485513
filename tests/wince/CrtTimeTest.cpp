/*
 * Checks the 64-bit C run-time time functions against a scoped test clock and test time zone.
 * _time64 reads the clock. _localtime64_s and _localtime64 break a time down in the session's
 * zone, while _gmtime64_s and _mkgmtime64 work in UTC. _mktime64 turns local fields back into
 * seconds and rewrites them normalised. Times outside the run time's range are refused. Describe
 * turns a struct tm into one string, so each expectation compares a whole result at once.
 */
#include "wince/CrtTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScopedTestClock.h"

namespace {

using qel::test::MakeSystemTime;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;

// Converts tm_year (years since 1900) and tm_mon (0-based) back to calendar numbers, so a result
// reads like "2026-12-16 10:30:15 ..." and can be compared against literal text.
std::string Describe(const struct tm& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d",
                t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday,
                t.tm_yday, t.tm_isdst);
  return text;
}

// Applies the inverse offsets of Describe. An isDst of -1 leaves it to _mktime64 to decide from
// the zone whether summer time applies.
struct tm MakeTm(int year, int month, int day, int hour, int minute, int second, int isDst) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = isDst;
  return t;
}

TEST(CrtTime, TimeFollowsTheTestClock) {
  ScopedTestClock clock(MakeSystemTime(2026, 12, 16, 9, 30, 15, 900));
  __time64_t out = 0;
  // 1'797'413'415 is 2026-12-16 09:30:15 UTC, and the 900 ms are dropped.
  EXPECT_EQ(_time64(&out), 1'797'413'415);
  EXPECT_EQ(out, 1'797'413'415);
  clock.Set(MakeSystemTime(1969, 12, 31, 23, 59, 59, 500));
  // The instant 23:59:59.500 is -0.5 s. Rounding toward minus infinity gives -1, where truncation
  // would give 0.
  EXPECT_EQ(_time64(nullptr), -1);  // rounded down, also before 1970
}

TEST(CrtTime, LocalTimeFollowsTheSessionZone) {
  struct Case {
    const char* zone;
    __time64_t time;
    const char* expected;
  };
  // Each of two instants is checked in two zones. For 1'797'413'415 (09:30:15 UTC) Paris is UTC+1
  // and Sydney UTC+11 in its summer. For 1'784'023'200 (10:00 UTC) Paris is UTC+2 and Sydney
  // UTC+10, so the dst flag flips in opposite directions.
  const std::vector<Case> cases = {
      {"Europe/Paris", 1'797'413'415, "2026-12-16 10:30:15 wday 3 yday 349 dst 0"},
      {"Europe/Paris", 1'784'023'200, "2026-07-14 12:00:00 wday 2 yday 194 dst 1"},
      {"Australia/Sydney", 1'797'413'415, "2026-12-16 20:30:15 wday 3 yday 349 dst 1"},
      {"Australia/Sydney", 1'784'023'200, "2026-07-14 20:00:00 wday 2 yday 194 dst 0"},
      {"UTC", 0, "1970-01-01 00:00:00 wday 4 yday 0 dst 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTestTimeZone zone(c.zone);
    struct tm broken {};
    ASSERT_EQ(_localtime64_s(&broken, &c.time), 0);
    EXPECT_EQ(Describe(broken), c.expected);
    // The non-_s form answers a pointer to storage it keeps itself, so both forms are checked for
    // the same fields.
    const struct tm* shared = _localtime64(&c.time);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Describe(*shared), c.expected);
  }
}

TEST(CrtTime, RefusesTimesOutsideTheRunTimesRange) {
  // -1 lies one second before 1970 and the other value one second past the top of the range. Each
  // must be refused by every breaking-down call.
  const std::vector<__time64_t> refused = {-1, kLargestRunTimeTime + 1};
  for (__time64_t time : refused) {
    struct tm broken {};
    EXPECT_EQ(_localtime64_s(&broken, &time), EINVAL) << time;
    // On refusal the _s form fills the struct (tm_year reads -1) rather than leaving it zeroed.
    EXPECT_EQ(broken.tm_year, -1);
    EXPECT_EQ(_localtime64(&time), nullptr);
    EXPECT_EQ(_gmtime64(&time), nullptr);
  }
  struct tm broken {};
  EXPECT_EQ(_gmtime64_s(&broken, &kLargestRunTimeTime), 0);
  EXPECT_EQ(Describe(broken), "3000-12-31 23:59:59 wday 3 yday 364 dst 0");
  struct tm before1970 = MakeTm(1969, 12, 31, 12, 0, 0, -1);
  const struct tm unchanged = before1970;
  // Noon UTC on 1969-12-31 is before 1970, so the answer is -1 and the caller's struct must come
  // back unchanged.
  EXPECT_EQ(_mkgmtime64(&before1970), -1);
  EXPECT_EQ(Describe(before1970), Describe(unchanged));
}

TEST(CrtTime, MakeTimeLetsTheZoneDecideAndNormalises) {
  ScopedTestTimeZone zone("Europe/Paris");
  struct Case {
    struct tm local;
    __time64_t expected;
    const char* normalised;
  };
  // In the third case 1'782'952'200 is 00:30 UTC on 2 July, which is 02:30 in Paris summer time
  // (UTC+2).
  const std::vector<Case> cases = {
      {MakeTm(2026, 7, 14, 12, 0, 0, -1), 1'784'023'200, "2026-07-14 12:00:00 wday 2 yday 194 dst 1"},
      {MakeTm(2026, 12, 16, 10, 30, 15, -1), 1'797'413'415, "2026-12-16 10:30:15 wday 3 yday 349 dst 0"},
      // 25:90 on 31 June is 2 July, 02:30.
      {MakeTm(2026, 6, 31, 25, 90, 0, -1), 1'782'952'200, "2026-07-02 02:30:00 wday 4 yday 182 dst 1"},
  };
  for (const Case& c : cases) {
    struct tm local = c.local;
    // _mktime64 both answers the seconds and rewrites the fields, including wday, yday and dst,
    // which the expected text checks.
    EXPECT_EQ(_mktime64(&local), c.expected);
    EXPECT_EQ(Describe(local), c.normalised);
  }
}

}  // namespace
