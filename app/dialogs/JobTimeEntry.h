#pragma once
// The rules of the activity sheet's times page, over texts, times and the day list, without a
// window: the texts the two time fields show, whether "Nouveau jour" may be ticked, the step of
// a spin button on the field under the caret, and the reading of the typed start and end into
// the activity.
//
// Stored times are UTC; the fields show and take the local wall-clock time, converted both ways
// through the model's one conversion (GetShownLocalTime, ShownLocalTimeToFileTime).
//
// Each field remembers the last text the page put into it and the time that text stands for: a
// field that still holds that text gives back that time, unread (a 12-hour time without its
// marker, or a time of the hour repeated in autumn, names more than one moment). Only a text the
// user typed is read. Its hour is read on the date the field's time lies on (the end on the
// start's date, or the day after with "Nouveau jour"), as the earliest moment it can name; on a
// 12-hour clock (with or without the AM/PM marker) an hour typed without "a" or "p", whatever
// else follows its digits ("9h"), also names the same wall-clock time 12 hours later ("12" names
// noon, then the next day's 00). When that earliest moment lies before the previous activity's
// end (the start) or before the start (the end), the next moment the text names that is not
// before the previous activity's start (the start) or the start (the end) is taken instead.
// Nothing is written into the activity unless both times are accepted. A stored time that no
// date holds (another program's -1) shows no text and is kept until the user types a time, which
// is then read on the activity's day.

#include <chrono>
#include <optional>
#include <vector>

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CJobLean;
class CJobListLean;

class CJobTimeEntry {
 public:
  // The error texts Apply answers with (string ids); 0 when the times were accepted.
  static constexpr UINT kStartInvalid = 65059;
  static constexpr UINT kEndInvalid = 65060;

  enum class Field { kStart = 0, kEnd = 1 };

  // The fields' state.
  struct Fields {
    CStringLean startText;
    CStringLean endText;
    bool startEdited = false;
    bool endEdited = false;
    bool newDay = false;
  };

  // The text and selection of a field after a spin step.
  struct SpinResult {
    CStringLean text;
    int selectionStart = 0;
    int selectionEnd = 0;
  };

  // The activity is edited in place by Apply; the day list may be null. timeFlags: the settings'
  // time format.
  CJobTimeEntry(CJobLean* job, const CJobListLean* dayList, int index, DWORD timeFlags);

  // The texts the fields start with: the start, and the end (empty while the activity runs).
  const CStringLean& GetInitialStartText() const { return m_initialStart; }
  const CStringLean& GetInitialEndText() const { return m_initialEnd; }
  // "Nouveau jour" starts ticked (and stays enabled) when the end falls on the local calendar day
  // after the start.
  bool IsInitiallyNextDay() const { return m_initialNextDay; }

  // Whether "Nouveau jour" may be changed, with the end field's current text.
  bool IsNewDayCheckEnabled(bool nextDayLocked, const CStringLean& endText) const;

  // The field's text after a press of its spin button (delta <= 0: up, adds one; > 0: down). A
  // text that is not the tidy form of the time it stands for only gets tidied; otherwise the
  // hour, minute or second under the caret (selectionStart) of that time steps by one on the
  // wall clock, wrapping within its own range, past the hour skipped when daylight saving
  // starts; a time of the hour repeated when it ends is taken in the pass (the offset) the field
  // was in before its steps began. The field then stands for the new time.
  SpinResult Spin(Field field, const Fields& fields, int selectionStart, int selectionEnd, int delta);
  // 0 hour, 1 minute, 2 second: the part of the text (split at the time separator) the caret is
  // in or at the end of.
  static int GetCaretField(const CStringLean& text, int caret);

  // Reads the fields into the activity: 0 when accepted (the times written), else kStartInvalid
  // or kEndInvalid with the activity left exactly as it was.
  UINT Apply(const Fields& fields);

 private:
  // The last text the page put into a field and the time it stands for.
  struct ShownTime {
    CStringLean text;
    FILETIME time{};
    // The offset from UTC (seconds) of the pass the spin keeps where a stepped time exists twice
    // (the hour repeated in autumn): that of the time the field stood for before it was spun, so
    // that a press and the opposite press give back that very moment.
    int passOffset = 0;
    // The field stands for a stored time it cannot show (beyond what a date holds, written by
    // another program) and shows no text: only a typed time replaces it.
    bool hidden = false;
  };
  // The moments before which a reading of a typed time gives way to a later one, and before
  // which that later one may not lie.
  struct Limits {
    FILETIME shiftBefore;
    FILETIME notBefore;
  };

  bool IsTwelveHourClock() const;
  CStringLean FormatStored(const FILETIME& utc) const;
  // The time a field stands for: false for a text that names no time (an empty end: running,
  // which only the day's last activity may be).
  bool ReadStart(const Fields& fields, FILETIME& start) const;
  bool ReadEnd(const Fields& fields, const FILETIME& start, FILETIME& end, bool& running) const;
  // A typed text on the date, chosen among the moments it names by the limits.
  bool ReadTyped(const CStringLean& text, std::chrono::sys_days date, const std::optional<Limits>& limits,
                 FILETIME& time) const;
  static bool Choose(std::chrono::sys_days date, const std::vector<int>& hours, int minute, int second,
                     const std::optional<Limits>& limits, FILETIME& time);
  // What the spin steps from: the time the field stands for, or what its typed text reads as.
  FILETIME SpinOrigin(Field field, const Fields& fields) const;
  // The date of the activity's local day (the day it is listed on).
  std::optional<std::chrono::sys_days> ListedDate() const;
  const CJobLean* Previous() const;
  bool IsLast() const;

  CJobLean* m_job;
  const CJobListLean* m_dayList;
  int m_index;
  DWORD m_timeFlags;
  CStringLean m_initialStart;
  CStringLean m_initialEnd;
  ShownTime m_shown[2];  // by Field
  bool m_initialNextDay = false;
};
