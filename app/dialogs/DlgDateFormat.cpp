/*
 * Shows the date styles as radio buttons and keeps the chosen style in m_format. Each click looks
 * the clicked id up in the table of radio ids and styles, then redraws the example date in the new
 * style.
 */
#include "app/dialogs/DlgDateFormat.h"

#include <array>

#include "QelCommon/DateTimeLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_DlgDateFormat.h"
#include "wince/Time.h"

namespace {

constexpr UINT kHeaderTitle = 65047;
constexpr int kHeaderStatic = 1042;
constexpr int kExampleStatic = 1047;

struct StyleRadio {
  int radio;
  DWORD style;
};
// OnCommandRange takes the first and last ids of this table as one range, so the radio ids must
// stay consecutive and in ascending order.
constexpr std::array<StyleRadio, 4> kStyleRadios{{{1043, 1}, {1044, 0}, {1045, 2}, {1046, 3}}};

// 8 February 2005: day and month differ, so every style shows which is which.
FILETIME ExampleMoment() {
  // The time fields stay zero, so the example is that day at midnight.
  SYSTEMTIME local{};
  local.wYear = 2005;
  local.wMonth = 2;
  local.wDay = 8;
  FILETIME moment{};
  SystemTimeToFileTime(&local, &moment);
  return moment;
}

}  // namespace

CDlgDateFormat::CDlgDateFormat(DWORD dateStyle, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_format(dateStyle) {
  qel::RegisterDialogTemplate<Ui::DlgDateFormat>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommandRange(kStyleRadios.front().radio, kStyleRadios.back().radio, &CDlgDateFormat::OnStyleClicked);
}

BOOL CDlgDateFormat::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  for (const StyleRadio& entry : kStyleRadios) {
    // A style not in the table ticks no radio, and GetFormat keeps returning it until a click.
    if (entry.style == m_format) {
      CheckDlgButton(entry.radio, 1);
    }
  }
  ShowExample();
  return TRUE;
}

void CDlgDateFormat::OnStyleClicked(UINT nID) {
  for (const StyleRadio& entry : kStyleRadios) {
    if (static_cast<UINT>(entry.radio) == nID) {
      m_format = entry.style;
    }
  }
  ShowExample();
}

void CDlgDateFormat::ShowExample() {
  SetDlgItemText(kExampleStatic, FormatDate(ExampleMoment(), true, static_cast<int>(m_format)).GetBuffer());
}
