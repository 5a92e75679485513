#include "QelCommon/DurationLean.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SessionLocale.h"

namespace {

using qel::test::ScopedSessionLocale;
using qel::test::Utf8;

// French session: ':' between parts, ',' before hundredths.
class FrenchDuration : public ::testing::Test {
 protected:
  std::string Format(LONG seconds, DWORD flags, int dayLength = 8) {
    return Utf8(FormatDuration(seconds, flags, dayLength, CStringLean(u"JP"), false));
  }

  ScopedSessionLocale locale_{"fr_FR.UTF-8"};
};

struct TextCase {
  LONG seconds;
  DWORD flags;
  int dayLength;
  const char* expected;
};

std::string Describe(const TextCase& c) {
  return std::to_string(c.seconds) + " s, flags " + std::to_string(c.flags) + ", day " +
         std::to_string(c.dayLength);
}

// The eight codes of the duration format dialog on its example, 5 h 39 min 46 s.
TEST_F(FrenchDuration, WritesTheDialogsEightCodes) {
  const std::vector<TextCase> cases = {
      {20386, 582, 8, "5:39"},
      {20386, 590, 8, "5:39:46"},
      {20386, 614, 8, "5 h, 39 min"},
      {20386, 622, 8, "5 h, 39 min, 46 s"},
      {20386, 1174, 8, "5,75"},
      {20386, 1182, 8, "5:39,75"},
      {20386, 1206, 8, "5,75 h"},
      {20386, 1214, 8, "5 h, 39,75 min"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Format(c.seconds, c.flags, c.dayLength), c.expected) << Describe(c);
  }
}

TEST_F(FrenchDuration, WritesEmptyNegativeRoundedAndDayDurations) {
  const std::vector<TextCase> cases = {
      // Empty leading parts are left out only with names.
      {0, 582, 8, "0:00"},
      {0, 614, 8, "0 min"},
      {45, 622, 8, "45 s"},
      {3600, 622, 8, "1 h, 0 min, 0 s"},
      // Truncation cuts the magnitude; no minus sign when the shown counts are 0.
      {-20386, 582, 8, "-5:39"},
      {-3599, 582, 8, "-0:59"},
      {-45, 582, 8, "0:00"},
      {-300, 1174, 8, "0,00"},
      {-20386, 1206, 8, "-5,75 h"},
      // Quarter rounding that reaches 60 minutes carries into the hours.
      {3590, 1174, 8, "1,00"},
      {3590, 1182, 8, "0:59,75"},
      {3599, 1182, 8, "1:00,00"},  // seconds carry into minutes, minutes into hours
      // Whole-minute rounding.
      {149, kDurationHours | kDurationMinutes | kDurationNearest | kDurationWhole, 8, "0:02"},
      {61, kDurationHours | kDurationMinutes | kDurationUp | kDurationWhole, 8, "0:02"},
      {3571, kDurationHours | kDurationMinutes | kDurationNearest | kDurationWhole, 8, "1:00"},
      // Minutes without hours do not carry.
      {3600, kDurationMinutes | kDurationWhole, 8, "60"},
      {7325, kDurationMinutes | kDurationSeconds | kDurationWhole, 8, "122:05"},
      // A day unit of 480 minutes.
      {86399, 0x227, 480, "2 JP, 7 h, 59 min"},
      {100000, 0x20F, 480, "3:03:46:40"},
      {57600, 0x221, 480, "2 JP"},
      {28790, kDurationDays | kDurationHours | kDurationNames | kDurationNearest | kDurationWhole, 480,
       "1 JP, 0 h"},  // 8 hours round to one more day
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Format(c.seconds, c.flags, c.dayLength), c.expected) << Describe(c);
  }
}

TEST_F(FrenchDuration, WriteBackGivesTheDurationTheTextShows) {
  struct Case {
    LONG seconds;
    DWORD flags;
    int dayLength;
    LONG shown;
  };
  const std::vector<Case> cases = {
      {20386, 582, 8, 20340},
      {20386, 590, 8, 20386},
      {20386, 1174, 8, 20700},   // 5 h + 75 hundredths of an hour
      {20386, 1182, 8, 20385},   // 5:39 + 75 hundredths of a minute
      {-20386, 582, 8, -20340},
      {3590, 1174, 8, 3600},
      {-45, 582, 8, 0},
      {86399, 0x227, 480, 86340},
      {100000, 0x20F, 480, 100000},
  };
  for (const Case& c : cases) {
    LONG seconds = c.seconds;
    FormatDuration(seconds, c.flags, c.dayLength, CStringLean(u"JP"), true);
    EXPECT_EQ(seconds, c.shown) << c.seconds << " s, flags " << c.flags;
    LONG untouched = c.seconds;
    FormatDuration(untouched, c.flags, c.dayLength, CStringLean(u"JP"), false);
    EXPECT_EQ(untouched, c.seconds);
  }
}

