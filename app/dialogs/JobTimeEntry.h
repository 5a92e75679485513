#pragma once
// The rules of the activity sheet's times page, over texts, times and the day list, without a
// window: the texts the two time fields show, whether "Nouveau jour" may be ticked, the step of
// a spin button on the field under the caret, and the reading of the typed start and end into
// the activity.
//
// Stored times are UTC; the fields show and take the local wall-clock time, converted both ways
// through the model's one conversion (GetShownLocalTime, ShownLocalTimeToFileTime).
//
// A field the user did not change never changes its stored time: its text is read again only
// when it differs from the text it was given (for the end, or when "Nouveau jour" changed). On a
// 12-hour clock (with or without the AM/PM marker) a typed hour without "a" or "p" that would lie
// before the previous activity's end (the start) or before the start (the end) is taken 12 hours
// later when that fits. Nothing is written into the activity unless both times are accepted.

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CJobLean;
class CJobListLean;

class CJobTimeEntry {
 public:
  // The error texts Apply answers with (string ids); 0 when the times were accepted.
  static constexpr UINT kStartInvalid = 65059;
  static constexpr UINT kEndInvalid = 65060;

  // The fields' state when the page is closed with OK.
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
  // text that is not the tidy form of its own time only gets tidied; otherwise the hour, minute
  // or second under the caret (selectionStart) steps by one, wrapping within its own range.
  SpinResult Spin(const CStringLean& text, int selectionStart, int selectionEnd, int delta) const;
  // 0 hour, 1 minute, 2 second: the part of the text (split at the time separator) the caret is
  // in or at the end of.
  static int GetCaretField(const CStringLean& text, int caret);

  // Reads the fields into the activity: 0 when accepted (the times written), else kStartInvalid
  // or kEndInvalid with the activity left exactly as it was.
  UINT Apply(const Fields& fields);

 private:
  bool IsTwelveHourClock() const;
  // The time of day on the date of local, as the UTC time to store.
  bool ToStoredTime(const SYSTEMTIME& local, FILETIME& utc) const;
  CStringLean FormatStored(const FILETIME& utc) const;
  // The local day's date with the typed hour, minute and second (as ParseTime left them).
  SYSTEMTIME OnLocalDay(int hour, int minute, int second) const;
  // Reads a typed time. FALSE for an empty or invalid text.
  static bool ReadTypedTime(const CStringLean& text, int& hour, int& minute, int& second, bool& endsWithDigit);
  // The same wall-clock time 12 hours later, stored.
  bool TwelveHoursLater(const FILETIME& utc, FILETIME& later) const;
  bool ApplyStart(const Fields& fields, FILETIME& start) const;
  bool ApplyEnd(const Fields& fields, const FILETIME& start, FILETIME& end, bool& running) const;
  const CJobLean* Previous() const;
  bool IsLast() const;

  CJobLean* m_job;
  const CJobListLean* m_dayList;
  int m_index;
  DWORD m_timeFlags;
  CStringLean m_initialStart;
  CStringLean m_initialEnd;
  bool m_initialNextDay = false;
};
