/*
 * Shows a month calendar on today and ends on the first day the user selects. WM_NOTIFY reaches
 * OnCalendarNotify, which passes only the calendar's MCN_SELECT to OnDayPicked. OnDayPicked stores
 * the day as a FILETIME and ends with IDOK.
 */
#include "app/dialogs/DlgNewDay.h"

#include "app/dialogs/DialogTemplate.h"
#include "framework/DataExchange.h"
#include "ui_DlgNewDay.h"
#include "wince/Time.h"

namespace {

constexpr UINT kHeaderTitle = 65046;
constexpr int kHeaderStatic = 1040;
constexpr int kCalendar = 1041;

}  // namespace

CDlgNewDay::CDlgNewDay(CQelDevSettings* settings, CWnd* parent) : CQelDevDlgBase(IDD, nullptr, settings, parent) {
  qel::RegisterDialogTemplate<Ui::DlgNewDay>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
    // A null lParam carries no header and returns 0.
    return lParam != 0 ? OnCalendarNotify(*reinterpret_cast<const NMHDR*>(lParam)) : 0;
  });
}

void CDlgNewDay::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
  DDX_Control(pDX, kCalendar, m_calendar);
}

BOOL CDlgNewDay::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  SYSTEMTIME today{};
  GetLocalTime(&today);
  today.wHour = today.wMinute = today.wSecond = today.wMilliseconds = 0;
  m_calendar.SetCurSel(today);
  return TRUE;
}

LRESULT CDlgNewDay::OnCalendarNotify(const NMHDR& header) {
  // The cast to NMSELCHANGE is valid only for MCN_SELECT, whose structure begins with this header;
  // every other notification is ignored.
  if (header.idFrom == static_cast<UINT_PTR>(kCalendar) && header.code == MCN_SELECT) {
    OnDayPicked(reinterpret_cast<const NMSELCHANGE&>(header));
  }
  return 0;
}

void CDlgNewDay::OnDayPicked(const NMSELCHANGE& selection) {
  // Without the calendar control the dialog ends with IDCANCEL and the chosen day stays zero.
  if (GetDlgItem(kCalendar) == nullptr) {
    EndDialog(IDCANCEL);
    return;
  }
  // The day as it stands, without a time-zone conversion: a local date at midnight.
  SYSTEMTIME day = selection.stSelStart;
  day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
  FILETIME chosen{0, 0};
  if (!SystemTimeToFileTime(&day, &chosen)) {
    return;  // not a day; the dialog stays open
  }
  m_chosenDay = chosen;
  EndDialog(IDOK);
}
