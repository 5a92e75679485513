#include "QelCommon/DateTimeLean.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "QelCommon/StringTokenizerLean.h"
#include "wince/Locale.h"
#include "wince/Time.h"
#include "wince/TimeZone.h"
#include "wince/WideText.h"

namespace {

constexpr int kFormatBufferLength = 255;
constexpr LPCWSTR kDigits = u"0123456789";
// The largest FILETIME a date holds (FileTimeToSystemTime refuses anything above).
constexpr ULONGLONG kLargestFileTime = static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max());

// A locale value kept for the life of the process; read again only while it is still empty
// (a value that does not fit the 5 characters stays empty).
struct CachedLocaleValue {
  LCTYPE type;
  WCHAR text[5];

  LPCWSTR Get() {
    if (text[0] == 0 && GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 5) == 0) {
      text[0] = 0;
    }
    return text;
  }
};

CachedLocaleValue gDateSeparator{LOCALE_SDATE, {}};
CachedLocaleValue gTimeSeparator{LOCALE_STIME, {}};
CachedLocaleValue gDecimalSeparator{LOCALE_SDECIMAL, {}};

// Local time converted with the bias in effect now, as the device converts.
bool ToLocalSystemTime(FILETIME time, bool isLocal, SYSTEMTIME& local) {
  FILETIME localTime = time;
  if (!isLocal && !FileTimeToLocalFileTime(&time, &localTime)) {
    return false;
  }
  return FileTimeToSystemTime(&localTime, &local) != FALSE;
}

// The date (and time) a moment has in its own season: a UTC moment in its true local time.
bool ToWallClock(FILETIME time, bool isLocal, SYSTEMTIME& local) {
  return isLocal ? FileTimeToSystemTime(&time, &local) != FALSE : GetShownLocalTime(time, local);
}

bool IsSameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

CStringLean DateText(const SYSTEMTIME& date, DWORD flags, LPCWSTR picture) {
  WCHAR buffer[kFormatBufferLength];
  if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, picture, buffer, kFormatBufferLength) == 0) {
    return CStringLean(u"");
  }
  return CStringLean(buffer);
}

CStringLean FormatDatePicture(FILETIME time, bool isLocal, LPCWSTR picture) {
  SYSTEMTIME local{};
  if (!ToWallClock(time, isLocal, local)) {
    return CStringLean(u"");
  }
  return DateText(local, 0, picture);
}

// The picture of the time flags: hour, quoted separator and minutes, optional seconds and marker.
CStringLean TimePicture(DWORD flags) {
  const bool hour24 = (flags & kTime24Hour) != 0;
  const bool twoDigits = (flags & kTimeTwoDigitHour) != 0;
  CStringLean picture(hour24 ? (twoDigits ? u"HH" : u"H") : (twoDigits ? u"hh" : u"h"));
  const CStringLean quotedSeparator = CStringLean(u"'") + CStringLean(GetTimeSeparator()) + CStringLean(u"'");
  picture.Append(quotedSeparator + CStringLean(u"mm"));
  if (flags & kTimeSeconds) {
    picture.Append(quotedSeparator + CStringLean(u"ss"));
  }
  if (flags & kTime12HourMarker) {
    picture.Append(CStringLean(u" tt"));
  }
  return picture;
}

// The local calendar date of a run-time time, or none when the run time cannot convert it.
std::optional<std::chrono::sys_days> LocalDateOf(__time64_t time) {
  struct tm local {};
  if (_localtime64_s(&local, &time) != 0) {
    return std::nullopt;
  }
  return std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) /
                               std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                               std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Sakamoto's method: 0 = Sunday.
int WeekdayOfFirst(int year, int month) {
  static constexpr int kMonthOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + kMonthOffsets[month - 1] + 1) % 7;
}

// The next run of digits of a typed time as a value when it has exactly two digits; -1 when
// there is no run or one of another length.
int ReadTwoDigits(CStringTokenizerLean& scanner, bool skipWhitespaceFirst) {
  CStringLean run;
  return scanner.ReadDigits(run, 0, skipWhitespaceFirst) == 2 ? static_cast<int>(run.ToInt()) : -1;
}

