/*
 * Sets the dialog's radio buttons and check boxes from a time format code, rebuilds the code from
 * them on each click, and shows the example moment formatted with it. The constructor routes
 * clicks to OnControlClicked, and OnInitDialog sets up the controls once. After that, m_format is
 * the only state: each click overwrites it with CodeFromControls, and GetFormat hands it back.
 */
#include "app/dialogs/DlgTimeFormat.h"

#include "QelCommon/DateTimeLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_DlgTimeFormat.h"
#include "wince/Time.h"

namespace {

constexpr UINT kHeaderTitle = 65048;
constexpr int kHeaderStatic = 1044;
constexpr int kStandardRadio = 1045;
constexpr int kCustomRadio = 1046;
constexpr int kSecondsCheck = 1047;
constexpr int kTwelveHourCheck = 1048;
constexpr int kAmPmCheck = 1049;
constexpr int kLeadingZeroCheck = 1050;
constexpr int kExampleStatic = 1051;

constexpr DWORD kStandardCode = 1;
constexpr DWORD kSecondsBit = 4;
constexpr DWORD kTwentyFourHours = 8;
constexpr DWORD kTwelveHours = 0x10;
constexpr DWORD kTwelveHoursWithMarker = 0x20;
constexpr DWORD kLeadingZeroBit = 0x40;

// 1 January 2005, 13:25:10: an afternoon hour tells the two clocks apart, and the seconds
// and a one-digit 12-hour hour show.
FILETIME ExampleMoment() {
  SYSTEMTIME local{};
  local.wYear = 2005;
  local.wMonth = 1;
  local.wDay = 1;
  local.wHour = 13;
  local.wMinute = 25;
  local.wSecond = 10;
  FILETIME moment{};
  SystemTimeToFileTime(&local, &moment);
  return moment;
}

}  // namespace

CDlgTimeFormat::CDlgTimeFormat(DWORD timeCode, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_format(timeCode) {
  qel::RegisterDialogTemplate<Ui::DlgTimeFormat>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  // The range 1045 to 1050 covers both radio buttons and all four check boxes, so every click
  // rebuilds the code; the example static, 1051, is outside it.
  OnCommandRange(kStandardRadio, kLeadingZeroCheck, &CDlgTimeFormat::OnControlClicked);
}

BOOL CDlgTimeFormat::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // Only exactly 1 reads as standard; a code of 5 (1 plus the seconds bit) opens as custom with
  // only seconds checked.
  if (m_format == kStandardCode) {
    CheckDlgButton(kStandardRadio, 1);
  } else {
    CheckDlgButton(kCustomRadio, 1);
    // Either 12-hour code checks the box; for example, code 100 (0x20 + 4 + 0x40) checks all four
    // boxes.
    CheckDlgButton(kTwelveHourCheck, (m_format & (kTwelveHours | kTwelveHoursWithMarker)) != 0 ? 1 : 0);
    CheckDlgButton(kAmPmCheck, (m_format & kTwelveHoursWithMarker) != 0 ? 1 : 0);
    CheckDlgButton(kSecondsCheck, (m_format & kSecondsBit) != 0 ? 1 : 0);
    CheckDlgButton(kLeadingZeroCheck, (m_format & kLeadingZeroBit) != 0 ? 1 : 0);
  }
  ApplyEnabling();
  ShowExample();
  return TRUE;
}

void CDlgTimeFormat::OnControlClicked(UINT /*nID*/) {
  m_format = CodeFromControls();
  ApplyEnabling();
  ShowExample();
}

DWORD CDlgTimeFormat::CodeFromControls() const {
  if (IsDlgButtonChecked(kStandardRadio) != 0) {
    return kStandardCode;
  }
  // For 12-hour with the marker, seconds and leading zero, this gives 0x20 + 4 + 0x40 = 100. A
  // checked AM/PM box without the 12-hour box is ignored and leaves 8.
  DWORD code = kTwentyFourHours;
  if (IsDlgButtonChecked(kTwelveHourCheck) != 0) {
    code = IsDlgButtonChecked(kAmPmCheck) != 0 ? kTwelveHoursWithMarker : kTwelveHours;
  }
  if (IsDlgButtonChecked(kSecondsCheck) != 0) {
    // Adding works like OR here because the seconds and leading-zero bits are never part of the
    // base codes 8, 16 or 32.
    code += kSecondsBit;
  }
  if (IsDlgButtonChecked(kLeadingZeroCheck) != 0) {
    code += kLeadingZeroBit;
  }
  return code;
}

void CDlgTimeFormat::ApplyEnabling() {
  const BOOL custom = IsDlgButtonChecked(kCustomRadio) != 0;
  for (int box : {kSecondsCheck, kTwelveHourCheck, kLeadingZeroCheck}) {
    // A control missing from the template is skipped rather than dereferenced.
    if (CWnd* control = GetDlgItem(box)) {
      control->EnableWindow(custom);
    }
  }
  if (CWnd* marker = GetDlgItem(kAmPmCheck)) {
    // The marker keeps its check while it is disabled; CodeFromControls ignores it unless the
    // 12-hour box is checked.
    marker->EnableWindow(custom && IsDlgButtonChecked(kTwelveHourCheck) != 0);
  }
}

void CDlgTimeFormat::ShowExample() {
  SetDlgItemText(kExampleStatic, FormatTime(ExampleMoment(), true, false, m_format).GetBuffer());
}
