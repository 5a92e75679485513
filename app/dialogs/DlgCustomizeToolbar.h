#pragma once
// The toolbar chooser: the main toolbar's buttons and separators, in their fixed order, as
// rows with their images and check boxes (ticked = visible). OK sets each button's visible
// flag from its row; the order cannot change here. The caller applies the model to its
// command bar and saves the visibility.

#include "app/dialogs/DlgChooserBase.h"

class CQelDevSettings;
class CToolbarButtonArray;

class CDlgCustomizeToolbar : public CDlgChooserBase {
 public:
  static constexpr UINT IDD = 162;

  // The model stays the caller's.
  CDlgCustomizeToolbar(CToolbarButtonArray* buttons, CQelDevSettings* settings, CWnd* parent);

 protected:
  // The toolbar's images, large on a high-resolution screen.
  void PrepareList() override;
  void FillList() override;
  void OnOK() override;

 private:
  CToolbarButtonArray* m_pButtons;
};
