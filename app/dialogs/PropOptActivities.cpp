/*
 * Shows the adjustment mode as a drop-down list whose entry index is the mode, next to the
 * auto-edit box. Both are filled from the settings in OnInitDialog and written back to the
 * settings on each user action. The constructor taking settings loads the header and registers the
 * box handler; the plain one registers only the template and caption.
 */
#include "app/dialogs/PropOptActivities.h"

#include <QComboBox>

#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropOptActivities.h"

namespace {

constexpr UINT kTabCaption = 65056;
constexpr UINT kHeaderTitle = 65053;
constexpr int kHeaderStatic = 1051;
constexpr int kAdjustModeList = 1098;
constexpr int kAutoEditCheck = 1047;
// "Ajuster l'activité précédente", "Ajuster l'activité suivante", "Inactif": modes 0, 1 and 2.
constexpr UINT kAdjustModeTexts[] = {108, 109, 110};
// This count must match the length of kAdjustModeTexts, because IsAdjustMode checks both list
// indexes and stored modes against it.
constexpr int kAdjustModeCount = 3;

bool IsAdjustMode(int mode) { return mode >= 0 && mode < kAdjustModeCount; }

}  // namespace

CPropOptActivities::CPropOptActivities() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropOptActivities>(IDD);
}

CPropOptActivities::CPropOptActivities(CQelDevSettings* settings) : CPropOptActivities() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommand(kAutoEditCheck, &CPropOptActivities::OnAutoEditClicked);
}

BOOL CPropOptActivities::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(kAdjustModeList));
  if (list == nullptr || m_pSettings == nullptr) {
    return TRUE;
  }
  for (UINT id : kAdjustModeTexts) {
    CString text;
    text.LoadString(id);
    list->addItem(text.ToQString());
  }
  CheckDlgButton(kAutoEditCheck, m_pSettings->GetAutoEditActivity() ? 1 : 0);
  const int mode = m_pSettings->GetAdjustMode();
  // A stored mode outside 0 to 2 leaves the list with no entry selected instead of picking one.
  list->setCurrentIndex(IsAdjustMode(mode) ? mode : -1);
  // Only the user's choice is stored, never the filling above.
  QObject::connect(list, &QComboBox::activated, list, [this](int index) { OnAdjustModeChosen(index); });
  return TRUE;
}

void CPropOptActivities::OnAutoEditClicked() { m_pSettings->SetAutoEditActivity(IsDlgButtonChecked(kAutoEditCheck) != 0); }

void CPropOptActivities::OnAdjustModeChosen(int index) {
  // Only indexes 0 to 2 reach the settings; any other index is dropped.
  if (IsAdjustMode(index)) {
    m_pSettings->SetAdjustMode(index);
  }
}
