#include "app/dialogs/JobTimeEntry.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "wince/Time.h"
#include "wince/TimeZone.h"

namespace {

constexpr LPCWSTR kBlanks = u" \t\r\n";
constexpr int kHalfDayHours = 12;
// A spin step lands in the hour skipped by the change to summer time at most once in a row;
// the bound only guards against a zone the database describes oddly.
constexpr int kMaxSkippedSteps = 60;

bool IsBefore(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) < 0; }

std::chrono::sys_days DateOf(const SYSTEMTIME& time) {
  return std::chrono::sys_days(std::chrono::year(time.wYear) / std::chrono::month(time.wMonth) /
                               std::chrono::day(time.wDay));
}

void SetDate(SYSTEMTIME& time, std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd(date);
  time.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  time.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
}

// The local calendar date the program shows for a stored time.
std::optional<std::chrono::sys_days> ShownDate(const FILETIME& utc) {
  SYSTEMTIME local{};
  if (!GetShownLocalTime(utc, local)) {
    return std::nullopt;
  }
  return DateOf(local);
}

bool OnSameShownDate(const FILETIME& a, const FILETIME& b) {
  const auto first = ShownDate(a);
  const auto second = ShownDate(b);
  return first && second && *first == *second;
}

// The activity has ended on the local calendar day after the one it started on.
bool EndsOnNextDay(const CJobLean& job) {
  if (job.IsRunning()) {
    return false;
  }
  const auto start = ShownDate(job.GetStart());
  const auto end = ShownDate(job.GetEnd());
  return start && end && *start + std::chrono::days(1) == *end;
}

CStringLean Trimmed(CStringLean text) {
  text.Trim(kBlanks);
  return text;
}

// The length of the text up to the first occurrence of the separator at or after `from`, or the
// whole text's.
int PartEnd(const CStringLean& text, const CStringLean& separator, int from) {
  const int found = separator.GetLength() == 0 ? -1 : text.Right(text.GetLength() - from).Find(separator);
  return found < 0 ? text.GetLength() : from + found;
}

int Wrapped(int value, int step, int range) { return (value + step + range) % range; }

// An hour of 24 or more lies on the next day (the reading 12 hours after a typed 12 o'clock).
SYSTEMTIME WallClock(std::chrono::sys_days date, int hour, int minute, int second) {
  SYSTEMTIME time{};
  SetDate(time, date + std::chrono::days(hour / 24));
  time.wHour = static_cast<WORD>(hour % 24);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

// The moments a wall-clock time names, the earliest first; a time of the hour skipped by the
// change to summer time names the moment the offset before the change gives it.
std::vector<FILETIME> Moments(const SYSTEMTIME& wallClock) {
  FILETIME moments[2]{};
  const int count = ShownLocalTimeMoments(wallClock, moments);
  if (count > 0) {
    return {moments, moments + count};
  }
  FILETIME skipped{};
  return ShownLocalTimeToFileTime(wallClock, skipped) ? std::vector<FILETIME>{skipped} : std::vector<FILETIME>{};
}

int OffsetAt(const FILETIME& utc) { return qel::UtcOffsetSecondsAt(qel::FileTimeToTicks(utc)); }

ULONGLONG Distance(const FILETIME& a, const FILETIME& b) {
  const ULONGLONG first = qel::FileTimeToTicks(a);
  const ULONGLONG second = qel::FileTimeToTicks(b);
  return first > second ? first - second : second - first;
}

void StepPart(SYSTEMTIME& time, int part, int step) {
  switch (part) {
    case 0:
      time.wHour = static_cast<WORD>(Wrapped(time.wHour, step, 24));
      break;
    case 1:
      time.wMinute = static_cast<WORD>(Wrapped(time.wMinute, step, 60));
      break;
    default:
      time.wSecond = static_cast<WORD>(Wrapped(time.wSecond, step, 60));
      break;
  }
}

// Reads a typed time. False for an empty or invalid text.
bool ReadTypedTime(const CStringLean& text, int& hour, int& minute, int& second, DayHalfMarker& marker) {
  const CStringLean normalized = Trimmed(NormalizeTimeEntry(Trimmed(text)));
  return normalized.GetLength() > 0 && ParseTime(normalized, hour, minute, second, marker);
}

}  // namespace

