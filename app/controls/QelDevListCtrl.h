#pragma once
// The program's report list. Once its owner switches owner drawing on, it draws its rows
// itself: the colours the owners choose, a tick for the text "#true#" and a cross for
// "#false#", texts shortened with "..." to their cells (right or centre alignment only for a
// text that fits), rows two lines high with large icons, and a selection that follows the
// focus in colour. It reports tap-and-hold (a press held half a second, or a right click) to
// its first owner, and toggles a row's check box exactly once per tap.
//
// The drawing decisions are plain functions (FitText, LayoutCellText, ChooseRowColors,
// RowHeightFor) so that they can be checked without painting. The list answers a column set's
// questions about its header, cells and font itself (CListColumnHost).

#include <QFont>

#include <memory>

#include "app/controls/ListColumnHost.h"
#include "framework/ListCtrl.h"
#include "framework/TapAndHoldGesture.h"

class CListCtrlOwner;
class CPtrListLean;
class CQelDevSettings;
class QFontMetrics;

class CQelDevListCtrl : public CListCtrl, public CListColumnHost {
 public:
  // What a cell shows in place of its text.
  enum class CellGlyph { None, Tick, Cross };

  // How a cell's text is drawn: the text (shortened), the glyph that replaces it, the alignment.
  struct CellText {
    CString text;
    CellGlyph glyph = CellGlyph::None;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  // The colours of a row, and whether it is drawn as selected.
  struct RowColors {
    BOOL highlighted = FALSE;
    COLORREF background = 0;
    COLORREF text = 0;
  };

  // Width in pixels of a row's check-box area (from the row's left edge): 16, 32 on a
  // high-resolution screen.
  static constexpr int kCheckBoxAreaWidth = 16;
  // The room a cell's text keeps beside it (FitText's margin): in the first column, and in the
  // others.
  static constexpr int kFirstColumnMargin = 4;
  static constexpr int kColumnMargin = 12;

  CQelDevListCtrl();
  ~CQelDevListCtrl() override;

  // Owners are called in the order they were added; only the first one hears tap-and-hold.
  // The list does not own them.
  void AddOwner(CListCtrlOwner* pOwner);
  // Switches the list's own row drawing on or off.
  void EnableOwnerDraw(BOOL bOn);
  BOOL IsOwnerDrawEnabled() const { return m_bOwnerDraw; }
  // The settings whose large-icon option makes every list's rows two lines high (null: none).
  static void SetRowHeightSource(CQelDevSettings* pSettings);
  static CQelDevSettings* GetRowHeightSource() { return s_pRowHeightSource; }
  // Repaints the focused and the selected rows (their colours follow the focus).
  void RedrawSelection();

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The text as it fits in width pixels with margin: unchanged when it fits (or has at most one
  // character); else its longest prefix (at least one character) that fits with "..." after
  // it, followed by "..."; empty for a width of 0 or less.
  static CString FitText(const QFontMetrics& metrics, const CString& text, int width, int margin);
  // A cell of width pixels: "#true#" and "#false#" become a tick and a cross; any other text
  // is shortened by FitText; a right (LVCFMT_RIGHT) or centred (LVCFMT_CENTER) column keeps its
  // alignment only when the text was not shortened.
  static CellText LayoutCellText(const QFontMetrics& metrics, const CString& text, int width, int margin,
                                 int columnFormat);
  // A selected row is highlighted while the list has the focus or always shows its selection
  // (a drop-highlighted row too): with the focus in the highlight colours, without it in the
  // button face. Other rows take the list's own colours.
  static RowColors ChooseRowColors(UINT itemState, BOOL listHasFocus, BOOL showSelectionAlways,
                                   COLORREF background, COLORREF text);
  // Twice the proposed height plus one with large icons, else the proposed height.
  static int RowHeightFor(int proposedHeight, BOOL largeIcons);

  // CListColumnHost: the header's columns, the cells' texts and the list's font.
  int GetHeaderColumnCount() const override;
  void DeleteHeaderColumn(int column) override;
  void InsertHeaderColumn(int column, LPCWSTR caption, int width) override;
  int GetHeaderColumnWidth(int column) const override;
  void SetHeaderColumnWidth(int column, int width) override;
  bool IsHeaderColumnSizedByUser(int column) const override;
  void SetHeaderColumnSizedByUser(int column, bool byUser) override;
  void SetSortIndicator(int column, bool ascending) override;
  int GetRowCount() const override;
  int GetTopRow() const override;
  int MeasureWidestCell(int column, int firstRow, int endRow) const override;
  int MeasureText(LPCWSTR text) const override;
  int GetAverageCharWidth() const override;
  int MeasureHeaderText(LPCWSTR caption) const override;

  // From a press on the list until it is known to be a tap or a tap-and-hold (and, for a right
  // click, until its menu closed): a selection the press made is not yet a tap's.
  bool IsPressUndecided() const { return m_pressUndecided; }

 protected:
  // The framework's processing; the list adds nothing of its own here.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A press still being held reports nothing once the window is gone.
  void OnDestroy() override;

 private:
  CListCtrlOwner* Owner(int index) const;
  int OwnerCount() const;
  // The tap at a press; rightClick is a tap-and-hold at once.
  void OnButtonDown(WPARAM wParam, POINT point, bool rightClick);
  void OnTapAndHold(POINT point);
  void ContinueTap(WPARAM wParam, POINT point);
  void OnFocusChange();
  BOOL IsReportView() const;
  void DrawCell(QPainter* painter, int row, int column, const QRect& textRect, const CellText& cell,
                COLORREF textColor);
  static void DrawGlyph(QPainter* painter, const QRect& rect, CellGlyph glyph, Qt::Alignment alignment,
                        const QColor& color);

  COLORREF m_crText;
  COLORREF m_crBackground;
  COLORREF m_crIconBackground;
  BOOL m_bOwnerDraw = FALSE;
  std::unique_ptr<CPtrListLean> m_pOwners;
  int m_nRowHeight = -1;  // the height proposed the first time
  qel::TapAndHoldGesture m_gesture;
  bool m_pressUndecided = false;

  static CQelDevSettings* s_pRowHeightSource;
};
