#pragma once
// The new-day calendar: a month calendar on today; one tap on a day picks it and ends the
// dialog with IDOK. The caller then reads the chosen day, a local date at midnight in the
// form of the document's local day, and loads it when it is not zero (the dialog ended
// some other way).

#include "app/QelDevDlgBase.h"
#include "framework/MonthCalCtrl.h"

class CQelDevSettings;

class CDlgNewDay : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 145;

  CDlgNewDay(CQelDevSettings* settings, CWnd* parent);

  // Zero until a day is tapped.
  FILETIME GetChosenDay() const { return m_chosenDay; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  LRESULT OnCalendarNotify(const NMHDR& header);
  void OnDayPicked(const NMSELCHANGE& selection);

  CWnd m_headerStatic;
  CMonthCalCtrl m_calendar;
  FILETIME m_chosenDay{0, 0};
};
