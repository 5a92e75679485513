// Stored UTC moments shown, and typed wall-clock times stored, as the true local time of the
// moment in the user's zone, from 1970 to 2037, whatever the season of the clock. The answers
// are checked against the C library's own conversions (localtime_r and mktime with TZ), over
// zones with northern and southern seasons, rules that changed over the years and a 30-minute
// shift, with the clock in either season.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/Job.h"
#include "SessionLocale.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace {

using qel::test::LocalSeconds;
using qel::test::MakeSystemTime;
using qel::test::ScopedSessionLocale;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;
using qel::test::Utf8;
using qel::test::WallClockFields;

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2037;
constexpr DWORD kClockWithSeconds = kTime24Hour | kTimeTwoDigitHour | kTimeSeconds;

const char* const kZones[] = {"Europe/Paris", "America/New_York", "Australia/Lord_Howe",
                              "Pacific/Auckland"};

struct Clock {
  const char* name;
  SYSTEMTIME utc;
};

// The clock in January and in July: one of them is summer time in every zone above.
const Clock kClocks[] = {{"January clock", MakeSystemTime(2025, 1, 15, 12)},
                         {"July clock", MakeSystemTime(2025, 7, 15, 12)}};

FILETIME FromUnix(std::time_t seconds) {
  return qel::TicksToFileTime(qel::kUnixEpochTicks +
                              static_cast<ULONGLONG>(seconds) * qel::kTicksPerSecond);
}

// The C library's local time of a moment.
struct tm LibraryLocal(std::time_t moment) {
  struct tm local {};
  tzset();
  localtime_r(&moment, &local);
  return local;
}

bool SameWallClock(const struct tm& a, const struct tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The C library's moment of a local wall-clock time; false for a time of the skipped hour or of
// the repeated hour of a change, the only ones that name no single moment.
bool LibraryMoment(const struct tm& wallClock, std::time_t& moment) {
  struct tm fields = wallClock;
  fields.tm_isdst = -1;
  tzset();
  moment = mktime(&fields);
  if (!SameWallClock(LibraryLocal(moment), wallClock)) {
    return false;  // skipped
  }
  for (const std::time_t shift : {-3600, -1800, 1800, 3600}) {
    if (SameWallClock(LibraryLocal(moment + shift), wallClock)) {
      return false;  // repeated
    }
  }
  return true;
}

std::string ClockText(const struct tm& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string DateText(const struct tm& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return text;
}

std::string Describe(std::time_t moment) {
  const struct tm local = LibraryLocal(moment);
  return DateText(local) + " " + ClockText(local) + " (" + std::to_string(moment) + ")";
}

SYSTEMTIME SystemTimeOf(const struct tm& t) {
  return MakeSystemTime(static_cast<WORD>(t.tm_year + 1900), static_cast<WORD>(t.tm_mon + 1),
                        static_cast<WORD>(t.tm_mday), static_cast<WORD>(t.tm_hour),
                        static_cast<WORD>(t.tm_min), static_cast<WORD>(t.tm_sec));
}

// Moments of every year: within an hour of midnight and at noon in the middle of each month,
// and every 20 minutes over the six hours around each change of the zone's offset.
std::vector<std::time_t> SampleMoments() {
  std::vector<std::time_t> moments;
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (const auto& [hour, minute] : {std::pair{0, 10}, {0, 45}, {12, 0}, {23, 20}, {23, 50}}) {
        std::time_t moment = 0;
        if (LibraryMoment(WallClockFields(year, month, 15, hour, minute), moment)) {
          moments.push_back(moment);
        }
      }
    }
    const std::time_t first = LocalSeconds(year, 1, 1, 12);
    for (int day = 0; day < 366; ++day) {
      const std::time_t from = first + day * 86400;
      if (LibraryLocal(from).tm_gmtoff == LibraryLocal(from + 86400).tm_gmtoff) {
        continue;
      }
      std::time_t change = from;  // the first moment of the new offset
      for (std::time_t step = 86400; step > 0; step /= 2) {
        if (LibraryLocal(change + step).tm_gmtoff == LibraryLocal(from).tm_gmtoff) {
          change += step;
        }
      }
      for (std::time_t offset = -3 * 3600; offset <= 3 * 3600; offset += 1200) {
        moments.push_back(change + 1 + offset);
      }
    }
  }
  return moments;
}

class TrueLocalTime : public ::testing::Test {
 protected:
  // Runs the check for every zone and clock; a check answers a failure text, or "".
  void ForEveryZoneAndClock(const std::function<std::string(std::time_t)>& check) {
    for (const char* zoneName : kZones) {
      ScopedTestTimeZone zone(zoneName);
      const std::vector<std::time_t> moments = SampleMoments();
      for (const Clock& clock : kClocks) {
        ScopedTestClock testClock(clock.utc);
        std::vector<std::string> failures;
        for (const std::time_t moment : moments) {
          const std::string failure = check(moment);
          if (!failure.empty()) {
            failures.push_back(Describe(moment) + ": " + failure);
          }
        }
        EXPECT_TRUE(failures.empty())
            << zoneName << ", " << clock.name << ": " << failures.size() << " of "
            << moments.size() << " moments wrong, first: " << failures.front();
      }
    }
  }

  ScopedSessionLocale locale_{"fr_FR.UTF-8"};
};

