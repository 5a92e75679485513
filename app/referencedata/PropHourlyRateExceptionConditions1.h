#pragma once
// The page "Conditions 1" of the exception sheet: the weekdays (first never after last), public
// holidays and the time of day the exception applies to, all switched on and off by one box
// ("Jours de semaines / heures"), which follows what is chosen.
//
// A time of day is stored as that local time on 2000-01-01, converted to UTC with the current
// bias; 0 means not set. A time range needs both ends; an entry that is no valid time of day (an
// hour above 23, minutes or seconds above 59) is invalid input as well.

#include "app/referencedata/PropHourlyRateExceptionPage.h"
#include "wince/WinCETypes.h"

class CPropHourlyRateExceptionConditions1 : public CPropHourlyRateExceptionPage {
 public:
  static constexpr UINT IDD = 166;
  static constexpr int kHeaderStatic = 1118;
  static constexpr int kConditionsCheck = 1110;
  static constexpr int kFirstWeekdayList = 1098;
  static constexpr int kLastWeekdayList = 1099;
  static constexpr int kHolidaysCheck = 1111;
  static constexpr int kFirstTimeEdit = 1087;
  static constexpr int kLastTimeEdit = 1088;

  CPropHourlyRateExceptionConditions1(int mode, CQelDevSettings* settings);

  BOOL OnInitDialog() override;

 protected:
  // With the box unchecked every condition of the page is cleared; otherwise the weekdays (with
  // the holidays) and the hours are written when changed. A range with one end only, or an
  // invalid time: 147.
  UINT ApplyValues() override;

 private:
  // One of the two time edits, as last read.
  struct TimeEntry {
    FILETIME time{};  // UTC; 0 while empty or invalid
    bool empty = true;
    bool invalid = false;
  };

  void OnConditionsClicked();
  void OnFirstWeekdayChosen();
  void OnLastWeekdayChosen();
  void OnTimeChanged();
  // Reads both time edits.
  void ParseHours();
  static TimeEntry ReadTime(const CString& text);
  // Ticks the box exactly while a weekday, a time or the holidays are chosen.
  void UpdateConditionsCheck();
  void UpdateEnabledControls();
  int WeekdayIndex(int listId) const;
  void SelectWeekdayIndex(int listId, int index);

  TimeEntry m_first;
  TimeEntry m_last;
  bool m_bWeekdaysChanged = false;
  bool m_bHoursChanged = false;
};
