#pragma once
// The options page "Indicateurs": the names of the two activity flags. Unlike the other options,
// the names are stored only when the sheet is closed with OK, exactly as typed (an empty name is
// a name too).

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropOptFlags : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 158;

  CPropOptFlags();  // template and tab caption only
  explicit CPropOptFlags(CQelDevSettings* settings);

  void OnOK() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  CQelDevSettings* m_pSettings = nullptr;
};
