#pragma once
// The options page "Activités": the hour-adjustment mode (the index of the list's entry is the
// mode) and whether the properties of a new activity open by themselves. Both are stored at
// every change.

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropOptActivities : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 103;

  CPropOptActivities();  // template and tab caption only
  explicit CPropOptActivities(CQelDevSettings* settings);

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnAutoEditClicked();
  void OnAdjustModeChosen(int index);

  CQelDevSettings* m_pSettings = nullptr;
};
