#pragma once
// The options page "Affichage": automatic column widths, and large icons with two-line rows
// (offered on a high-resolution screen only, but always showing the stored choice). Each box is
// stored at every click.

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropOptView : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 159;

  CPropOptView();  // template and tab caption only
  explicit CPropOptView(CQelDevSettings* settings);

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnAutoWidthsClicked();
  void OnLargeIconsClicked();

  CQelDevSettings* m_pSettings = nullptr;
};
