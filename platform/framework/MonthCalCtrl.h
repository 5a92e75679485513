#pragma once
// The month-calendar control: the window wrapper of a qel::MonthCalendar placed by a dialog
// template and bound with DDX_Control. A day the user picks reaches the parent window as
// WM_NOTIFY MCN_SELECT (an NMSELCHANGE whose start and end are that day at midnight).

#include <QDate>

#include "framework/CommonControls.h"
#include "framework/Wnd.h"

#define MCN_FIRST (0U - 750U)
#define MCN_SELCHANGE (MCN_FIRST + 1)
#define MCN_SELECT (MCN_FIRST + 4)

struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart{};
  SYSTEMTIME stSelEnd{};
};
using LPNMSELCHANGE = NMSELCHANGE*;

namespace qel {
class MonthCalendar;
}

class CMonthCalCtrl : public CWnd {
 public:
  CMonthCalCtrl();
  ~CMonthCalCtrl() override;

  // Null when no calendar widget is bound.
  qel::MonthCalendar* GetCalendar() const;

  // Selects the day of the time (its time of day is ignored) and shows its month; FALSE for
  // a date that does not exist or without a calendar.
  BOOL SetCurSel(const SYSTEMTIME& time);
  // The selected day at midnight; FALSE without a calendar.
  BOOL GetCurSel(SYSTEMTIME& time) const;

  // The day at midnight (the weekday filled in), and back; an invalid date for a time that
  // names no day.
  static SYSTEMTIME ToSystemTime(QDate date);
  static QDate ToDate(const SYSTEMTIME& time);
};
