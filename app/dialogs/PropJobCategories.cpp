/*
 * Edits the types page for a list of activities. When shown, it works out field by field the value
 * common to every activity, or marks the field as differing; it then fills the three combos
 * through entry models and shows the person names. A choice the user makes clears that field's
 * m_keep flag, and the pickers refill a combo from the id they leave selected. OnApply writes each
 * field whose flag is clear into every activity in short-id form, and skips a field whose chosen
 * value resolves to null.
 */
#include "app/dialogs/PropJobCategories.h"

#include <QComboBox>

#include <algorithm>
#include <vector>

#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "app/LeanText.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/controls/ComboEntryModel.h"
#include "app/controls/ProjectEntryModel.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModProj.h"
#include "app/referencedata/DlgModWorkType.h"
#include "app/referencedata/QelTypeAncestry.h"
#include "ui_PropJobCategories.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kTabCaption = 65117;       // "Types"
constexpr UINT kHeaderTitle = 65035;      // "Modifier activité : types"
constexpr UINT kUnknownText = 65115;      // "<inconnu>"
constexpr UINT kPersonNotFound = 65116;   // "Impossible de trouver la personne no '%s'."
constexpr WCHAR kSeparatorValue[] = u"Separator";
constexpr WCHAR kDefaultSeparator[] = u".";
constexpr WCHAR kPersonsSeparator[] = u"; ";
// Capacity of the temporary selection lists handed to the pickers.
constexpr int kListCapacity = 100;

QString DisplayName(const CQelTypeLean& item) {
  CStringLean name;
  item.GetDisplayName(name);
  return qel::ToQt(name);
}

// One entry of a list: its text and the id of its item (empty for the empty entry).
struct Entry {
  QString text;
  QString id;
};

// The entries in the order of a sorted list: by text as lstrcmpiW compares them, equal texts
// in the order given; the empty entry comes first. Thousands of entries: each distinct text is
// collated once, and the rows enter the list's entries at once.
void AddSorted(CComboEntryModel& model, std::vector<Entry> entries) {
  // Views into the entries' texts. They are used only to compute the ranks, before the loop below
  // moves the texts out.
  std::vector<QStringView> texts;
  texts.reserve(entries.size());
  for (const Entry& entry : entries) {
    texts.emplace_back(entry.text);
  }
  // Each entry gets a rank. Sorting the (rank, index) pairs on rank alone with stable_sort keeps
  // entries of the same rank in their given order: texts "b", "A", "a" come out as "A", "a", "b",
  // because lstrcmpiW ignores case.
  const std::vector<int> ranks = qel::WordRanks(texts);
  std::vector<std::pair<int, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    keys.emplace_back(ranks[index], index);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CComboEntryModel::Entry> rows;
  rows.reserve(keys.size());
  for (const auto& key : keys) {
    // entries belongs to this call, taken by value, so its strings can be moved into the rows
    // rather than copied.
    rows.push_back({std::move(entries[key.second].text), std::move(entries[key.second].id)});
  }
  // The model receives all the sorted rows in one call.
  model.Assign(std::move(rows));
}

// Who are the activities' common value: the first one's, or the empty id when any differs.
CStringLean CommonId(const CJobListLean& jobs, CStringLean (CJobLean::*read)() const, bool& differ) {
  const CStringLean first = (jobs.GetAt(0)->*read)();
  for (int index = 1; index < jobs.GetCount(); ++index) {
    if ((jobs.GetAt(index)->*read)() != first) {
      differ = true;
      return CStringLean(u"");
    }
  }
  return first;
}

}  // namespace

// The header title and the command bindings are set here, so the constructor that takes settings
// gets them by delegating.
CPropJobCategories::CPropJobCategories() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropJobCategories>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnCommand(kWorkTypeButton, &CPropJobCategories::OnPickWorkType);
  OnCommand(kProjectButton, &CPropJobCategories::OnPickProject);
  OnCommand(kPersonsButton, &CPropJobCategories::OnPickPersons);
}

CPropJobCategories::CPropJobCategories(CCommandSink* sink, CQelDevSettings* settings) : CPropJobCategories() {
  m_pSink = sink;
  m_pSettings = settings;
}

QComboBox* CPropJobCategories::Combo(int id) const { return qobject_cast<QComboBox*>(GetDlgItemWidget(id)); }

