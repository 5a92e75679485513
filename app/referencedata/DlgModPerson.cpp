/*
 * Lists the settings' persons for CDlgModTypeList and supplies only what is specific to persons.
 * That covers the columns, the first- and last-name cells, the creation of a new person, and the
 * person property sheet for creating and editing. Each row keeps a pointer to its person as item
 * data. CompareItems receives this dialog as its sort parameter, reads both persons back and
 * orders the rows by the current columns.
 */
#include "app/referencedata/DlgModPerson.h"

#include "QelCommon/PersonLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/controls/ListColumnArray.h"
#include "app/QelDevSettings.h"
#include "app/referencedata/PropSheetPerson.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kHeaderTitle = 65110;    // "Gestion des personnes"
constexpr UINT kLabel = 65109;          // "Personnes :"
constexpr int kAddDescription = 65090;  // "Créer une personne"
constexpr int kModifyOne = 65094;       // "Modifier une personne"
constexpr int kModifyAll = 65121;
constexpr int kDeleteOne = 65091;       // "Supprimer une personne"
constexpr int kDeleteAll = 65125;
constexpr UINT kCaptionCreate = 65090;
constexpr UINT kCaptionModify = 65094;

// The first column is the narrow check column, shown in check-box mode only.
constexpr CQelTypeRows::ColumnShape kColumns[] = {
    {65118, u"Col00", 20, -1, false},     {65107, u"Col01", 50, 65107, true},
    {65108, u"Col02", 50, 65108, true},   {65076, u"Col03", 100, 65076, false},
    {65077, u"Col04", 100, 65077, false}, {65074, u"Col05", 100, 65074, false},
    {65080, u"Col06", 50, 65080, false},  {65078, u"Col07", 100, 65078, false},
    {65079, u"Col08", 100, 65079, false},
};

}  // namespace

CDlgModPerson::CDlgModPerson(CCommandSink* sink, CQelDevSettings* settings, DWORD flags, CQelTypeListLean* selection,
                             CWnd* parent)
    : CDlgModTypeList(sink, settings, u"DlgModPerson", flags, selection, parent) {
  m_strHeaderTitle.LoadString(kHeaderTitle);
  m_strLabel.LoadString(kLabel);
  Rows().SetModelList(settings != nullptr ? settings->GetPersons() : nullptr);
  // The dialog's address travels as the sort parameter and is cast back in CompareItems to reach
  // its columns.
  Rows().SetCompare(&CDlgModPerson::CompareItems, reinterpret_cast<DWORD_PTR>(this));
  Rows().SetFixedSortColumnId(kColFirstName);
  Rows().SetColumns(kColumns);
  Rows().SetDescriptions({kAddDescription, kModifyOne, kModifyAll, kDeleteOne, kDeleteAll});
}

CQelTypeLean* CDlgModPerson::CreateItem() { return new CPersonLean(true); }

void CDlgModPerson::UpdateRow(int row, CQelTypeLean* item) {
  const auto* person = dynamic_cast<const CPersonLean*>(item);
  // Walks the shown columns by position until GetShownColumn returns null; the loop ends at once
  // when there are no columns.
  for (int subItem = 0; GetColumns() != nullptr; ++subItem) {
    const CListColumn* column = GetColumns()->GetShownColumn(subItem);
    if (column == nullptr) {
      break;
    }
    // Columns that the shared code fills are skipped here, and so is every remaining column when
    // the item is not a person.
    if (GetCommonColumnText(column, row, subItem, item) || person == nullptr) {
      continue;
    }
    if (column->GetId() == kColFirstName) {
      GetListCtrl().SetItemText(row, subItem, person->GetFirstName().GetBuffer());
    } else if (column->GetId() == kColLastName) {
      GetListCtrl().SetItemText(row, subItem, person->GetLastName().GetBuffer());
    }
  }
  // The row's data is the item pointer that CompareItems receives as lParam1 and lParam2.
  GetListCtrl().SetItemData(row, reinterpret_cast<DWORD_PTR>(item));
}

BOOL CDlgModPerson::EditNewItems(CQelTypeListLean* list) {
  CPropSheetPerson sheet(list, CQelTypePropSheet::kModeCreate, m_pSettings, kCaptionCreate, this, 0);
  // Cancel, a null list or an empty list adds nothing.
  if (sheet.DoModal() != IDOK || list == nullptr || list->GetCount() == 0) {
    return FALSE;
  }
  const auto* person = dynamic_cast<const CPersonLean*>(list->GetAt(0));
  // A person needs a first or a last name; if both are empty, nothing is added.
  return person != nullptr && (!person->GetFirstName().IsEmpty() || !person->GetLastName().IsEmpty()) ? TRUE : FALSE;
}

CQelTypeListLean* CDlgModPerson::EditItems(CQelTypeListLean* list) {
  CPropSheetPerson sheet(list, CQelTypePropSheet::kModeModify, m_pSettings, kCaptionModify, this, 0);
  if (sheet.DoModal() != IDOK) {
    return nullptr;
  }
  // The caller owns the detached list of edited copies.
  return sheet.DetachList(true);
}

int CDlgModPerson::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto* first = reinterpret_cast<const CPersonLean*>(lParam1);
  const auto* second = reinterpret_cast<const CPersonLean*>(lParam2);
  auto* dialog = reinterpret_cast<CDlgModPerson*>(lParamSort);
  // Missing data compares as equal.
  if (first == nullptr || second == nullptr || dialog == nullptr) {
    return 0;
  }
  return CQelTypeRows::Sorted(dialog->GetColumns(), [&](int column) {
    switch (column) {
      case kColFirstName:
        // Name columns compare case-insensitively; every other column goes to the shared
        // comparison.
        return lstrcmpiW(first->GetFirstName().GetBuffer(), second->GetFirstName().GetBuffer());
      case kColLastName:
        return lstrcmpiW(first->GetLastName().GetBuffer(), second->GetLastName().GetBuffer());
      default:
        return CompareCommonColumns(first, second, dialog);
    }
  });
}
