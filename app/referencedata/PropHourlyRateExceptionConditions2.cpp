/*
 * The "Conditions 2" page of the hourly-rate exception sheet: an optional work type and conditions
 * on two flags. OnInitDialog loads the page from the first exception, fills the work-type list,
 * labels the flags with their names from the settings, and fills each flag list with an empty
 * entry, then "Non", then "Oui". A flag list's entry index minus 1 is the stored condition: -1 for
 * none, 0 for no, 1 for yes. The click and choice handlers keep the two master boxes in step with
 * their lists, and changed flags decide which values ApplyValues writes to each exception.
 */
#include "app/referencedata/PropHourlyRateExceptionConditions2.h"

#include <QComboBox>

#include <algorithm>
#include <utility>
#include <vector>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/LeanText.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropHourlyRateExceptionConditions2.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kTabCaption = 133;   // "Conditions 2"
constexpr UINT kTitleCreate = 139;  // "Ajouter exception : cond. 2"
constexpr UINT kTitleModify = 136;  // "Modifier exception : cond. 2"
constexpr UINT kColon = 148;        // " :"
constexpr UINT kNo = 65082;         // "Non"
constexpr UINT kYes = 65081;        // "Oui"
// Entry 1 is "Non", because entry 0 is empty and "Oui" is entry 2.
constexpr int kNoEntry = 1;         // the entry of condition 0

}  // namespace

CPropHourlyRateExceptionConditions2::CPropHourlyRateExceptionConditions2(int mode, CQelDevSettings* settings)
    : CPropHourlyRateExceptionPage(IDD, kTabCaption, kTitleCreate, kTitleModify, kHeaderStatic, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropHourlyRateExceptionConditions2>(IDD);
  OnCommand(kWorkTypeCheck, &CPropHourlyRateExceptionConditions2::OnWorkTypeClicked);
  OnCommand(kFlagsCheck, &CPropHourlyRateExceptionConditions2::OnFlagsClicked);
}

BOOL CPropHourlyRateExceptionConditions2::OnInitDialog() {
  CPropHourlyRateExceptionPage::OnInitDialog();
  const CHourlyRateExceptionLean* exception = FirstException();
  CStringLean workTypeId;
  // Only a non-empty stored number ticks the box. The number is normalized before FillWorkTypes
  // compares it with the ids it stores as entry data.
  if (exception != nullptr && exception->GetWorkTypeNumber().GetLength() > 0) {
    CheckDlgButton(kWorkTypeCheck, 1);
    workTypeId = NormalizeWorkTypeId(exception->GetWorkTypeNumber());
  }
  FillWorkTypes(workTypeId);
  if (m_pSettings != nullptr) {
    const CString colon = qel::LoadText(kColon);
    // Flags 0 and 1 are labelled with their names from the settings followed by the colon text,
    // e.g. the name + " :".
    for (auto [staticId, flag] : {std::pair{kFlag1Static, 0}, std::pair{kFlag2Static, 1}}) {
      CString name;
      m_pSettings->GetFlagName(name, flag);
      SetDlgItemText(staticId, name + colon);
    }
  }
  FillFlagLists();
  if (exception != nullptr) {
    const int condition1 = exception->GetFlagCondition(0);
    const int condition2 = exception->GetFlagCondition(1);
    // A condition of -1 selects the empty entry, 0 selects "Non" and 1 selects "Oui".
    SelectListIndex(kFlag1List, condition1 + 1);
    SelectListIndex(kFlag2List, condition2 + 1);
    if (condition1 >= 0 || condition2 >= 0) {
      CheckDlgButton(kFlagsCheck, 1);
    }
  }
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(kWorkTypeList))) {
    QObject::connect(list, &QComboBox::activated, list, [this] { OnWorkTypeChosen(); });
  }
  for (int id : {kFlag1List, kFlag2List}) {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(id))) {
      // The list id is captured, so one handler can tell which flag's changed marker to set.
      QObject::connect(list, &QComboBox::activated, list, [this, id] { OnFlagChosen(id); });
    }
  }
  UpdateEnabledControls();
  // The changed markers are cleared last, so that filling the page writes nothing in ApplyValues.
  m_bWorkTypeChanged = false;
  m_bFlag1Changed = false;
  m_bFlag2Changed = false;
  return TRUE;
}