TEST_F(TrueLocalTime, StoredMomentsShowTheirOwnWallClockTimeAndDate) {
  ForEveryZoneAndClock([](std::time_t moment) -> std::string {
    const struct tm expected = LibraryLocal(moment);
    const FILETIME utc = FromUnix(moment);
    const std::string time = Utf8(FormatTime(utc, false, true, kClockWithSeconds));
    const std::string date = Utf8(FormatDate(utc, false, kDateStyleShort));
    if (time != ClockText(expected) || date != DateText(expected)) {
      return "shown as " + date + " " + time;
    }
    return "";
  });
}

TEST_F(TrueLocalTime, TypedWallClockTimesAreStoredAsTheirMoment) {
  // The entry side of the correction, then the device's conversion with the bias now.
  ForEveryZoneAndClock([](std::time_t moment) -> std::string {
    std::time_t single = 0;
    if (!LibraryMoment(LibraryLocal(moment), single)) {
      return "";  // a time of the repeated hour names two moments
    }
    SYSTEMTIME typed = SystemTimeOf(LibraryLocal(moment));
    CorrectForDaylightSaving(typed, false);
    FILETIME local{};
    FILETIME utc{};
    if (!SystemTimeToFileTime(&typed, &local) || !LocalFileTimeToFileTime(&local, &utc)) {
      return "not converted";
    }
    const FILETIME expected = FromUnix(moment);
    return CompareFileTime(&utc, &expected) == 0 ? "" : "stored at another moment";
  });
}

TEST_F(TrueLocalTime, AWallClockTimeNamesItsMomentsEarliestFirst) {
  // Two moments exactly for a time of the repeated hour, none only for one of the skipped hour.
  ForEveryZoneAndClock([](std::time_t moment) -> std::string {
    const struct tm local = LibraryLocal(moment);
    const SYSTEMTIME wallClock = SystemTimeOf(local);
    FILETIME moments[2]{};
    const int count = ShownLocalTimeMoments(wallClock, moments);
    std::time_t single = 0;
    if (count != (LibraryMoment(local, single) ? 1 : 2)) {
      return std::to_string(count) + " moments";
    }
    if (count == 2 && CompareFileTime(&moments[0], &moments[1]) >= 0) {
      return "not earliest first";
    }
    const FILETIME expected = FromUnix(moment);
    bool found = false;
    for (int i = 0; i < count; ++i) {
      SYSTEMTIME shown{};
      if (!GetShownLocalTime(moments[i], shown) || shown.wDay != wallClock.wDay || shown.wHour != wallClock.wHour ||
          shown.wMinute != wallClock.wMinute || shown.wSecond != wallClock.wSecond) {
        return "a moment of another wall-clock time";
      }
      found = found || CompareFileTime(&moments[i], &expected) == 0;
    }
    if (!found) {
      return "not among its moments";
    }
    return "";
  });
}

TEST_F(TrueLocalTime, AnActivitysTimesGoToTheFrameworksTimeAndBackUnmoved) {
  ForEveryZoneAndClock([](std::time_t moment) -> std::string {
    CJob job(false);
    job.SetStart(FromUnix(moment));
    job.SetEnd(FromUnix(moment + 3600));
    if (job.GetStartTime() != moment || job.GetEndTime() != moment + 3600) {
      return "framework time " + std::to_string(job.GetStartTime());
    }
    CJob copy(false);
    copy.SetStartTime(job.GetStartTime());
    copy.SetEndTime(job.GetEndTime());
    const FILETIME start = copy.GetStart();
    const FILETIME end = copy.GetEnd();
    const FILETIME expectedStart = job.GetStart();
    const FILETIME expectedEnd = job.GetEnd();
    if (CompareFileTime(&start, &expectedStart) != 0 || CompareFileTime(&end, &expectedEnd) != 0) {
      return "moved on the way back";
    }
    return "";
  });
}

// Now's wall-clock time moved to a day of the other season stays that wall-clock time.
TEST_F(TrueLocalTime, ReplaceDateKeepsTheWallClockTimeOnADayOfTheOtherSeason) {
  for (const char* zoneName : kZones) {
    ScopedTestTimeZone zone(zoneName);
    for (const Clock& clock : kClocks) {
      ScopedTestClock testClock(clock.utc);
      FILETIME now{};
      GetNowAsFileTime(now, false, false);
      const struct tm nowLocal = LibraryLocal(static_cast<std::time_t>(_time64(nullptr)));
      for (int year : {1975, 2006, 2025, 2037}) {
        for (int month = 1; month <= 12; ++month) {
          struct tm wanted = nowLocal;
          wanted.tm_year = year - 1900;
          wanted.tm_mon = month - 1;
          wanted.tm_mday = 20;
          std::time_t expected = 0;
          if (!LibraryMoment(wanted, expected)) {
            continue;
          }
          FILETIME moment = now;
          ReplaceDate(moment, false, qel::test::MakeFileTime(MakeSystemTime(
                                         static_cast<WORD>(year), static_cast<WORD>(month), 20)));
          const FILETIME expectedUtc = FromUnix(expected);
          EXPECT_EQ(CompareFileTime(&moment, &expectedUtc), 0)
              << zoneName << ", " << clock.name << ": " << DateText(wanted) << " "
              << ClockText(wanted);
        }
      }
    }
  }
}

}  // namespace
