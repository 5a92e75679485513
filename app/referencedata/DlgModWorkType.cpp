/*
 * Configures the shared list-management dialog for work types and supplies its type-specific
 * behaviour. The constructor binds the rows to the settings' work-type list and registers the
 * compare callback with this dialog as its sort parameter. UpdateRow writes the name and billable
 * cells and leaves the common cells to the base. IncludeItem hides predefined types. The two
 * property-sheet methods create or edit items. CanDelete checks each selected row. CompareItems
 * orders rows by the sort column.
 */
#include "app/referencedata/DlgModWorkType.h"

#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/controls/ListColumnArray.h"
#include "app/QelDevSettings.h"
#include "app/referencedata/PropSheetWorkType.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kHeaderTitle = 65102;      // "Gestion des types d'activités"
constexpr UINT kLabel = 65101;            // "Types d'activités :"
constexpr int kAddDescription = 65088;    // "Créer un type d'activité"
constexpr int kModifyOne = 65093;         // "Modifier un type d'activité"
constexpr int kModifyAll = 65120;
constexpr int kDeleteOne = 65089;         // "Supprimer un type d'activité"
constexpr int kDeleteAll = 65124;
constexpr UINT kCaptionCreate = 65088;
constexpr UINT kCaptionModify = 65093;

// The picture of a new type, kept for the desktop companion: two bitmap names and "0".
constexpr WCHAR kDefaultPicture[] = u"IDB_WORKTYPE\nIDB_WORKTYPE_MASK\n0";

constexpr CQelTypeRows::ColumnShape kColumns[] = {
    {65073, u"Col00", 50, 65073, true},  {65100, u"Col01", 50, 65100, true},
    {65076, u"Col02", 100, 65076, false}, {65077, u"Col03", 100, 65077, false},
    {65074, u"Col04", 100, 65074, false}, {65080, u"Col05", 50, 65080, false},
    {65078, u"Col06", 100, 65078, false}, {65079, u"Col07", 100, 65079, false},
};

}  // namespace

CDlgModWorkType::CDlgModWorkType(CCommandSink* sink, CQelDevSettings* settings, DWORD flags,
                                 CQelTypeListLean* selection, CWnd* parent)
    : CDlgModTypeList(sink, settings, u"DlgModWorkType", flags, selection, parent) {
  m_strHeaderTitle.LoadString(kHeaderTitle);
  m_strLabel.LoadString(kLabel);
  // Without settings the model list is null.
  Rows().SetModelList(settings != nullptr ? settings->GetWorkTypes() : nullptr);
  // The dialog pointer travels as the sort parameter, which CompareItems casts back.
  Rows().SetCompare(&CDlgModWorkType::CompareItems, reinterpret_cast<DWORD_PTR>(this));
  Rows().SetFixedSortColumnId(kColName);
  Rows().SetColumns(kColumns);
  Rows().SetDescriptions({kAddDescription, kModifyOne, kModifyAll, kDeleteOne, kDeleteAll});
}

CQelTypeLean* CDlgModWorkType::CreateItem() {
  auto* type = new CWorkTypeLean(true);
  // A new type gets the default picture and is then marked unmodified, so the picture alone does
  // not count as an edit.
  type->SetSecondText(CStringLean(kDefaultPicture));
  type->SetModified(false);
  return type;
}

void CDlgModWorkType::UpdateRow(int row, CQelTypeLean* item) {
  const auto* type = dynamic_cast<const CWorkTypeLean*>(item);
  // The loop ends at the first subItem with no shown column, or at once when there is no column
  // array.
  for (int subItem = 0; GetColumns() != nullptr; ++subItem) {
    const CListColumn* column = GetColumns()->GetShownColumn(subItem);
    if (column == nullptr) {
      break;
    }
    // Common columns are already written here; an item that is not a work type gets only those.
    if (GetCommonColumnText(column, row, subItem, item) || type == nullptr) {
      continue;
    }
    if (column->GetId() == kColName) {
      CStringLean name;
      type->GetDisplayName(name);
      GetListCtrl().SetItemText(row, subItem, name.GetBuffer());
    } else if (column->GetId() == kColBillable) {
      GetListCtrl().SetItemText(row, subItem, type->IsBillable() ? Rows().YesText() : Rows().NoText());
    }
  }
  // The row's data is the item pointer, which CompareItems later receives as lParam1 or lParam2.
  GetListCtrl().SetItemData(row, reinterpret_cast<DWORD_PTR>(item));
}

BOOL CDlgModWorkType::IncludeItem(CQelTypeLean* item) {
  const auto* type = dynamic_cast<const CWorkTypeLean*>(item);
  // Only predefined work types are left out; an item of another type is always shown.
  return type != nullptr && type->IsPredefined() ? FALSE : TRUE;
}

BOOL CDlgModWorkType::EditNewItems(CQelTypeListLean* list) {
  CPropSheetWorkType sheet(list, CQelTypePropSheet::kModeCreate, m_pSettings, kCaptionCreate, this, 0);
  // Cancelling, a null list or an empty list each count as failure.
  if (sheet.DoModal() != IDOK || list == nullptr || list->GetCount() == 0) {
    return FALSE;
  }
  CStringLean name;
  list->GetAt(0)->GetDisplayName(name);
  // Success also needs a non-empty display name on the first item, e.g. a sheet confirmed with a
  // blank name returns FALSE.
  return name.IsEmpty() ? FALSE : TRUE;
}

CQelTypeListLean* CDlgModWorkType::EditItems(CQelTypeListLean* list) {
  CPropSheetWorkType sheet(list, CQelTypePropSheet::kModeModify, m_pSettings, kCaptionModify, this, 0);
  if (sheet.DoModal() != IDOK) {
    return nullptr;
  }
  // Returns the sheet's detached list after OK, or null after cancel.
  return sheet.DetachList(true);
}

BOOL CDlgModWorkType::CanDelete() {
  const CQelDevListCtrl& list = GetListCtrl();
  // No selection yields TRUE; a single selected work type that refuses deletion disables the whole
  // delete.
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
    const auto* type = dynamic_cast<const CWorkTypeLean*>(GetRowItem(row));
    if (type != nullptr && !type->CanDelete()) {
      return FALSE;
    }
  }
  return TRUE;
}

int CDlgModWorkType::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto* first = reinterpret_cast<const CWorkTypeLean*>(lParam1);
  const auto* second = reinterpret_cast<const CWorkTypeLean*>(lParam2);
  auto* dialog = reinterpret_cast<CDlgModWorkType*>(lParamSort);
  // A missing item or dialog makes the pair compare equal.
  if (first == nullptr || second == nullptr || dialog == nullptr) {
    return 0;
  }
  return CQelTypeRows::Sorted(dialog->GetColumns(), [&](int column) {
    switch (column) {
      case kColName: {
        CStringLean name1;
        CStringLean name2;
        first->GetDisplayName(name1);
        second->GetDisplayName(name2);
        return lstrcmpiW(name1.GetBuffer(), name2.GetBuffer());
      }
      case kColBillable:
        // Billable types sort first: billable against non-billable gives -1, the reverse gives 1.
        return first->IsBillable() == second->IsBillable() ? 0 : (first->IsBillable() ? -1 : 1);
      default:
        // Any other column falls back to the common columns.
        return CompareCommonColumns(first, second, dialog);
    }
  });
}
