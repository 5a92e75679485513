/*
 * Builds the diagnostics logging page: it shows the log folder, enables each module's box and
 * options button only when that module's library is installed, and keeps each module's Enabled
 * registry value in step with its level categories. Each module is one Module record, which the
 * click handlers capture by address at construction. anyCategory is refreshed by every sync and
 * read by OnEnableClicked to decide whether a tick must also switch categories on. Every sync that
 * finds the key, and every click, ends by raising the change counter.
 */
#include "app/dialogs/PropDiagLogging.h"

#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "app/dialogs/DiagRegistration.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgLogOptions.h"
#include "app/dialogs/LogRegistry.h"
#include "ui_PropDiagLogging.h"
#include "wince/DevicePath.h"

namespace {

constexpr UINT kTabCaption = 65023;
constexpr UINT kHeaderTitle = 65024;
constexpr int kHeaderStatic = 1024;
constexpr int kLogFolderEdit = 1056;
constexpr LPCWSTR kCategoryValues[] = {u"LevelProtocol",   u"LevelErrors", u"LevelWarnings",
                                       u"LevelEnterLeave", u"LevelInfo",   u"LevelVerbose"};

// True as soon as one of the six level values reads non-zero, each read with 0 as the default, so
// a key holding none of them gives false.
bool AnyCategoryOn(CRegistryKey& key) {
  for (LPCWSTR name : kCategoryValues) {
    if (key.ReadDword(name, 0) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

CPropDiagLogging::CPropDiagLogging() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropDiagLogging>(IDD);
}

CPropDiagLogging::CPropDiagLogging(CQelDevSettings* settings) : CPropDiagLogging() {
  m_pSettings = settings;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  // The lambdas capture the address of a member record, which lives as long as the page. The
  // commands are bound here, in the constructor, and not in OnInitDialog.
  for (Module* module : {&m_qelDev, &m_qelDevSync}) {
    OnCommand(static_cast<UINT>(module->enableCheck), CommandHandler([this, module] { OnEnableClicked(*module); }));
    OnCommand(static_cast<UINT>(module->optionsButton), CommandHandler([this, module] { OnOptions(*module); }));
  }
}

BOOL CPropDiagLogging::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // The folder as this system writes paths: the device path of the installation folder turned
  // back into a Linux path.
  const CStringLean logFolder = GetInstallPath() + CStringLean(u"Logging");
  SetDlgItemText(kLogFolderEdit, qel::WidePathText(qel::ToLinuxPath(qel::WideView(logFolder.GetBuffer()))).c_str());
  const bool logLibrary = IsLogDllInstalled();
  // The sync controls are enabled only when the log library is installed too: with logLibrary
  // false, syncLibrary is false and IsSyncDllInstalled is not called.
  const bool syncLibrary = logLibrary && IsSyncDllInstalled();
  for (const auto& [module, enabled] : {std::pair{&m_qelDev, logLibrary}, std::pair{&m_qelDevSync, syncLibrary}}) {
    for (int control : {module->enableCheck, module->optionsButton}) {
      if (CWnd* window = GetDlgItem(control)) {
        window->EnableWindow(enabled);
      }
    }
  }
  // Read only: the boxes show the stored Enabled values, and anyCategory is set ready for the
  // first click.
  SyncEnabledQelDev(false);
  SyncEnabledQelDevSync(false);
  return TRUE;
}

void CPropDiagLogging::SyncEnabledQelDev(bool write) { SyncEnabled(m_qelDev, write); }

void CPropDiagLogging::SyncEnabledQelDevSync(bool write) { SyncEnabled(m_qelDevSync, write); }

void CPropDiagLogging::SyncEnabled(Module& module, bool write) {
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(module.name).GetBuffer(), false, false);
  // A module without a key is left as it was: box unchanged, anyCategory keeps its last value, and
  // the counter is not raised.
  if (!key.IsOpen()) {
    return;
  }
  module.anyCategory = AnyCategoryOn(key);
  if (write) {
    // With write, Enabled is forced to match the levels: for example, after the options dialog
    // turned every level off, Enabled becomes 0 and the box is cleared.
    key.WriteDword(u"Enabled", module.anyCategory ? 1 : 0);
    CheckDlgButton(module.enableCheck, module.anyCategory ? 1 : 0);
  } else {
    CheckDlgButton(module.enableCheck, key.ReadDword(u"Enabled", 0) != 0 ? 1 : 0);
  }
  BumpLogChangeCounter();
}

void CPropDiagLogging::OnEnableClicked(Module& module) {
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(module.name).GetBuffer(), true, false);
  if (!key.IsOpen()) {
    return;
  }
  const bool ticked = IsDlgButtonChecked(module.enableCheck) != 0;
  key.WriteDword(u"Enabled", ticked ? 1 : 0);
  // anyCategory comes from the last sync and is not reread here. It is set true afterwards, so a
  // later tick does not write the levels again.
  if (ticked && !module.anyCategory) {
    WriteLogProtocol(module.name, 1);
    WriteLogErrorsAndWarnings(module.name, 1);
    WriteLogDetails(module.name, 1);
    module.anyCategory = true;
  }
  BumpLogChangeCounter();
}

void CPropDiagLogging::OnOptions(Module& module) {
  // DoModal blocks, so SyncEnabled runs only after the options dialog closes, and Enabled then
  // follows whatever levels the user left.
  CDlgLogOptions dialog(module.name, nullptr);
  dialog.DoModal();
  SyncEnabled(module, true);
}
