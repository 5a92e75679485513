#pragma once
// The base of the column and toolbar choosers: a header line over a one-column report list of
// check boxes, captioned "Colonnes", of single selection; OK and Cancel in the bottom right
// corner, and optionally a spin button at the list's right edge. The list and the spin button
// follow the dialog's size. A derived chooser fills the list and reads it back on OK.

#include "app/QelDevDlgBase.h"
#include "app/controls/QelDevListCtrl.h"

class CDlgChooserBase : public CQelDevDlgBase {
 public:
  // Lays the chooser out for a client area of cx by cy: OK and Cancel in the bottom right
  // corner, the list from its place down to one margin above them, and the spin button (when
  // there is one) at the right edge with the list ending one margin before it. The margin is
  // the list's left offset.
  void ResizeControls(int cx, int cy) override;

  // The same layout for any dialog with a list over OK and Cancel (the management dialogs too);
  // spin may be null.
  static void LayoutListAndButtons(CQelDevDlgBase& dialog, CListCtrl& list, CWnd* spin, int cx,
                                   int cy);

 protected:
  // headerTitleId: the string of the header line; listExtendedStyles: the list's LVS_EX_*.
  CDlgChooserBase(UINT nIDTemplate, UINT headerTitleId, DWORD listExtendedStyles, CQelDevSettings* settings,
                  CWnd* parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Before the list gets its styles and column: the place to give it images.
  virtual void PrepareList() {}
  // Puts the rows in the list.
  virtual void FillList() = 0;
  // The spin button beside the list; none by default.
  virtual CWnd* SpinButton() { return nullptr; }

  CQelDevListCtrl m_list;

 private:
  // Report style, the extended styles and one column as wide as the list's client area
  // without a vertical scroll bar.
  void PrepareColumn();
  // Fits the list's column to its rows: check box, image and the widest text.
  void FitColumn();

  CWnd m_headerStatic;
  DWORD m_listExtendedStyles;
};
