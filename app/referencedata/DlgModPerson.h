#pragma once
// The persons dialog: manages the persons (flags 0, no selection list) or picks any number
// of them with check boxes (flags 2, the activity's persons as selection list).

#include "app/referencedata/DlgModTypeList.h"

class CDlgModPerson : public CDlgModTypeList {
 public:
  // Column ids of the dialog's own columns.
  static constexpr int kColFirstName = 65107;
  static constexpr int kColLastName = 65108;

  CDlgModPerson(CCommandSink* sink, CQelDevSettings* settings, DWORD flags, CQelTypeListLean* selection,
                CWnd* parent);

  CQelTypeLean* CreateItem() override;
  void UpdateRow(int row, CQelTypeLean* item) override;
  BOOL EditNewItems(CQelTypeListLean* list) override;
  CQelTypeListLean* EditItems(CQelTypeListLean* list) override;

  // The list's comparison: first name, last name or a common column; lParamSort is the dialog.
  static int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
};
