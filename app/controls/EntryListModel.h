#pragma once
// The entries of a drop-down list held in a vector of plain records, without an item object per
// entry: a list of thousands of entries is handed over at once and shown on demand. The
// records say what an entry shows (Qt::DisplayRole, Qt::EditRole) and stands for
// (Qt::UserRole); the list's own calls (addItem, insertItem, removeItem, clear, findData,
// itemData, setItemText) work on them as on the list's default model.

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <iterator>
#include <vector>

template <class Entry>
class CEntryListModel : public QAbstractListModel {
 public:
  explicit CEntryListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
  }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!IsRow(index)) {
      return {};
    }
    const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return TextOf(entry);
      case Qt::UserRole:
        return DataOf(entry);
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
    if (!IsRow(index)) {
      return false;
    }
    Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      SetText(entry, value.toString());
    } else if (role == Qt::UserRole) {
      SetDataOf(entry, value);
    } else {
      return false;
    }
    emit dataChanged(index, index, {role});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override {
    if (parent.isValid() || row < 0 || row > rowCount() || count <= 0) {
      return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    std::vector<Entry> added(static_cast<std::size_t>(count));
    m_entries.insert(m_entries.begin() + row, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    endInsertRows();
    return true;
  }

  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) {
      return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + count);
    endRemoveRows();
    return true;
  }

 protected:
  // Replaces every entry.
  void AssignEntries(std::vector<Entry> entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
  }
  // The first row whose entry answers true, or -1.
  template <class Matches>
  int FirstRow(Matches matches) const {
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
      if (matches(m_entries[row])) {
        return static_cast<int>(row);
      }
    }
    return -1;
  }

  virtual QString TextOf(const Entry& entry) const = 0;
  virtual QVariant DataOf(const Entry& entry) const = 0;
  virtual void SetText(Entry& entry, const QString& text) = 0;
  virtual void SetDataOf(Entry& entry, const QVariant& data) = 0;

 private:
  bool IsRow(const QModelIndex& index) const { return index.isValid() && index.row() < rowCount(); }

  std::vector<Entry> m_entries;
};
