#pragma once
// The list control: a report list of rows with a text per column, an item datum, an image
// and states (selected, focused, cut, a state image such as a check box), in the way the
// device's list view is driven. Its widget is a qel::ListView, created by Create or placed
// by a dialog template and bound with DDX_Control.
//
// Client coordinates include the header, as on the device. Changes of a row's selected,
// focused or state-image bits reach the parent as WM_NOTIFY LVN_ITEMCHANGED (a sort sends
// none), a click on a column header as LVN_COLUMNCLICK and a double click as NM_DBLCLK.
//
// The default handling of a press (WM_LBUTTONDOWN) is the device's: a press on a row's check
// box toggles it; a press on a row selects it alone and gives it the focus (with Ctrl in a
// list of several selections it toggles the row instead); a press below the rows deselects
// every row. A typed character goes to the view (type-ahead search); the space bar toggles
// the focused row's check box.

#include <QIcon>

#include <vector>

#include "framework/CommonControls.h"
#include "framework/Wnd.h"
#include "framework/core/String.h"

class QFont;
class QPainter;
class QRect;

namespace qel {
class ListView;
}

class CListCtrl : public CWnd {
 public:
  CListCtrl();
  ~CListCtrl() override;

  // Creates the list as a child of pParentWnd; the low word of dwStyle holds its LVS_* styles.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The widget, or null when no list widget is bound.
  qel::ListView* GetListView() const;

  // LVS_* styles. ModifyListStyle answers TRUE when they changed.
  DWORD GetListStyle() const;
  BOOL ModifyListStyle(DWORD dwRemove, DWORD dwAdd);
  // LVS_EX_* styles; SetExtendedStyle answers the previous ones.
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  // WM_SETREDRAW: while off, the list does not repaint.
  void SetRedraw(BOOL bRedraw = TRUE);

  // Columns. nWidth -1 keeps the header's default width. InsertColumn answers the new
  // column's index (nCol beyond the last appends), -1 without a list.
  int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  int GetColumnCount() const;
  // LVCF_FMT, LVCF_WIDTH, LVCF_TEXT; FALSE for a column that does not exist.
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  // A column's own width, as the program or the user gave it; 0 for a column that does not
  // exist. The last column is drawn as wide as the list's free width when that is more.
  int GetColumnWidth(int nCol) const;
  // The width the column is drawn with.
  int GetColumnDrawnWidth(int nCol) const;
  // A width set here is the program's: the column no longer counts as sized by the user.
  BOOL SetColumnWidth(int nCol, int cx);
  // Whether the user gave the column its width by dragging its edge.
  BOOL IsColumnSizedByUser(int nCol) const;
  void SetColumnSizedByUser(int nCol, BOOL bByUser);
  // The sort mark in the column's header, for an ascending or a descending order; nCol -1
  // shows none.
  void SetSortIndicator(int nCol, BOOL bAscending);

  // Rows. InsertItem answers the new row's index (nItem beyond the last appends), -1 without
  // a list. A text of LPSTR_TEXTCALLBACKW (InsertItem, SetItemText) makes the cell's text one
  // that the parent is asked for (WM_NOTIFY LVN_GETDISPINFOW with the row's data) each time it is
  // needed: when the row is drawn, or read with GetItemText.
  int GetItemCount() const;
  int InsertItem(int nItem, LPCWSTR lpszItem, int nImage = -1);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  // Copies at most nLen - 1 characters and a terminator; answers the number copied.
  int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemImage(int nItem, int nImage);
  int GetItemImage(int nItem) const;  // -1 for none
  // The bits of nMask in nState (LVIS_SELECTED, LVIS_FOCUSED, LVIS_CUT, LVIS_DROPHILITED, the
  // overlay and state-image masks). nItem -1 means every row. In a list of single selection
  // selecting a row deselects the others.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const;
  // State image 2 is a ticked check box, 1 an empty one.
  BOOL GetCheck(int nItem) const;
  BOOL SetCheck(int nItem, BOOL bCheck = TRUE);
  // The next row after nItem (-1: from the first) that has the LVNI_* flags; -1 for none.
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetSelectedCount() const;
  // The first row after nStart whose data is pFindInfo->lParam (LVFI_PARAM); -1 for none.
  int FindItem(const LVFINDINFO* pFindInfo, int nStart = -1) const;
  // Scrolls the row into view; with bPartialOK a partly visible row is left alone.
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  int GetTopIndex() const;
  // Orders the rows by pfnCompare on their data; states and data travel with the rows.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
  // The same order as a comparison that compares these ranks (one per row, in row order),
  // ascending or descending; FALSE when they do not match the rows.
  BOOL SortItemsByRank(const std::vector<int>& ranks, BOOL bDescending);

  // Geometry in client coordinates.
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int HitTest(POINT pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO* pInfo) const;
  // LVIR_BOUNDS (the whole row), LVIR_ICON, LVIR_LABEL (column 0 beside state image and icon),
  // LVIR_SELECTBOUNDS (as the bounds).
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  BOOL RedrawItems(int nFirst, int nLast);

  // Image lists (LVSIL_SMALL, LVSIL_STATE) of square images of nImageSize pixels.
  void SetImageList(const std::vector<QIcon>& images, int nImageListType, int nImageSize = 16);
  BOOL HasImageList(int nImageListType) const;
  int GetImageSize(int nImageListType) const;
  // Image nImage of the list, centred in rect; nothing for an index outside the list.
  void DrawImage(QPainter* painter, int nImageListType, int nImage, const QRect& rect) const;
  // State image nImage (0-based) in rect: from the state image list, else, in a list with
  // check boxes, an empty (0) or ticked (1) check box.
  void DrawStateImage(QPainter* painter, int nImage, const QRect& rect) const;
  // Whether the rows show state images (a state image list or LVS_EX_CHECKBOXES), and their size.
  BOOL HasStateImages() const;
  int GetStateImageSize() const;

  QFont GetFont() const;

  // Owner drawing of a report list with LVS_OWNERDRAWFIXED: the row height, asked when the
  // rows are laid out (itemHeight holds the proposed height), and each row's drawing.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class qel::ListView;

  // The list's own handling of the messages its widget sends.
  void DefaultButtonDown(WPARAM wParam, POINT point);
  void ToggleCheck(int nItem);
  // The parent's answer for a cell whose text is asked for.
  QString AskText(int nItem, int nSubItem);
  // Called by the widget when selection or focus changed; NMLISTVIEW to the parent.
  void NotifyItemChanged(int nItem, UINT uOldState, UINT uNewState);
  LRESULT Notify(NMHDR& header);
  void NotifyColumnClick(int nSubItem);
  void NotifyDoubleClick(POINT point);

  std::vector<QIcon> m_smallImages;
  std::vector<QIcon> m_stateImages;
  int m_smallImageSize = 16;
  int m_stateImageSize = 16;
  bool m_hasSmallImages = false;
  bool m_hasStateImages = false;
  int m_quietChanges = 0;  // above 0 while a sort moves rows: no LVN_ITEMCHANGED
};
