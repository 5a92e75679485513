/*
 * Turns a model list of type items into rows of a report list control whose item data are the
 * items themselves, and keeps the rows in step with that list through its observer notifications.
 * Fill and KeepWithoutRows decide which items are kept. SortRows and OnColumnClick run one or more
 * sort passes, and passes that have ranks wait in SortPasses until they can be applied as a single
 * reorder. Add, Modify and the delete helpers build commands for the command sink, while the owner
 * supplies row texts, new items, the editing sheets and the include filter. A fill depth, raised
 * by FillScope around each change the code makes itself, keeps the Remember methods from recording
 * those selections; the picker's sets hold ids so they outlive destroyed items.
 */
#include "app/referencedata/QelTypeRows.h"

#include <algorithm>
#include <numeric>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/LeanText.h"
#include "app/QelDevDlgBase.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CommandSink.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/controls/ListColumnArray.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "app/referencedata/QelTypeRowsOwner.h"
#include "framework/Menu.h"
#include "wince/Locale.h"
#include "wince/Time.h"

namespace {

constexpr UINT kNameExists = 65095;      // "Ce nom existe déjà."
constexpr UINT kNameEmpty = 65122;       // "Le nom de doit pas être vide."
constexpr UINT kYes = 65081;
constexpr UINT kNo = 65082;
constexpr UINT kPC = 65062;
constexpr UINT kPocketPC = 65063;
constexpr UINT kContextMenu = 134;
constexpr int kManageQelTypesPopup = 1;
constexpr int kFixedColumnWidth = 20;
constexpr UINT kUncheckedImage = 1;

// Formats the time as the date, a space, then the time of day, using the settings' date style and
// time flags, or the settings class's defaults when settings is null.
CString DateAndTime(const FILETIME& time, const CQelDevSettings* settings) {
  const int dateStyle = settings != nullptr ? static_cast<int>(settings->GetDateFormat())
                                            : static_cast<int>(CQelDevSettings::kDefaultDateFormat);
  const DWORD timeFlags = settings != nullptr ? settings->GetTimeFormat() : CQelDevSettings::kDefaultTimeFormat;
  CStringLean text = FormatDate(time, false, dateStyle);
  text.Append(CStringLean(u" "));
  text.Append(FormatTime(time, false, true, timeFlags));
  return CString(text.GetBuffer());
}

// An item counts here exactly when its id begins with "CE-"; an empty id never does.
bool MadeOnDevice(const CQelTypeLean* item) {
  const CStringLean id = item->GetId();
  return !id.IsEmpty() && id.Left(3) == u"CE-";
}

// Orders by a flag: equal flags give 0, otherwise the true one comes first. Example: Order(true,
// false) is -1 and Order(false, true) is 1.
int Order(bool firstGoesFirst, bool secondGoesFirst) {
  if (firstGoesFirst == secondGoesFirst) {
    return 0;
  }
  return firstGoesFirst ? -1 : 1;
}

// Reduces a comparison result of any size to -1, 0 or 1, so that lstrcmpiW and CompareFileTime
// results read alike; Sign(-37) is -1.
int Sign(LONG value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

// The caller's selection fills m_preChecked in check-box mode and m_preSelected otherwise, so the
// same list either pre-checks or pre-selects; null entries are skipped.
CQelTypeRows::CQelTypeRows(CQelTypeRowsOwner& owner, CQelDevListCtrl& list, CCommandSink* sink,
                           CQelDevSettings* settings, LPCWSTR keyName, DWORD flags, CQelTypeListLean* selection)
    : m_owner(owner),
      m_list(list),
      m_pSink(sink),
      m_pSettings(settings),
      m_strKeyPath(CQelDevSettings::DialogKeyPath(keyName)),
      m_bCheckBoxes((flags & CQelTypeRowsOwner::kFlagCheckBoxes) != 0 ? TRUE : FALSE),
      m_pSelection(selection) {
  if (m_pSelection != nullptr) {
    std::vector<CStringLean>& preset = m_bCheckBoxes ? m_preChecked : m_preSelected;
    for (int index = 0; index < m_pSelection->GetCount(); ++index) {
      if (const CQelTypeLean* item = m_pSelection->GetAt(index)) {
        preset.push_back(item->GetId());
      }
    }
  }
  m_bShowHidden = CQelDevSettings::ReadShowHiddenItems(m_strKeyPath);
  // Loaded once, so that common-column texts need no string load per cell.
  m_strYes = qel::LoadText(kYes);
  m_strNo = qel::LoadText(kNo);
  m_strPC = qel::LoadText(kPC);
  m_strPocketPC = qel::LoadText(kPocketPC);
}

CQelTypeRows::~CQelTypeRows() { StopObserving(); }

void CQelTypeRows::SetCompare(PFNLVCOMPARE compare, DWORD_PTR sortParam) {
  m_pfnCompare = compare;
  m_sortParam = sortParam;
}

// Replaces any earlier set; InitList later reads the stored layout into the new set.
void CQelTypeRows::SetColumns(const ColumnShape* shapes, std::size_t count) {
  m_pColumns = std::make_unique<CListColumnArray>();
  for (std::size_t index = 0; index < count; ++index) {
    const ColumnShape& shape = shapes[index];
    m_pColumns->Add(new CListColumn(shape.caption, shape.name, shape.width, shape.id, shape.shown));  // owned by the set
  }
}

CQelTypeLean* CQelTypeRows::GetRowItem(int row) const {
  // Rows carry the item pointer as their data, so this is a cast and not a lookup.
  return reinterpret_cast<CQelTypeLean*>(m_list.GetItemData(row));
}

// A linear search in which the first row with a matching id wins.
int CQelTypeRows::FindRowById(const CStringLean& id) const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const CQelTypeLean* item = GetRowItem(row);
    if (item != nullptr && item->GetId() == id) {
      return row;
    }
  }
  return -1;
}