// A FILETIME count moved by an offset (ticks), when both it and the result lie within what a
// date holds; checked before the addition, since another program's records may hold any count
// (-1 would be carried round to 1601, a count near the top would overflow).
bool ShiftWithinDates(ULONGLONG ticks, LONGLONG offset, FILETIME& moved) {
  constexpr auto kLargest = static_cast<LONGLONG>(kLargestFileTime);
  if (ticks > kLargestFileTime) {
    return false;
  }
  const auto start = static_cast<LONGLONG>(ticks);
  if (offset > 0 ? start > kLargest - offset : start < -offset) {
    return false;
  }
  moved = qel::TicksToFileTime(static_cast<ULONGLONG>(start + offset));
  return true;
}

CStringLean ReadSuffix(CStringTokenizerLean& scanner, bool skipWhitespaceFirst) {
  CStringLean suffix;
  scanner.ReadUntilAny(suffix, kDigits, skipWhitespaceFirst);
  return suffix;
}

}  // namespace

namespace qel {

void ResetCachedLocaleSeparators() {
  gDateSeparator.text[0] = 0;
  gTimeSeparator.text[0] = 0;
  gDecimalSeparator.text[0] = 0;
}

}  // namespace qel

void GetNowAsFileTime(FILETIME& fileTime, bool local, bool dateOnly) {
  SYSTEMTIME now{};
  if (local) {
    GetLocalTime(&now);
  } else {
    GetSystemTime(&now);
  }
  if (dateOnly) {
    now.wHour = 0;
    now.wMinute = 0;
    now.wSecond = 0;
  }
  now.wMilliseconds = 0;
  SystemTimeToFileTime(&now, &fileTime);
}

bool IsSameDayFileTime(FILETIME a, FILETIME b) {
  SYSTEMTIME first{};
  SYSTEMTIME second{};
  FileTimeToSystemTime(&a, &first);
  FileTimeToSystemTime(&b, &second);
  return IsSameDate(first, second);
}

bool IsSameDay(__time64_t t1, __time64_t t2) {
  // A failed conversion counts as year, month and day 0 (the run time fills its fields with -1).
  const std::optional<std::chrono::sys_days> first = LocalDateOf(t1);
  const std::optional<std::chrono::sys_days> second = LocalDateOf(t2);
  if (!first || !second) {
    return !first && !second;
  }
  return *first == *second;
}

bool IsNextDay(__time64_t t1, __time64_t t2) {
  // Compared by calendar date rather than by adding 86400 seconds, which misses the next day
  // after a 25-hour day and jumps over it after a 23-hour one.
  const std::optional<std::chrono::sys_days> first = LocalDateOf(t1);
  const std::optional<std::chrono::sys_days> second = LocalDateOf(t2);
  return first && second && *first + std::chrono::days(1) == *second;
}

bool GetShownLocalTime(FILETIME utc, SYSTEMTIME& local) {
  const ULONGLONG ticks = qel::FileTimeToTicks(utc);
  const LONGLONG offset = static_cast<LONGLONG>(qel::UtcOffsetSecondsAt(ticks)) *
                          static_cast<LONGLONG>(qel::kTicksPerSecond);
  FILETIME wallClock{};
  return ShiftWithinDates(ticks, offset, wallClock) && FileTimeToSystemTime(&wallClock, &local) != FALSE;
}

bool ShownLocalTimeToFileTime(const SYSTEMTIME& local, FILETIME& utc) {
  FILETIME wallClock{};
  if (!SystemTimeToFileTime(&local, &wallClock)) {
    return false;
  }
  const ULONGLONG ticks = qel::LocalTicksToUtcTicks(qel::FileTimeToTicks(wallClock));
  if (ticks > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max())) {
    return false;  // before 1601 in UTC
  }
  utc = qel::TicksToFileTime(ticks);
  return true;
}

int ShownLocalTimeMoments(const SYSTEMTIME& local, FILETIME (&moments)[2]) {
  FILETIME wallClock{};
  if (!SystemTimeToFileTime(&local, &wallClock)) {
    return 0;
  }
  // A change of offset near the time lies between a day before and a day after it: each of the
  // two offsets names a moment when that moment really has it.
  const LONGLONG localTicks = static_cast<LONGLONG>(qel::FileTimeToTicks(wallClock));
  const LONGLONG day = static_cast<LONGLONG>(qel::kTicksPerDay);
  const LONGLONG second = static_cast<LONGLONG>(qel::kTicksPerSecond);
  int count = 0;
  for (const LONGLONG probe : {localTicks - day, localTicks + day}) {
    const LONGLONG offset = qel::UtcOffsetSecondsAt(static_cast<ULONGLONG>(std::max(probe, LONGLONG{0}))) * second;
    const LONGLONG moment = localTicks - offset;
    if (moment < 0 || qel::UtcOffsetSecondsAt(static_cast<ULONGLONG>(moment)) * second != offset ||
        (count == 1 && qel::FileTimeToTicks(moments[0]) == static_cast<ULONGLONG>(moment))) {
      continue;
    }
    moments[count++] = qel::TicksToFileTime(static_cast<ULONGLONG>(moment));
  }
  if (count == 2 && CompareFileTime(&moments[1], &moments[0]) < 0) {
    std::swap(moments[0], moments[1]);
  }
  return count;
}

