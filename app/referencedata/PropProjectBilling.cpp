/*
 * The project "Coûts" page fills an editable cost-centre box and a sorted rate list, each
 * preselected with the value all edited projects share. Two mixed flags are set in OnInitDialog
 * and cleared by user edits. OnApply uses them to decide which of the two fields it writes into
 * every project. The entries are built in vectors, sorted with the word collator and only then
 * added. As a result, the rate list's item data, not an entry's position, tells the no-rate entry
 * from the rates.
 */
#include "app/referencedata/PropProjectBilling.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <vector>

#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/LeanText.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/MultiItemFields.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"
#include "ui_PropProjectBilling.h"
#include "wince/WideQString.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kTabCaption = 152;   // "Coûts"
constexpr UINT kTitleModify = 153;  // "Modifier projet : coûts"
constexpr UINT kTitleCreate = 154;  // "Ajouter projet : coûts"
constexpr UINT kInherited = 155;    // "<Taux horaire hérité>"
// addItem stores the data under Qt::UserRole, so OnApply's currentData with this role reads back
// the rate id given in FillRates.
constexpr int kRateIdRole = Qt::UserRole;

// The list must not be null. The result is null when the item is not a project, and the caller
// checks for that.
const CProjectLean* ProjectAt(const CQelTypeListLean* list, int index) {
  return dynamic_cast<const CProjectLean*>(list->GetAt(index));
}

struct Entry {
  QString text;
  QVariant rateId;  // none for the entry without a rate
};

// The order of a sorted list box: by text as lstrcmpiW compares them; equal texts keep their
// order.
void SortEntries(std::vector<Entry>& entries) {
  const QCollator& collator = qel::WordCollator();
  std::stable_sort(entries.begin(), entries.end(),
                   [&collator](const Entry& a, const Entry& b) { return collator.compare(a.text, b.text) < 0; });
}

}  // namespace

CPropProjectBilling::CPropProjectBilling(int mode, CQelDevSettings* settings)
    : CQelDevPropBase(IDD, kTabCaption), m_pSettings(settings) {
  qel::RegisterDialogTemplate<Ui::PropProjectBilling>(IDD);
  m_strHeaderTitle.LoadString(mode == CQelTypePropSheet::kModeModify ? kTitleModify : kTitleCreate);
  m_strInherited.LoadString(kInherited);
}

void CPropProjectBilling::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

QComboBox* CPropProjectBilling::CostCenterBox() const {
  return qobject_cast<QComboBox*>(GetDlgItemWidget(kCostCenterCombo));
}

QComboBox* CPropProjectBilling::RateList() const { return qobject_cast<QComboBox*>(GetDlgItemWidget(kRateList)); }

// Returns false at the first project that has no inherited rate id, which includes an item that is
// not a project. An empty or missing list also gives false. Example: if the first project inherits
// rate "R1" and the second inherits nothing, the result is false and the no-rate entry shows empty
// text.
bool CPropProjectBilling::AllInherit() const {
  const CQelTypeListLean* projects = m_pSettings != nullptr ? m_pSettings->GetProjects() : nullptr;
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    const CProjectLean* project = ProjectAt(m_pList, index);
    CStringLean inherited;
    if (project != nullptr) {
      project->GetInheritedHourlyRateId(inherited, projects);
    }
    if (inherited.IsEmpty()) {
      return false;
    }
  }
  return count > 0;
}

BOOL CPropProjectBilling::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  // A project keeps its cost centre in its second text and its own rate's id in its third.
  CStringLean costCenter;
  CStringLean rateId;
  const bool mixedCostCenter = CMultiItemFields::SharedText(
      m_pList, [](const CQelTypeLean& item) { return item.GetSecondText(); }, costCenter);
  const bool mixedRate =
      CMultiItemFields::SharedText(m_pList, [](const CQelTypeLean& item) { return item.GetThirdText(); }, rateId);
  // The fills run before the flags are set and before any signal is connected. Otherwise
  // setCurrentIndex and setEditText inside them could clear the mixed flags.
  FillCostCenters(CString(costCenter.GetBuffer()));
  const bool rateListed = FillRates(CString(rateId.GetBuffer()));
  m_bMixedCostCenter = mixedCostCenter;
  // A rate id that names no listed rate (a rate deleted elsewhere) is kept, as a mixed one is,
  // until the user picks an entry: OK alone must not change the project.
  m_bMixedRate = mixedRate || !rateListed;

  if (QComboBox* box = CostCenterBox()) {
    // The cost centre is stored exactly as typed: no known one completes what the user types.
    box->setCompleter(nullptr);
    // textEdited fires only on typing, not on setEditText, and activated fires on a pick from the
    // drop-down. Either one means the user chose a value, and it is then written to every project.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [this] { m_bMixedCostCenter = false; });
    QObject::connect(box, &QComboBox::activated, box, [this] { m_bMixedCostCenter = false; });
  }
  if (QComboBox* list = RateList()) {
    // After this point every index change comes from the user, so the chosen rate, or no rate, is
    // written to every project.
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [this] { m_bMixedRate = false; });
  }
  return TRUE;
}

