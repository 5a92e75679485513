#pragma once
// Durations (an activity's length, the day's total, the examples of the format dialogs) are
// signed counts of seconds, written under one integer code, the duration flags. The code chooses
// the units shown (day unit, hours, minutes, seconds), how the smallest shown unit is rounded,
// whether it is written as hundredths of the next larger shown unit after the locale's decimal
// separator, and whether unit names are written.
//
// The day unit is `dayLength` minutes long. A day length of 0 or below counts no days, and a
// step or a fraction of the day unit that comes out as less than one minute or one hour is left
// out of the rounding, so no code and no day length ever divides by zero.

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

// Duration flags (the DurationFormat setting).
enum : DWORD {
  kDurationDays = 0x1,
  kDurationHours = 0x2,
  kDurationMinutes = 0x4,
  kDurationSeconds = 0x8,
  kDurationDecimal = 0x10,   // the smallest shown unit as hundredths of the next larger one
  kDurationNames = 0x20,     // unit names, parts joined by ", " instead of ":"
  kDurationTruncate = 0x40,  // drop the remainder below the smallest shown unit
  kDurationNearest = 0x80,   // round the smallest shown unit to the nearest step
  kDurationUp = 0x100,       // round it up to the next step
  kDurationWhole = 0x200,    // step: one whole unit
  kDurationQuarter = 0x400,  // step: a quarter of the next larger unit
  kDurationHalf = 0x800,     // step: a half of the next larger unit
  kDurationTenth = 0x1000,   // step: a tenth of the next larger unit
  kDurationDefaultFlags = 582,  // hours, minutes, truncate, whole: "5:39"
};

// The string resource 65012 ("JP"), loaded on first use and again while it is empty.
const CStringLean& GetDayUnitText();

// The text of `seconds` under the flags. With writeBack the seconds are replaced by the rounded
// duration the text shows.
CStringLean FormatDuration(LONG& seconds, DWORD flags, int dayLength, const CStringLean& dayUnitText,
                           bool writeBack);
// FormatDuration on a copy of the seconds, with the day unit text of the resources.
CStringLean FormatDurationText(LONG seconds, DWORD flags, int dayLength, bool writeBack);