int CQelTypeRows::FindRowOf(const CQelTypeLean* item) const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (GetRowItem(row) == item) {
      return row;
    }
  }
  return -1;
}

// GetNextItem starting at -1 walks the selected rows in row order; rows without an item are
// skipped.
std::vector<CQelTypeLean*> CQelTypeRows::SelectedItems() const {
  std::vector<CQelTypeLean*> items;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
    if (CQelTypeLean* item = GetRowItem(row)) {
      items.push_back(item);
    }
  }
  return items;
}

bool CQelTypeRows::IsPreselected(const CQelTypeLean& item) const {
  // Mostly nothing is: the item's id is not copied for an empty set.
  return !m_preSelected.empty() && Contains(m_preSelected, item.GetId());
}

bool CQelTypeRows::Contains(const std::vector<CStringLean>& ids, const CStringLean& id) {
  for (const CStringLean& known : ids) {
    if (known == id) {
      return true;
    }
  }
  return false;
}

// --- Initialisation ---

BOOL CQelTypeRows::InitList() {
  // Clearing the single-selection bit allows several selected rows; LVS_SHOWSELALWAYS keeps the
  // selection drawn when the list loses focus.
  m_list.ModifyListStyle(LVS_TYPEMASK | LVS_SINGLESEL, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
  m_list.EnableOwnerDraw(TRUE);
  if (m_bCheckBoxes) {
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  }
  // Without SetColumns there is no header to build, and FALSE reads as "no layout stored".
  if (m_pColumns == nullptr) {
    return FALSE;
  }
  const BOOL loaded = m_pColumns->LoadFromRegistry(m_strKeyPath.GetBuffer(), true);
  // Overrides the stored layout for a fixed first column, so that its visibility follows
  // m_bCheckBoxes.
  if (m_pColumns->GetSize() > 0 && m_pColumns->GetAt(0)->IsFixed()) {
    m_pColumns->GetAt(0)->SetShown(m_bCheckBoxes != FALSE);
  }
  m_pColumns->FillHeader(m_list);
  return loaded;
}

void CQelTypeRows::Observe(CListLeanObserver* observer) {
  // Only once a model list is set, and only one observer at a time; a second call before
  // StopObserving is ignored.
  if (m_pModelList != nullptr && m_pObserver == nullptr) {
    m_pModelList->AddObserver(observer);
    m_pObserver = observer;
  }
}

void CQelTypeRows::StopObserving() {
  // Clearing m_pObserver makes a second call, such as the one from the destructor, do nothing.
  if (m_pModelList != nullptr && m_pObserver != nullptr) {
    m_pModelList->RemoveObserver(m_pObserver);
    m_pObserver = nullptr;
  }
}

void CQelTypeRows::FinishInit(BOOL layoutLoaded) {
  // With no stored layout every width is fitted to the rows, but only when there are rows to
  // measure; otherwise only the unsized columns are fitted.
  if (!layoutLoaded && m_list.GetItemCount() > 0) {
    FitColumns();
  } else {
    FitUnsizedColumns();  // the sorted rows in view are the ones measured
  }
  // Only the caller's first item is scrolled into view, found by id.
  if (m_pSelection != nullptr && m_pSelection->GetCount() > 0 && m_pSelection->GetAt(0) != nullptr) {
    const int row = FindRowById(m_pSelection->GetAt(0)->GetId());
    if (row >= 0) {
      m_list.EnsureVisible(row, FALSE);
    }
  }
}

// --- Fill and sort ---

std::vector<CQelTypeRows::Kept> CQelTypeRows::Fill(bool preselect, const Shown& shown) {
  // Held for the whole fill, so that the selection changes caused by DeleteAllItems and
  // SetItemState are not remembered.
  FillScope scope(*this);
  m_list.DeleteAllItems();
  // The view hears of the new rows at once, at the end.
  m_list.SetRedraw(FALSE);
  // m_bUpdating stops AutoFitIfWanted for each row; OnEndUpdate clears it and fits once.
  OnBeginUpdate();
  std::vector<Kept> kept;
  const int count = m_pModelList != nullptr ? m_pModelList->GetCount() : 0;
  kept.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    CQelTypeLean* item = m_pModelList->GetAt(index);
    bool keptForPicker = false;
    if (!Keeps(item, index, shown, keptForPicker)) {
      continue;
    }
    // Rows are inserted in model order, and the model index used as the position is never below
    // the current row count, because only kept items made rows.
    const int row = m_list.InsertItem(index, NewRowText());
    // A failed insert also leaves the item out of the answer.
    if (row < 0) {
      continue;
    }
    m_owner.UpdateRow(row, item);
    // Items listed only because they were pre-checked get their check here.
    if (keptForPicker) {
      m_list.SetCheck(row, TRUE);
    }
    const bool preselected = preselect && IsPreselected(*item);
    if (preselected) {
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    kept.push_back(Kept{item, index, preselected});
  }
  m_list.SetRedraw(TRUE);
  OnEndUpdate();
  return kept;
}

// A pre-checked item in check-box mode passes the hidden filter whatever shown says, but the
// owner's IncludeItem still decides. Example: hidden items not shown, an invisible item that is
// not pre-checked, and shown false: the item is dropped.
bool CQelTypeRows::Keeps(CQelTypeLean* item, int index, const Shown& shown, bool& keptForPicker) {
  if (item == nullptr) {
    return false;
  }
  keptForPicker = m_bCheckBoxes && !m_preChecked.empty() && Contains(m_preChecked, item->GetId());
  if (!m_bShowHidden && !keptForPicker && !shown(*item, index)) {
    return false;
  }
  return m_owner.IncludeItem(item) != FALSE;
}

// The same filter as Fill, but with no row inserted; the rows are still deleted, so the control
// holds nothing stale.
std::vector<CQelTypeRows::Kept> CQelTypeRows::KeepWithoutRows(bool preselect, const Shown& shown) {
  FillScope scope(*this);
  m_list.DeleteAllItems();
  std::vector<Kept> kept;
  const int count = m_pModelList != nullptr ? m_pModelList->GetCount() : 0;
  kept.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    CQelTypeLean* item = m_pModelList->GetAt(index);
    bool keptForPicker = false;
    if (Keeps(item, index, shown, keptForPicker)) {
      kept.push_back(Kept{item, index, preselect && IsPreselected(*item)});
    }
  }
  return kept;
}

