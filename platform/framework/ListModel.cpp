/*
 * Backs the list control's widget with a Qt table model. Each row holds per-column texts, an image
 * index, state bits, a datum and one bit per column for texts asked of a text source; each column
 * holds a caption, format, width and a sized-by-user mark. With no columns the model still reports
 * one to Qt: the first inserted column takes it over and removing the last column leaves it in
 * place. While the model is held, appended rows stay hidden from the view, and every other change
 * announces them first so the view never meets a row it was not told of. Sorts move whole rows and
 * carry the view's persistent indexes along.
 */
#include "framework/ListModel.h"

#include <algorithm>
#include <numeric>

#include "framework/CommonControls.h"

namespace {

// Only the justification bits count; any value other than right or centre, including 0, gives
// left. Text is always centred vertically.
Qt::Alignment AlignmentOf(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

namespace qel {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

const ListModel::Column* ListModel::GetColumn(int column) const {
  return column >= 0 && column < ColumnCount() ? &m_columns[static_cast<std::size_t>(column)] : nullptr;
}

// A column's bit in a row's askedTexts. Columns from 64 up have none (0), so their texts can only
// be stored, never asked for.
std::uint64_t ListModel::AskedBit(int column) {
  return column >= 0 && column < 64 ? std::uint64_t{1} << column : 0;
}

int ListModel::InsertColumn(int at, const QString& caption, int format, int width) {
  Announce();
  at = std::clamp(at, 0, ColumnCount());
  const auto shiftTexts = [this, at] {
    // For at 2, AskedBit is 4 and below is 0b11. For at 64 or more, AskedBit is 0 and below wraps
    // to all ones, so no bit moves.
    const std::uint64_t below = AskedBit(at) - 1;  // the columns before the new one
    for (Row& row : m_rows) {
      // Rows with fewer texts need no gap, since a missing text reads as empty.
      if (static_cast<int>(row.texts.size()) > at) {
        row.texts.insert(row.texts.begin() + at, QString());
      }
      // Bits at and above the new column move up one. Example: askedTexts 0b101 (columns 0 and 2)
      // with an insert at 1 gives 1 | (0b100 << 1) = 0b1001, which is columns 0 and 3.
      row.askedTexts = (row.askedTexts & below) | ((row.askedTexts & ~below) << 1);
    }
  };
  if (m_columns.empty()) {
    // Qt's one column was there already: it takes the caption, and the rows' texts stay.
    m_columns.push_back({caption, format, width});
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    AllRowsChanged();
    return 0;
  }
  beginInsertColumns(QModelIndex(), at, at);
  m_columns.insert(m_columns.begin() + at, Column{caption, format, width});
  shiftTexts();
  endInsertColumns();
  return at;
}

bool ListModel::RemoveColumn(int column) {
  if (GetColumn(column) == nullptr) {
    return false;
  }
  Announce();
  const auto dropTexts = [this, column] {
    const std::uint64_t below = AskedBit(column) - 1;
    for (Row& row : m_rows) {
      if (static_cast<int>(row.texts.size()) > column) {
        row.texts.erase(row.texts.begin() + column);
      }
      // The removed column's bit is dropped and the bits above it move down one. Example: 0b1011
      // with column 1 removed gives 1 | (0b1000 >> 1) = 0b101.
      row.askedTexts = (row.askedTexts & below) | ((row.askedTexts & ~below & ~AskedBit(column)) >> 1);
    }
  };
  if (m_columns.size() == 1) {
    // Qt keeps its one column, so the rows keep their selection; the texts go with the column.
    m_columns.clear();
    dropTexts();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    AllRowsChanged();
    return true;
  }
  beginRemoveColumns(QModelIndex(), column, column);
  m_columns.erase(m_columns.begin() + column);
  dropTexts();
  endRemoveColumns();
  return true;
}

// This also sets sizedByUser to byUser, so a width set by the program clears the user's mark. No
// signal is emitted.
bool ListModel::SetColumnWidth(int column, int width, bool byUser) {
  if (GetColumn(column) == nullptr) {
    return false;
  }
  Column& changed = m_columns[static_cast<std::size_t>(column)];
  changed.width = width;
  changed.sizedByUser = byUser;
  return true;
}

void ListModel::SetColumnSizedByUser(int column, bool byUser) {
  if (GetColumn(column) != nullptr) {
    m_columns[static_cast<std::size_t>(column)].sizedByUser = byUser;
  }
}

const ListModel::Row* ListModel::GetRow(int row) const {
  return row >= 0 && row < RowCount() ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

// Starting a hold counts every current row as announced; ending one announces the rows appended in
// the meantime. Repeating the current value does nothing.
void ListModel::Hold(bool hold) {
  if (hold && !m_holding) {
    m_holding = true;
    m_announced = RowCount();
  } else if (!hold && m_holding) {
    Announce();
    m_holding = false;
  }
}

// Example: with 5 rows announced and 8 rows present, this emits one insertion of rows 5 to 7.
void ListModel::Announce() {
  if (!m_holding || m_announced >= RowCount()) {
    return;
  }
  // The view still sees the rows it knew of (rowCount) until the insertion begins.
  beginInsertRows(QModelIndex(), m_announced, RowCount() - 1);
  m_announced = RowCount();
  endInsertRows();
}

// An index outside 0..RowCount appends. The new row has only a column-0 text; its other cells read
// as empty.
int ListModel::InsertRow(int at, const QString& text, int image) {
  if (at < 0 || at > RowCount()) {
    at = RowCount();
  }
  Row row;
  row.texts.push_back(text);
  row.image = image;
  // Inserting anywhere but the end first announces the held rows, so the insertion index is one
  // the view knows.
  if (m_holding && at == RowCount()) {
    m_rows.push_back(std::move(row));
    return at;
  }
  Announce();
  beginInsertRows(QModelIndex(), at, at);
  m_rows.insert(m_rows.begin() + at, std::move(row));
  endInsertRows();
  return at;
}

bool ListModel::RemoveRow(int row) {
  if (GetRow(row) == nullptr) {
    return false;
  }
  Announce();
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
  return true;
}

// A reset covers the held rows too, so nothing is left to announce. m_holding is left unchanged.
void ListModel::RemoveAllRows() {
  beginResetModel();
  m_rows.clear();
  m_announced = 0;
  endResetModel();
}

bool ListModel::SetText(int row, int column, const QString& text) {
  // Column 0 is accepted even with no columns, because it is Qt's single column.
  if (GetRow(row) == nullptr || column < 0 || column >= std::max(ColumnCount(), 1)) {
    return false;
  }
  Row& changed = m_rows[static_cast<std::size_t>(row)];
  std::vector<QString>& texts = changed.texts;
  if (static_cast<int>(texts.size()) <= column) {
    texts.resize(static_cast<std::size_t>(column) + 1);
  }
  texts[static_cast<std::size_t>(column)] = text;
  // A stored text replaces an asked one for this cell.
  changed.askedTexts &= ~AskedBit(column);
  // Held rows are unknown to the view, so they get no signal.
  if (row < AnnouncedCount()) {
    emit dataChanged(index(row, column), index(row, column));
  }
  return true;
}

bool ListModel::SetTextAsked(int row, int column) {
  // This fails for columns from 64 up, since they have no asked bit.
  if (GetRow(row) == nullptr || column < 0 || column >= std::max(ColumnCount(), 1) || AskedBit(column) == 0) {
    return false;
  }
  Row& changed = m_rows[static_cast<std::size_t>(row)];
  if (column < static_cast<int>(changed.texts.size())) {
    changed.texts[static_cast<std::size_t>(column)] = QString();
  }
  changed.askedTexts |= AskedBit(column);
  if (row < AnnouncedCount()) {
    emit dataChanged(index(row, column), index(row, column));
  }
  return true;
}

QString ListModel::Text(int row, int column) const {
  const Row* found = GetRow(row);
  if (found == nullptr || column < 0) {
    return {};
  }
  // An asked cell calls m_textSource with its row and column on every read. With no source, it
  // reads as empty.
  if ((found->askedTexts & AskedBit(column)) != 0) {
    return m_textSource ? m_textSource(row, column) : QString();
  }
  if (column >= static_cast<int>(found->texts.size())) {
    return {};
  }
  return found->texts[static_cast<std::size_t>(column)];
}

bool ListModel::SetData(int row, DWORD_PTR data) {
  if (GetRow(row) == nullptr) {
    return false;
  }
  m_rows[static_cast<std::size_t>(row)].data = data;
  return true;
}

bool ListModel::SetImage(int row, int image) {
  if (GetRow(row) == nullptr) {
    return false;
  }
  m_rows[static_cast<std::size_t>(row)].image = image;
  RowChanged(row);
  return true;
}

bool ListModel::SetState(int row, UINT state) {
  if (GetRow(row) == nullptr) {
    return false;
  }
  m_rows[static_cast<std::size_t>(row)].state = state;
  RowChanged(row);
  return true;
}

// The sort works on row indexes, so goesBefore sees the rows where they are. Because the sort is
// stable, rows that compare equal keep their present order.
void ListModel::SortRows(const std::function<bool(const Row& a, const Row& b)>& goesBefore) {
  std::vector<int> order(m_rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return goesBefore(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)]);
  });
  Reorder(order);
}

// If the size of ranks differs from the row count, the rows stay as they are. Equal ranks keep
// their order in both directions.
void ListModel::SortRowsByRank(const std::vector<int>& ranks, bool descending) {
  if (ranks.size() != m_rows.size()) {
    return;
  }
  std::vector<int> order(m_rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int first = ranks[static_cast<std::size_t>(a)];
    const int second = ranks[static_cast<std::size_t>(b)];
    return descending ? first > second : first < second;
  });
  Reorder(order);
}

