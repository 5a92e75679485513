/*
 * Checks the lean date and time helpers with a fixed locale, time zone and clock: normalising and
 * parsing typed times, formatting from flags and styles, reading the current time, comparing days,
 * replacing dates and applying daylight-saving rules. FrenchParis sets a French locale and the
 * Paris zone for its tests. Other tests create their own scoped locale, zone or clock, inside each
 * loop iteration where the case needs one.
 */
#include "QelCommon/DateTimeLean.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "SessionLocale.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace {

using qel::test::LocalSeconds;
using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;
using qel::test::ScopedSessionLocale;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;
using qel::test::Utf8;

// A local wall-clock time as FILETIME, used as it is (isLocal true).
FILETIME LocalMoment(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  return MakeFileTime(MakeSystemTime(year, month, day, hour, minute, second));
}

SYSTEMTIME SystemTimeOf(FILETIME time) {
  SYSTEMTIME result{};
  // A failed conversion records a test failure and leaves the zero-initialised result, so the
  // caller still gets a printable value.
  EXPECT_TRUE(FileTimeToSystemTime(&time, &result));
  return result;
}

std::string Text(const SYSTEMTIME& t) {
  char text[64];
  // Fixed widths and milliseconds let whole strings such as "2025-07-01 22:30:15.000" be compared;
  // even five-digit WORD fields fit in 64 bytes.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::string Text(FILETIME time) { return Text(SystemTimeOf(time)); }

// Every test of this fixture runs with French separators, day and month names, and the Paris
// daylight-saving dates.
class FrenchParis : public ::testing::Test {
 protected:
  ScopedSessionLocale locale_{"fr_FR.UTF-8"};
  ScopedTestTimeZone zone_{"Europe/Paris"};
};

// ---------------------------------------------------------------------------------------------
// Typed times

TEST_F(FrenchParis, NormalizeTimeEntryRegroupsTypedDigits) {
  struct Case {
    std::u16string typed;
    std::u16string normalised;
  };
  // As the cases show, each run of digits is split into pairs, with a leading zero on an
  // odd-length run. Pairs are joined by colons, a lone hour gets :00, groups past the third are
  // dropped, and letters after the last digits are appended without blanks. For example "1234567"
  // becomes 01 23 45 67, then 01:23:45.
  const std::vector<Case> cases = {
      {u"", u""},
      {u"abc", u"abc"},  // no digits: unchanged
      {u"930", u"09:30"},
      {u"9", u"09:00"},
      {u"9 pm", u"09:00pm"},
      {u"12 am", u"12:00am"},
      {u"1430", u"14:30"},
      {u"123456", u"12:34:56"},
      {u"1234567", u"01:23:45"},  // leading 0, the fourth pair dropped
      {u"9:5", u"09:05"},
      {u"  14 h 30", u"14:30"},    // the suffix read before the last digits is replaced
      {u"7.45 a", u"07:45a"},
      {u"12:30 am", u"12:30am"},
      {u"1 2 3 4", u"01:02:03"},
  };
  for (const Case& c : cases) {
    // The typed text goes into the failure message, since this loop sets no SCOPED_TRACE.
    EXPECT_EQ(Utf8(NormalizeTimeEntry(CStringLean(c.typed.c_str()))), Utf8(c.normalised))
        << Utf8(c.typed);
  }
}

TEST_F(FrenchParis, NormalizeTimeEntryKeepsANullText) {
  EXPECT_TRUE(NormalizeTimeEntry(CStringLean()).IsNull());
}

TEST_F(FrenchParis, ParseTimeReadsNormalisedTimes) {
  constexpr DayHalfMarker kNone = DayHalfMarker::kNone;
  constexpr DayHalfMarker kMorning = DayHalfMarker::kMorning;
  constexpr DayHalfMarker kAfternoon = DayHalfMarker::kAfternoon;
  struct Case {
    std::u16string typed;
    bool normalise;  // as the times pages do before parsing
    bool valid;
    int hour, minute, second;
    DayHalfMarker marker;
  };
  // As the cases show, valid text needs a two-digit hour and minute, with optional seconds. A
  // trailing a, am, p or pm in either case sets the marker: 12 am becomes hour 0 and pm adds 12 to
  // hours below 12. An hour above 12 with a marker, hour 24, minute 60 or second 60 fails.
  const std::vector<Case> cases = {
      {u"930", true, true, 9, 30, 0, kNone},
      {u"9 pm", true, true, 21, 0, 0, kAfternoon},
      {u"12 am", true, true, 0, 0, 0, kMorning},
      {u"12 pm", true, true, 12, 0, 0, kAfternoon},
      {u"11:59 PM", true, true, 23, 59, 0, kAfternoon},
      {u"07:45 A", true, true, 7, 45, 0, kMorning},
      {u"235959", true, true, 23, 59, 59, kNone},
      {u"00:00", false, true, 0, 0, 0, kNone},
      {u"13:05:09", false, true, 13, 5, 9, kNone},
      {u"08h15", false, true, 8, 15, 0, kNone},
      {u"13", false, true, 13, 0, 0, kNone},
      {u"9h", true, true, 9, 0, 0, kNone},  // another letter names no half of the day
      {u"5:30h", true, true, 5, 30, 0, kNone},
      {u"09:30:5", false, true, 9, 30, 0, kNone},  // a run of another length ends the reading
      {u"13 pm", true, false, 0, 0, 0, kNone},
      {u"13:00am", false, false, 0, 0, 0, kNone},
      {u"24:00", false, false, 0, 0, 0, kNone},
      {u"12:60", false, false, 0, 0, 0, kNone},
      {u"12:30:60", false, false, 0, 0, 0, kNone},
      {u"9:30", false, false, 0, 0, 0, kNone},  // one-digit hour: only after normalising
      {u"", false, false, 0, 0, 0, kNone},
      {u"pm", false, false, 0, 0, 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.typed));
    const CStringLean typed(c.typed.c_str());
    const CStringLean text = c.normalise ? NormalizeTimeEntry(typed) : typed;
    // Outputs start at values no valid parse gives, and the marker starts at kAfternoon, so an
    // expected kNone or kMorning shows that ParseTime wrote it.
    int hour = -1, minute = -1, second = -1;
    DayHalfMarker marker = kAfternoon;
    const bool valid = ParseTime(text, hour, minute, second, marker);
    EXPECT_EQ(valid, c.valid);
    if (c.valid && valid) {
      EXPECT_EQ(hour, c.hour);
      EXPECT_EQ(minute, c.minute);
      EXPECT_EQ(second, c.second);
      EXPECT_EQ(marker, c.marker);
    }
    // The overload without a marker must agree on validity and on the hour, 12-hour adjustment
    // included; when both fail, the two hours must still match.
    int plainHour = -1, plainMinute = -1, plainSecond = -1;
    EXPECT_EQ(ParseTime(text, plainHour, plainMinute, plainSecond), valid);
    EXPECT_EQ(plainHour, hour);
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST_F(FrenchParis, FormatTimeBuildsItsPictureFromTheTimeFlags) {
  const FILETIME afternoon = LocalMoment(2005, 1, 1, 13, 25, 10);
  const FILETIME morning = LocalMoment(2005, 1, 1, 9, 5, 7);
  struct Case {
    FILETIME time;
    DWORD flags;
    std::u16string expected;
  };
  // kTimeDefaultFlags gives a two-digit 24-hour time without seconds. kTime24Hour alone drops the
  // leading zero and kTimeTwoDigitHour restores it. kTimeSeconds adds seconds, and the 12-hour
  // flags give 1:25 with or without PM. kTimeStandard wins over all others with HH:MM:SS.
  const std::vector<Case> cases = {
      {afternoon, kTimeDefaultFlags, u"13:25"},
      {morning, kTimeDefaultFlags, u"09:05"},
      {morning, kTime24Hour, u"9:05"},
      {morning, kTime24Hour | kTimeSeconds, u"9:05:07"},
      {afternoon, kTime12HourNoMarker, u"1:25"},
      {afternoon, kTime12HourNoMarker | kTimeTwoDigitHour, u"01:25"},
      {afternoon, kTime12HourMarker, u"1:25 PM"},
      {afternoon, kTime12HourMarker | kTimeSeconds | kTimeTwoDigitHour, u"01:25:10 PM"},
      {morning, kTime12HourMarker | kTimeSeconds | kTimeTwoDigitHour, u"09:05:07 AM"},
      {afternoon, kTimeStandard, u"13:25:10"},
      {afternoon, kTimeStandard | kTime12HourMarker, u"13:25:10"},  // every other flag ignored
  };
  for (const Case& c : cases) {
    // The time is taken as local and uncorrected, so the wall-clock fields of each LocalMoment
    // come out unchanged.
    EXPECT_EQ(Utf8(FormatTime(c.time, true, false, c.flags)), Utf8(c.expected)) << "flags " << c.flags;
  }
}

TEST_F(FrenchParis, FormatDateWritesTheDateStyles) {
  const FILETIME december16 = LocalMoment(2026, 12, 16, 13, 5, 9);
  struct Case {
    int style;
    std::u16string expected;
  };
  // The numeric styles use the French day-then-month order and slash. The month-day style only
  // swaps the fields, and an unknown style such as -1 falls back to the short form.
  const std::vector<Case> cases = {
      {kDateStyleShort, u"16/12/2026"},
      {kDateStyleLong, u"mercredi 16 décembre 2026"},
      {kDateStyleDayMonth, u"16/12"},
      {kDateStyleMonthDay, u"12/16"},
      {-1, u"16/12/2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FormatDate(december16, true, c.style)), Utf8(c.expected)) << "style " << c.style;
  }
  EXPECT_EQ(Utf8(FormatDayName(december16, true)), "mercredi");
  EXPECT_EQ(Utf8(FormatMonthName(december16, true)), "décembre");
  EXPECT_EQ(Utf8(FormatYear(december16, true)), "2026");
}

TEST_F(FrenchParis, FormatsUtcMomentsInLocalTime) {
  ScopedTestClock clock(MakeSystemTime(2026, 12, 1, 12, 0));
  const FILETIME lateUtc = MakeFileTime(MakeSystemTime(2026, 12, 15, 23, 30));  // 00:30 on the 16th
  // With isLocal false each formatter first converts to Paris winter time, so the date, the day
  // name and the time all move to the 16th.
  EXPECT_EQ(Utf8(FormatDate(lateUtc, false, kDateStyleShort)), "16/12/2026");
  EXPECT_EQ(Utf8(FormatDayName(lateUtc, false)), "mercredi");
  EXPECT_EQ(Utf8(FormatTime(lateUtc, false, false, kTimeDefaultFlags)), "00:30");
}

TEST_F(FrenchParis, ATimeBeyondWhatADateHoldsShowsNoText) {
  // Records of another program may hold any 64-bit value; from 2^63 on (-1 included) no date
  // holds them, and the zone's offset must not carry them round to 1601, nor overflow near the
  // top of the range.
  ScopedTestClock clock(MakeSystemTime(2026, 12, 1, 12, 0));
  for (const ULONGLONG ticks : {~ULONGLONG{0}, ULONGLONG{0xFFFFFFFF00000000}, ULONGLONG{0x8000000000000000},
                                ULONGLONG{0x7FFFFFFFFFFFFFFF}, ULONGLONG{0x7FFFFFFF00000000}}) {
    SCOPED_TRACE(ticks);
    const FILETIME time = qel::TicksToFileTime(ticks);
    SYSTEMTIME local{};
    // Both conversions must report failure instead of producing a date, and every formatting path
    // must then give an empty text.
    EXPECT_FALSE(GetShownLocalTime(time, local));
    EXPECT_FALSE(FileTimeToStandardTime(time, local));
    // Both with and without the daylight-saving correction, since the correction shifts the value
    // by an offset as well.
    for (const bool dstCorrect : {true, false}) {
      EXPECT_EQ(Utf8(FormatTime(time, false, dstCorrect, kTimeDefaultFlags)), "");
    }
    EXPECT_EQ(Utf8(FormatDate(time, false, kDateStyleLong)), "");
  }
}

TEST_F(FrenchParis, ReadsTheFrenchSeparators) {
  // The separators come from the session locale: a colon between time fields and a comma as the
  // decimal mark.
  EXPECT_EQ(std::u16string(GetTimeSeparator()), u":");
  EXPECT_EQ(std::u16string(GetDecimalSeparator()), u",");
}

TEST(DateTimeLeanLocale, DayAndMonthStyleUsesTheLocalesDateSeparator) {
  // No zone is set, since only the stored fields of a LocalMoment are shown. German gives the dot
  // separator, with both fields kept two digits wide.
  ScopedSessionLocale german("de_DE.UTF-8");
  const FILETIME february8 = LocalMoment(2005, 2, 8);
  EXPECT_EQ(Utf8(FormatDate(february8, true, kDateStyleDayMonth)), "08.02");
  EXPECT_EQ(Utf8(FormatDate(february8, true, kDateStyleMonthDay)), "02.08");
}

// ---------------------------------------------------------------------------------------------
// Current time and days

TEST_F(FrenchParis, GetNowAsFileTimeReadsTheClock) {
  ScopedTestClock clock(MakeSystemTime(2025, 7, 1, 22, 30, 15, 500));  // 00:30 on the 2nd in Paris
  struct Case {
    bool local;
    bool dateOnly;
    std::string expected;
  };
  // With local false the UTC fields come back. With local true the Paris summer offset of two
  // hours turns 22:30 UTC on 1 July into 00:30 on the 2nd. dateOnly clears the time of day after
  // that conversion. The clock's 500 milliseconds are dropped in every case.
  const std::vector<Case> cases = {
      {false, false, "2025-07-01 22:30:15.000"},
      {false, true, "2025-07-01 00:00:00.000"},
      {true, false, "2025-07-02 00:30:15.000"},
      {true, true, "2025-07-02 00:00:00.000"},  // an activity's local day
  };
  for (const Case& c : cases) {
    FILETIME now{};
    GetNowAsFileTime(now, c.local, c.dateOnly);
    EXPECT_EQ(Text(now), c.expected) << "local " << c.local << " date only " << c.dateOnly;
  }
}

TEST_F(FrenchParis, IsSameDayFileTimeComparesTheDatesAsStored) {
  // Compares the calendar fields of the stored values with no zone conversion. A second before
  // midnight against the next midnight is not the same day, nor are equal day numbers in different
  // months.
  EXPECT_TRUE(IsSameDayFileTime(LocalMoment(2025, 3, 30, 0, 0), LocalMoment(2025, 3, 30, 23, 59, 59)));
  EXPECT_FALSE(IsSameDayFileTime(LocalMoment(2025, 3, 30, 23, 59, 59), LocalMoment(2025, 3, 31)));
  EXPECT_FALSE(IsSameDayFileTime(LocalMoment(2025, 3, 30), LocalMoment(2025, 4, 30)));
}

// Around the 23-hour day of 2025-03-30 and the 25-hour day of 2025-10-26 in Paris.
TEST_F(FrenchParis, IsSameDayAndIsNextDayFollowTheCalendar) {
  struct Moment {
    int year, month, day, hour, minute;
  };
  struct Case {
    Moment first;
    Moment second;
    bool sameDay;
    bool nextDay;
  };
  // Both times are built from Paris local fields. nextDay means the second time falls on the
  // calendar day after the first, whatever that day's length: 10-26 00:10 to 10-27 23:50 spans 48
  // h 40 min because of the extra hour, yet it is the next day. An earlier second time is never
  // the next day.
  const std::vector<Case> cases = {
      {{2025, 6, 10, 23, 30}, {2025, 6, 11, 0, 10}, false, true},
      {{2025, 6, 10, 8, 0}, {2025, 6, 10, 23, 0}, true, false},
      {{2025, 6, 11, 0, 10}, {2025, 6, 10, 23, 30}, false, false},  // the day before
      {{2025, 6, 10, 8, 0}, {2025, 6, 12, 8, 0}, false, false},
      {{2025, 12, 31, 23, 30}, {2026, 1, 1, 0, 10}, false, true},
      // Into and across the 23-hour day.
      {{2025, 3, 29, 23, 30}, {2025, 3, 30, 0, 10}, false, true},
      {{2025, 3, 29, 23, 30}, {2025, 3, 30, 10, 0}, false, true},
      {{2025, 3, 29, 23, 30}, {2025, 3, 30, 23, 50}, false, true},
      {{2025, 3, 30, 0, 10}, {2025, 3, 30, 23, 50}, true, false},
      {{2025, 3, 30, 0, 10}, {2025, 3, 31, 0, 5}, false, true},
      {{2025, 3, 30, 23, 50}, {2025, 3, 31, 0, 5}, false, true},
      // Into and across the 25-hour day.
      {{2025, 10, 25, 23, 30}, {2025, 10, 26, 0, 10}, false, true},
      {{2025, 10, 25, 23, 30}, {2025, 10, 26, 23, 50}, false, true},
      {{2025, 10, 26, 0, 10}, {2025, 10, 26, 23, 50}, true, false},
      {{2025, 10, 26, 0, 10}, {2025, 10, 27, 0, 5}, false, true},
      {{2025, 10, 26, 0, 10}, {2025, 10, 27, 23, 50}, false, true},
      {{2025, 10, 26, 23, 50}, {2025, 10, 28, 0, 5}, false, false},
  };
  for (const Case& c : cases) {
    const __time64_t t1 = LocalSeconds(c.first.year, c.first.month, c.first.day, c.first.hour, c.first.minute);
    const __time64_t t2 =
        LocalSeconds(c.second.year, c.second.month, c.second.day, c.second.hour, c.second.minute);
    const std::string name = std::to_string(c.first.month) + "-" + std::to_string(c.first.day) + " " +
                             std::to_string(c.first.hour) + "h -> " + std::to_string(c.second.month) + "-" +
                             std::to_string(c.second.day) + " " + std::to_string(c.second.hour) + "h";
    EXPECT_EQ(IsSameDay(t1, t2), c.sameDay) << name;
    EXPECT_EQ(IsNextDay(t1, t2), c.nextDay) << name;
  }
}

TEST_F(FrenchParis, IsNextDayIsFalseForTimesTheRunTimeCannotConvert) {
  // One day before 1970, which the run-time cannot convert: IsNextDay must answer false with it in
  // either position, and when both arguments are such times.
  const __time64_t before1970 = -86400;
  EXPECT_FALSE(IsNextDay(before1970, LocalSeconds(2025, 6, 10, 0, 0)));
  EXPECT_FALSE(IsNextDay(LocalSeconds(2025, 6, 10, 0, 0), before1970));
  EXPECT_FALSE(IsNextDay(before1970, before1970 - 86400));
}

TEST_F(FrenchParis, ReplaceDateKeepsTheWallClockTime) {
  ScopedTestClock clock(MakeSystemTime(2025, 1, 15, 12, 0));  // winter: UTC + 1 now
  const FILETIME july20 = LocalMoment(2025, 7, 20);         // a local day
  struct Case {
    FILETIME moment;
    bool isLocal;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {LocalMoment(2025, 1, 15, 14, 0, 5), true, "2025-07-20 14:00:05.000"},
      // 14:00 local, moved to the 20th: 14:00 summer time there.
      {MakeFileTime(MakeSystemTime(2025, 1, 15, 13, 0)), false, "2025-07-20 12:00:00.000"},
      // 00:30 local on the 16th is 23:30 UTC on the 15th; 00:30 summer time on the 20th.
      {MakeFileTime(MakeSystemTime(2025, 1, 15, 23, 30)), false, "2025-07-19 22:30:00.000"},
  };
  for (const Case& c : cases) {
    FILETIME moment = c.moment;
    // ReplaceDate changes moment in place and keeps its time of day; only the date of july20 is
    // taken.
    ReplaceDate(moment, c.isLocal, july20);
    EXPECT_EQ(Text(moment), c.expected) << Text(c.moment);
  }
}

// ---------------------------------------------------------------------------------------------
// Daylight-saving correction

TEST(DateTimeLeanTransition, GetTransitionDateTurnsRulesIntoDates) {
  struct Case {
    WORD month, weekday, week;
    int year;
    WORD expectedMonth, expectedDay;
  };
  // A rule gives a month, a weekday from 0 (Sunday) and a week from 1 to 5, where 5 means the last
  // such weekday. In April 2005 the Sundays are the 3rd, 10th, 17th and 24th, so week 5 gives the
  // 24th. Any field out of range gives month 0.
  const std::vector<Case> cases = {
      {4, 0, 5, 2005, 4, 24},   // the fifth Sunday would be 31 April
      {3, 0, 5, 2025, 3, 30},   // last Sunday of March
      {10, 0, 5, 2025, 10, 26},
      {4, 0, 1, 2025, 4, 6},    // first Sunday of April (Sydney)
      {10, 0, 1, 2025, 10, 5},
      {3, 0, 2, 2024, 3, 10},   // second Sunday of March
      {2, 4, 5, 2024, 2, 29},   // last Thursday of a leap February
      {2, 4, 5, 2025, 2, 27},
      {1, 6, 1, 2000, 1, 1},    // a first Saturday on the 1st
      {13, 0, 1, 2025, 0, 0},   // no such month
      {3, 7, 1, 2025, 0, 0},    // no such weekday
      {3, 0, 6, 2025, 0, 0},    // no such week
  };
  for (const Case& c : cases) {
    // The hour and minute must be copied unchanged. wYear stays 0 in the rule, so the year can
    // only come from the argument.
    SYSTEMTIME rule{};
    rule.wMonth = c.month;
    rule.wDayOfWeek = c.weekday;
    rule.wDay = c.week;
    rule.wHour = 2;
    rule.wMinute = 30;
    const SYSTEMTIME date = GetTransitionDate(rule, c.year);
    EXPECT_EQ(date.wMonth, c.expectedMonth) << c.year << "/" << c.month << " week " << c.week;
    if (c.expectedMonth != 0) {
      EXPECT_EQ(date.wYear, c.year);
      EXPECT_EQ(date.wDay, c.expectedDay) << c.year << "/" << c.month << " week " << c.week;
      EXPECT_EQ(date.wHour, 2);
      EXPECT_EQ(date.wMinute, 30);
    }
  }
}

struct BiasCase {
  const char* zone;
  FILETIME localTime;
  LONG bias;
};

TEST(DateTimeLeanTransition, GetBiasAtFollowsTheZonesRules) {
  // The clock is fixed in 2025, so the cases from 2006 and 1975 must use the rules of their own
  // year. The bias is in minutes against standard time: 0, -60 during daylight saving, -30 for a
  // half-hour shift.
  ScopedTestClock clock(MakeSystemTime(2025, 5, 1, 12, 0));
  // In the repeated autumn hour, local times up to 02:59:59 still count as summer time; 03:00 is
  // the first standard one.
  const std::vector<BiasCase> cases = {
      {"Europe/Paris", LocalMoment(2025, 1, 15, 12), 0},
      {"Europe/Paris", LocalMoment(2025, 7, 15, 12), -60},
      {"Europe/Paris", LocalMoment(2025, 3, 30, 1, 59, 59), 0},
      {"Europe/Paris", LocalMoment(2025, 3, 30, 2, 0), -60},  // a transition counts as passed
      {"Europe/Paris", LocalMoment(2025, 10, 26, 2, 59, 59), -60},
      {"Europe/Paris", LocalMoment(2025, 10, 26, 3, 0), 0},
      {"Australia/Sydney", LocalMoment(2025, 1, 15, 12), -60},
      {"Australia/Sydney", LocalMoment(2025, 7, 15, 12), 0},
      {"Australia/Sydney", LocalMoment(2025, 4, 6, 2, 59, 59), -60},
      {"Australia/Sydney", LocalMoment(2025, 4, 6, 3, 0), 0},
      {"Australia/Sydney", LocalMoment(2025, 10, 5, 1, 59, 59), 0},
      {"Australia/Sydney", LocalMoment(2025, 10, 5, 2, 0), -60},
      {"Australia/Sydney", LocalMoment(2025, 12, 31, 23, 59), -60},
      {"Asia/Tokyo", LocalMoment(2025, 7, 15, 12), 0},  // no daylight saving
      // Other years' rules: New York before 2007, France before 1976, and a half-hour shift.
      {"America/New_York", LocalMoment(2006, 3, 20, 12), 0},
      {"America/New_York", LocalMoment(2006, 4, 2, 3, 0), -60},
      {"America/New_York", LocalMoment(2006, 10, 29, 2, 0), 0},
      {"Europe/Paris", LocalMoment(1975, 7, 15, 12), 0},
      {"Australia/Lord_Howe", LocalMoment(2025, 1, 15, 12), -30},
      {"Australia/Lord_Howe", LocalMoment(2025, 7, 15, 12), 0},
  };
  for (const BiasCase& c : cases) {
    ScopedTestTimeZone zone(c.zone);
    EXPECT_EQ(GetBiasAt(c.localTime), c.bias) << c.zone << " " << Text(c.localTime);
  }
}

TEST(DateTimeLeanTransition, CorrectForDaylightSavingMovesToTheBiasOfTheDate) {
  struct Case {
    const char* zone;
    SYSTEMTIME utcNow;
    SYSTEMTIME time;
    bool direction;
    WORD hour, minute;
    WORD day = 0;  // 0: the day stays
  };
  const SYSTEMTIME parisWinter = MakeSystemTime(2025, 1, 15, 12, 0);
  const SYSTEMTIME parisSummer = MakeSystemTime(2025, 7, 15, 12, 0);
  // direction true moves the time by the bias now minus the bias at its date, and false moves it
  // the other way. In a Paris winter, July 14:00 gets 0 - (-60) = +60 minutes, giving 15:00, or
  // 13:00 with false. Equal biases leave the time alone, and a shift across midnight changes the
  // day too.
  const std::vector<Case> cases = {
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 7, 20, 14, 0), true, 15, 0},
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 7, 20, 14, 0), false, 13, 0},
      {"Europe/Paris", parisSummer, MakeSystemTime(2025, 1, 20, 14, 0), true, 13, 0},
      {"Europe/Paris", parisSummer, MakeSystemTime(2025, 1, 20, 14, 0), false, 15, 0},
      // Past midnight: the date follows.
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 7, 20, 23, 30), true, 0, 30, 21},
      {"Europe/Paris", parisSummer, MakeSystemTime(2025, 1, 20, 0, 30), true, 23, 30, 19},
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 7, 21, 0, 30), false, 23, 30, 20},
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 1, 20, 14, 0), true, 14, 0},  // same bias
      {"Europe/Paris", parisWinter, MakeSystemTime(2025, 1, 15, 14, 0), true, 14, 0},  // today
      // Southern zone: summer over the turn of the year.
      {"Australia/Sydney", MakeSystemTime(2025, 7, 15, 2, 0), MakeSystemTime(2025, 1, 20, 14, 0), true, 15, 0},
      {"Australia/Sydney", MakeSystemTime(2025, 1, 15, 2, 0), MakeSystemTime(2025, 7, 20, 14, 0), true, 13, 0},
      {"Australia/Sydney", MakeSystemTime(2025, 7, 15, 2, 0), MakeSystemTime(2025, 12, 20, 14, 0), true, 15, 0},
      {"Australia/Sydney", MakeSystemTime(2025, 7, 15, 2, 0), MakeSystemTime(2025, 6, 20, 14, 0), true, 14, 0},
  };
  for (const Case& c : cases) {
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(c.utcNow);
    SYSTEMTIME time = c.time;
    CorrectForDaylightSaving(time, c.direction);
    EXPECT_EQ(time.wHour, c.hour) << c.zone << " now " << Text(c.utcNow) << " time " << Text(c.time);
    EXPECT_EQ(time.wMinute, c.minute) << c.zone << " now " << Text(c.utcNow) << " time " << Text(c.time);
    EXPECT_EQ(time.wDay, c.day != 0 ? c.day : c.time.wDay);
  }
}

