/*
 * Fills the two flag-name edits from the settings when the page opens and writes both back, index
 * by index, in OnOK. Without settings the edits stay empty and nothing is written.
 */
#include "app/dialogs/PropOptFlags.h"

#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropOptFlags.h"

namespace {

constexpr UINT kTabCaption = 65137;
constexpr UINT kHeaderTitle = 65138;
constexpr int kHeaderStatic = 1051;
// The position in this array is the flag index passed to GetFlagName and SetFlagName.
constexpr int kFlagNameEdits[] = {1087, 1088};

}  // namespace

CPropOptFlags::CPropOptFlags() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropOptFlags>(IDD);
}

CPropOptFlags::CPropOptFlags(CQelDevSettings* settings) : CPropOptFlags() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
}

BOOL CPropOptFlags::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  if (m_pSettings != nullptr) {
    for (int index = 0; index < 2; ++index) {
      CString name;
      m_pSettings->GetFlagName(name, index);
      SetDlgItemText(kFlagNameEdits[index], name);
    }
  }
  return TRUE;
}

void CPropOptFlags::OnOK() {
  if (m_pSettings == nullptr) {
    return;
  }
  for (int index = 0; index < 2; ++index) {
    CString name;
    GetDlgItemText(kFlagNameEdits[index], name);
    m_pSettings->SetFlagName(index, name);
  }
}
