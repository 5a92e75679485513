/*
 * Converts between SYSTEMTIME and QDate to set and read the selected day of the bound calendar
 * widget, which is found by casting the window's widget.
 */
#include "framework/MonthCalCtrl.h"

#include "framework/MonthCalendar.h"

CMonthCalCtrl::CMonthCalCtrl() = default;

CMonthCalCtrl::~CMonthCalCtrl() = default;

qel::MonthCalendar* CMonthCalCtrl::GetCalendar() const { return dynamic_cast<qel::MonthCalendar*>(GetWidget()); }

BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME& time) {
  qel::MonthCalendar* calendar = GetCalendar();
  const QDate date = ToDate(time);
  // A day that does not exist, such as day 31 of a 30-day month, gives an invalid QDate and
  // selects nothing.
  if (calendar == nullptr || !date.isValid()) {
    return FALSE;
  }
  calendar->setSelectedDate(date);
  calendar->setCurrentPage(date.year(), date.month());
  return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME& time) const {
  const qel::MonthCalendar* calendar = GetCalendar();
  if (calendar == nullptr) {
    return FALSE;
  }
  time = ToSystemTime(calendar->selectedDate());
  return TRUE;
}

SYSTEMTIME CMonthCalCtrl::ToSystemTime(QDate date) {
  SYSTEMTIME time{};
  if (date.isValid()) {
    time.wYear = static_cast<WORD>(date.year());
    time.wMonth = static_cast<WORD>(date.month());
    time.wDay = static_cast<WORD>(date.day());
    // QDate numbers Monday 1 to Sunday 7; the modulo turns 7 into 0 and leaves 1 to 6 as they are.
    time.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);  // Sunday is 0
  }
  return time;
}

QDate CMonthCalCtrl::ToDate(const SYSTEMTIME& time) { return QDate(time.wYear, time.wMonth, time.wDay); }