void CPropProjectBilling::FillCostCenters(const CString& common) {
  QComboBox* box = CostCenterBox();
  if (box == nullptr) {
    return;
  }
  std::vector<Entry> entries;
  if (m_pCostCenters != nullptr) {
    for (const std::u16string& costCenter : *m_pCostCenters) {
      entries.push_back({qel::WideToQString(costCenter), QVariant()});
    }
  }
  SortEntries(entries);
  for (const Entry& entry : entries) {
    box->addItem(entry.text);
  }
  // Index -1 preselects no known cost centre. The edit then shows the shared text, which may be
  // one the list lacks, or empty when the projects differ.
  box->setCurrentIndex(-1);
  box->setEditText(common.ToQString());
}

bool CPropProjectBilling::FillRates(const CString& commonRateId) {
  QComboBox* list = RateList();
  if (list == nullptr) {
    return false;
  }
  std::vector<Entry> entries;
  // The no-rate entry carries the inherited label only when every project inherits a rate;
  // otherwise its text is empty.
  entries.push_back({AllInherit() ? m_strInherited.ToQString() : QString(), QVariant()});
  const CQelTypeListLean* rates = m_pSettings != nullptr ? m_pSettings->GetHourlyRates() : nullptr;
  for (int index = 0; rates != nullptr && index < rates->GetCount(); ++index) {
    const CQelTypeLean* rate = rates->GetAt(index);
    CStringLean name;
    rate->GetDisplayName(name);
    entries.push_back({qel::ToQt(name), qel::ToQt(rate->GetId())});
  }
  SortEntries(entries);
  int selected = -1;
  // An empty common id counts as listed because the no-rate entry stands for it. Example: if the
  // common id is "R7" and no rate has that id, selected stays on the no-rate entry and the result
  // is false, so OnInitDialog marks the rate mixed.
  bool listed = commonRateId.IsEmpty();
  for (const Entry& entry : entries) {
    list->addItem(entry.text, entry.rateId);
    const int at = list->count() - 1;
    // The default goes to the first entry without data. After sorting, that entry may not be at
    // index 0.
    if (!entry.rateId.isValid() && selected < 0) {
      selected = at;
    }
    if (!commonRateId.IsEmpty() && entry.rateId.isValid() && entry.rateId.toString() == commonRateId.ToQString()) {
      selected = at;
      listed = true;
    }
  }
  list->setCurrentIndex(selected);
  return listed;
}

BOOL CPropProjectBilling::OnApply() {
  const QComboBox* box = CostCenterBox();
  const QComboBox* list = RateList();
  // The current text is taken without trimming, so the cost centre is stored exactly as shown in
  // the box.
  const CStringLean costCenter(box != nullptr ? reinterpret_cast<LPCWSTR>(box->currentText().utf16()) : u"");
  const QVariant chosen = list != nullptr ? list->currentData(kRateIdRole) : QVariant();
  // The no-rate entry, or no selection at all, gives an empty id, and writing an empty id leaves
  // the project without a rate of its own.
  const CStringLean rateId(chosen.isValid() ? reinterpret_cast<LPCWSTR>(chosen.toString().utf16()) : u"");
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    auto* project = dynamic_cast<CProjectLean*>(m_pList->GetAt(index));
    if (project == nullptr) {
      continue;
    }
    if (!m_bMixedCostCenter) {
      project->SetCostCenter(costCenter);
    }
    if (!m_bMixedRate) {
      project->SetHourlyRateId(rateId);
    }
  }
  return TRUE;
}