// When the ranker knows the sort column, the pass is only recorded, with ranks taken against the
// rows' items gathered once in passes.items. Otherwise the waiting passes are applied first, so
// that the comparison sorts the reordered rows.
void CQelTypeRows::SortOnce(SortPasses& passes) {
  if (m_ranker && m_pColumns != nullptr) {
    if (passes.items.empty()) {
      passes.items.resize(static_cast<std::size_t>(m_list.GetItemCount()));
      for (std::size_t row = 0; row < passes.items.size(); ++row) {
        passes.items[row] = GetRowItem(static_cast<int>(row));
      }
    }
    const CListColumn* sortColumn = m_pColumns->GetSortColumn();
    std::optional<std::vector<int>> ranks = m_ranker(sortColumn != nullptr ? sortColumn->GetId() : -1, passes.items);
    // An answer of the wrong length is treated like no answer and falls back to the comparison.
    if (ranks.has_value() && ranks->size() == passes.items.size()) {
      // Direction 1 is ascending, so any other value marks the pass descending.
      passes.ranked.push_back({std::move(*ranks), m_pColumns->GetSortDirection() != 1});
      return;
    }
  }
  ApplyRankedPasses(passes);
  if (m_pfnCompare != nullptr) {
    m_list.SortItems(m_pfnCompare, m_sortParam);
  }
}

