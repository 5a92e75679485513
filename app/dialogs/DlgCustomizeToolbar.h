#pragma once
// The toolbar chooser: the main toolbar's buttons and separators, in their fixed order, as
// rows with their images and check boxes (ticked = visible). OK sets each button's visible
// flag from its row; the order cannot change here. The caller applies the model to its
// command bar and saves the visibility.

#include "app/QelDevDlgBase.h"
#include "app/QelDevListCtrl.h"

class CQelDevSettings;
class CToolbarButtonArray;

class CDlgCustomizeToolbar : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 162;

  // The model stays the caller's.
  CDlgCustomizeToolbar(CToolbarButtonArray* buttons, CQelDevSettings* settings, CWnd* parent);

  // The list follows the dialog's size.
  void ResizeControls(int cx, int cy) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  void LoadImages();
  void FillList();

  CQelDevListCtrl m_list;
  CWnd m_headerStatic;
  CToolbarButtonArray* m_pButtons;
};
