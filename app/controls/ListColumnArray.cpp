/*
 * Holds a report list's columns as an ordered vector of owned CListColumn pointers and ties them
 * to a CListColumnHost. FillHeader rebuilds the header from the shown columns, and the Fit methods
 * size header columns from captions, widest texts and cell texts. SaveToRegistry and
 * LoadFromRegistry keep widths, shown names, order, user-sized names and the sort under an
 * HKEY_LOCAL_MACHINE key. Header positions count shown columns only, so each loop over columns_
 * keeps its own shown position. widenOnly_, set when a loaded layout lacks the user-sized list,
 * keeps unsized fits from narrowing until a save writes that list.
 */
#include "app/controls/ListColumnArray.h"

#include <QGuiApplication>

#include <algorithm>

#include "QelCommon/RegistryKey.h"
#include "QelCommon/StringTokenizerLean.h"

namespace {

constexpr WCHAR kActiveColumns[] = u"ActiveColumns";
constexpr WCHAR kColumnOrder[] = u"ColumnOrder";
constexpr WCHAR kSortColumnId[] = u"SortColumnId";
constexpr WCHAR kSortDirection[] = u"SortDirection";
constexpr WCHAR kUserSizedColumns[] = u"UserSizedColumns";
constexpr WCHAR kNameSeparator = u';';

// The names of a stored ";"-separated list, in order; empty names included.
std::vector<CStringLean> SplitNames(const CStringLean& text) {
  std::vector<CStringLean> names;
  CStringTokenizerLean tokenizer(text.GetBuffer());
  CStringLean name;
  while (tokenizer.ReadUntil(name, kNameSeparator)) {
    names.push_back(name);
  }
  return names;
}

bool Contains(const std::vector<CStringLean>& names, const CStringLean& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A separator goes only between names: one name gives "A", two give "A;B".
void AppendName(CStringLean& list, const CStringLean& name) {
  if (list.GetLength() > 0) {
    list.Append(CStringLean(u";"));
  }
  list.Append(name);
}

// A stored width as the column takes it: 0 when the column is to be hidden.
DWORD RepairedWidth(DWORD stored) {
  return stored > static_cast<DWORD>(CListColumnArray::kMaxStoredWidth) ? CListColumnArray::kRepairedWidth : stored;
}

}  // namespace

CListColumnArray::CListColumnArray() = default;

// The array owns its columns and deletes them here.
CListColumnArray::~CListColumnArray() { DeleteAll(); }

CListColumn* CListColumnArray::GetAt(int index) const {
  return index >= 0 && index < GetSize() ? columns_[static_cast<std::size_t>(index)] : nullptr;
}

int CListColumnArray::Add(CListColumn* column) {
  columns_.push_back(column);
  return GetSize() - 1;
}

bool CListColumnArray::InsertAt(int index, CListColumn* column) {
  if (index < 0 || index > GetSize()) {
    return false;
  }
  columns_.insert(columns_.begin() + index, column);
  return true;
}

void CListColumnArray::SetAt(int index, CListColumn* column) {
  if (index >= 0 && index < GetSize()) {
    columns_[static_cast<std::size_t>(index)] = column;
  }
}

// A removed column is no longer deleted by the array; the caller gets it, or null for a bad index.
CListColumn* CListColumnArray::RemoveAt(int index) {
  CListColumn* column = GetAt(index);
  if (column != nullptr) {
    columns_.erase(columns_.begin() + index);
  }
  return column;
}

CListColumn* CListColumnArray::RemoveByName(const CStringLean& name) {
  for (int i = 0; i < GetSize(); ++i) {
    if (GetAt(i)->GetName() == name) {
      return RemoveAt(i);
    }
  }
  return nullptr;
}

void CListColumnArray::DeleteAll() {
  for (CListColumn* column : columns_) {
    delete column;
  }
  columns_.clear();
}

// n counts shown columns only: with A shown, B hidden and C shown, n = 1 gives C, and an n past
// the shown ones gives null.
CListColumn* CListColumnArray::GetShownColumn(int n) const {
  for (CListColumn* column : columns_) {
    if (column->IsShown() && n-- == 0) {
      return column;
    }
  }
  return nullptr;
}

CListColumn* CListColumnArray::FindById(int id) const {
  // The search runs from the back, so of two columns with one id the later one is found.
  const auto found = std::find_if(columns_.rbegin(), columns_.rend(),
                                  [id](const CListColumn* column) { return column->GetId() == id; });
  return found == columns_.rend() ? nullptr : *found;
}

int CListColumnArray::GetShownIndex(int id) const {
  int position = 0;
  for (const CListColumn* column : columns_) {
    if (!column->IsShown()) {
      continue;
    }
    if (column->GetId() == id) {
      return position;
    }
    ++position;
  }
  return -1;
}

// The range check is over all columns, but the position is then read as a shown position.
// rememberOnly keeps it without touching the sort id, and it overrides the id until a later call
// without rememberOnly clears it to -1.
void CListColumnArray::SetSortColumn(int position, bool rememberOnly) {
  if (position < 0 || position >= GetSize()) {
    return;
  }
  if (rememberOnly) {
    rememberedSortPosition_ = position;
    return;
  }
  if (const CListColumn* column = GetShownColumn(position)) {
    sortColumnId_ = column->GetId();
  }
  rememberedSortPosition_ = -1;
}

int CListColumnArray::GetSortShownIndex() const {
  if (rememberedSortPosition_ != -1) {
    return rememberedSortPosition_;
  }
  // Counts shown columns up to and including the sorted one: with A and B shown and the sort on B,
  // shown reaches 2 and 1 is returned. A sort column not shown yields the last shown position, and
  // no shown column yields -1.
  int shown = 0;
  for (const CListColumn* column : columns_) {
    if (!column->IsShown()) {
      continue;
    }
    ++shown;
    if (column->GetId() == sortColumnId_) {
      break;
    }
  }
  return shown - 1;
}

CListColumn* CListColumnArray::GetSortColumn() const {
  return rememberedSortPosition_ != -1 ? GetShownColumn(rememberedSortPosition_) : FindById(sortColumnId_);
}

int CListColumnArray::FillHeader(CListColumnHost& list) const {
  // Column 0 is deleted as many times as the header had columns, so the header ends empty.
  for (int count = list.GetHeaderColumnCount(); count > 0; --count) {
    list.DeleteHeaderColumn(0);
  }
  int position = 0;
  for (const CListColumn* column : columns_) {
    if (column->IsShown()) {
      list.InsertHeaderColumn(position, column->GetCaption().GetBuffer(), column->GetWidth());
      list.SetHeaderColumnSizedByUser(position++, column->IsSizedByUser());
    }
  }
  // Clears the sort indicator; ShowSortIndicator sets it again.
  list.SetSortIndicator(-1, true);
  // The count includes hidden columns, not just the header's.
  return GetSize();
}

void CListColumnArray::AutoFitWidths(CListColumnHost& list, int fixedWidth) const {
  // Holding Shift when the fit starts measures cell texts only, so captions set no minimum width.
  const bool shiftHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  FitWidths(list, fixedWidth, shiftHeld);
}

void CListColumnArray::FitWidths(CListColumnHost& list, int fixedWidth, bool cellTextsOnly) const {
  Fit(list, fixedWidth, cellTextsOnly, false, 0, list.GetRowCount());
}

void CListColumnArray::FitUnsizedWidths(CListColumnHost& list, int fixedWidth) const {
  // Only up to kMeasuredRows rows are measured, starting at the top row. Near the end of the list
  // the window shifts back, so it still holds kMeasuredRows rows when the list has that many.
  const int lastRow = std::min(list.GetRowCount(), std::max(list.GetTopRow(), 0) + kMeasuredRows);
  Fit(list, fixedWidth, false, true, std::max(lastRow - kMeasuredRows, 0), lastRow);
}

void CListColumnArray::Fit(CListColumnHost& list, int fixedWidth, bool cellTextsOnly, bool keepUserWidths, int firstRow,
                           int endRow) const {
  // Three average character widths of padding are added to each text measured as cell text.
  const int margin = 3 * list.GetAverageCharWidth();
  const int headerColumns = list.GetHeaderColumnCount();
  int position = -1;  // the display position counts every shown column
  for (const CListColumn* column : columns_) {
    if (!column->IsShown()) {
      continue;
    }
    // Columns shown but beyond the header's column count are not fitted.
    if (++position >= headerColumns) {
      break;
    }
    // In an unsized fit, a column the header marks as sized by the user keeps its width.
    if (keepUserWidths && list.IsHeaderColumnSizedByUser(position)) {
      continue;
    }
    if (column->IsFixed()) {
      list.SetHeaderColumnWidth(position, fixedWidth);
      continue;
    }
    int width = 0;
    if (!cellTextsOnly) {
      const CStringLean caption = column->GetCaption();
      // The caption is measured as text plus margin and as header text, and the wider result is
      // kept.
      width = std::max(list.MeasureText(caption.GetBuffer()) + margin, list.MeasureHeaderText(caption.GetBuffer()));
    }
    if (column->GetWidestText().GetLength() > 0) {
      width = std::max(width, list.MeasureText(column->GetWidestText().GetBuffer()) + margin);
    }
    // An empty row range skips the cell measurement.
    if (firstRow < endRow) {
      width = std::max(width, list.MeasureWidestCell(position, firstRow, endRow) + margin);
    }
    // For a layout loaded without the user-sized list, an unsized fit only widens a column.
    if (keepUserWidths && widenOnly_) {
      width = std::max(width, list.GetHeaderColumnWidth(position));
    }
    list.SetHeaderColumnWidth(position, width);
  }
}

void CListColumnArray::ShowSortIndicator(CListColumnHost& list) const {
  list.SetSortIndicator(GetSortShownIndex(), sortDirection_ == 1);
}

void CListColumnArray::SaveToRegistry(const CListColumnHost& list, LPCWSTR keyPath, bool withSort) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath, true, false);
  if (!key.IsOpen()) {
    return;
  }
  const int headerColumns = list.GetHeaderColumnCount();
  CStringLean active(u"");
  CStringLean order(u"");
  CStringLean sizedByUser(u"");
  int position = 0;  // the display position counts every shown column, as the header does
  for (CListColumn* column : columns_) {
    const bool shown = column->IsShown();
    // A disabled column writes nothing but still advances the position when shown, because the
    // header shows it.
    if (column->IsEnabled()) {
      if (shown) {
        if (position < headerColumns) {
          // The header's width and user-sized state are copied into the column before the width is
          // written under the column's name.
          column->SetWidth(list.GetHeaderColumnWidth(position));
          column->SetSizedByUser(list.IsHeaderColumnSizedByUser(position));
          key.WriteDword(column->GetName().GetBuffer(), static_cast<DWORD>(column->GetWidth()));
        }
        AppendName(active, column->GetName());
      }
      AppendName(order, column->GetName());
      if (column->IsSizedByUser()) {
        AppendName(sizedByUser, column->GetName());
      }
    }
    if (shown) {
      ++position;
    }
  }
  key.WriteString(kActiveColumns, active);
  key.WriteString(kColumnOrder, order);
  // Without the value the next load keeps fitting such a layout's columns only wider.
  if (!widenOnly_ || sizedByUser.GetLength() > 0) {
    // Once the value exists, even empty, later loads narrow columns again.
    key.WriteString(kUserSizedColumns, sizedByUser);
    widenOnly_ = false;
  }
  if (withSort) {
    key.WriteDword(kSortColumnId, static_cast<DWORD>(sortColumnId_));
    key.WriteDword(kSortDirection, sortDirection_ != 0 ? 1 : 0);
  }
}