void CPropHourlyRateExceptionConditions2::FillWorkTypes(const CStringLean& selectedId) {
  auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(kWorkTypeList));
  const CQelTypeListLean* types = m_pSettings != nullptr ? m_pSettings->GetWorkTypes() : nullptr;
  // Without any types the list stays empty; UpdateEnabledControls then disables the work-type box,
  // since the list has no second entry.
  if (list == nullptr || types == nullptr || types->GetCount() == 0) {
    return;
  }
  // (name, id), sorted by name as the list control sorts its entries: as lstrcmpiW orders them.
  std::vector<std::pair<QString, QString>> entries;
  for (int index = 0; index < types->GetCount(); ++index) {
    const auto* type = dynamic_cast<const CWorkTypeLean*>(types->GetAt(index));
    // Hidden and predefined types get no entry. A stored number of such a type finds nothing, so
    // the empty entry is selected.
    if (type == nullptr || !type->IsVisible() || type->IsPredefined()) {
      continue;
    }
    CStringLean name;
    type->GetDisplayName(name);
    entries.emplace_back(qel::ToQt(name), qel::ToQt(type->GetId()));
  }
  // stable_sort keeps names that compare equal without regard to case in the order they have in
  // the settings' list.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& first, const auto& second) {
    return lstrcmpiW(reinterpret_cast<LPCWSTR>(first.first.utf16()), reinterpret_cast<LPCWSTR>(second.first.utf16())) < 0;
  });
  // Entry 0 is empty and means "no work type"; the types follow from entry 1 on, each with its id
  // as entry data.
  list->addItem(QString());
  for (const auto& [name, id] : entries) {
    list->addItem(name, id);
  }
  const int selected = selectedId.GetLength() > 0 ? list->findData(qel::ToQt(selectedId)) : -1;
  // An id that is not found (-1), or no id at all, selects the empty entry.
  list->setCurrentIndex(std::max(selected, 0));
}

void CPropHourlyRateExceptionConditions2::FillFlagLists() {
  for (int id : {kFlag1List, kFlag2List}) {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(id))) {
      list->addItem(QString());
      list->addItem(qel::LoadText(kNo).ToQString());
      list->addItem(qel::LoadText(kYes).ToQString());
    }
  }
}

int CPropHourlyRateExceptionConditions2::ListIndex(int listId) const {
  const auto* list = qobject_cast<const QComboBox*>(GetDlgItemWidget(listId));
  return list != nullptr ? list->currentIndex() : -1;
}

int CPropHourlyRateExceptionConditions2::ListCount(int listId) const {
  const auto* list = qobject_cast<const QComboBox*>(GetDlgItemWidget(listId));
  return list != nullptr ? list->count() : 0;
}

void CPropHourlyRateExceptionConditions2::SelectListIndex(int listId, int index) {
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(listId))) {
    list->setCurrentIndex(index);
  }
}

void CPropHourlyRateExceptionConditions2::OnWorkTypeClicked() {
  if (IsDlgButtonChecked(kWorkTypeCheck) == 0) {
    // Unticking the box empties the choice. Ticking it with nothing chosen selects entry 1, the
    // first type by name.
    SelectListIndex(kWorkTypeList, 0);
  } else if (ListIndex(kWorkTypeList) <= 0) {
    SelectListIndex(kWorkTypeList, 1);
  }
  m_bWorkTypeChanged = true;
  UpdateEnabledControls();
}

