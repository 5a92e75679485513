#pragma once
// The entries of a drop-down list of projects under their long names: one leading entry of its
// own (the empty entry, "<Défaut>") with an empty id, then thousands of projects, each of which
// spells its long name only when the list first shows it. Opening a dialog thus costs what it
// shows, not a long name per project.
//
// A project's entry keeps the project's id; its long name is made from the project list as it
// stands when the entry is first shown. The entry keeps the project's address only while the
// list has not changed since the entries were given: after a change (another program's data
// read again) the project is looked up by its id, and a project that is gone shows the text
// given for it. The list's own calls (addItem, insertItem, removeItem, clear, findData,
// itemData, setItemText) work on the entries as on the list's default model.

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "QelCommon/StringLean.h"
#include "app/controls/EntryListModel.h"

class CQelTypeLean;
class CQelTypeListLean;
class QComboBox;

// One entry: a project's (its project, while the list is as it was, and its id), or another
// one (no project); what it shows and stands for is made on first demand for a project's.
struct CProjectEntry {
  struct Shown {
    QString text;
    QVariant data;  // Qt::UserRole of an entry that is not a project's
  };
  const CQelTypeLean* project = nullptr;
  CStringLean id;
  mutable std::unique_ptr<Shown> shown;
};

class CProjectEntryModel : public CEntryListModel<CProjectEntry> {
 public:
  using Entry = CProjectEntry;

  // goneText: the text of a project no longer in the list.
  explicit CProjectEntryModel(const QString& goneText, QObject* parent = nullptr);
  // A new model of the list, owned by it, set up for thousands of entries: the dialog gives the
  // list its width, the opened list places its entries without measuring each, and opens below
  // its field (CDropDownListStyle).
  static CProjectEntryModel* InstallOn(QComboBox& list, const QString& goneText);

  // Replaces every entry: the leading one, then the projects of the list in the given order,
  // their long names joined by the separator.
  void Assign(const QString& leadingText, const std::vector<const CQelTypeLean*>& projects,
              const CQelTypeListLean* list, const CStringLean& separator);
  // The first row whose id is the text (the leading entry's is empty), or -1: as the list's
  // findData finds it, without making an id text per project.
  int RowOf(const QString& id) const;

 protected:
  QString TextOf(const Entry& entry) const override { return ShownOf(entry).text; }
  QVariant DataOf(const Entry& entry) const override;
  void SetText(Entry& entry, const QString& text) override { ShownOf(entry).text = text; }
  void SetDataOf(Entry& entry, const QVariant& data) override;

 private:
  Entry::Shown& ShownOf(const Entry& entry) const;
  // The project of the entry as the list now holds it, or null when it is gone.
  const CQelTypeLean* LiveProject(const Entry& entry) const;

  QString m_goneText;
  const CQelTypeListLean* m_list = nullptr;
  CStringLean m_separator;
  unsigned long long m_listChanges = 0;  // the list's change count when the entries were given
};
