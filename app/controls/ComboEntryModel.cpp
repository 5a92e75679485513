#include "app/controls/ComboEntryModel.h"

#include <utility>

CComboEntryModel::CComboEntryModel(QObject* parent) : QAbstractListModel(parent) {}

void CComboEntryModel::Assign(std::vector<Entry> entries) {
  beginResetModel();
  m_entries = std::move(entries);
  endResetModel();
}

int CComboEntryModel::RowOf(const QVariant& data) const {
  for (std::size_t row = 0; row < m_entries.size(); ++row) {
    if (m_entries[row].data == data) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

int CComboEntryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant CComboEntryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return entry.text;
    case Qt::UserRole:
      return entry.data;
    default:
      return {};
  }
}

bool CComboEntryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) {
    return false;
  }
  Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    entry.text = value.toString();
  } else if (role == Qt::UserRole) {
    entry.data = value;
  } else {
    return false;
  }
  emit dataChanged(index, index, {role});
  return true;
}

Qt::ItemFlags CComboEntryModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool CComboEntryModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || row > rowCount() || count <= 0) {
    return false;
  }
  beginInsertRows(parent, row, row + count - 1);
  m_entries.insert(m_entries.begin() + row, static_cast<std::size_t>(count), Entry{});
  endInsertRows();
  return true;
}

bool CComboEntryModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) {
    return false;
  }
  beginRemoveRows(parent, row, row + count - 1);
  m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + count);
  endRemoveRows();
  return true;
}
