#pragma once
// The column chooser: the columns of a column set, in the set's order, as rows with check
// boxes (ticked = shown); the spin button moves the selected row up or down. OK rewrites the
// set in place: its columns in the rows' order, each shown as its row is ticked. Fixed
// columns are not offered and keep their places in the set. The caller rebuilds its list and
// saves the set.

#include "app/dialogs/DlgChooserBase.h"
#include "framework/SpinButtonCtrl.h"

class CListColumnArray;
class CQelDevSettings;

class CDlgChooseColumns : public CDlgChooserBase {
 public:
  static constexpr UINT IDD = 144;

  // The set stays the caller's.
  CDlgChooseColumns(CListColumnArray* columns, CQelDevSettings* settings, CWnd* parent);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void FillList() override;
  CWnd* SpinButton() override { return &m_spin; }
  void OnOK() override;

 private:
  LRESULT OnNotify(const NMHDR& header);
  // delta < 0 moves the selected row up, delta > 0 down; the ends stay where they are.
  void MoveSelectedRow(int delta);

  CSpinButtonCtrl m_spin;
  CListColumnArray* m_pColumns;
};
