/*
 * Builds the list control's widget on QTreeView: a flat, row-selecting view over ListModel whose
 * asked-for cell texts come from the bound wrapper. Qt's selection and current-row changes become
 * the wrapper's item-changed notifications with the state before and after, header clicks become
 * column clicks, and widths the user drags become the model's column widths. Left and right mouse
 * buttons, printable keys and focus changes reach the wrapper as window messages. In an
 * owner-drawn report, the row delegate and drawRow let the wrapper measure and draw the rows.
 * m_adjustingSelection, m_applyingWidths, m_pressTaken and m_pendingKey carry state from one
 * handler to the next.
 */
#include "framework/ListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <set>

#include "framework/CommonControls.h"
#include "framework/MouseMessage.h"
#include "framework/ListCtrl.h"
#include "framework/ListModel.h"

namespace qel {

// The default painting of the cells, and the row height an owner-drawn list chooses.
class ListView::RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

  // Qt's own hint stands without a wrapper or outside an owner-drawn report. Otherwise the
  // wrapper's MeasureItem gets the row and the first cell's default height, which it may keep or
  // change, and its answer becomes the row's height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    CListCtrl* list = m_view->Wrapper();
    if (list == nullptr || !m_view->IsOwnerDrawnReport()) {
      return size;
    }
    // Every cell of a row proposes the height of the row's first cell.
    MEASUREITEMSTRUCT measure;
    measure.CtlID = static_cast<UINT>(list->GetDlgCtrlID());
    measure.itemID = static_cast<UINT>(index.row());
    measure.itemHeight = static_cast<UINT>(QStyledItemDelegate::sizeHint(option, index.siblingAtColumn(0)).height());
    list->MeasureItem(&measure);
    size.setHeight(static_cast<int>(measure.itemHeight));
    return size;
  }

 private:
  ListView* m_view;
};

namespace {

// Collects the distinct rows of a selection's cells. A row selected across three columns appears
// once, so each row is notified once.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QModelIndex& index : selection.indexes()) {
    if (index.isValid()) {
      rows.insert(index.row());
    }
  }
  return rows;
}

}  // namespace

ListView::ListView(QWidget* parent)
    : QTreeView(parent), m_model(new ListModel(this)), m_delegate(new RowDelegate(this)) {
  // Must come before any selectionModel() call: setModel replaces the selection model that the
  // connections below attach to.
  setModel(m_model);
  setItemDelegate(m_delegate);
  // Cells marked as asked get their text from the wrapper each time they are painted or read; with
  // no wrapper bound they read empty.
  m_model->SetTextSource([this](int row, int column) {
    CListCtrl* list = Wrapper();
    return list != nullptr ? list->AskText(row, column) : QString();
  });
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(0);  // a column is as narrow as it is made, as on the device
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(true);
  // m_style is still 0 here, so the view starts with extended selection until a style with
  // LVS_SINGLESEL arrives.
  ApplySelectionMode();

  // The device's notifications of state changes, column clicks.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            // Skipped while SelectWholeRows reselects cells, since those rows' selection did not
            // change. The old state is rebuilt from the new one: for a deselected row it is the
            // current state with LVS_SELECTED added, and for a selected row it is the current
            // state with LVS_SELECTED removed.
            CListCtrl* list = Wrapper();
            if (list == nullptr || m_adjustingSelection) {
              return;
            }
            // The wrapper's handling of a notification may delete this view; alive becomes null
            // then, and the loop stops before it touches members.
            const QPointer<ListView> alive(this);
            for (int row : RowsOf(deselected)) {
              const UINT now = list->GetItemState(row, ~0U);
              list->NotifyItemChanged(row, now | LVIS_SELECTED, now);
              if (alive == nullptr) {
                return;
              }
            }
            for (int row : RowsOf(selected)) {
              const UINT now = list->GetItemState(row, ~0U);
              list->NotifyItemChanged(row, now & ~static_cast<UINT>(LVIS_SELECTED), now);
              if (alive == nullptr) {
                return;
              }
            }
          });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CListCtrl* list = Wrapper();
            if (list == nullptr) {
              return;
            }
            const QPointer<ListView> alive(this);
            // The previous row may just have been removed, so only rows the model still holds are
            // asked for their state.
            if (previous.isValid() && previous.row() < m_model->RowCount()) {
              const UINT now = list->GetItemState(previous.row(), ~0U);
              list->NotifyItemChanged(previous.row(), now | LVIS_FOCUSED, now);
            }
            // alive is checked again because the first notification's handling may have deleted
            // the view.
            if (alive != nullptr && current.isValid()) {
              const UINT now = list->GetItemState(current.row(), ~0U);
              list->NotifyItemChanged(current.row(), now & ~static_cast<UINT>(LVIS_FOCUSED), now);
            }
          });
  // Added or removed columns would leave a selected row selected only across its old cells.
  connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { SelectWholeRows(); });
  connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this] { SelectWholeRows(); });
  connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // Not the view's own sizing: the user dragged the section's edge.
    if (m_applyingWidths == 0 && m_model->SetColumnWidth(section, size, true)) {
      // Run again so the last column still takes the free width after another column's edge moved.
      ApplyColumnWidths();
    }
  });
  connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (CListCtrl* list = Wrapper()) {
      list->NotifyColumnClick(section);
    }
  });
}

