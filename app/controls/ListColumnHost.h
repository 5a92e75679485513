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
  virtual void SetHeaderColumnWidth(int column, int width) = 0;

  virtual int GetRowCount() const = 0;
  virtual CString GetCellText(int row, int column) const = 0;

  // Measures in the list's font, in pixels.
  virtual int MeasureText(LPCWSTR text) const = 0;
  virtual int GetAverageCharWidth() const = 0;
};
