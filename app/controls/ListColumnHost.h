#pragma once
// What a column set asks of the report list whose header it fills and whose widths it reads,
// fits and stores. The program's list control answers for itself; a column set needs nothing
// else of it. Columns and rows are counted from 0; a header column is a display position.

#include "framework/core/String.h"
#include "wince/WinCETypes.h"

class CListColumnHost {
 public:
  virtual ~CListColumnHost() = default;

  virtual int GetHeaderColumnCount() const = 0;
  virtual void DeleteHeaderColumn(int column) = 0;
  // Inserts a left-aligned column at that position.
  virtual void InsertHeaderColumn(int column, LPCWSTR caption, int width) = 0;
  virtual int GetHeaderColumnWidth(int column) const = 0;
  // A width the program sets: the column no longer counts as sized by the user.
  virtual void SetHeaderColumnWidth(int column, int width) = 0;
  // Whether the user gave the column its width (dragging its edge).
  virtual bool IsHeaderColumnSizedByUser(int column) const = 0;
  virtual void SetHeaderColumnSizedByUser(int column, bool byUser) = 0;
  // The sort mark in a column's header, for an ascending or a descending order; a column of -1
  // shows none.
  virtual void SetSortIndicator(int column, bool ascending) = 0;

  virtual int GetRowCount() const = 0;
  // The first row in view.
  virtual int GetTopRow() const = 0;
  // The width of the widest text of that column in the rows firstRow .. endRow - 1 (0 for
  // none), in the list's font, in pixels.
  virtual int MeasureWidestCell(int column, int firstRow, int endRow) const = 0;

  // Measures in the list's font, in pixels.
  virtual int MeasureText(LPCWSTR text) const = 0;
  virtual int GetAverageCharWidth() const = 0;
  // The width a header column needs to show the caption whole, with room for a sort mark.
  virtual int MeasureHeaderText(LPCWSTR caption) const = 0;
};
