#include "wince/TimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScopedTestClock.h"
#include "wince/TestClock.h"

namespace {

using qel::test::MakeSystemTime;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;

struct Rule {
  WORD month;
  WORD dayOfWeek;
  WORD week;
  WORD hour;
};

// A rule as GetTimeZoneInformation writes it: no year, the week in wDay, whole hours here.
SYSTEMTIME RuleTime(const Rule& r) {
  SYSTEMTIME t{};
  t.wMonth = r.month;
  t.wDayOfWeek = r.dayOfWeek;
  t.wDay = r.week;
  t.wHour = r.hour;
  return t;
}

std::string Describe(const SYSTEMTIME& t) {
  return "year " + std::to_string(t.wYear) + " month " + std::to_string(t.wMonth) + " dow " +
         std::to_string(t.wDayOfWeek) + " week " + std::to_string(t.wDay) + " " +
         std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" + std::to_string(t.wSecond) +
         "." + std::to_string(t.wMilliseconds);
}

std::u16string Name(const WCHAR* text) { return std::u16string(text); }

TEST(GetTimeZoneInformation, DescribesTheZoneByItsRulesOfTheCurrentYear) {
  struct Case {
    const char* zone;
    SYSTEMTIME clockUtc;
    DWORD expectedAnswer;
    LONG bias;
    LONG daylightBias;
    Rule daylightDate;
    Rule standardDate;
    std::u16string standardName;
    std::u16string daylightName;
  };
  const std::vector<Case> cases = {
      // Last Sunday of March at 02:00, last Sunday of October at 03:00 (in summer time).
      {"Europe/Paris", MakeSystemTime(2026, 1, 15), TIME_ZONE_ID_STANDARD, -60, -60, {3, 0, 5, 2},
       {10, 0, 5, 3}, u"CET", u"CEST"},
      {"Europe/Paris", MakeSystemTime(2026, 7, 15), TIME_ZONE_ID_DAYLIGHT, -60, -60, {3, 0, 5, 2},
       {10, 0, 5, 3}, u"CET", u"CEST"},
      // 2027: the last Sunday of March is the 28th, in the fourth week; still "last" (5).
      {"Europe/Paris", MakeSystemTime(2027, 2, 1), TIME_ZONE_ID_STANDARD, -60, -60, {3, 0, 5, 2},
       {10, 0, 5, 3}, u"CET", u"CEST"},
      // Southern hemisphere: summer time from the first Sunday of October to the first of April.
      {"Australia/Sydney", MakeSystemTime(2026, 1, 15), TIME_ZONE_ID_DAYLIGHT, -600, -60,
       {10, 0, 1, 2}, {4, 0, 1, 3}, u"AEST", u"AEDT"},
      {"Australia/Sydney", MakeSystemTime(2026, 7, 15), TIME_ZONE_ID_STANDARD, -600, -60,
       {10, 0, 1, 2}, {4, 0, 1, 3}, u"AEST", u"AEDT"},
      // West of Greenwich: second Sunday of March, first Sunday of November, both at 02:00.
      {"America/New_York", MakeSystemTime(2026, 5, 1), TIME_ZONE_ID_DAYLIGHT, 300, -60,
       {3, 0, 2, 2}, {11, 0, 1, 2}, u"EST", u"EDT"},
      // A POSIX rule in TZ works as well as a zone name.
      {"CET-1CEST,M3.5.0,M10.5.0/3", MakeSystemTime(2026, 1, 15), TIME_ZONE_ID_STANDARD, -60, -60,
       {3, 0, 5, 2}, {10, 0, 5, 3}, u"CET", u"CEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(c.clockUtc);
    TIME_ZONE_INFORMATION info{};
    EXPECT_EQ(GetTimeZoneInformation(&info), c.expectedAnswer);
    EXPECT_EQ(info.Bias, c.bias);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, c.daylightBias);
    EXPECT_EQ(Describe(info.DaylightDate), Describe(RuleTime(c.daylightDate)));
    EXPECT_EQ(Describe(info.StandardDate), Describe(RuleTime(c.standardDate)));
    EXPECT_EQ(Name(info.StandardName), c.standardName);
    EXPECT_EQ(Name(info.DaylightName), c.daylightName);
  }
}

TEST(GetTimeZoneInformation, GivesMonthZeroForAZoneWithoutDaylightSaving) {
  struct Case {
    const char* zone;
    LONG bias;
  };
  // Sao Paulo kept summer time until 2019; Tokyo had it once, long ago.
  const std::vector<Case> cases = {
      {"Asia/Tokyo", -540}, {"America/Sao_Paulo", 180}, {"UTC", 0}, {"Asia/Kolkata", -330}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(MakeSystemTime(2026, 1, 15));
    TIME_ZONE_INFORMATION info{};
    EXPECT_EQ(GetTimeZoneInformation(&info), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
    EXPECT_EQ(info.Bias, c.bias);
    EXPECT_EQ(info.StandardDate.wMonth, 0);
    EXPECT_EQ(info.DaylightDate.wMonth, 0);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, 0);
  }
}

TEST(GetTimeZoneInformation, TakesTheRulesOfTheYearOfTheClock) {
  // Sao Paulo still kept summer time in 2018: from the first Sunday of November (at midnight)
  // to the third Sunday of February.
  ScopedTestTimeZone zone("America/Sao_Paulo");
  ScopedTestClock clock(MakeSystemTime(2018, 1, 10));
  TIME_ZONE_INFORMATION info{};
  EXPECT_EQ(GetTimeZoneInformation(&info), static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
  EXPECT_EQ(info.Bias, 180);
  EXPECT_EQ(info.DaylightBias, -60);
  EXPECT_EQ(Describe(info.DaylightDate), Describe(RuleTime(Rule{11, 0, 1, 0})));
  EXPECT_EQ(Describe(info.StandardDate), Describe(RuleTime(Rule{2, 0, 3, 0})));
}

TEST(GetTimeZoneInformation, RefusesANullArgument) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetTimeZoneInformation(nullptr), static_cast<DWORD>(TIME_ZONE_ID_INVALID));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SessionTimeZone, FollowsTzAndTakesAnUnknownZoneForUtc) {
  const QByteArray before = qel::SessionTimeZone().id();
  {
    ScopedTestTimeZone zone("Australia/Sydney");
    EXPECT_EQ(qel::SessionTimeZone().id(), QByteArray("Australia/Sydney"));
  }
  EXPECT_EQ(qel::SessionTimeZone().id(), before);
  EXPECT_THROW(ScopedTestTimeZone("Nowhere/Atlantis"), std::invalid_argument);
  EXPECT_EQ(qel::SessionTimeZone().id(), before);
  {
    ScopedTestTimeZone zone("Europe/Paris");
    EXPECT_FALSE(qel::SetTestTimeZone("Nowhere/Atlantis"));
    EXPECT_EQ(qel::UtcOffsetSecondsAt(qel::UtcNowTicks()), 0);
  }
}

// Records of other programs may carry any FILETIME; each one is a moment, without a signed
// overflow on the way.
TEST(UtcDateTime, TakesEveryFileTimeCount) {
  struct Case {
    ULONGLONG ticks;
    qint64 millisecondsSince1970;
  };
  const std::vector<Case> cases = {
      {0, -11644473600000},
      {116444736000000000ULL, 0},
      {116444735999990000ULL, -1},
      {0x8000000000000000ULL, 910692730085477},   // year 30828
      {0xFFFFFFFFFFFFFFFFULL, 1833029933770955},  // year 60056
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    const QDateTime moment = qel::UtcDateTime(c.ticks);
    EXPECT_TRUE(moment.isValid());
    EXPECT_EQ(moment.toMSecsSinceEpoch(), c.millisecondsSince1970);
  }
}

}  // namespace