void CPropHourlyRateExceptionConditions2::OnFlagsClicked() {
  // Ticking the box with both lists empty sets both flags to "Non". Unticking it empties both
  // lists, so the two stay consistent.
  const bool anyCondition = ListIndex(kFlag1List) > 0 || ListIndex(kFlag2List) > 0;
  if (IsDlgButtonChecked(kFlagsCheck) != 0 && !anyCondition) {
    SelectListIndex(kFlag1List, kNoEntry);
    SelectListIndex(kFlag2List, kNoEntry);
  } else if (IsDlgButtonChecked(kFlagsCheck) == 0 && anyCondition) {
    SelectListIndex(kFlag1List, 0);
    SelectListIndex(kFlag2List, 0);
  }
  // Both flags are marked changed, so ApplyValues writes both conditions from the lists.
  m_bFlag1Changed = true;
  m_bFlag2Changed = true;
  UpdateEnabledControls();
}

void CPropHourlyRateExceptionConditions2::OnWorkTypeChosen() {
  // Choosing the empty entry unticks the box, so an empty work type is never shown as a condition.
  if (ListIndex(kWorkTypeList) <= 0 && IsDlgButtonChecked(kWorkTypeCheck) != 0) {
    CheckDlgButton(kWorkTypeCheck, 0);
  }
  UpdateEnabledControls();
  m_bWorkTypeChanged = true;
}

void CPropHourlyRateExceptionConditions2::OnFlagChosen(int listId) {
  // Emptying both flag lists unticks the box; one chosen flag keeps it ticked.
  if (ListIndex(kFlag1List) <= 0 && ListIndex(kFlag2List) <= 0) {
    CheckDlgButton(kFlagsCheck, 0);
  }
  UpdateEnabledControls();
  (listId == kFlag1List ? m_bFlag1Changed : m_bFlag2Changed) = true;
}

void CPropHourlyRateExceptionConditions2::UpdateEnabledControls() {
  const bool workType = IsDlgButtonChecked(kWorkTypeCheck) != 0;
  const bool flags = IsDlgButtonChecked(kFlagsCheck) != 0;
  if (CWnd* box = GetDlgItem(kWorkTypeCheck)) {
    // The box is enabled only when at least one type follows the empty entry.
    box->EnableWindow(ListCount(kWorkTypeList) > 1);
  }
  if (CWnd* list = GetDlgItem(kWorkTypeList)) {
    list->EnableWindow(workType);
  }
  for (int id : {kFlag1List, kFlag2List}) {
    if (CWnd* list = GetDlgItem(id)) {
      list->EnableWindow(flags);
    }
  }
}

UINT CPropHourlyRateExceptionConditions2::ApplyValues() {
  CStringLean number(u"");
  // An unticked box or the empty entry leaves the number empty, which clears the work-type
  // condition when it is written.
  if (IsDlgButtonChecked(kWorkTypeCheck) != 0 && ListIndex(kWorkTypeList) > 0) {
    const auto* list = qobject_cast<const QComboBox*>(GetDlgItemWidget(kWorkTypeList));
    const QString id = list->currentData().toString();
    // The number stored is the entry's id passed through StripTypeIdPrefix.
    number = StripTypeIdPrefix(qel::FromQt(id));
  }
  const bool flags = IsDlgButtonChecked(kFlagsCheck) != 0;
  // An unticked box writes -1 for both flags; otherwise the entry index minus 1 is written, e.g.
  // "Oui" (entry 2) gives 1.
  const int condition1 = flags ? ListIndex(kFlag1List) - 1 : -1;
  const int condition2 = flags ? ListIndex(kFlag2List) - 1 : -1;
  for (int index = 0; index < ExceptionCount(); ++index) {
    CHourlyRateExceptionLean* exception = ExceptionAt(index);
    if (exception == nullptr) {
      continue;
    }
    if (m_bWorkTypeChanged) {
      exception->SetWorkTypeNumber(number);
    }
    // A change to either flag writes both conditions from the lists, so the other flag is also
    // written from what its list shows.
    if (m_bFlag1Changed || m_bFlag2Changed) {
      exception->SetFlagCondition(0, condition1);
      exception->SetFlagCondition(1, condition2);
    }
  }
  // This page reports no warnings; every choice it offers can be stored.
  return 0;
}
