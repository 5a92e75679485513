#pragma once
// The column set of a report list: every column the list can show, in display order, with the
// list's sort column and direction. It fills the list's header, fits the widths to the texts,
// and stores and restores the user's layout under a registry key below HKEY_LOCAL_MACHINE
// that the owning window chooses:
//   "ActiveColumns"  names of the shown enabled columns in display order, joined by ";"
//   "ColumnOrder"    names of all enabled columns in array order, joined by ";"
//   <column name>    DWORD width of each shown column
//   "SortColumnId", "SortDirection"  DWORDs, when the owner stores its sorting
//   "UserSizedColumns"  names of the enabled columns whose width the user set, joined by ";"
//
// A column the user has not sized is fitted to its caption and texts whenever the list fills
// or changes; a width the user set is kept. A layout stored without "UserSizedColumns" does not
// tell the user's widths from the program's: its columns count as not sized by the user, but
// those fits only widen them, and it is stored again without the value until the user sizes a
// column.
//
// The set owns its columns: Add and InsertAt hand one over, RemoveAt and RemoveByName hand it
// back, SetAt only rearranges (the column chooser rewrites the order in place with it).

#include <vector>

#include "app/controls/ListColumn.h"
#include "app/controls/ListColumnHost.h"

class CListColumnArray {
 public:
  static constexpr int kMaxStoredWidth = 2048;
  static constexpr int kRepairedWidth = 100;

  CListColumnArray();
  virtual ~CListColumnArray();
  CListColumnArray(const CListColumnArray&) = delete;
  CListColumnArray& operator=(const CListColumnArray&) = delete;

  // The array of columns.
  int GetSize() const { return static_cast<int>(columns_.size()); }
  int GetCount() const { return GetSize(); }
  // Null outside 0 .. size - 1.
  CListColumn* GetAt(int index) const;
  CListColumn* operator[](int index) const { return GetAt(index); }
  int Add(CListColumn* column);
  // 0 <= index <= size, else nothing happens (and the column stays the caller's).
  bool InsertAt(int index, CListColumn* column);
  // Replaces the pointer at index without deleting the one there; 0 <= index < size.
  void SetAt(int index, CListColumn* column);
  // Takes the column out without deleting it; null outside 0 .. size - 1.
  CListColumn* RemoveAt(int index);
  // Takes the first column with exactly that name out and returns it; null when there is none.
  CListColumn* RemoveByName(const CStringLean& name);
  // Deletes every column.
  void DeleteAll();

  // The n-th shown column (n from 0), or null.
  CListColumn* GetShownColumn(int n) const;
  // The column with that id, the last one when several have it, or null.
  CListColumn* FindById(int id) const;
  // The display position of the first shown column with that id, or -1.
  int GetShownIndex(int id) const;

  // A position outside 0 .. size - 1 is ignored. With rememberOnly the position is kept until
  // the sort column is settled; otherwise the shown column at that display position (when
  // there is one) becomes the sort column and the remembered position is dropped.
  void SetSortColumn(int position, bool rememberOnly);
  // The remembered position when there is one; else the display position of the sort column,
  // or the last display position when no shown column is the sort column (-1 with none shown).
  int GetSortShownIndex() const;
  // The column at the remembered position, else the sort column by its id; null for none.
  CListColumn* GetSortColumn() const;
  int GetSortColumnId() const { return sortColumnId_; }
  void SetSortDirection(BYTE direction) { sortDirection_ = direction; }
  BYTE GetSortDirection() const { return sortDirection_; }

  // At most this many rows are measured by the fit that follows every change of the list
  // (FitUnsizedWidths): those in view and the ones after them, so that it costs no more on a
  // long list than on a short one.
  static constexpr int kMeasuredRows = 128;

  // Replaces the list's header columns by the shown columns in array order, with their widths,
  // captions and whether the user sized them; the header shows no sort mark until the rows are
  // sorted. Returns the number of columns in the set.
  int FillHeader(CListColumnHost& list) const;
  // Fits the shown columns' widths in the list to their caption and the texts of every row;
  // while Shift is held, to the cell texts alone. Fixed columns get fixedWidth. The widths are
  // the program's from then on.
  void AutoFitWidths(CListColumnHost& list, int fixedWidth) const;
  void FitWidths(CListColumnHost& list, int fixedWidth, bool cellTextsOnly) const;
  // The same for the shown columns whose width the user has not set, measuring at most
  // kMeasuredRows rows from the first one in view; in a layout stored without
  // "UserSizedColumns", no narrower than they are.
  void FitUnsizedWidths(CListColumnHost& list, int fixedWidth) const;
  // The sort mark in the header of the sort column's display position, in the sort direction.
  void ShowSortIndicator(CListColumnHost& list) const;

  // Takes the shown columns' widths and whether the user sized them from the list (as far as
  // its header reaches) and writes the layout; writes nothing when the key can be neither
  // opened nor created.
  void SaveToRegistry(const CListColumnHost& list, LPCWSTR keyPath, bool withSort);
  // Restores the layout; FALSE, changing nothing, when the key does not exist. Widths above
  // kMaxStoredWidth become kRepairedWidth; a width of 0 hides its column and becomes
  // kRepairedWidth. TRUE when a column order was stored.
  BOOL LoadFromRegistry(LPCWSTR keyPath, bool withSort);

 private:
  // Measures the rows firstRow .. endRow - 1.
  void Fit(CListColumnHost& list, int fixedWidth, bool cellTextsOnly, bool keepUserWidths, int firstRow,
           int endRow) const;
  int FindEnabledByName(const CStringLean& name) const;
  void ApplyStoredOrder(const std::vector<CStringLean>& names);

  std::vector<CListColumn*> columns_;
  int sortColumnId_ = -1;
  int rememberedSortPosition_ = -1;
  BYTE sortDirection_ = 1;
  // Loaded from a layout stored without "UserSizedColumns", and no column sized by the user
  // stored since.
  bool widenOnly_ = false;
};