namespace {

// The zone's standard offset (the bias of GetTimeZoneInformation, without daylight saving).
LONGLONG StandardOffsetTicks() {
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  return -static_cast<LONGLONG>(zone.Bias) * static_cast<LONGLONG>(qel::kTicksPerMinute);
}

}  // namespace

bool StandardTimeToFileTime(const SYSTEMTIME& local, FILETIME& utc) {
  FILETIME wallClock{};
  return SystemTimeToFileTime(&local, &wallClock) &&
         ShiftWithinDates(qel::FileTimeToTicks(wallClock), -StandardOffsetTicks(), utc);
}

bool FileTimeToStandardTime(FILETIME utc, SYSTEMTIME& local) {
  FILETIME wallClock{};
  return ShiftWithinDates(qel::FileTimeToTicks(utc), StandardOffsetTicks(), wallClock) &&
         FileTimeToSystemTime(&wallClock, &local) != FALSE;
}

void ReplaceDate(FILETIME& moment, bool isLocal, FILETIME date) {
  SYSTEMTIME local{};
  SYSTEMTIME newDate{};
  if (!ToWallClock(moment, isLocal, local) || !FileTimeToSystemTime(&date, &newDate)) {
    return;
  }
  local.wYear = newDate.wYear;
  local.wMonth = newDate.wMonth;
  local.wDay = newDate.wDay;
  FILETIME result{};
  if (isLocal ? SystemTimeToFileTime(&local, &result) : ShownLocalTimeToFileTime(local, result)) {
    moment = result;
  }
}

CStringLean FormatDate(FILETIME time, bool isLocal, int style) {
  SYSTEMTIME local{};
  if (!ToWallClock(time, isLocal, local)) {
    return CStringLean(u"");
  }
  const CStringLean separator(gDateSeparator.Get());
  switch (style) {
    case kDateStyleLong:
      return DateText(local, DATE_LONGDATE, nullptr);
    case kDateStyleDayMonth:
      return DateText(local, 0, (CStringLean(u"dd") + separator + CStringLean(u"MM")).GetBuffer());
    case kDateStyleMonthDay:
      return DateText(local, 0, (CStringLean(u"MM") + separator + CStringLean(u"dd")).GetBuffer());
    default:  // short, below 0 counted as 0; the settings never hold a style above 3
      return DateText(local, DATE_SHORTDATE, nullptr);
  }
}

CStringLean FormatDayName(FILETIME time, bool isLocal) {
  return FormatDatePicture(time, isLocal, u"dddd");
}

CStringLean FormatMonthName(FILETIME time, bool isLocal) {
  return FormatDatePicture(time, isLocal, u"MMMM");
}

CStringLean FormatYear(FILETIME time, bool isLocal) {
  return FormatDatePicture(time, isLocal, u"yyyy");
}

CStringLean FormatTime(FILETIME time, bool isLocal, bool dstCorrect, DWORD flags) {
  SYSTEMTIME local{};
  const bool converted = !isLocal && dstCorrect ? GetShownLocalTime(time, local) : ToLocalSystemTime(time, isLocal, local);
  if (!converted) {
    return CStringLean(u"");
  }
  if (isLocal && dstCorrect) {
    CorrectForDaylightSaving(local, true);
  }
  const CStringLean picture = (flags & kTimeStandard) ? CStringLean() : TimePicture(flags);
  WCHAR buffer[kFormatBufferLength];
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, picture.IsNull() ? nullptr : picture.GetBuffer(),
                     buffer, kFormatBufferLength) == 0) {
    return CStringLean(u"");
  }
  return CStringLean(buffer);
}

LPCWSTR GetTimeSeparator() { return gTimeSeparator.Get(); }

LPCWSTR GetDecimalSeparator() { return gDecimalSeparator.Get(); }

