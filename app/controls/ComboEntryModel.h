#pragma once
// The entries of a drop-down list held as plain texts and data: a list of thousands of
// entries (the projects' long names) is handed over at once and shown on demand, without an
// item object per entry. The list's own calls (addItem, insertItem, removeItem, clear,
// findData, itemData, setItemText) work on it as on the list's default model.

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

#include <vector>

class CComboEntryModel : public QAbstractListModel {
 public:
  struct Entry {
    QString text;
    QVariant data;  // Qt::UserRole
  };

  explicit CComboEntryModel(QObject* parent = nullptr);

  // Replaces every entry.
  void Assign(std::vector<Entry> entries);
  // The first row whose data equals the value (as the list's findData finds it), or -1.
  int RowOf(const QVariant& data) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  std::vector<Entry> m_entries;
};