// One pass sorts by its ranks directly, and several are merged into a single reorder; in both
// cases passes is reset, so a later pass ranks the new row order.
void CQelTypeRows::ApplyRankedPasses(SortPasses& passes) {
  if (passes.ranked.size() == 1) {
    m_list.SortItemsByRank(passes.ranked.front().ranks, passes.ranked.front().descending ? TRUE : FALSE);
  } else if (!passes.ranked.empty()) {
    // Stable sorts one after another order the rows as one stable sort by the last pass's
    // ranks, then by the pass before, and so on: the rows move once, to their places in that
    // order.
    std::vector<int> order(passes.items.size());
    // Example: three rows, pass one ranks {2,0,1} giving order {1,2,0}, and pass two ranks
    // {1,0,0}; rows 1 and 2 tie at 0 and keep that order, so the order stays {1,2,0}.
    std::iota(order.begin(), order.end(), 0);
    for (const SortPasses::Ranked& pass : passes.ranked) {
      StableSortByRank(order, pass.ranks, pass.descending);
    }
    // Inverts the order into each row's final place; order {1,2,0} gives place {2,0,1}.
    std::vector<int> place(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) {
      place[static_cast<std::size_t>(order[at])] = static_cast<int>(at);
    }
    // The places are ranks in ascending order, so one SortItemsByRank call moves every row once.
    m_list.SortItemsByRank(place, FALSE);
  }
  passes = SortPasses();
}

void CQelTypeRows::StableSortByRank(std::vector<int>& order, const std::vector<int>& ranks, bool descending) {
  const auto count = static_cast<int>(order.size());
  // Descending maps rank r to count-1-r, so the same ascending sort serves both directions and
  // equal ranks still keep their order.
  const auto key = [&](int row) {
    const int rank = ranks[static_cast<std::size_t>(row)];
    return descending ? count - 1 - rank : rank;
  };
  // When every rank lies in 0..count-1, a linear counting sort is used; any rank outside that
  // range falls back to std::stable_sort on the same key.
  const bool small = std::all_of(ranks.begin(), ranks.end(), [count](int rank) { return rank >= 0 && rank < count; });
  if (!small) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return;
  }
  // Places run from 0 to the count: a counting sort.
  std::vector<int> start(static_cast<std::size_t>(count) + 1, 0);
  // start[k+1] counts the rows with key k, and the prefix sum turns start[k] into the first slot
  // for key k. Example: keys {1,0,1} give {0,1,2,0}, then {0,1,3,3}.
  for (int row : order) {
    ++start[static_cast<std::size_t>(key(row)) + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<int> sorted(order.size());
  // Walking order in its current sequence and advancing each key's slot keeps equal keys in order,
  // which makes the sort stable.
  for (int row : order) {
    sorted[static_cast<std::size_t>(start[static_cast<std::size_t>(key(row))]++)] = row;
  }
  order = std::move(sorted);
}

// Copies each row's check into its item, so that a comparison reading IsChecked sees the checks as
// they are now.
void CQelTypeRows::CopyChecksToItems() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (CQelTypeLean* item = GetRowItem(row)) {
      item->SetChecked(STATEIMAGEINDEX(m_list.GetItemState(row, LVIS_STATEIMAGEMASK)) != kUncheckedImage);
    }
  }
}