CJobTimeEntry::CJobTimeEntry(CJobLean* job, const CJobListLean* dayList, int index, DWORD timeFlags)
    : m_job(job), m_dayList(dayList), m_index(index), m_timeFlags(timeFlags) {
  m_initialStart = FormatStored(m_job->GetStart());
  m_initialEnd = m_job->IsRunning() ? CStringLean(u"") : FormatStored(m_job->GetEnd());
  m_initialNextDay = EndsOnNextDay(*m_job);
  const bool startHidden = m_initialStart.GetLength() == 0;
  const bool endHidden = m_initialEnd.GetLength() == 0 && !m_job->IsRunning();
  m_shown[static_cast<int>(Field::kStart)] = {m_initialStart, m_job->GetStart(), OffsetAt(m_job->GetStart()),
                                              startHidden};
  m_shown[static_cast<int>(Field::kEnd)] = {m_initialEnd, m_job->GetEnd(), OffsetAt(m_job->GetEnd()), endHidden};
}

bool CJobTimeEntry::IsTwelveHourClock() const {
  return (m_timeFlags & kTimeStandard) == 0 && (m_timeFlags & kTime24Hour) == 0;
}

CStringLean CJobTimeEntry::FormatStored(const FILETIME& utc) const { return FormatTime(utc, false, true, m_timeFlags); }

std::optional<std::chrono::sys_days> CJobTimeEntry::ListedDate() const {
  SYSTEMTIME day{};
  const FILETIME localDay = m_job->GetLocalDay();
  if (!FileTimeToSystemTime(&localDay, &day)) {
    return std::nullopt;
  }
  return DateOf(day);
}

const CJobLean* CJobTimeEntry::Previous() const {
  return m_dayList != nullptr && m_index > 0 ? m_dayList->GetAt(m_index - 1) : nullptr;
}

bool CJobTimeEntry::IsLast() const { return m_dayList != nullptr && m_index == m_dayList->GetCount() - 1; }

bool CJobTimeEntry::IsNewDayCheckEnabled(bool nextDayLocked, const CStringLean& endText) const {
  if (nextDayLocked) {
    return true;
  }
  const int count = m_dayList != nullptr ? m_dayList->GetCount() : 0;
  if (count == 0) {
    return false;
  }
  const CJobLean* next = m_index >= 0 ? m_dayList->GetAt(m_index + 1) : nullptr;
  if (next != nullptr && EndsOnNextDay(*next)) {
    return true;
  }
  if (!IsLast()) {
    return false;
  }
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!ParseTime(NormalizeTimeEntry(endText), hour, minute, second)) {
    return false;
  }
  // The day itself began on this activity's date: compared as local dates, so that it holds near
  // midnight in every zone.
  return OnSameShownDate(m_dayList->GetAt(0)->GetStart(), m_job->GetStart());
}

int CJobTimeEntry::GetCaretField(const CStringLean& text, int caret) {
  const CStringLean separator(GetTimeSeparator());
  const int firstEnd = PartEnd(text, separator, 0);
  if (caret <= firstEnd) {
    return 0;
  }
  const int secondStart = std::min(text.GetLength(), firstEnd + separator.GetLength());
  return caret <= PartEnd(text, separator, secondStart) ? 1 : 2;
}

bool CJobTimeEntry::Choose(std::chrono::sys_days date, const std::vector<int>& hours, int minute, int second,
                           const std::optional<Limits>& limits, FILETIME& time) {
  std::vector<FILETIME> readings;  // in time order: the hours come earliest first
  for (const int hour : hours) {
    const std::vector<FILETIME> moments = Moments(WallClock(date, hour, minute, second));
    readings.insert(readings.end(), moments.begin(), moments.end());
  }
  if (readings.empty()) {
    return false;
  }
  time = readings.front();
  if (limits && IsBefore(time, limits->shiftBefore)) {
    const auto later = std::find_if(readings.begin() + 1, readings.end(),
                                    [&limits](const FILETIME& reading) { return !IsBefore(reading, limits->notBefore); });
    if (later != readings.end()) {
      time = *later;
    }
  }
  return true;
}

