#include "app/controls/ProjectEntryModel.h"

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/LeanText.h"
#include "app/controls/DropDownListStyle.h"

#include <QComboBox>
#include <QListView>

CProjectEntryModel::CProjectEntryModel(const QString& goneText, QObject* parent)
    : CEntryListModel<CProjectEntry>(parent), m_goneText(goneText) {}

void CProjectEntryModel::Assign(const QString& leadingText, const std::vector<const CQelTypeLean*>& projects,
                                const CQelTypeListLean* list, const CStringLean& separator) {
  std::vector<Entry> entries(projects.size() + 1);
  entries.front().shown = std::make_unique<Entry::Shown>(Entry::Shown{leadingText, QString()});
  for (std::size_t at = 0; at < projects.size(); ++at) {
    Entry& entry = entries[at + 1];
    entry.project = projects[at];
    entry.id = projects[at]->GetId();
  }
  m_list = list;
  m_separator = separator;
  m_listChanges = list != nullptr ? list->GetChangeCount() : 0;
  AssignEntries(std::move(entries));
}

CProjectEntryModel* CProjectEntryModel::InstallOn(QComboBox& list, const QString& goneText) {
  // Sized by its entries, the list would measure every one of them before it is first shown.
  list.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* model = new CProjectEntryModel(goneText, &list);  // owned by the list
  list.setModel(model);
  // One line each: the opened list places thousands of entries without measuring each.
  if (auto* view = qobject_cast<QListView*>(list.view())) {
    view->setUniformItemSizes(true);
  }
  CDropDownListStyle::ApplyTo(list);
  return model;
}

const CQelTypeLean* CProjectEntryModel::LiveProject(const Entry& entry) const {
  if (m_list == nullptr) {
    return nullptr;
  }
  // Only a change of the list can take a project away (an owning list deletes what it leaves).
  return m_list->GetChangeCount() == m_listChanges ? entry.project : m_list->FindById(entry.id);
}

CProjectEntry::Shown& CProjectEntryModel::ShownOf(const Entry& entry) const {
  if (!entry.shown) {
    entry.shown = std::make_unique<Entry::Shown>();
    if (entry.project == nullptr) {
      return *entry.shown;  // an entry the list added
    }
    if (const CQelTypeLean* project = LiveProject(entry)) {
      CStringLean longName;
      project->GetLongName(longName, m_separator, m_list);
      entry.shown->text = qel::ToQt(longName);
    } else {
      entry.shown->text = m_goneText;
    }
  }
  return *entry.shown;
}

QVariant CProjectEntryModel::DataOf(const Entry& entry) const {
  return entry.project != nullptr ? QVariant(qel::ToQt(entry.id)) : ShownOf(entry).data;
}

void CProjectEntryModel::SetDataOf(Entry& entry, const QVariant& data) {
  // The entry stands for what its new data says, no longer for its project (whose long name it
  // keeps).
  ShownOf(entry).data = data;
  entry.project = nullptr;
}

int CProjectEntryModel::RowOf(const QString& id) const {
  const CStringLean wanted = qel::FromQt(id);
  const QVariant data(id);
  return FirstRow([&](const Entry& entry) {
    return entry.project != nullptr ? entry.id == wanted : ShownOf(entry).data == data;
  });
}