CStringLean NormalizeTimeEntry(const CStringLean& text) {
  CStringTokenizerLean scanner(text.GetBuffer());
  CStringLean parts[3];
  int partCount = 0;
  CStringLean suffix;
  while (scanner.HasMore()) {
    CStringLean run;
    const int length = scanner.ReadDigits(run, 0, true);
    if (length == 0) {
      break;
    }
    if (length % 2 != 0) {
      run = CStringLean(u"0") + run;
    }
    for (int pair = 0; pair + 2 <= run.GetLength() && partCount < 3; pair += 2) {
      const WCHAR digits[3] = {run.GetBuffer()[pair], run.GetBuffer()[pair + 1], 0};
      parts[partCount++] = CStringLean(digits);
    }
    suffix = ReadSuffix(scanner, true);
  }
  if (partCount == 0) {
    return text;
  }
  if (partCount == 1) {
    parts[partCount++] = CStringLean(u"00");
  }
  CStringLean result(parts[0]);
  const CStringLean separator(GetTimeSeparator());
  for (int i = 1; i < partCount; ++i) {
    result.Append(separator + parts[i]);
  }
  result.Append(suffix);
  return result;
}

bool ParseTime(const CStringLean& text, int& hour, int& minute, int& second) {
  DayHalfMarker marker = DayHalfMarker::kNone;
  return ParseTime(text, hour, minute, second, marker);
}

bool ParseTime(const CStringLean& text, int& hour, int& minute, int& second, DayHalfMarker& marker) {
  marker = DayHalfMarker::kNone;
  hour = 0;
  minute = 0;
  second = 0;
  CStringTokenizerLean scanner(text.GetBuffer());
  const int hourValue = ReadTwoDigits(scanner, true);
  if (hourValue < 0 || hourValue > 23) {
    return false;
  }
  hour = hourValue;
  CStringLean suffix = ReadSuffix(scanner, false);
  int* const smallerUnits[] = {&minute, &second};
  for (int* unit : smallerUnits) {
    const int value = ReadTwoDigits(scanner, false);
    if (value < 0) {
      break;  // no further run, or one of another length: the reading ends
    }
    if (value > 59) {
      return false;
    }
    *unit = value;
    suffix = ReadSuffix(scanner, false);
  }
  suffix.TrimLeft(u" \t\n\r");
  const WCHAR letter = towlower(suffix.GetBuffer()[0]);
  if (letter != u'a' && letter != u'p') {
    return true;
  }
  if (hour > 12) {
    return false;
  }
  if (letter == u'a' && hour == 12) {
    hour = 0;
  } else if (letter == u'p' && hour < 12) {
    hour += 12;
  }
  marker = letter == u'a' ? DayHalfMarker::kMorning : DayHalfMarker::kAfternoon;
  return true;
}

SYSTEMTIME GetTransitionDate(const SYSTEMTIME& rule, int year) {
  SYSTEMTIME date = rule;
  date.wYear = static_cast<WORD>(year);
  const int month = rule.wMonth;
  if (month < 1 || month > 12 || rule.wDayOfWeek > 6 || rule.wDay < 1 || rule.wDay > 5) {
    date.wMonth = 0;
    return date;
  }
  int day = 1 + (rule.wDayOfWeek - WeekdayOfFirst(year, month) + 7) % 7;
  day += (rule.wDay - 1) * 7;
  if (day > DaysInMonth(year, month)) {
    day -= 7;
  }
  date.wDay = static_cast<WORD>(day);
  return date;
}

LONG GetBiasAt(FILETIME localTime) {
  const ULONGLONG moment = qel::LocalTicksToUtcTicks(qel::FileTimeToTicks(localTime));
  return -qel::DaylightSavingSecondsAt(moment) / 60;
}

void CorrectForDaylightSaving(SYSTEMTIME& time, bool direction) {
  // The device converts with the bias in effect now; the zone database knows the bias of the
  // moment's own date, in any year and for any shift.
  FILETIME given{};
  if (!SystemTimeToFileTime(&time, &given)) {
    return;
  }
  FILETIME moment{};
  SYSTEMTIME corrected{};
  if (direction) {
    if (!LocalFileTimeToFileTime(&given, &moment) || !GetShownLocalTime(moment, corrected)) {
      return;
    }
  } else {
    FILETIME local{};
    if (!ShownLocalTimeToFileTime(time, moment) || !FileTimeToLocalFileTime(&moment, &local) ||
        !FileTimeToSystemTime(&local, &corrected)) {
      return;
    }
  }
  time = corrected;
}