BOOL CPropJobCategories::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  QComboBox* workTypes = Combo(kWorkTypeCombo);
  QComboBox* projects = Combo(kProjectCombo);
  QComboBox* collaborations = Combo(kCollaborationCombo);
  // The entry models then stay null, and every Fill method returns early on a null model.
  if (workTypes == nullptr || projects == nullptr || collaborations == nullptr || m_pSettings == nullptr) {
    return TRUE;
  }
  // A list sized by its entries would measure every one of them before it is first shown; the
  // page gives the lists their width. The entries are handed to each list at once and shown on
  // demand.
  const auto installEntries = [](QComboBox* combo) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* entries = new CComboEntryModel(combo);  // owned by the list
    combo->setModel(entries);
    return entries;
  };
  m_workTypeEntries = installEntries(workTypes);
  m_collaborationEntries = installEntries(collaborations);
  // Projects use their own entry model, which InstallOn creates and installs, with the loaded
  // unknown text.
  m_projectEntries = CProjectEntryModel::InstallOn(*projects, qel::LoadText(kUnknownText).ToQString());
  // Only the user's choices: a list filled or selected by the page reports nothing.
  QObject::connect(workTypes, &QComboBox::activated, workTypes, [this] { OnWorkTypeChosen(); });
  QObject::connect(projects, &QComboBox::activated, projects, [this] { OnProjectChosen(); });
  QObject::connect(collaborations, &QComboBox::activated, collaborations, [this] { OnCollaborationChosen(); });
  // Runs after the models exist, because the Fill methods it calls need them.
  ReadCommonValues();
  return TRUE;
}

void CPropJobCategories::ReadCommonValues() {
  CStringLean workType(u"");
  CStringLean project(u"");
  CStringLean collaboration(u"");
  if (m_pJobList != nullptr && m_pJobList->GetCount() > 0) {
    // One flag per Field, indexed by the enum values.
    bool differ[kFieldCount] = {false, false, false, false};
    workType = CommonId(*m_pJobList, &CJobLean::GetWorkTypeId, differ[kWorkType]);
    project = CommonId(*m_pJobList, &CJobLean::GetProjectId, differ[kProject]);
    collaboration = CommonId(*m_pJobList, &CJobLean::GetCollaborationTypeId, differ[kCollaboration]);
    // Persons are compared as sets, so the same ids in another order count as the same.
    m_personIds = m_pJobList->GetAt(0)->GetPersons();
    for (int index = 1; index < m_pJobList->GetCount(); ++index) {
      if (!m_pJobList->GetAt(index)->GetPersons().IsSameSet(m_personIds)) {
        // Differing persons show as an empty list, like the other differing fields.
        m_personIds.RemoveAll();
        differ[kPersons] = true;
        break;
      }
    }
    // m_keep is written only when there are activities; without any it keeps its values.
    std::copy(std::begin(differ), std::end(differ), std::begin(m_keep));
  }
  // Each id is normalized before it is looked up in its list. An empty id, from no activity or
  // from differing values, asks for the empty entry.
  FillWorkTypes(NormalizeWorkTypeId(workType));
  FillProjects(NormalizeProjectId(project));
  FillCollaborationTypes(NormalizeCollaborationTypeId(collaboration));
  ShowPersons();
}

CStringLean CPropJobCategories::GetLongNameSeparator() {
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevSettings::kProjectDialogKey, false, false);
  if (!key.IsOpen()) {
    return CStringLean(kDefaultSeparator);
  }
  const CStringLean separator = key.ReadString(kSeparatorValue);
  return separator.GetLength() == 0 ? CStringLean(kDefaultSeparator) : separator;
}

int CPropJobCategories::RowOf(int comboId, const CStringLean& id) const {
  const QString wanted = qel::ToQt(id);
  // Projects are looked up in their own model. Any other combo id that is not the work type list
  // goes to the collaboration model.
  if (comboId == kProjectCombo) {
    return m_projectEntries != nullptr ? m_projectEntries->RowOf(wanted) : -1;
  }
  const CComboEntryModel* entries = comboId == kWorkTypeCombo ? m_workTypeEntries : m_collaborationEntries;
  return entries != nullptr ? entries->RowOf(wanted) : -1;
}

