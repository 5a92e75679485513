#pragma once
// What a report list shows of its texts as the user sees it: the cells it shortens with "..."
// and the column headers whose caption does not fit; and a column's edge dragged on the header
// as the user drags it.

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>

#include "app/controls/QelDevListCtrl.h"
#include "framework/ListView.h"

namespace qel::test {

// The cells of the columns the user has not sized whose texts the list draws shortened, each as
// "row 2, column 1: <text> (needs 180 px, has 120)".
inline QStringList CutCells(const CQelDevListCtrl& list) {
  QStringList cut;
  const QFontMetrics metrics(list.GetFont());
  for (int column = 0; column < list.GetColumnCount(); ++column) {
    if (list.IsColumnSizedByUser(column)) {
      continue;
    }
    const int margin = column == 0 ? CQelDevListCtrl::kFirstColumnMargin : CQelDevListCtrl::kColumnMargin;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      int room = list.GetColumnDrawnWidth(column);
      if (column == 0) {
        RECT label;
        list.GetItemRect(row, &label, LVIR_LABEL);  // beside a check box or an icon
        room = label.right - label.left;
      }
      const CString text = list.GetItemText(row, column);
      const CQelDevListCtrl::CellText shown = CQelDevListCtrl::LayoutCellText(metrics, text, room, margin, LVCFMT_LEFT);
      if (shown.glyph == CQelDevListCtrl::CellGlyph::None && shown.text.Compare(text) != 0) {
        cut << QStringLiteral("row %1, column %2: %3 (needs %4 px, has %5)")
                   .arg(row)
                   .arg(column)
                   .arg(text.ToQString())
                   .arg(metrics.horizontalAdvance(text.ToQString()) + margin)
                   .arg(room);
      }
    }
  }
  return cut;
}

// The sections of a header whose caption, with the sort mark where it shows, needs more room
// than the section is drawn with, each as "\"caption\": needs 90 px, has 70".
inline QStringList CutHeaderSections(const QHeaderView* header) {
  QStringList cut;
  if (header->orientation() != Qt::Horizontal) {
    return cut;
  }
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) {
      continue;
    }
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.text = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    option.fontMetrics = header->fontMetrics();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section) {
      option.sortIndicator = QStyleOptionHeader::SortDown;
    }
    const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    if (header->sectionSize(section) < needed) {
      cut << QStringLiteral("\"%1\": needs %2 px, has %3").arg(option.text).arg(needed).arg(header->sectionSize(section));
    }
  }
  return cut;
}

inline QStringList CutHeaders(const CQelDevListCtrl& list) { return CutHeaderSections(list.GetListView()->header()); }

// The column's right edge dragged dx pixels on the header with the mouse.
inline void DragColumnEdge(CQelDevListCtrl& list, int column, int dx) {
  QHeaderView* header = list.GetListView()->header();
  QWidget* area = header->viewport();
  const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
  const QPoint to = edge + QPoint(dx, 0);
  QTest::mousePress(area, Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(area, &move);
  QTest::mouseRelease(area, Qt::LeftButton, {}, to);
}

}  // namespace qel::test
