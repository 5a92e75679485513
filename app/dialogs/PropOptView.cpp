/*
 * Mirrors two view options of the settings in check boxes. Both are set from the settings when the
 * page opens, and each click stores its box at once.
 */
#include "app/dialogs/PropOptView.h"

#include "QelCommon/QelUtilLean.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropOptView.h"

namespace {

constexpr UINT kTabCaption = 65144;
constexpr UINT kHeaderTitle = 65145;
constexpr int kHeaderStatic = 1090;
constexpr int kAutoWidthsCheck = 1089;
constexpr int kLargeIconsCheck = 2082;

}  // namespace

CPropOptView::CPropOptView() : CQelDevPropBase(IDD, kTabCaption) { qel::RegisterDialogTemplate<Ui::PropOptView>(IDD); }

CPropOptView::CPropOptView(CQelDevSettings* settings) : CPropOptView() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommand(kAutoWidthsCheck, &CPropOptView::OnAutoWidthsClicked);
  OnCommand(kLargeIconsCheck, &CPropOptView::OnLargeIconsClicked);
}

BOOL CPropOptView::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  if (m_pSettings != nullptr) {
    CheckDlgButton(kAutoWidthsCheck, m_pSettings->GetAutoOptimizeColumnWidths() ? 1 : 0);
    CheckDlgButton(kLargeIconsCheck, m_pSettings->GetUseLargeIcons() ? 1 : 0);
  }
  // The large-icons box is set before it is enabled or disabled, so a disabled box still shows the
  // stored choice; whether it is enabled depends only on IsHighDpi.
  if (CWnd* largeIcons = GetDlgItem(kLargeIconsCheck)) {
    largeIcons->EnableWindow(IsHighDpi());
  }
  return TRUE;
}

void CPropOptView::OnAutoWidthsClicked() {
  m_pSettings->SetAutoOptimizeColumnWidths(IsDlgButtonChecked(kAutoWidthsCheck) != 0);
}

void CPropOptView::OnLargeIconsClicked() { m_pSettings->SetUseLargeIcons(IsDlgButtonChecked(kLargeIconsCheck) != 0); }