void CPropJobCategories::SelectId(int comboId, const CStringLean& id) {
  QComboBox* combo = Combo(comboId);
  const int index = RowOf(comboId, id);
  // An id without a row leaves the current selection untouched rather than clearing it.
  if (combo != nullptr && index >= 0) {
    combo->setCurrentIndex(index);
  }
}

void CPropJobCategories::FillWorkTypes(const CStringLean& id) {
  QComboBox* combo = Combo(kWorkTypeCombo);
  const CQelTypeListLean* types = m_pSettings != nullptr ? m_pSettings->GetWorkTypes() : nullptr;
  if (combo == nullptr || m_workTypeEntries == nullptr || types == nullptr) {
    return;
  }
  combo->clear();
  // Removes a placeholder left by an earlier fill with an unknown id.
  combo->setPlaceholderText(QString());
  std::vector<Entry> entries;
  // The empty entry is offered only when the id is empty; OnApply never writes an empty work type
  // (allowEmpty is false).
  if (id.GetLength() == 0) {
    entries.push_back({QString(), QString()});
  }
  for (int index = 0; index < types->GetCount(); ++index) {
    const CQelTypeLean* type = types->GetAt(index);
    const auto* workType = dynamic_cast<const CWorkTypeLean*>(type);
    // Listed are the visible types that are not predefined work types. A type that is not a
    // CWorkTypeLean is listed on visibility alone.
    if (type->IsFlagSet(CQelTypeLean::kFlagVisible) && (workType == nullptr || !workType->IsPredefined())) {
      entries.push_back({DisplayName(*type), qel::ToQt(type->GetId())});
    }
  }
  AddSorted(*m_workTypeEntries, std::move(entries));
  if (id.GetLength() == 0) {
    SelectId(kWorkTypeCombo, CStringLean(u""));
    return;
  }
  const CQelTypeLean* type = types->FindById(id);
  // An id with no type shows no selection, only the placeholder. OnApply then finds no chosen
  // entry and leaves the field alone.
  if (type == nullptr) {
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(qel::LoadText(kUnknownText).ToQString());
    return;
  }
  // Also covers predefined work types, which the loop skipped.
  if (RowOf(kWorkTypeCombo, id) < 0) {
    combo->addItem(DisplayName(*type), qel::ToQt(id));  // a hidden type: after the listed ones
  }
  SelectId(kWorkTypeCombo, id);
}

void CPropJobCategories::FillProjects(const CStringLean& id) {
  QComboBox* combo = Combo(kProjectCombo);
  const CQelTypeListLean* projects = m_pSettings != nullptr ? m_pSettings->GetProjects() : nullptr;
  if (combo == nullptr || m_projectEntries == nullptr || projects == nullptr) {
    return;
  }
  // Read once per fill and shared by the long-name lambda and the ancestry ordering.
  const CStringLean separator = GetLongNameSeparator();
  const auto longName = [&](const CQelTypeLean& project) {
    CStringLean name;
    project.GetLongName(name, separator, projects);
    return qel::ToQt(name);
  };
  combo->clear();
  // Thousands of projects in the order of their long names, the tree's own order where it
  // holds; an entry spells its long name when it is first shown.
  std::vector<const CQelTypeLean*> listed;
  // Only visible projects are listed, in the order InLongNameOrder gives.
  for (CQelTypeLean* project : CQelTypeAncestry::Of(*projects, separator)->InLongNameOrder()) {
    if (project->IsFlagSet(CQelTypeLean::kFlagVisible)) {
      listed.push_back(project);
    }
  }
  m_projectEntries->Assign(QString(), listed, projects, separator);
  const CQelTypeLean* project = id.GetLength() == 0 ? nullptr : projects->FindById(id);
  // An unknown project shows no selection, so OnApply writes nothing for it.
  if (id.GetLength() != 0 && project == nullptr) {
    combo->setCurrentIndex(-1);
    return;
  }
  // longName is spelled only here, for a project that exists but is not listed.
  if (project != nullptr && RowOf(kProjectCombo, id) < 0) {
    combo->addItem(longName(*project), qel::ToQt(id));  // a hidden project: after the listed ones
  }
  SelectId(kProjectCombo, id);
}