// The user's column and direction are saved because the passes below switch the sort column; they
// are restored at the end for the indicator and for later clicks.
void CQelTypeRows::SortRows() {
  if (m_pColumns == nullptr) {
    return;
  }
  FillScope scope(*this);
  const int position = m_pColumns->GetSortShownIndex();
  const BYTE direction = m_pColumns->GetSortDirection();
  SortPasses passes;
  bool sorted = false;
  // The passes run in sequence; for ranked passes, which are stable, the last pass is the primary
  // key and earlier passes break its ties.
  if (m_nFixedSortColumnId != -1) {
    const int fixedPosition = m_pColumns->GetShownIndex(m_nFixedSortColumnId);
    if (fixedPosition >= 0) {
      m_pColumns->SetSortColumn(fixedPosition, false);
      m_pColumns->SetSortDirection(1);
      SortOnce(passes);
      sorted = true;
    }
  }
  // The user's pass is skipped only when the fixed pass already sorted by exactly that column and
  // direction, for example when the user sorts the fixed column ascending.
  if (!sorted || m_pColumns->GetSortShownIndex() != position || m_pColumns->GetSortDirection() != direction) {
    m_pColumns->SetSortColumn(position, false);
    m_pColumns->SetSortDirection(direction);
    SortOnce(passes);
  }
  // In check-box mode a final pass on the first column, ascending, comes after the checks are
  // copied into the items.
  if (m_bCheckBoxes) {
    ApplyRankedPasses(passes);  // the checks go by the rows as they stand
    CopyChecksToItems();
    m_pColumns->SetSortColumn(0, false);
    m_pColumns->SetSortDirection(1);
    SortOnce(passes);
  }
  // Applies the passes still waiting, then restores the user's sort column and direction.
  ApplyRankedPasses(passes);
  m_pColumns->SetSortColumn(position, false);
  m_pColumns->SetSortDirection(direction);
  m_pColumns->ShowSortIndicator(m_list);
}

// Example: a click on the current column when it is ascending (1) makes it descending (0); a click
// on another column always starts ascending.
void CQelTypeRows::OnColumnClick(int position) {
  if (m_pColumns == nullptr) {
    return;
  }
  if (position == m_pColumns->GetSortShownIndex()) {
    m_pColumns->SetSortDirection(m_pColumns->GetSortDirection() == 1 ? 0 : 1);
  } else {
    m_pColumns->SetSortDirection(1);
  }
  m_pColumns->SetSortColumn(position, false);
  // Copied before sorting, so that a comparison on the check state sees the current checks.
  CopyChecksToItems();
  FillScope scope(*this);
  SortPasses passes;
  SortOnce(passes);
  ApplyRankedPasses(passes);
  m_pColumns->ShowSortIndicator(m_list);
}

// Skipped during fills and outside check-box mode; the checked rows' ids replace the pre-checked
// set, so a refill restores the checks.
void CQelTypeRows::RememberChecks() {
  if (m_nFillDepth > 0 || !m_bCheckBoxes) {
    return;
  }
  m_preChecked.clear();
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (m_list.GetCheck(row)) {
      m_preChecked.push_back(GetRowItem(row)->GetId());
    }
  }
}

void CQelTypeRows::RememberSelectedRows() {
  if (m_nFillDepth > 0) {
    return;
  }
  m_preSelected.clear();
  for (const CQelTypeLean* item : SelectedItems()) {
    m_preSelected.push_back(item->GetId());
  }
}

// A null item clears the remembered selection.
void CQelTypeRows::RememberSelectedItem(const CQelTypeLean* item) {
  if (m_nFillDepth > 0) {
    return;
  }
  m_preSelected.clear();
  if (item != nullptr) {
    m_preSelected.push_back(item->GetId());
  }
}

void CQelTypeRows::RememberAsLeft() {
  // The selection as the user left it, before the add changes it; the fill depth that the add
  // holds would keep it from being remembered.
  const int depth = m_nFillDepth;
  m_nFillDepth = 0;
  m_owner.RememberSelection();
  // Restoring the previous depth keeps the enclosing FillScope balanced.
  m_nFillDepth = depth;
}

void CQelTypeRows::AutoFitIfWanted() {
  // Between OnBeginUpdate and OnEndUpdate nothing is fitted; OnEndUpdate calls this again.
  if (m_bUpdating) {
    return;
  }
  if (m_pSettings != nullptr && m_pSettings->GetAutoOptimizeColumnWidths()) {
    FitColumns();
  } else {
    FitUnsizedColumns();
  }
}