ListView::~ListView() = default;

// Null before a wrapper is bound, or when the bound wrapper is not a CListCtrl.
CListCtrl* ListView::Wrapper() const { return dynamic_cast<CListCtrl*>(CWnd::FromWidget(this)); }

void ListView::SetListStyle(DWORD style) {
  const DWORD before = m_style;
  m_style = style;
  ApplySelectionMode();
  header()->setVisible((style & LVS_NOCOLUMNHEADER) == 0);
  // Row heights are recomputed only when the owner-draw bit flips, because the delegate then takes
  // them from a different source.
  if ((before ^ style) & LVS_OWNERDRAWFIXED) {
    RelayoutRows();
  }
  viewport()->update();
}

void ListView::SetExtendedStyle(DWORD exStyle) {
  m_exStyle = exStyle;
  // The model draws the check boxes from the state images, so only the model is told.
  m_model->SetCheckBoxes((exStyle & LVS_EX_CHECKBOXES) != 0);
  viewport()->update();
}

void ListView::ApplySelectionMode() {
  setSelectionMode((m_style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
}

// Selects every row that has any selected cell from column 0 to the last. The flag silences the
// selectionChanged handler meanwhile.
void ListView::SelectWholeRows() {
  QItemSelection rows;
  for (int row : RowsOf(selectionModel()->selection())) {
    rows.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
  }
  m_adjustingSelection = true;
  selectionModel()->select(rows, QItemSelectionModel::Select);
  m_adjustingSelection = false;
}

bool ListView::IsOwnerDrawnReport() const {
  // LVS_OWNERDRAWFIXED in any view type other than report leaves the painting to Qt.
  return (m_style & LVS_OWNERDRAWFIXED) != 0 && (m_style & LVS_TYPEMASK) == LVS_REPORT;
}

QPoint ListView::ViewportOffset() const { return viewport()->geometry().topLeft(); }

// Row 0's height stands for every row because the row heights are uniform; an empty list answers
// 0.
int ListView::RowHeight() const { return m_model->RowCount() > 0 ? rowHeight(m_model->index(0, 0)) : 0; }

void ListView::RelayoutRows() {
  doItemsLayout();
  viewport()->update();
}

void ListView::ApplyColumnWidths() {
  // A counter rather than a flag, so a nested call leaves it raised until the outermost call ends;
  // resizeSection emits sectionResized at once, and the handler ignores those signals.
  ++m_applyingWidths;
  const int count = m_model->ColumnCount();
  int used = 0;
  for (int column = 0; column + 1 < count; ++column) {
    header()->resizeSection(column, m_model->GetColumn(column)->width);
    used += header()->sectionSize(column);
  }
  // Qt's one column of a list without columns takes the whole width.
  const int own = count > 0 ? m_model->GetColumn(count - 1)->width : 0;
  // The last section gets the larger of its own width and the remaining viewport width. For
  // example, with a 300-wide viewport, columns of 100 and 80, and a last column of 50, it gets
  // max(50, 120) = 120.
  header()->resizeSection(std::max(count - 1, 0), std::max(own, viewport()->width() - used));
  --m_applyingWidths;
}

void ListView::SetSortIndicator(int column, bool ascending) {
  header()->setSortIndicatorShown(column >= 0);
  header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool ListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) {
    ApplyColumnWidths();
  }
  return QTreeView::viewportEvent(event);
}

// Hands the row to the wrapper's DrawItem with the painter as its DC, its bounds, its data, and
// ODS_SELECTED or ODS_FOCUS; the focus bit is set only while this widget has keyboard focus.
void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  CListCtrl* list = Wrapper();
  if (list == nullptr || !IsOwnerDrawnReport()) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  const int row = index.row();
  DRAWITEMSTRUCT draw;
  draw.CtlID = static_cast<UINT>(list->GetDlgCtrlID());
  draw.itemID = static_cast<UINT>(row);
  draw.hwndItem = list->GetSafeHwnd();
  draw.pDC = painter;
  const UINT state = list->GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
  draw.itemState = ((state & LVIS_SELECTED) != 0 ? ODS_SELECTED : 0U) |
                   ((state & LVIS_FOCUSED) != 0 && hasFocus() ? ODS_FOCUS : 0U);
  list->GetItemRect(row, &draw.rcItem, LVIR_BOUNDS);
  draw.itemData = list->GetItemData(row);
  // The list draws in its client coordinates; the painter paints the rows' area.
  painter->save();
  painter->translate(-ViewportOffset());
  list->DrawItem(&draw);
  painter->restore();
}