bool CJobTimeEntry::ReadTyped(const CStringLean& text, std::chrono::sys_days date, const std::optional<Limits>& limits,
                              FILETIME& time) const {
  int hour = 0;
  int minute = 0;
  int second = 0;
  DayHalfMarker marker = DayHalfMarker::kNone;
  if (!ReadTypedTime(text, hour, minute, second, marker)) {
    return false;
  }
  // On a 12-hour clock an hour without "a" or "p", whatever else follows it ("9h"), names its
  // wall-clock time and the one 12 hours later: 12 names noon, then the next midnight.
  std::vector<int> hours{hour};
  if (IsTwelveHourClock() && marker == DayHalfMarker::kNone && hour <= kHalfDayHours) {
    hours.push_back(hour + kHalfDayHours);
  }
  return Choose(date, hours, minute, second, limits, time);
}

bool CJobTimeEntry::ReadStart(const Fields& fields, FILETIME& start) const {
  const ShownTime& shown = m_shown[static_cast<int>(Field::kStart)];
  if (!fields.startEdited || fields.startText == shown.text) {
    start = shown.time;
    return true;
  }
  // On the date the field's time lies on: the activity's day, or the next one for an activity
  // that began after midnight and is listed on the day before.
  const auto date = shown.hidden ? ListedDate() : ShownDate(shown.time);
  const CJobLean* previous = Previous();
  std::optional<Limits> limits;
  if (previous != nullptr) {
    limits = Limits{previous->GetEnd(), previous->GetStart()};
  }
  return date && ReadTyped(fields.startText, *date, limits, start);
}

bool CJobTimeEntry::ReadEnd(const Fields& fields, const FILETIME& start, FILETIME& end, bool& running) const {
  const ShownTime& shown = m_shown[static_cast<int>(Field::kEnd)];
  const bool shownText = fields.endText == shown.text;
  if (!fields.endEdited || (shownText && (fields.newDay == m_initialNextDay || shown.hidden))) {
    running = shown.text.GetLength() == 0 && m_job->IsRunning();
    end = running ? m_job->GetEnd() : shown.time;
    return shown.text.GetLength() > 0 || running || shown.hidden;
  }
  if (Trimmed(fields.endText).GetLength() == 0) {
    // Only the day's last activity may run again.
    running = IsLast();
    return running;
  }
  running = false;
  const auto startDate = ShownDate(start);
  if (!startDate) {
    return false;
  }
  const std::chrono::sys_days date = *startDate + std::chrono::days(fields.newDay ? 1 : 0);
  const Limits limits{start, start};
  if (!shownText) {
    return ReadTyped(fields.endText, date, limits, end);
  }
  // The field's time of day, on the date "Nouveau jour" now gives.
  SYSTEMTIME shownTime{};
  return GetShownLocalTime(shown.time, shownTime) &&
         Choose(date, {shownTime.wHour}, shownTime.wMinute, shownTime.wSecond, limits, end);
}

FILETIME CJobTimeEntry::SpinOrigin(Field field, const Fields& fields) const {
  const bool isStart = field == Field::kStart;
  const CStringLean& text = isStart ? fields.startText : fields.endText;
  const ShownTime& shown = m_shown[static_cast<int>(field)];
  if (text == shown.text && shown.text.GetLength() > 0) {
    return shown.time;
  }
  // A typed text reads as OK would read it.
  Fields typed = fields;
  (isStart ? typed.startEdited : typed.endEdited) = true;
  FILETIME start{};
  const bool startRead = ReadStart(typed, start);
  if (isStart && startRead) {
    return start;
  }
  FILETIME end{};
  bool running = false;
  if (!isStart && ReadEnd(typed, startRead ? start : m_job->GetStart(), end, running) && !running) {
    return end;
  }
  // What was read of a text that names no time, on the activity's day.
  int hour = 0;
  int minute = 0;
  int second = 0;
  ParseTime(NormalizeTimeEntry(text), hour, minute, second);
  const auto day = ListedDate();
  const std::vector<FILETIME> moments = day ? Moments(WallClock(*day, hour, minute, second)) : std::vector<FILETIME>{};
  return moments.empty() ? FILETIME{} : moments.front();
}

