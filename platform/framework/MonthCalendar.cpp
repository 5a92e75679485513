/*
 * Sets up a month grid without week numbers or grid lines and turns a user's pick into an
 * MCN_SELECT notification to the parent.
 */
#include "framework/MonthCalendar.h"

#include "framework/ControlNotify.h"
#include "framework/MonthCalCtrl.h"

qel::MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setGridVisible(false);
  connect(this, &QCalendarWidget::clicked, this, &MonthCalendar::NotifySelect);
  connect(this, &QCalendarWidget::activated, this, &MonthCalendar::NotifySelect);
}

void qel::MonthCalendar::NotifySelect(QDate date) {
  if (!date.isValid()) {
    return;
  }
  NMSELCHANGE selection;
  selection.nmhdr.code = MCN_SELECT;
  selection.stSelStart = CMonthCalCtrl::ToSystemTime(date);
  // One day is picked, so the range ends where it starts.
  selection.stSelEnd = selection.stSelStart;
  SendNotifyToParent(this, selection.nmhdr);
}