bool ListView::SendMouse(UINT message, const QMouseEvent* event) {
  CListCtrl* list = Wrapper();
  if (list == nullptr) {
    return false;
  }
  // Qt's event position is in viewport coordinates; adding the offset gives client coordinates,
  // header included. For example, with the viewport at (1, 21), a press at (5, 3) arrives at (6,
  // 24).
  const QPoint client = event->position().toPoint() + ViewportOffset();
  list->SendMessage(message, MouseKeysOf(event), MousePointParam(client));
  return true;
}

void ListView::mousePressEvent(QMouseEvent* event) {
  const UINT message = event->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                       : event->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                             : 0;
  if (message == 0 || Wrapper() == nullptr) {
    QTreeView::mousePressEvent(event);
    return;
  }
  // Qt's press handling, which would set focus, is bypassed here, so focus is taken directly.
  // m_pressTaken sends the matching moves and the release to the wrapper as well.
  setFocus(Qt::MouseFocusReason);
  m_pressTaken = true;
  SendMouse(message, event);
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
  // Moves without a taken press, such as hovering, stay with Qt.
  if (m_pressTaken) {
    SendMouse(WM_MOUSEMOVE, event);
    return;
  }
  QTreeView::mouseMoveEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_pressTaken) {
    m_pressTaken = false;
    // Any button other than the right one is released as WM_LBUTTONUP.
    SendMouse(event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP, event);
    return;
  }
  QTreeView::mouseReleaseEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || Wrapper() == nullptr) {
    QTreeView::mouseDoubleClickEvent(event);
    return;
  }
  // Set so that the release following the double click goes to the wrapper as well.
  m_pressTaken = true;
  SendMouse(WM_LBUTTONDBLCLK, event);
}

void ListView::keyPressEvent(QKeyEvent* event) {
  CListCtrl* list = Wrapper();
  const QString text = event->text();
  // Only printable text typed without Ctrl or Alt becomes WM_CHAR; navigation keys and shortcuts
  // keep Qt's handling.
  if (list == nullptr || text.isEmpty() || !text.at(0).isPrint() ||
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
    QTreeView::keyPressEvent(event);
    return;
  }
  // Lets RunDefaultCharacter run Qt's handling of this same event if the wrapper's default
  // processing asks for it.
  m_pendingKey = event;
  const QPointer<ListView> alive(this);
  for (const QChar character : text) {
    list->SendMessage(WM_CHAR, character.unicode(), event->isAutoRepeat() ? 2 : 1);
    if (alive == nullptr) {
      return;
    }
  }
  // Cleared afterwards, so a WM_CHAR later sent from code falls back to keyboardSearch.
  m_pendingKey = nullptr;
}

// A pending key event gets Qt's key handling exactly once. A character sent from code with no
// pending event searches the rows for that character.
void ListView::RunDefaultCharacter(WCHAR character) {
  if (m_pendingKey != nullptr) {
    QKeyEvent* event = m_pendingKey;
    m_pendingKey = nullptr;  // one event, handled once
    QTreeView::keyPressEvent(event);
    return;
  }
  keyboardSearch(QString(QChar(character)));
}

void ListView::focusInEvent(QFocusEvent* event) {
  // Qt's handling runs first, so the view already has focus when the wrapper gets WM_SETFOCUS.
  QTreeView::focusInEvent(event);
  if (CListCtrl* list = Wrapper()) {
    list->SendMessage(WM_SETFOCUS);
  }
}

void ListView::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  if (CListCtrl* list = Wrapper()) {
    list->SendMessage(WM_KILLFOCUS);
  }
}

}  // namespace qel
