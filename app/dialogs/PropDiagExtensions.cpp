/*
 * A diagnostics page with two check boxes that register or unregister the "New" menu extension and
 * the sync objects. OnInitDialog ticks each box from the current registration and enables it only
 * when its DLL is installed. Each click compares the box with the live registration and calls the
 * register or unregister function only when the two differ.
 */
#include "app/dialogs/PropDiagExtensions.h"

#include "QelCommon/QelUtilLean.h"
#include "app/dialogs/DiagRegistration.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropDiagExtensions.h"

namespace {

constexpr UINT kTabCaption = 65021;
constexpr UINT kHeaderTitle = 65022;
constexpr int kHeaderStatic = 1019;
constexpr int kNewMenuCheck = 1018;
constexpr int kSyncCheck = 1017;

}  // namespace

CPropDiagExtensions::CPropDiagExtensions() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropDiagExtensions>(IDD);
}

CPropDiagExtensions::CPropDiagExtensions(CQelDevSettings* settings) : CPropDiagExtensions() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommand(kNewMenuCheck, &CPropDiagExtensions::OnNewMenuClicked);
  OnCommand(kSyncCheck, &CPropDiagExtensions::OnSyncClicked);
}

BOOL CPropDiagExtensions::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // Newer systems bring their own "New" menu: the extension is offered on old systems only.
  const bool oldSystem = IsOldOsVersion();
  // On a newer system the box shows unticked even when the menu is registered, and it stays
  // disabled.
  CheckDlgButton(kNewMenuCheck, IsNewMenuRegistered() && oldSystem ? 1 : 0);
  if (CWnd* newMenu = GetDlgItem(kNewMenuCheck)) {
    newMenu->EnableWindow(oldSystem && IsNewMenuDllInstalled());
  }
  CheckDlgButton(kSyncCheck, IsSyncRegistered() ? 1 : 0);
  if (CWnd* sync = GetDlgItem(kSyncCheck)) {
    sync->EnableWindow(IsSyncDllInstalled());
  }
  return TRUE;
}

void CPropDiagExtensions::OnNewMenuClicked() {
  const bool ticked = IsDlgButtonChecked(kNewMenuCheck) != 0;
  const bool registered = IsNewMenuRegistered();
  // Because the box is compared with the live registration, a click that already matches the
  // current state does nothing, and the register function is never called while the menu is
  // registered.
  if (ticked && !registered) {
    RegisterNewMenu();
  } else if (!ticked && registered) {
    UnregisterNewMenu();
  }
}

void CPropDiagExtensions::OnSyncClicked() {
  const bool ticked = IsDlgButtonChecked(kSyncCheck) != 0;
  const bool registered = IsSyncRegistered();
  if (ticked && !registered) {
    RegisterSyncObjects();
  } else if (!ticked && registered) {
    UnregisterSyncObjects();
  }
}
