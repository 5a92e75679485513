#pragma once
// The activity-types dialog: manages the activity types (flags 0, no selection list) or picks
// one (a selection list holding the current type). The built-in types "WT58" to "WT61" are
// never listed; "Supprimer" is disabled while a type that may not be deleted is selected.

#include "app/referencedata/DlgModTypeList.h"

class CDlgModWorkType : public CDlgModTypeList {
 public:
  // Column ids of the dialog's own columns.
  static constexpr int kColName = 65073;
  static constexpr int kColBillable = 65100;

  CDlgModWorkType(CCommandSink* sink, CQelDevSettings* settings, DWORD flags, CQelTypeListLean* selection,
                  CWnd* parent);

  CQelTypeLean* CreateItem() override;
  void UpdateRow(int row, CQelTypeLean* item) override;
  BOOL IncludeItem(CQelTypeLean* item) override;
  BOOL EditNewItems(CQelTypeListLean* list) override;
  CQelTypeListLean* EditItems(CQelTypeListLean* list) override;
  BOOL CanDelete() override;

  // The list's comparison: name, billable types first, or a common column; lParamSort is the
  // dialog.
  static int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
};
