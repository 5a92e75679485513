/*
 * Keeps drop-down texts and data in plain CComboEntry records and finds a row by its data.
 */
#include "app/controls/ComboEntryModel.h"

CComboEntryModel::CComboEntryModel(QObject* parent) : CEntryListModel<CComboEntry>(parent) {}

int CComboEntryModel::RowOf(const QVariant& data) const {
  return FirstRow([&data](const Entry& entry) { return entry.data == data; });
}