void CQelTypeRows::FitColumns() {
  // Fitting measures rows, so with an empty list the widths stay as they were.
  if (m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
}

void CQelTypeRows::FitUnsizedColumns() {
  // Also without rows: the captions are shown whole.
  if (m_pColumns != nullptr) {
    m_pColumns->FitUnsizedWidths(m_list, kFixedColumnWidth);
  }
}

// --- Common columns ---

BOOL CQelTypeRows::GetCommonColumnText(const CListColumn* column, int row, int subItem,
                                       const CQelTypeLean* item) const {
  // A null item is handled like an unknown column: nothing is written and FALSE is returned.
  const std::optional<CString> text = item != nullptr ? CommonColumnText(column, *item) : std::nullopt;
  if (!text.has_value()) {
    return FALSE;
  }
  m_list.SetItemText(row, subItem, *text);
  return TRUE;
}

std::optional<CString> CQelTypeRows::CommonColumnText(const CListColumn* column, const CQelTypeLean& item) const {
  if (column == nullptr) {
    return std::nullopt;
  }
  switch (static_cast<int>(column->GetCaptionId())) {
    case kColComment:
      return CString(item.GetComment().GetBuffer());
    case kColVisible:
      // The yes/no and source texts are the strings loaded once in the constructor.
      return item.IsVisible() ? m_strYes : m_strNo;
    case kColCreated:
      return DateAndTime(item.GetCreated(), m_pSettings);
    case kColModified:
      return DateAndTime(item.GetLastModified(), m_pSettings);
    case kColSourceSystem:
      return MadeOnDevice(&item) ? m_strPocketPC : m_strPC;
    case kColNumber:
      return CString(item.GetShortNumber().GetBuffer());
    default:
      return std::nullopt;
  }
}

int CQelTypeRows::CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2,
                                       const CListColumnArray* columns) {
  // Every branch answers -1, 0 or 1 for ascending order, and Sorted applies the direction; a
  // missing item or column set compares equal.
  if (item1 == nullptr || item2 == nullptr || columns == nullptr) {
    return 0;
  }
  const CListColumn* sortColumn = columns->GetSortColumn();
  switch (sortColumn != nullptr ? sortColumn->GetId() : -1) {
    case -1:
      // With no sort column, or a column whose id is -1, rows order by the items' checks, checked
      // first.
      return Order(item1->IsChecked(), item2->IsChecked());
    case kColComment:
      // Comments compare without regard to case.
      return Sign(lstrcmpiW(item1->GetComment().GetBuffer(), item2->GetComment().GetBuffer()));
    case kColVisible:
      return Order(item1->IsVisible(), item2->IsVisible());
    case kColCreated: {
      const FILETIME first = item1->GetCreated();
      const FILETIME second = item2->GetCreated();
      // Example: for an item created earlier CompareFileTime gives -1, so older items come first
      // in ascending order.
      return Sign(CompareFileTime(&first, &second));
    }
    case kColModified: {
      const FILETIME first = item1->GetLastModified();
      const FILETIME second = item2->GetLastModified();
      return Sign(CompareFileTime(&first, &second));
    }
    case kColSourceSystem:
      return Order(MadeOnDevice(item1), MadeOnDevice(item2));
    case kColNumber:
      return Sign(item1->GetShortNumber().Compare(item2->GetShortNumber(), true));
    default:
      return 0;
  }
}

// --- Commands ---

CWnd* CQelTypeRows::MessageParent() const { return m_list.GetParent(); }

CQelTypeDatabase* CQelTypeRows::Database() const {
  // Null settings give the commands a null database.
  return m_pSettings != nullptr ? m_pSettings->GetTypeDatabase() : nullptr;
}

void CQelTypeRows::ShowWarning(UINT textId) const {
  const CWnd* parent = MessageParent();
  // With no parent window the box has a null owner.
  qel::WarningBox(parent != nullptr ? parent->GetSafeHwnd() : nullptr, qel::LoadText(textId), MB_OK | MB_ICONWARNING);
}

CStringLean CQelTypeRows::Add(const std::function<bool(const CQelTypeLean& item, const CQelTypeLean& other)>& nameTaken,
                              const CStringLean& parentId) {
  // The owner creates one item and edits it in a one-item list; a name clash is checked only after
  // the sheet succeeds and the owner includes the item, and the add command is sent only when
  // there is no clash.
  if (m_pModelList == nullptr || m_pSink == nullptr) {
    return CStringLean();
  }
  CStringLean addedId;
  {
    FillScope scope(*this);
    CQelTypeListLean created(true, kSetCapacity);
    CQelTypeLean* item = m_owner.CreateItem();
    if (item != nullptr) {
      created.AddType(item);
    }
    if (item != nullptr && m_owner.EditNewItems(&created) && m_owner.IncludeItem(item)) {
      RememberAsLeft();
      if (!parentId.IsEmpty()) {
        item->SetParentId(parentId);
      }
      bool exists = false;
      // Stops at the first model item for which nameTaken is true.
      for (int index = 0; index < m_pModelList->GetCount() && !exists; ++index) {
        exists = nameTaken(*item, *m_pModelList->GetAt(index));
      }
      if (exists) {
        ShowWarning(kNameExists);
      } else {
        // Read before ExecuteCommand; the row lookup and the answer both use this id.
        addedId = item->GetId();
        m_pSink->ExecuteCommand(std::make_unique<CAddQelTypeCommand>(static_cast<UINT>(m_descriptions.add),
                                                                     m_pModelList, Database(), item, FALSE, TRUE));
        // Sorts first, so that the lookup by id finds the new row at its sorted place.
        SortRows();
        // Row -1 clears the selection of every row, so only the new row ends up selected.
        m_list.SetItemState(-1, 0, LVIS_SELECTED);
        const int row = FindRowById(addedId);
        if (row >= 0) {
          // Checked in a picker with check boxes, and the selected row in every mode: its
          // commands apply to it at once.
          if (m_bCheckBoxes) {
            m_list.SetCheck(row, TRUE);
          }
          m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          m_list.EnsureVisible(row, FALSE);
        }
      }
    }
    // Runs on every path, including a cancelled sheet or a name clash, and still inside the scope.
    SortRows();
  }
  // Empty when the sink or model list is missing, no item was created, the sheet failed, the owner
  // excluded the item or the name was taken.
  return addedId;
}

