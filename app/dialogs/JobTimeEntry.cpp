#include "app/dialogs/JobTimeEntry.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "wince/Time.h"

namespace {

constexpr LPCWSTR kBlanks = u" \t\r\n";
constexpr int kHalfDayHours = 12;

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

bool EndsWithDigit(const CStringLean& text) {
  const int length = text.GetLength();
  return length > 0 && text.GetBuffer()[length - 1] >= u'0' && text.GetBuffer()[length - 1] <= u'9';
}

// The length of the text up to the first occurrence of the separator at or after `from`, or the
// whole text's.
int PartEnd(const CStringLean& text, const CStringLean& separator, int from) {
  const int found = separator.GetLength() == 0 ? -1 : text.Right(text.GetLength() - from).Find(separator);
  return found < 0 ? text.GetLength() : from + found;
}

int Wrapped(int value, int step, int range) { return (value + step + range) % range; }

}  // namespace

CJobTimeEntry::CJobTimeEntry(CJobLean* job, const CJobListLean* dayList, int index, DWORD timeFlags)
    : m_job(job), m_dayList(dayList), m_index(index), m_timeFlags(timeFlags) {
  m_initialStart = FormatStored(m_job->GetStart());
  m_initialEnd = m_job->IsRunning() ? CStringLean(u"") : FormatStored(m_job->GetEnd());
  m_initialNextDay = EndsOnNextDay(*m_job);
}

bool CJobTimeEntry::IsTwelveHourClock() const {
  return (m_timeFlags & kTimeStandard) == 0 && (m_timeFlags & kTime24Hour) == 0;
}

bool CJobTimeEntry::ToStoredTime(const SYSTEMTIME& local, FILETIME& utc) const {
  return ShownLocalTimeToFileTime(local, utc);
}

CStringLean CJobTimeEntry::FormatStored(const FILETIME& utc) const { return FormatTime(utc, false, true, m_timeFlags); }

SYSTEMTIME CJobTimeEntry::OnLocalDay(int hour, int minute, int second) const {
  const FILETIME localDay = m_job->GetLocalDay();
  SYSTEMTIME time{};
  FileTimeToSystemTime(&localDay, &time);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  time.wMilliseconds = 0;
  return time;
}

bool CJobTimeEntry::ReadTypedTime(const CStringLean& text, int& hour, int& minute, int& second,
                                  bool& endsWithDigit) {
  const CStringLean normalized = Trimmed(NormalizeTimeEntry(Trimmed(text)));
  endsWithDigit = EndsWithDigit(normalized);
  return normalized.GetLength() > 0 && ParseTime(normalized, hour, minute, second);
}

bool CJobTimeEntry::TwelveHoursLater(const FILETIME& utc, FILETIME& later) const {
  SYSTEMTIME local{};
  if (!GetShownLocalTime(utc, local)) {
    return false;
  }
  // The same wall-clock time half a day on: the hour, or the next day's when it passes midnight.
  const int hour = local.wHour + kHalfDayHours;
  if (hour >= 24) {
    SetDate(local, DateOf(local) + std::chrono::days(1));
  }
  local.wHour = static_cast<WORD>(hour % 24);
  return ToStoredTime(local, later);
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

CJobTimeEntry::SpinResult CJobTimeEntry::Spin(const CStringLean& text, int selectionStart, int selectionEnd,
                                              int delta) const {
  SpinResult result{text, selectionStart, selectionEnd};
  int hour = 0;
  int minute = 0;
  int second = 0;
  ParseTime(NormalizeTimeEntry(text), hour, minute, second);  // an invalid text counts as what was read
  FILETIME utc{};
  if (!ToStoredTime(OnLocalDay(hour, minute, second), utc)) {
    return result;
  }
  const CStringLean tidy = FormatStored(utc);
  if (tidy != text) {
    result.text = tidy;  // the first press only tidies a hand-typed entry
    return result;
  }
  const int step = delta <= 0 ? 1 : -1;
  switch (GetCaretField(text, selectionStart)) {
    case 0:
      hour = Wrapped(hour, step, 24);
      break;
    case 1:
      minute = Wrapped(minute, step, 60);
      break;
    default:
      second = Wrapped(second, step, 60);
      break;
  }
  if (!ToStoredTime(OnLocalDay(hour, minute, second), utc)) {
    return result;
  }
  result.text = FormatStored(utc);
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

bool CJobTimeEntry::ApplyStart(const Fields& fields, FILETIME& start) const {
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool endsWithDigit = false;
  FILETIME typed{};
  if (!ReadTypedTime(fields.startText, hour, minute, second, endsWithDigit) ||
      !ToStoredTime(OnLocalDay(hour, minute, second), typed)) {
    return false;
  }
  const CJobLean* previous = Previous();
  FILETIME later{};
  if (IsTwelveHourClock() && endsWithDigit && previous != nullptr && IsBefore(typed, previous->GetEnd()) &&
      hour < kHalfDayHours && TwelveHoursLater(typed, later) && !IsBefore(later, previous->GetStart())) {
    typed = later;
  }
  if (previous != nullptr && IsBefore(typed, previous->GetStart())) {
    return false;
  }
  start = typed;
  return true;
}

bool CJobTimeEntry::ApplyEnd(const Fields& fields, const FILETIME& start, FILETIME& end, bool& running) const {
  if (Trimmed(fields.endText).GetLength() == 0) {
    // Only the day's last activity may run again.
    running = IsLast();
    return running;
  }
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool endsWithDigit = false;
  SYSTEMTIME local{};
  if (!ReadTypedTime(fields.endText, hour, minute, second, endsWithDigit) || !GetShownLocalTime(start, local)) {
    return false;
  }
  if (fields.newDay) {
    SetDate(local, DateOf(local) + std::chrono::days(1));
  }
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  local.wMilliseconds = 0;
  FILETIME typed{};
  if (!ToStoredTime(local, typed)) {
    return false;
  }
  FILETIME later{};
  if (IsTwelveHourClock() && endsWithDigit && IsBefore(typed, start) && hour < kHalfDayHours &&
      TwelveHoursLater(typed, later) && !IsBefore(later, start)) {
    typed = later;
  }
  if (IsBefore(typed, start)) {
    return false;
  }
  end = typed;
  running = false;
  return true;
}

UINT CJobTimeEntry::Apply(const Fields& fields) {
  // Only a text that differs from what the field was given is read again: re-reading a shown
  // time could move it (a 12-hour time without its marker reads as morning).
  const bool startChanged = fields.startEdited && fields.startText != m_initialStart;
  const bool endChanged =
      fields.endEdited && (fields.endText != m_initialEnd || fields.newDay != m_initialNextDay);
  FILETIME start = m_job->GetStart();
  if (startChanged && !ApplyStart(fields, start)) {
    return kStartInvalid;
  }
  FILETIME end = m_job->GetEnd();
  bool running = m_job->IsRunning();
  if (endChanged && !ApplyEnd(fields, start, end, running)) {
    return kEndInvalid;
  }
  // Also catches a start moved past an unchanged end.
  if (Trimmed(fields.endText).GetLength() > 0 && IsBefore(end, start)) {
    return kEndInvalid;
  }
  if (startChanged) {
    m_job->SetStart(start);
  }
  if (endChanged) {
    if (running) {
      m_job->ClearEnd();
    } else {
      m_job->SetEnd(end);
    }
  }
  return 0;
}
