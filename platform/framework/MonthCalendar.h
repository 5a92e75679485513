#pragma once
// The widget behind a month-calendar control: a month grid in the session's locale (its
// day and month names, its first day of the week) without week numbers. A date the user
// picks (a click on a day, or Enter on the current one) reaches the parent window as
// WM_NOTIFY MCN_SELECT with that day as the selection's start and end; choosing a day from
// code sends nothing.

#include <QCalendarWidget>

namespace qel {

class MonthCalendar : public QCalendarWidget {
 public:
  explicit MonthCalendar(QWidget* parent = nullptr);

 private:
  void NotifySelect(QDate date);
};

}  // namespace qel