// order[to] is the old index of the row placed at position to, and newRowOf is its inverse.
// Example: order {2,0,1} gives newRowOf {1,2,0}.
void ListModel::Reorder(const std::vector<int>& order) {
  // Held rows are announced first, so every moved row has an index the view knows.
  Announce();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  std::vector<int> newRowOf(m_rows.size());
  for (std::size_t to = 0; to < order.size(); ++to) {
    sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[to])]));
    newRowOf[static_cast<std::size_t>(order[to])] = static_cast<int>(to);
  }
  m_rows = std::move(sorted);
  // Selection and focus are persistent indexes of the view: they follow their rows.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  for (const QModelIndex& old : before) {
    after.push_back(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::SetCheckBoxes(bool on) {
  if (m_checkBoxes != on) {
    m_checkBoxes = on;
    AllRowsChanged();
  }
}

// Only the pointer is kept, so the vector must outlive its use here. Null shows no images.
void ListModel::SetSmallImages(const std::vector<QIcon>* images) {
  m_smallImages = images;
  AllRowsChanged();
}

// Held rows are left out of the count the view sees.
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : AnnouncedCount(); }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(ColumnCount(), 1);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  const Row* row = index.isValid() ? GetRow(index.row()) : nullptr;
  if (row == nullptr) {
    return {};
  }
  const Column* column = GetColumn(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
      // Column 0 is always left-aligned, whatever its format.
      return QVariant::fromValue(AlignmentOf(column != nullptr && index.column() > 0 ? column->format : 0));
    case Qt::CheckStateRole:
      if (m_checkBoxes && index.column() == 0) {
        // Only state image 2 shows as ticked; any other image, or none, shows as empty.
        return STATEIMAGEINDEX(row->state) == 2 ? Qt::Checked : Qt::Unchecked;
      }
      return {};
    case Qt::DecorationRole:
      // An image index outside the list shows nothing.
      if (m_smallImages != nullptr && index.column() == 0 && row->image >= 0 &&
          row->image < static_cast<int>(m_smallImages->size())) {
        return (*m_smallImages)[static_cast<std::size_t>(row->image)];
      }
      return {};
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) {
    return {};
  }
  const Column* column = GetColumn(section);
  switch (role) {
    case Qt::DisplayRole:
      return column != nullptr ? column->caption : QString();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(column != nullptr ? column->format : 0));
    default:
      return {};
  }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  // Items are not user-checkable, so the view does not toggle check boxes by itself.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// A held row gets no signal.
void ListModel::RowChanged(int row) {
  if (row < AnnouncedCount()) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }
}

// Announcing first makes the refreshed range cover every row.
void ListModel::AllRowsChanged() {
  Announce();
  if (!m_rows.empty()) {
    emit dataChanged(index(0, 0), index(RowCount() - 1, columnCount() - 1));
  }
}

}  // namespace qel