std::optional<std::vector<CStringLean>> CQelTypeRows::Modify(const std::vector<CQelTypeLean*>& items) {
  if (m_pModelList == nullptr || m_pSink == nullptr) {
    return std::nullopt;
  }
  CQelTypeListLean copies(true, kSetCapacity);
  for (const CQelTypeLean* item : items) {
    // The sheet edits clones, so the model items stay untouched until the commands run.
    copies.AddType(item->Clone());
  }
  // The answered list is owned here and freed on return.
  std::unique_ptr<CQelTypeListLean> edited(m_owner.EditItems(&copies));
  if (edited == nullptr || edited->GetCount() == 0) {
    return std::nullopt;
  }
  CStringLean firstName;
  // Only item 0's display name is tested for emptiness.
  edited->GetAt(0)->GetDisplayName(firstName);
  if (firstName.IsEmpty()) {
    ShowWarning(kNameEmpty);
    return std::nullopt;
  }
  auto composite = MakeComposite(m_descriptions.modifyAll);
  std::vector<CStringLean> modified;
  for (int index = 0; index < edited->GetCount(); ++index) {
    CQelTypeLean* item = edited->GetAt(index);
    // Unchanged items and items the owner no longer includes get no command, so the answer can be
    // empty without being nullopt.
    if (item != nullptr && item->IsModified() && m_owner.IncludeItem(item)) {
      modified.push_back(item->GetId());
      composite->Add(std::make_unique<CModifyQelTypeCommand>(static_cast<UINT>(m_descriptions.modifyOne), m_pModelList,
                                                             Database(), item, FALSE, TRUE));
    }
  }
  // Send drops an empty composite, so an edit that changed nothing adds no undo step.
  Send(std::move(composite));
  return modified;
}

std::unique_ptr<CCommand> CQelTypeRows::MakeDeleteCommand(const CStringLean& id) const {
  return std::make_unique<CDeleteQelTypeCommand>(static_cast<UINT>(m_descriptions.deleteOne), m_pModelList, Database(),
                                                 id, TRUE);
}

std::unique_ptr<CCompositeCommand> CQelTypeRows::MakeComposite(int descriptionId) const {
  return std::make_unique<CCompositeCommand>(qel::ToLean(qel::LoadText(static_cast<UINT>(descriptionId))));
}

void CQelTypeRows::Send(std::unique_ptr<CCompositeCommand> composite) {
  if (m_pSink != nullptr && composite != nullptr && !composite->GetCommands().empty()) {
    m_pSink->ExecuteCommand(std::move(composite));
  }
}