// A stored UTC moment is shown at the wall-clock time it had, whatever the season now.
TEST(DateTimeLeanTransition, FormatTimeCorrectsStoredTimesOfTheOtherSeason) {
  ScopedSessionLocale locale("fr_FR.UTF-8");
  struct Case {
    const char* zone;
    SYSTEMTIME utcNow;
    SYSTEMTIME utcMoment;
    std::u16string corrected;
    std::u16string uncorrected;
  };
  const std::vector<Case> cases = {
      // 14:00 summer time, seen in winter.
      {"Europe/Paris", MakeSystemTime(2025, 1, 15, 12, 0), MakeSystemTime(2025, 7, 15, 12, 0), u"14:00", u"13:00"},
      // 14:00 winter time, seen in summer.
      {"Europe/Paris", MakeSystemTime(2025, 7, 15, 12, 0), MakeSystemTime(2025, 1, 15, 13, 0), u"14:00", u"15:00"},
      // Sydney, 14:00 summer time (January) seen in winter, and 14:00 winter time seen in summer.
      {"Australia/Sydney", MakeSystemTime(2025, 7, 15, 2, 0), MakeSystemTime(2025, 1, 15, 3, 0), u"14:00", u"13:00"},
      {"Australia/Sydney", MakeSystemTime(2025, 1, 15, 2, 0), MakeSystemTime(2025, 7, 15, 4, 0), u"14:00", u"15:00"},
      // Same season: nothing to correct.
      {"Australia/Sydney", MakeSystemTime(2025, 1, 15, 2, 0), MakeSystemTime(2025, 2, 15, 3, 0), u"14:00", u"14:00"},
  };
  for (const Case& c : cases) {
    ScopedTestTimeZone zone(c.zone);
    ScopedTestClock clock(c.utcNow);
    // With the correction, the output is the wall clock of the moment's own season. Without it,
    // today's offset is used: 12:00 UTC in July shown with the one-hour winter offset gives 13:00
    // instead of 14:00.
    const FILETIME moment = MakeFileTime(c.utcMoment);
    EXPECT_EQ(Utf8(FormatTime(moment, false, true, kTimeDefaultFlags)), Utf8(c.corrected))
        << c.zone << " " << Text(c.utcMoment);
    EXPECT_EQ(Utf8(FormatTime(moment, false, false, kTimeDefaultFlags)), Utf8(c.uncorrected))
        << c.zone << " " << Text(c.utcMoment);
  }
}

}  // namespace