// Codes that divide by the day length or its fractions, with day lengths too short for them, of
// zero or below: no division by zero, and no day counted from a day unit of no length.
TEST_F(FrenchDuration, DayLengthsTooShortForTheCodeDivideNothing) {
  const DWORD dayHoursDecimal = kDurationDays | kDurationHours | kDurationDecimal | kDurationWhole;
  const DWORD dayHoursDecimalTenth =
      kDurationDays | kDurationHours | kDurationDecimal | kDurationNearest | kDurationTenth;
  const DWORD hoursQuarter = kDurationHours | kDurationNearest | kDurationQuarter;
  const DWORD dayHoursMinutes = kDurationDays | kDurationHours | kDurationMinutes | kDurationWhole;
  const std::vector<TextCase> cases = {
      {20386, dayHoursDecimal, 8, "42,00"},  // a day unit of 8 minutes has no hundredths
      {20386, dayHoursDecimal, 0, "0,00"},
      {20386, dayHoursDecimalTenth, 8, "42,00"},
      {20386, dayHoursDecimalTenth, -480, "0,00"},
      {20386, dayHoursDecimal, 480, "0,70"},  // 5.66 hours of an 8-hour day, whole hundredths
      {25140, hoursQuarter, 480, "6"},        // 6 h 59 min floored to quarters of 8 hours
      {25140, hoursQuarter, 3, "6"},          // a quarter of 3 minutes does not floor
      {25140, hoursQuarter, 0, "6"},
      {25140, hoursQuarter, -480, "6"},
      {20386, dayHoursMinutes, 0, "0:05:39"},
      {20386, dayHoursMinutes, -480, "0:05:39"},
      {0, dayHoursMinutes, 0, "0:00:00"},  // no day carried from zero hours of a zero-length day
      {20386, kDurationDays | kDurationNames | kDurationNearest | kDurationWhole, 0, "0 JP"},
      {20386, kDurationDays | kDurationWhole | kDurationUp, -1, "0"},
      // The dialog's codes ignore the day length.
      {20386, 582, 0, "5:39"},
      {20386, 1206, -480, "5,75 h"},
      {20386, 622, 1, "5 h, 39 min, 46 s"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Format(c.seconds, c.flags, c.dayLength), c.expected) << Describe(c);
  }
}

// Every combination of the thirteen flag bits with short, zero, negative and extreme day lengths
// and durations: the formatter must neither trap nor write a number below zero.
TEST_F(FrenchDuration, AnyFlagsAndDayLengthGiveAText) {
  const std::vector<int> dayLengths = {0, 1, 8, 59, 480, -1, -480, INT_MIN, INT_MAX};
  const std::vector<LONG> durations = {0, 1, 59, 3599, 20386, 86399, -20386, INT32_MAX, INT32_MIN};
  for (DWORD flags = 0; flags < 0x2000; ++flags) {
    for (int dayLength : dayLengths) {
      for (LONG seconds : durations) {
        LONG value = seconds;
        const std::string text =
            Utf8(FormatDuration(value, flags, dayLength, CStringLean(u"JP"), true));
        ASSERT_EQ(text.find('-', 1), std::string::npos)
            << seconds << " s, flags " << flags << ", day " << dayLength << ": " << text;
        if (value != 0) {
          ASSERT_EQ(value < 0, seconds < 0) << seconds << " s, flags " << flags << ", day " << dayLength;
        }
      }
    }
  }
}

TEST_F(FrenchDuration, FormatDurationTextUsesTheDayUnitOfTheResources) {
  EXPECT_EQ(Utf8(GetDayUnitText()), "JP");
  EXPECT_EQ(Utf8(FormatDurationText(57600, 0x221, 480, false)), "2 JP");
  EXPECT_EQ(Utf8(FormatDurationText(20386, kDurationDefaultFlags, 8, false)), "5:39");
}

}  // namespace
