#pragma once
// The diagnostics page "Journalisation": the log folder, and for the program ("QelDev") and the
// synchronisation provider ("QelDevSync") a box that switches logging on (Enabled) and a button
// that opens the module's log options. Ticking a module whose categories are all off switches
// every category on. Every write raises LogChangeCounter, and so does every reading of a
// module's state, so that the logging library looks again.

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropDiagLogging : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 140;

  CPropDiagLogging();  // template and tab caption only
  explicit CPropDiagLogging(CQelDevSettings* settings);

  // Reads whether the module has any category on; with write, Enabled follows that and the box
  // shows it, else the box shows Enabled. Nothing when the module's key does not exist.
  void SyncEnabledQelDev(bool write);
  void SyncEnabledQelDevSync(bool write);

 protected:
  BOOL OnInitDialog() override;

 private:
  struct Module {
    LPCWSTR name;
    int enableCheck;
    int optionsButton;
    bool anyCategory;
  };

  void SyncEnabled(Module& module, bool write);
  void OnEnableClicked(Module& module);
  void OnOptions(Module& module);

  CQelDevSettings* m_pSettings = nullptr;
  Module m_qelDev{u"QelDev", 1021, 1023, false};
  Module m_qelDevSync{u"QelDevSync", 1020, 1022, false};
};
