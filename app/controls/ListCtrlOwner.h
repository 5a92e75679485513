#pragma once
// What the window that owns a CQelDevListCtrl implements: the rows' colours, the keys typed in
// the list, the drawing of a cell's text, the tap-and-hold (the context menu) and the tap. The
// list calls every owner in the order they were added, except for tap-and-hold and tap, which
// only the first owner hears.

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class CQelDevListCtrl;
class QPainter;

class CListCtrlOwner {
 public:
  // May change the colours (0x00BBGGRR) of row nRow; bSelected tells whether it is drawn
  // highlighted.
  virtual void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& crText) = 0;
  // A character typed while the list has the focus.
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags, CQelDevListCtrl* pListCtrl) = 0;
  // Nonzero when the owner has drawn the cell's text itself (rcText in the list's client
  // coordinates, strText already shortened to the cell); 0 lets the list draw it.
  virtual BOOL DrawCellText(int nRow, int nColumn, QPainter* pDC, const RECT& rcText, const CString& strText) = 0;
  // A tap-and-hold at client point (x, y) on row nRow, -1 when the point is on no row.
  virtual void OnTapAndHold(int x, int y, int nRow) = 0;
  // A tap that stayed a tap (released, or moved away, before the hold) on row nRow, -1 off the
  // rows; only the first owner hears it, as tap-and-hold. Nothing by default.
  virtual void OnTap(int /*nRow*/) {}

 protected:
  // Owners are never deleted through this interface.
  ~CListCtrlOwner() = default;
};