BOOL CListColumnArray::LoadFromRegistry(LPCWSTR keyPath, bool withSort) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath, false, true);
  if (!key.IsOpen()) {
    return FALSE;
  }
  if (withSort) {
    // Without stored values the sort falls back to column id 0 with direction 1.
    sortColumnId_ = static_cast<int>(key.ReadDword(kSortColumnId, 0));
    sortDirection_ = key.ReadDword(kSortDirection, 1) != 0 ? 1 : 0;
  }
  const CStringLean active = key.ReadString(kActiveColumns);
  const std::vector<CStringLean> activeNames = SplitNames(active);
  // Missing in a layout stored before the user's widths were told apart: any width there may be
  // the user's, so that fits only widen its columns.
  const CStringLean sizedText = key.ReadString(kUserSizedColumns);
  widenOnly_ = sizedText.IsNull();
  const std::vector<CStringLean> sizedNames = SplitNames(sizedText);
  // A stored list holding only separators shows every enabled column; an empty stored list leaves
  // each column's shown state as it was.
  const bool namesActive = std::any_of(activeNames.begin(), activeNames.end(),
                                       [](const CStringLean& name) { return name.GetLength() > 0; });
  for (CListColumn* column : columns_) {
    if (!column->IsEnabled()) {
      continue;
    }
    if (active.GetLength() > 0) {
      column->SetShown(!namesActive || Contains(activeNames, column->GetName()));
    }
    column->SetSizedByUser(Contains(sizedNames, column->GetName()));
    // A missing value keeps the current width, and one above kMaxStoredWidth becomes
    // kRepairedWidth. A stored 0 hides the column and gives it kRepairedWidth for when it is shown
    // again.
    const DWORD width = RepairedWidth(key.ReadDword(column->GetName().GetBuffer(), static_cast<DWORD>(column->GetWidth())));
    if (width == 0) {
      column->SetShown(false);
      column->SetWidth(kRepairedWidth);
    } else {
      column->SetWidth(static_cast<int>(width));
    }
  }
  const CStringLean order = key.ReadString(kColumnOrder);
  ApplyStoredOrder(SplitNames(order));
  // TRUE only when an order was stored; widths and shown names may have been loaded even when
  // FALSE.
  return order.GetLength() > 0 ? TRUE : FALSE;
}

int CListColumnArray::FindEnabledByName(const CStringLean& name) const {
  // Only the first column with the name counts: if it is disabled the answer is -1, even when a
  // later column of that name is enabled.
  for (int i = 0; i < GetSize(); ++i) {
    if (GetAt(i)->GetName() == name) {
      return GetAt(i)->IsEnabled() ? i : -1;
    }
  }
  return -1;
}

// Each named column moves to the next place from the front; the columns not named keep their
// relative order behind them. A name given twice is placed once: moving it again would undo
// the order and could point past the end.
void CListColumnArray::ApplyStoredOrder(const std::vector<CStringLean>& names) {
  std::vector<CStringLean> placed;
  int next = 0;
  for (const CStringLean& name : names) {
    if (Contains(placed, name)) {
      continue;
    }
    const int index = FindEnabledByName(name);
    // Unknown and disabled names are skipped without taking a place.
    if (index < 0) {
      continue;
    }
    CListColumn* column = RemoveAt(index);
    // Example: A,B,C,D with stored order C,A: C goes to 0, giving C,A,B,D, then A is reinserted at
    // 1, where it already was.
    InsertAt(next++, column);
    placed.push_back(name);
  }
}
