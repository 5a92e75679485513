#pragma once
// The diagnostics page "Extensions": switches the shell "New" menu extension (old systems only)
// and the synchronisation objects on and off. A click registers or unregisters at once; a box
// keeps the state the user gave it even when that failed, and shows the real state the next time
// the page opens.

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropDiagExtensions : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 139;

  CPropDiagExtensions();  // template and tab caption only
  explicit CPropDiagExtensions(CQelDevSettings* settings);

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnNewMenuClicked();
  void OnSyncClicked();

  CQelDevSettings* m_pSettings = nullptr;
};