CJobTimeEntry::SpinResult CJobTimeEntry::Spin(Field field, const Fields& fields, int selectionStart, int selectionEnd,
                                              int delta) {
  const CStringLean& text = field == Field::kStart ? fields.startText : fields.endText;
  SpinResult result{text, selectionStart, selectionEnd};
  ShownTime& shown = m_shown[static_cast<int>(field)];
  if (shown.hidden && text == shown.text) {
    return result;  // a stored time it cannot show is replaced only by a typed one
  }
  const FILETIME origin = SpinOrigin(field, fields);
  SYSTEMTIME wallClock{};
  if (!GetShownLocalTime(origin, wallClock)) {
    return result;
  }
  const CStringLean tidy = FormatStored(origin);
  if (tidy != text) {
    shown = {tidy, origin, OffsetAt(origin)};  // the first press only tidies a hand-typed entry
    result.text = tidy;
    return result;
  }
  const int pass = text == shown.text ? shown.passOffset : OffsetAt(origin);
  // The wall clock steps; a time the change to summer time skips is stepped over, and of the
  // two moments of a repeated time the one in the field's pass is meant (else the one nearer
  // the time stepped from).
  const int step = delta <= 0 ? 1 : -1;
  const int part = GetCaretField(text, selectionStart);
  FILETIME moments[2]{};
  int count = 0;
  for (int tries = 0; tries < kMaxSkippedSteps && count == 0; ++tries) {
    StepPart(wallClock, part, step);
    count = ShownLocalTimeMoments(wallClock, moments);
  }
  if (count == 0) {
    return result;
  }
  FILETIME stepped = moments[0];
  if (count == 2) {
    const bool inPass[2] = {OffsetAt(moments[0]) == pass, OffsetAt(moments[1]) == pass};
    const bool secondNearer = Distance(moments[1], origin) < Distance(moments[0], origin);
    stepped = inPass[1] || (!inPass[0] && secondNearer) ? moments[1] : moments[0];
  }
  result.text = FormatStored(stepped);
  shown = {result.text, stepped, count == 2 ? OffsetAt(stepped) : pass};
  const int shift = result.text.GetLength() - text.GetLength();
  if (selectionStart == selectionEnd) {
    result.selectionStart += shift;
    result.selectionEnd += shift;
  } else if (selectionEnd > selectionStart) {
    result.selectionEnd += shift;
  } else {
    result.selectionStart += shift;
  }
  return result;
}

UINT CJobTimeEntry::Apply(const Fields& fields) {
  FILETIME start{};
  const CJobLean* previous = Previous();
  if (!ReadStart(fields, start) || (previous != nullptr && IsBefore(start, previous->GetStart()))) {
    return kStartInvalid;
  }
  FILETIME end{};
  bool running = false;
  // Also catches a start moved past an unchanged end.
  if (!ReadEnd(fields, start, end, running) || (!running && IsBefore(end, start))) {
    return kEndInvalid;
  }
  const FILETIME oldStart = m_job->GetStart();
  const FILETIME oldEnd = m_job->GetEnd();
  if (CompareFileTime(&start, &oldStart) != 0) {
    m_job->SetStart(start);
  }
  if (running && !m_job->IsRunning()) {
    m_job->ClearEnd();
  } else if (!running && (m_job->IsRunning() || CompareFileTime(&end, &oldEnd) != 0)) {
    m_job->SetEnd(end);
  }
  return 0;
}
