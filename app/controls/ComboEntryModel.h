#pragma once
// The entries of a drop-down list held as plain texts and data: a list of thousands of
// entries is handed over at once and shown on demand, without an item object per entry. The
// list's own calls (addItem, insertItem, removeItem, clear, findData, itemData, setItemText)
// work on it as on the list's default model.

#include <QString>
#include <QVariant>

#include <vector>

#include "app/controls/EntryListModel.h"

// One entry: its text and its data (Qt::UserRole).
struct CComboEntry {
  QString text;
  QVariant data;
};

class CComboEntryModel : public CEntryListModel<CComboEntry> {
 public:
  using Entry = CComboEntry;

  explicit CComboEntryModel(QObject* parent = nullptr);

  // Replaces every entry.
  void Assign(std::vector<Entry> entries) { AssignEntries(std::move(entries)); }
  // The first row whose data equals the value (as the list's findData finds it), or -1.
  int RowOf(const QVariant& data) const;

 protected:
  QString TextOf(const Entry& entry) const override { return entry.text; }
  QVariant DataOf(const Entry& entry) const override { return entry.data; }
  void SetText(Entry& entry, const QString& text) override { entry.text = text; }
  void SetDataOf(Entry& entry, const QVariant& data) override { entry.data = data; }
};