void CPropJobCategories::FillCollaborationTypes(const CStringLean& id) {
  QComboBox* combo = Combo(kCollaborationCombo);
  const CQelTypeListLean* types = m_pSettings != nullptr ? m_pSettings->GetCollaborationTypes() : nullptr;
  if (combo == nullptr || m_collaborationEntries == nullptr || types == nullptr) {
    return;
  }
  combo->clear();
  // The collaboration list always starts with the empty entry and lists every type, visible or
  // not.
  std::vector<Entry> entries{{QString(), QString()}};
  for (int index = 0; index < types->GetCount(); ++index) {
    entries.push_back({DisplayName(*types->GetAt(index)), qel::ToQt(types->GetAt(index)->GetId())});
  }
  AddSorted(*m_collaborationEntries, std::move(entries));
  // An id without a row gives -1, which clears the selection.
  combo->setCurrentIndex(RowOf(kCollaborationCombo, id));
}

void CPropJobCategories::ShowPersons() {
  const CQelTypeListLean* persons = m_pSettings != nullptr ? m_pSettings->GetPersons() : nullptr;
  CStringLean text(u"");
  for (int index = 0; index < m_personIds.GetCount(); ++index) {
    const CStringLean& id = m_personIds.GetAt(index);
    // Ids are normalized before lookup. Each id without a person raises its own warning box, so
    // two unknown ids give two boxes.
    if (const CQelTypeLean* person = persons != nullptr ? persons->FindById(NormalizePersonId(id)) : nullptr) {
      text.Append(qel::FromQt(DisplayName(*person)) + CStringLean(kPersonsSeparator));
    } else {
      CString message;
      message.Format(qel::LoadText(kPersonNotFound), id.GetBuffer());
      qel::WarningBox(GetSafeHwnd(), message, MB_OK | MB_ICONWARNING);
    }
  }
  SetDlgItemText(kPersonsEdit, text.GetBuffer());
}

CStringLean CPropJobCategories::ChosenId(int comboId) const {
  const QComboBox* combo = Combo(comboId);
  // Without a chosen entry the result is default-constructed, which OnApply treats as null.
  if (combo == nullptr || combo->currentIndex() < 0) {
    return CStringLean();
  }
  return qel::FromQt(combo->currentData().toString());
}

CQelTypeLean* CPropJobCategories::ChosenItem(int comboId, const CQelTypeListLean* list) const {
  const CStringLean id = ChosenId(comboId);
  // An empty id is never looked up, so the empty entry gives null.
  return list != nullptr && id.GetLength() != 0 ? list->FindById(id) : nullptr;
}

void CPropJobCategories::OnWorkTypeChosen() {
  // Any activation, even of the entry already chosen, marks the field to be written.
  m_keep[kWorkType] = false;
  const auto* type = dynamic_cast<const CWorkTypeLean*>(ChosenItem(kWorkTypeCombo, m_pSettings->GetWorkTypes()));
  // SelectId sets the index without emitting activated, so OnCollaborationChosen does not run and
  // m_keep[kCollaboration] is unchanged.
  if (type != nullptr && type->IsSolo()) {
    SelectId(kCollaborationCombo, CStringLean(kTypeIdCT0));
  }
}

void CPropJobCategories::OnProjectChosen() { m_keep[kProject] = false; }

void CPropJobCategories::OnCollaborationChosen() {
  m_keep[kCollaboration] = false;
  const auto* type = dynamic_cast<const CCollaborationTypeLean*>(
      ChosenItem(kCollaborationCombo, m_pSettings->GetCollaborationTypes()));
  if (type != nullptr && type->IsSolo()) {
    // The cleared list is written on OK only when m_keep[kPersons] is false.
    m_personIds.RemoveAll();
    ShowPersons();
  }
}

template <class Picker>
void CPropJobCategories::PickOne(int comboId, CQelTypeListLean* (CQelDevSettings::*items)() const,
                                 void (CPropJobCategories::*fill)(const CStringLean&)) {
  if (m_pSettings == nullptr) {
    return;
  }
  // The picker edits this selection in place. It starts with at most the item currently chosen.
  CQelTypeListLean selection(false, kListCapacity);
  if (CQelTypeLean* current = ChosenItem(comboId, (m_pSettings->*items)())) {
    selection.AddType(current);
  }
  // 0 stands where the person picker passes kFlagCheckBoxes.
  Picker picker(m_pSink, m_pSettings, 0, &selection, this);
  picker.DoModal();
  // The picked item's id, taken while the picker's list still holds only living items.
  const CStringLean pickedId = selection.GetCount() > 0 ? selection.GetAt(0)->GetId() : CStringLean(u"");
  (this->*fill)(pickedId);
}

