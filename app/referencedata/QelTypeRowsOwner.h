#pragma once
// What a management dialog supplies to the rows of its list (CQelTypeRows): the kind's own
// item, row texts, filter and property sheet, and how it remembers its selection. Also the
// commands and controls that every management dialog shares.

#include "wince/WinCETypes.h"

class CQelTypeLean;
class CQelTypeListLean;

class CQelTypeRowsOwner {
 public:
  // Bit 1 of a management dialog's flags: check boxes.
  static constexpr DWORD kFlagCheckBoxes = 2;

  // Commands.
  static constexpr UINT kCmdAdd = 32817;
  static constexpr UINT kCmdDelete = 32832;
  static constexpr UINT kCmdProperties = 32833;
  static constexpr UINT kCmdShowHidden = 32834;
  static constexpr UINT kCmdChooseColumns = 32831;
  static constexpr UINT kCmdFitColumns = 32854;

  // Controls.
  static constexpr int kHeaderStatic = 1060;
  static constexpr int kList = 1059;
  static constexpr int kLabelStatic = 1061;

  // A new item of the managed kind with a fresh id, owned by the caller.
  virtual CQelTypeLean* CreateItem() = 0;
  // Writes the texts of the row's shown columns and stores the item as the row's data.
  virtual void UpdateRow(int row, CQelTypeLean* item) = 0;
  // FALSE for items the dialog never shows, adds or modifies.
  virtual BOOL IncludeItem(CQelTypeLean* item) = 0;
  // Runs the item's sheet in create mode on the list holding the one new item; TRUE when the
  // item is to be added.
  virtual BOOL EditNewItems(CQelTypeListLean* list) = 0;
  // Runs the sheet in modify mode on the copies; the edited copies (the caller owns them), or
  // null when the user cancelled.
  virtual CQelTypeListLean* EditItems(CQelTypeListLean* list) = 0;
  // What is selected and checked now becomes what a refill selects and checks.
  virtual void RememberSelection() = 0;

 protected:
  // Owners are never deleted through this interface.
  ~CQelTypeRowsOwner() = default;
};
