#pragma once
// The widget behind a list control: a report view (rows and columns under a header) on a
// QTreeView whose model holds the rows' texts, data, images and states. It carries the
// control's list-view styles, so a dialog template can place one with its styles set.
//
// The widget hands what the device's list view handled to the window wrapper bound to it:
// mouse presses, releases, moves and double clicks, typed characters and focus changes
// arrive at the wrapper as window messages in client coordinates (the header is part of the
// client area, as on the device), and the wrapper's default processing runs the list's own
// handling (CListCtrl). An owner-drawn report list asks the wrapper for its row height
// (MeasureItem) and lets it draw each row (DrawItem).
//
// Each column keeps the width it was given (ListModel::Column); the last column is drawn as
// wide as the list's free width when that is more, also while the list changes size. A column
// whose edge the user drags takes the new width as given by the user.

#include <QTreeView>

#include "wince/WinCETypes.h"

class CListCtrl;
class QKeyEvent;

namespace qel {

class ListModel;

class ListView : public QTreeView {
 public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  ListModel* Model() const { return m_model; }

  // LVS_* (report view, single selection, selection always shown, owner-drawn rows, ...).
  DWORD ListStyle() const { return m_style; }
  void SetListStyle(DWORD style);
  // LVS_EX_* (check boxes, full-row selection, ...).
  DWORD ExtendedStyle() const { return m_exStyle; }
  void SetExtendedStyle(DWORD exStyle);

  // Where the rows' area lies in the widget: client coordinates minus this offset are the
  // viewport's.
  QPoint ViewportOffset() const;
  // The height of every row, as the view lays them out.
  int RowHeight() const;
  // Asks the row height again (after the owner drawing or the row-height source changed).
  void RelayoutRows();

  // The view's own handling of the key being dispatched to the wrapper as WM_CHAR, or of
  // the character when none is (a WM_CHAR sent from code).
  void RunDefaultCharacter(WCHAR character);

  // Draws the columns at their widths, the last one taking the free width.
  void ApplyColumnWidths();
  // The sort mark in the header of that column, pointing as the style shows an ascending or a
  // descending order; none for a column of -1.
  void SetSortIndicator(int column, bool ascending);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  class RowDelegate;
  friend class RowDelegate;

  CListCtrl* Wrapper() const;
  bool IsOwnerDrawnReport() const;
  // Sends a mouse message to the wrapper; false when there is none.
  bool SendMouse(UINT message, const QMouseEvent* event);
  void ApplySelectionMode();
  // A selected row stays selected across all its cells when columns come and go.
  void SelectWholeRows();

  ListModel* m_model;
  RowDelegate* m_delegate;
  DWORD m_style = 0;
  DWORD m_exStyle = 0;
  bool m_adjustingSelection = false;  // no notifications while whole rows are reselected
  bool m_pressTaken = false;           // the wrapper took the press: its release and moves go there too
  int m_applyingWidths = 0;            // above 0 while the view itself sizes the header's sections
  QKeyEvent* m_pendingKey = nullptr;   // the key event whose WM_CHAR the wrapper is handling
};

}  // namespace qel
