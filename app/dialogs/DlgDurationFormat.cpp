#include "app/dialogs/DlgDurationFormat.h"

#include "QelCommon/DurationLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_DlgDurationFormat.h"

namespace {

constexpr UINT kHeaderTitle = 65049;
constexpr int kHeaderStatic = 1043;
constexpr int kSecondsCheck = 1048;
constexpr int kQuarterCheck = 1049;
constexpr int kUnitNameCheck = 1050;
constexpr int kExampleStatic = 1047;

constexpr DWORD kBaseFlags = 582;      // hours, minutes, truncate, whole units
constexpr DWORD kSecondsAddend = 8;    // the seconds bit
constexpr DWORD kUnitNameAddend = 32;  // the names bit
constexpr DWORD kQuarterAddend = 592;  // carries into quarter steps, nearest and decimal
constexpr DWORD kSecondsBit = 8;
constexpr DWORD kUnitNameBit = 0x20;
constexpr DWORD kQuarterBit = 0x400;

// 5 h 39 min 46 s: every unit and the quarter rounding show.
constexpr LONG kExampleSeconds = 20386;
// The day unit is never shown by the codes this dialog makes.
constexpr int kExampleDayLength = 8;

}  // namespace

CDlgDurationFormat::CDlgDurationFormat(DWORD durationFlags, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_flags(durationFlags) {
  qel::RegisterDialogTemplate<Ui::DlgDurationFormat>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommandRange(kSecondsCheck, kUnitNameCheck, &CDlgDurationFormat::OnBoxClicked);
}

BOOL CDlgDurationFormat::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  CheckDlgButton(kSecondsCheck, (m_flags & kSecondsBit) != 0 ? 1 : 0);
  CheckDlgButton(kUnitNameCheck, (m_flags & kUnitNameBit) != 0 ? 1 : 0);
  CheckDlgButton(kQuarterCheck, (m_flags & kQuarterBit) != 0 ? 1 : 0);
  ShowExample();
  return TRUE;
}

void CDlgDurationFormat::OnBoxClicked(UINT /*nID*/) {
  m_flags = kBaseFlags;
  if (IsDlgButtonChecked(kSecondsCheck) != 0) {
    m_flags += kSecondsAddend;
  }
  if (IsDlgButtonChecked(kUnitNameCheck) != 0) {
    m_flags += kUnitNameAddend;
  }
  if (IsDlgButtonChecked(kQuarterCheck) != 0) {
    m_flags += kQuarterAddend;
  }
  ShowExample();
}

void CDlgDurationFormat::ShowExample() {
  SetDlgItemText(kExampleStatic, FormatDurationText(kExampleSeconds, m_flags, kExampleDayLength, false).GetBuffer());
}
