#pragma once
// An exception of an hourly rate (reference kind 6): another amount that applies instead of
// the rate's own under conditions on the weekday, the time of day, public holidays, the
// activity type and the two activity flags. Exceptions have no records of their own: their
// rate keeps them in its extra text, one 22-field record each (ToText, and the reading
// constructor).
//
// The name holds the amount as "%.2f" text; the first and second numbers the first and last
// weekday (-1 none, 0 Monday to 6 Sunday); the third text the time range as four signed
// numbers joined by LF (start high, start low, end high, end low; all 0: no range); the second
// text the number of the activity type it is limited to (empty: any type).

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/StringArrayLean.h"

class CHourlyRateLean;

class CHourlyRateExceptionLean : public CQelTypeLean {
 public:
  // Number of LF-terminated fields of one record, and its tag.
  static constexpr int kFieldCount = 22;
  static constexpr WCHAR kRecordTag[] = u"402";

  static constexpr int kFlagCondition1 = 4;
  static constexpr int kFlagValue1 = 5;
  static constexpr int kFlagCondition2 = 6;
  static constexpr int kFlagValue2 = 7;
  static constexpr int kFlagHolidays = 8;

  // kind 6 and the defaults (each through its stamping setter, so a new exception is
  // modified); no owner.
  explicit CHourlyRateExceptionLean(bool makeNew);
  // Reads the record whose tag is fields[start]: the defaults, then its values; its
  // last-modified time last. The caller makes sure that kFieldCount fields follow start.
  CHourlyRateExceptionLean(const CStringArrayLean& fields, int start);

  // A new exception with the same values and owner, not modified.
  CQelTypeLean* Clone() const override;

  // The name read as a number, in double precision.
  double GetRate() const;
  // The name becomes the amount rounded to hundredths, as "%.2f" writes it. Infinities, NaN and
  // amounts whose hundredths do not fit in 32 bits are refused (false, nothing changes).
  bool SetRate(double rate);

  LONG GetWeekdayFrom() const { return GetFirstNumber(); }
  void SetWeekdayFrom(LONG weekday) { SetFirstNumber(weekday); }
  LONG GetWeekdayTo() const { return GetSecondNumber(); }
  void SetWeekdayTo(LONG weekday) { SetSecondNumber(weekday); }

  bool GetHolidays() const { return IsFlagSet(kFlagHolidays); }
  void SetHolidays(bool holidays) { SetFlag(kFlagHolidays, holidays); }

  // The ends of the time range; 0 unless the third text holds exactly four numbers.
  FILETIME GetTimeFrom() const;
  FILETIME GetTimeTo() const;
  // Rewrite the whole time range from the new end and the other end's current value.
  void SetTimeFrom(const FILETIME& time);
  void SetTimeTo(const FILETIME& time);

  CStringLean GetWorkTypeNumber() const { return GetSecondText(); }
  void SetWorkTypeNumber(const CStringLean& number) { SetSecondText(number); }

  // Index 0: activity flag 1, index 1: activity flag 2. -1 no condition, 1 the flag must be
  // set, 0 it must be clear; -1 for any other index.
  int GetFlagCondition(int index) const;
  // -1 clears the condition; any other value sets it, with value != 0 as the flag's value.
  // Any other index does nothing.
  void SetFlagCondition(int index, int value);

  // The rate whose list holds the exception (not owned); set without stamp.
  CHourlyRateLean* GetOwner() const { return owner_; }
  void SetOwner(CHourlyRateLean* owner) { owner_ = owner; }

  // The exception's record: kFieldCount fields, each followed by one LF.
  void ToText(CStringLean& out) const;

 private:
  void SetDefaults();
  // The four numbers of the time range, or none unless there are exactly four.
  bool ReadTimeRange(FILETIME& from, FILETIME& to) const;
  void WriteTimeRange(const FILETIME& from, const FILETIME& to);

  CHourlyRateLean* owner_ = nullptr;
};
