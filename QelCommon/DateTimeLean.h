#pragma once
// Moments and days: the current time as a FILETIME, same-day and next-day tests, moving a moment
// to another date, the date and time texts of the user's locale under the program's date style
// and time flags, typed times, and the correction of displayed times for the daylight-saving
// period of their own date.
//
// Activities keep their start and end as UTC FILETIMEs and their day as the FILETIME of local
// midnight. An isLocal argument says whether a FILETIME already holds local wall-clock time
// (true) or UTC (false: converted with FileTimeToLocalFileTime, that is with the bias in effect
// now, before use). Where a UTC moment is shown, or a typed time stored, the daylight-saving
// correction below brings it to the true wall-clock time of that moment, as the zone database
// says for its date, whatever the season now.
//
// User-interface thread only: the locale separators are kept in process-wide buffers.

#include "QelCommon/StringLean.h"
#include "wince/CrtTime.h"
#include "wince/WinCETypes.h"

// Date styles (the DateFormat setting).
enum : int {
  kDateStyleShort = 0,
  kDateStyleLong = 1,
  kDateStyleDayMonth = 2,
  kDateStyleMonthDay = 3,
};

// Time flags (the TimeFormat setting, default 74 = 0x40 + 8 + 2).
enum : DWORD {
  kTimeStandard = 0x1,     // the locale's own time format; every other flag is ignored
  kTimeDefaultBit = 0x2,   // part of the default, no effect
  kTimeSeconds = 0x4,
  kTime24Hour = 0x8,       // "H"; without it a 12-hour clock ("h")
  kTime12HourNoMarker = 0x10,
  kTime12HourMarker = 0x20,  // " tt" appended
  kTimeTwoDigitHour = 0x40,
  kTimeDefaultFlags = 74,
};

// Now, milliseconds 0: local time (GetLocalTime) or UTC (GetSystemTime); with dateOnly the time
// of day is midnight. An activity's local day is (local, dateOnly), its start (UTC, not dateOnly).
void GetNowAsFileTime(FILETIME& fileTime, bool local, bool dateOnly);

// Equal year, month and day of the two FILETIMEs read as they are (no zone conversion).
bool IsSameDayFileTime(FILETIME a, FILETIME b);
// Two times in seconds since 1970 fall on the same local calendar day; a time the run time
// cannot convert counts as year, month and day 0.
bool IsSameDay(__time64_t t1, __time64_t t2);
// t2 falls on the local calendar day after t1's, however long t1's day is (23 or 25 hours on the
// days daylight saving starts or ends). False when either time cannot be converted.
bool IsNextDay(__time64_t t1, __time64_t t2);

// Keeps the wall-clock time of the moment and takes year, month and day from `date` (read as it
// is). A UTC moment is changed in its true local time and converted back by the offset of the
// new date. Left alone when a conversion fails.
void ReplaceDate(FILETIME& moment, bool isLocal, FILETIME date);

// The date in the user's locale: short date (style 0 and below, and any style above 3), long
// date (1), day and month "dd<sep>MM" (2), month and day "MM<sep>dd" (3); a UTC moment gives
// the date of its true local time. Empty on failure.
CStringLean FormatDate(FILETIME time, bool isLocal, int style);
CStringLean FormatDayName(FILETIME time, bool isLocal);    // "dddd"
CStringLean FormatMonthName(FILETIME time, bool isLocal);  // "MMMM"
CStringLean FormatYear(FILETIME time, bool isLocal);       // "yyyy"
// The time of day under the time flags above; with dstCorrect the local time is first corrected
// to the bias of its own date (CorrectForDaylightSaving, display). Empty on failure.
CStringLean FormatTime(FILETIME time, bool isLocal, bool dstCorrect, DWORD flags);

