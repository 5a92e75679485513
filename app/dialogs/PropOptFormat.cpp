/*
 * Shows one sample each of the date, duration and time formats, drawn from fixed values with the
 * formats held in the settings. Each of the three buttons opens its format dialog with the current
 * format already chosen. Only OK stores the dialog's choice and redraws all three samples; Cancel
 * changes nothing.
 */
#include "app/dialogs/PropOptFormat.h"

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/DurationLean.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgDateFormat.h"
#include "app/dialogs/DlgDurationFormat.h"
#include "app/dialogs/DlgTimeFormat.h"
#include "ui_PropOptFormat.h"
#include "wince/Time.h"

namespace {

constexpr UINT kTabCaption = 65055;
constexpr UINT kHeaderTitle = 65054;
constexpr int kHeaderStatic = 1054;
constexpr int kDateButton = 1055, kDurationButton = 1056, kTimeButton = 1057;
constexpr int kDateSample = 1058, kDurationSample = 1059, kTimeSample = 1060;
// 5:39:46, long enough to show hours, minutes and seconds and a part of an 8-hour day.
constexpr LONG kSampleDuration = 20386;
constexpr int kSampleDayLength = 8;

// Tuesday 8 February 2005, 13:25:10, taken as local time: day, month and hour differ from one
// another, so every format shows which is which.
FILETIME SampleMoment() {
  // Zero-initialised, so the fields left unset here, such as the day of week and milliseconds, are
  // 0.
  SYSTEMTIME local{};
  local.wYear = 2005;
  local.wMonth = 2;
  local.wDay = 8;
  local.wHour = 13;
  local.wMinute = 25;
  local.wSecond = 10;
  FILETIME moment{};
  // SystemTimeToFileTime converts the fields as they are, with no time-zone shift, so the samples
  // show exactly these values.
  SystemTimeToFileTime(&local, &moment);
  return moment;
}

}  // namespace

CPropOptFormat::CPropOptFormat() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropOptFormat>(IDD);
}

CPropOptFormat::CPropOptFormat(CQelDevSettings* settings) : CPropOptFormat() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommand(kDateButton, &CPropOptFormat::OnDateFormat);
  OnCommand(kDurationButton, &CPropOptFormat::OnDurationFormat);
  OnCommand(kTimeButton, &CPropOptFormat::OnTimeFormat);
}

BOOL CPropOptFormat::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // The samples are drawn once when the page opens and again after each format dialog that ends
  // with OK.
  ShowSamples();
  return TRUE;
}

void CPropOptFormat::OnDateFormat() {
  CDlgDateFormat dialog(m_pSettings->GetDateFormat(), m_pSettings, this);
  if (dialog.DoModal() == IDOK) {
    m_pSettings->SetDateFormat(dialog.GetFormat());
    ShowSamples();
  }
}

void CPropOptFormat::OnDurationFormat() {
  CDlgDurationFormat dialog(m_pSettings->GetDurationFormat(), m_pSettings, this);
  if (dialog.DoModal() == IDOK) {
    m_pSettings->SetDurationFormat(dialog.GetFlags());
    ShowSamples();
  }
}

void CPropOptFormat::OnTimeFormat() {
  CDlgTimeFormat dialog(m_pSettings->GetTimeFormat(), m_pSettings, this);
  if (dialog.DoModal() == IDOK) {
    m_pSettings->SetTimeFormat(dialog.GetFormat());
    ShowSamples();
  }
}

void CPropOptFormat::ShowSamples() {
  // Without settings the sample labels keep the text from the template.
  if (m_pSettings == nullptr) {
    return;
  }
  const FILETIME moment = SampleMoment();
  SetDlgItemText(kDateSample, FormatDate(moment, true, static_cast<int>(m_pSettings->GetDateFormat())).GetBuffer());
  SetDlgItemText(kDurationSample,
                 FormatDurationText(kSampleDuration, m_pSettings->GetDurationFormat(), kSampleDayLength, false).GetBuffer());
  SetDlgItemText(kTimeSample, FormatTime(moment, true, false, m_pSettings->GetTimeFormat()).GetBuffer());
}