void CPropJobCategories::OnPickWorkType() {
  // Work types and projects share PickOne. Persons allow several choices and have their own
  // handler.
  PickOne<CDlgModWorkType>(kWorkTypeCombo, &CQelDevSettings::GetWorkTypes, &CPropJobCategories::FillWorkTypes);
}

void CPropJobCategories::OnPickProject() {
  PickOne<CDlgModProj>(kProjectCombo, &CQelDevSettings::GetProjects, &CPropJobCategories::FillProjects);
}

void CPropJobCategories::OnPickPersons() {
  if (m_pSettings == nullptr) {
    return;
  }
  const CQelTypeListLean* persons = m_pSettings->GetPersons();
  CQelTypeListLean selection(false, kListCapacity);
  // Duplicate ids, or two ids that normalize to the same person, are added once; ids without a
  // person are dropped from the selection.
  for (int index = 0; index < m_personIds.GetCount(); ++index) {
    CQelTypeLean* person = persons->FindById(NormalizePersonId(m_personIds.GetAt(index)));
    if (person != nullptr && selection.IndexOfId(person->GetId()) < 0) {
      selection.AddType(person);
    }
  }
  CDlgModPerson picker(m_pSink, m_pSettings, CDlgModTypeList::kFlagCheckBoxes, &selection, this);
  picker.DoModal();
  // The ids are rebuilt from whatever the picker leaves, whatever DoModal returned. They are
  // stored as short numbers, which ShowPersons normalizes again for lookup.
  m_personIds.RemoveAll();
  for (int index = 0; index < selection.GetCount(); ++index) {
    m_personIds.Add(selection.GetAt(index)->GetShortNumber());
  }
  ShowPersons();
}

BOOL CPropJobCategories::OnApply() {
  // A page that was never shown, having no work type combo, writes nothing.
  if (m_pJobList == nullptr || m_pSettings == nullptr || Combo(kWorkTypeCombo) == nullptr) {
    return TRUE;
  }
  // The short id to write for a list's chosen entry; none (null) leaves the field alone: no
  // entry chosen, or its item is gone. With allowEmpty the empty entry writes the empty id.
  const auto chosenShortId = [this](int comboId, const CQelTypeListLean* list, bool allowEmpty) {
    const CStringLean id = ChosenId(comboId);
    // For example, the empty work type entry gives null (allowEmpty is false) and leaves the field
    // alone. The empty project entry gives "" and clears every activity's project.
    if (id.IsNull() || (id.GetLength() == 0 && !allowEmpty)) {
      return CStringLean();
    }
    if (id.GetLength() == 0) {
      return CStringLean(u"");
    }
    const CQelTypeLean* item = list->FindById(id);
    // A chosen item that no longer exists in the list gives null, so that field is skipped.
    return item != nullptr ? item->GetShortNumber() : CStringLean();
  };
  // A kept field also gives null, so the single null test per field below covers both cases.
  const CStringLean workType =
      m_keep[kWorkType] ? CStringLean() : chosenShortId(kWorkTypeCombo, m_pSettings->GetWorkTypes(), false);
  const CStringLean project =
      m_keep[kProject] ? CStringLean() : chosenShortId(kProjectCombo, m_pSettings->GetProjects(), true);
  const CStringLean collaboration = m_keep[kCollaboration]
                                        ? CStringLean()
                                        : chosenShortId(kCollaborationCombo, m_pSettings->GetCollaborationTypes(), true);
  for (int index = 0; index < m_pJobList->GetCount(); ++index) {
    CJobLean* job = m_pJobList->GetAt(index);
    if (!workType.IsNull()) {
      job->SetWorkTypeId(workType);
    }
    if (!project.IsNull()) {
      job->SetProjectId(project);
    }
    if (!collaboration.IsNull()) {
      job->SetCollaborationTypeId(collaboration);
    }
    // Persons have no null form, so m_keep alone decides. A cleared list empties every activity's
    // persons.
    if (!m_keep[kPersons]) {
      job->SetPersons(m_personIds);
    }
  }
  return TRUE;
}