// The one conversion between a stored UTC time and the local wall-clock time the program shows
// for it (FormatTime with dstCorrect shows exactly this time): the true wall-clock time of the
// moment, by the zone database's offset at that moment, whatever the season now. False when it
// cannot be converted, as for a time beyond what a date holds (2^63 and above: another
// program's -1); the texts of such a time are empty.
bool GetShownLocalTime(FILETIME utc, SYSTEMTIME& local);
// The inverse, for a wall-clock time the user typed: the UTC time to store for it, by the zone
// database's offset at that date. Only the hour skipped and the hour repeated by a change name
// no single moment: a skipped time is read with the offset before the change, a repeated one as
// its first moment. False (and utc unchanged) when it cannot be converted.
bool ShownLocalTimeToFileTime(const SYSTEMTIME& local, FILETIME& utc);
// Every moment a local wall-clock time names, by the zone database's offsets at that date, the
// earliest first: one for an ordinary time, two for a time of the hour repeated when daylight
// saving ends, none for a time of the hour skipped when it starts. Answers their count.
int ShownLocalTimeMoments(const SYSTEMTIME& local, FILETIME (&moments)[2]);

// A time of day that belongs to no season (the hours of an hourly-rate exception) and its stored
// UTC form, converted both ways with the zone's standard offset, whatever the season now or of
// the stored date. False when it cannot be converted, as for a stored time beyond what a date
// holds or so near the top of that range that the offset carries it beyond.
bool StandardTimeToFileTime(const SYSTEMTIME& local, FILETIME& utc);
bool FileTimeToStandardTime(FILETIME utc, SYSTEMTIME& local);

// The locale's time and decimal separators, read once for the life of the process (again only
// while the reading gave nothing). Never null.
LPCWSTR GetTimeSeparator();
LPCWSTR GetDecimalSeparator();

// Regroups typed text into a time text: runs of digits are padded to an even length with a
// leading "0" and cut into pairs for hour, minute and second (further pairs are dropped); a lone
// hour gets "00" minutes; the pairs are joined by the time separator and followed by the last
// non-digit text typed ("9 pm" -> "09:00pm", "930" -> "09:30"). Text without digits comes back
// unchanged.
CStringLean NormalizeTimeEntry(const CStringLean& text);
// The half of the day the suffix of a typed time names: its first character, blanks skipped,
// is "a" (morning) or "p" (afternoon), in either case; any other suffix names none.
enum class DayHalfMarker { kNone, kMorning, kAfternoon };

// Reads a normalised time: two-digit hour 0-23, optional two-digit minute and second 0-59, and
// an optional "a"/"p" suffix (12-hour clock: 12 am is 0, a pm hour below 12 gets 12 added, an
// hour above 12 with either suffix fails). The outputs start at 0; false for invalid input.
bool ParseTime(const CStringLean& text, int& hour, int& minute, int& second);
// The same, also answering the half of the day the suffix named: without one ("9", "9h") the
// hour is read as it stands, and on a 12-hour clock it may name either half.
bool ParseTime(const CStringLean& text, int& hour, int& minute, int& second, DayHalfMarker& marker);

// The date in `year` of a day-in-month time-zone rule (month, weekday 0 = Sunday, week 1-5 where
// 5 is the last such weekday, time of day). A rule with a month, weekday or week out of range
// gives wMonth 0.
SYSTEMTIME GetTransitionDate(const SYSTEMTIME& rule, int year);
// The daylight or standard bias (minutes) in effect at a local wall-clock time, as the zone
// database says for that date (0 in standard time and for a zone without daylight saving). A
// time equal to a transition counts as after it.
LONG GetBiasAt(FILETIME localTime);
// Direction true (display): a local time converted from UTC with the bias in effect now
// (FileTimeToLocalFileTime) becomes the true wall-clock time of that moment. Direction false
// (entry): a typed wall-clock time becomes the local time that LocalFileTimeToFileTime, with the
// bias in effect now, turns into its true moment. The date moves with the time when the
// correction crosses midnight; a time that cannot be converted is left as it was.
void CorrectForDaylightSaving(SYSTEMTIME& time, bool direction);

namespace qel {

// Forgets the cached locale separators so that the next reading follows the session's locale
// again (tests that change the locale).
void ResetCachedLocaleSeparators();

}  // namespace qel