// Example: deleting the last of five rows with lastSelected 4 leaves four rows, so row 3 is
// selected; with lastSelected 0 and no rows left nothing is selected.
void CQelTypeRows::SelectAfterDelete(int lastSelected) {
  if (lastSelected >= 0 && lastSelected < m_list.GetItemCount()) {
    m_list.SetItemState(lastSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (lastSelected > 0) {
    m_list.SetItemState(lastSelected - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void CQelTypeRows::ToggleShowHidden() {
  m_bShowHidden = m_bShowHidden ? FALSE : TRUE;
  CQelDevSettings::WriteShowHiddenItems(m_strKeyPath, m_bShowHidden);
}

bool CQelTypeRows::ChooseColumns(CQelDevDlgBase* dialog) {
  if (m_pColumns == nullptr) {
    return false;
  }
  CDlgChooseColumns chooser(m_pColumns.get(), m_pSettings, dialog);
  if (chooser.DoModal() != IDOK) {
    return false;
  }
  // The old rows no longer match the new header.
  m_list.DeleteAllItems();
  m_pColumns->FillHeader(m_list);
  return true;
}

void CQelTypeRows::StoreLayout(bool withSort) {
  // An empty or destroyed list stores nothing, so a layout stored earlier is kept.
  if (m_list.GetWidget() != nullptr && m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->SaveToRegistry(m_list, m_strKeyPath.GetBuffer(), withSort);
  }
}

void CQelTypeRows::WriteSelection(CQelTypeLean* picked) {
  if (m_pSelection == nullptr) {
    return;
  }
  // The caller's list is emptied first; picked is added only outside check-box mode.
  m_pSelection->RemoveAll(true);
  if (m_bCheckBoxes) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      if (m_list.GetCheck(row)) {
        m_pSelection->AddType(GetRowItem(row));
      }
    }
  } else if (picked != nullptr) {
    m_pSelection->AddType(picked);
  }
}

void CQelTypeRows::TrackContextMenu(CQelDevDlgBase* dialog, CWnd& control, int x, int y) {
  CMenu menu;
  // Nothing is shown without a dialog to own the menu, or when the menu resource does not load.
  if (dialog == nullptr || !menu.LoadMenu(kContextMenu)) {
    return;
  }
  CMenu* popup = menu.GetSubMenu(kManageQelTypesPopup);
  if (popup == nullptr) {
    return;
  }
  // The same states as the menu bar: "Supprimer" is offered only where it may run.
  dialog->UpdateMenuStates(popup);
  POINT point{x, y};
  // TrackPopupMenu expects screen coordinates, so the control's client point is converted.
  control.ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, dialog);
}

// --- The model list's notifications ---

bool CQelTypeRows::IsModelList(const CPtrListLean* list) const {
  // Compares pointers only; the model list is converted to the base type the notifications use.
  return list != nullptr && list == static_cast<const CPtrListLean*>(m_pModelList);
}

void CQelTypeRows::OnItemInserted(CQelTypeLean* item, int index) {
  {
    FillScope scope(*this);
    const int row = m_list.InsertItem(index, NewRowText());
    if (row >= 0) {
      m_owner.UpdateRow(row, item);
      // During a bulk update new rows are not scrolled into view one by one.
      if (!m_bUpdating) {
        m_list.EnsureVisible(row, FALSE);
      }
    }
  }
  // Fitting runs after the scope ends.
  AutoFitIfWanted();
}

void CQelTypeRows::OnItemReplaced(CQelTypeLean* item, int index) {
  // The row at the model index is rewritten in place; no row is added or removed.
  m_owner.UpdateRow(index, item);
  AutoFitIfWanted();
}

void CQelTypeRows::ForgetSelected(const CQelTypeLean* item) {
  if (m_pSelection == nullptr) {
    return;
  }
  // Walks backwards so that a removal does not shift entries not yet visited; every entry with
  // this pointer goes, duplicates included.
  for (int index = m_pSelection->GetCount() - 1; index >= 0; --index) {
    if (m_pSelection->GetAt(index) == item) {
      m_pSelection->RemoveAt(index, true);
    }
  }
}

void CQelTypeRows::OnItemRemoved(const CQelTypeLean* item) {
  ForgetSelected(item);
  const int row = FindRowOf(item);
  if (row >= 0) {
    FillScope scope(*this);
    m_list.DeleteItem(row);
  }
  AutoFitIfWanted();
}

void CQelTypeRows::OnAllRemoved() {
  // Every item still in the model list leaves the caller's selection before the rows are deleted.
  for (int index = 0; m_pModelList != nullptr && index < m_pModelList->GetCount(); ++index) {
    ForgetSelected(m_pModelList->GetAt(index));
  }
  FillScope scope(*this);
  m_list.DeleteAllItems();
}

void CQelTypeRows::OnBeginUpdate() { m_bUpdating = TRUE; }

void CQelTypeRows::OnEndUpdate() {
  // Clearing the flag first lets the fit run.
  m_bUpdating = FALSE;
  AutoFitIfWanted();
}

void CQelTypeRows::OnItemChanged(CQelTypeLean* item) {
  const int row = FindRowOf(item);
  // A change to an item without a row, such as one filtered out, only refits the columns.
  if (row >= 0) {
    m_owner.UpdateRow(row, item);
  }
  AutoFitIfWanted();
}
