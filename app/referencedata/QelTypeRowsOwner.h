#pragma once
// What a management dialog supplies to the rows of its list (CQelTypeRows): the kind's own
// item, row texts, filter and property sheet, and how it remembers its selection.

#include "wince/WinCETypes.h"

class CQelTypeLean;
class CQelTypeListLean;

class CQelTypeRowsOwner {
 public:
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
