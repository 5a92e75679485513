/*
 * Fits the list-and-tree reference-data dialog to projects. The constructor hands the rows the
 * settings' project list, the column set, the descriptions, a pair comparison and a whole-column
 * ranker. The overrides supply cell text, tree node text and the project property sheet. UpdateRow
 * only marks every shown cell as a text callback; the list then asks for each text, and
 * GetCellText spells it from the rate list, the display name, the cost centre or the ancestry's
 * long name. RankItems ranks a whole column at once where it can and returns nothing otherwise,
 * leaving CompareItems to compare pairs. IncludeItem gathers the cost centres met by each fill
 * into m_costCenters, which both sheets receive.
 */
#include "app/referencedata/DlgModProj.h"

#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "app/QelDevSettings.h"
#include "app/controls/ListColumnArray.h"
#include "app/referencedata/PropSheetProject.h"
#include "app/referencedata/QelTypeTexts.h"
#include "framework/CommandBar.h"
#include "wince/Locale.h"

#include <limits>

namespace {

constexpr UINT kHeaderTitle = 65072;     // "Gestion des projets"
constexpr UINT kLabel = 65065;           // "Projets :"
constexpr int kListLabel = 65149;        // "Projets en vue liste :"
constexpr int kTreeLabel = 65150;        // "Projets en vue arborescente :"
// Format text of the deletion question: CDlgModTypeTree::ConfirmSubItems fills it with the count
// of selected items and then the count of items below them.
constexpr int kSubItemWarning = 65148;
constexpr int kAddDescription = 65086;   // "Créer un projet"
constexpr int kModifyOne = 65092;        // "Modifier un projet"
constexpr int kModifyAll = 65119;
constexpr int kDeleteOne = 65087;        // "Supprimer un projet"
constexpr int kDeleteAll = 65123;
// The sheets' captions use the same texts as the create and modify-one descriptions.
constexpr UINT kCaptionCreate = 65086;
constexpr UINT kCaptionModify = 65092;
// The toolbar positions of "Afficher les éléments invisibles" and the separator after it.
constexpr int kShowHiddenButton = 4;
constexpr int kSeparatorAfterShowHidden = 5;

// The caption id is the column id.
constexpr CQelTypeRows::ColumnShape kColumns[] = {
    {65151, u"Col00", 50, 65151, true},   {65073, u"Col08", 50, 65073, false},  {65075, u"Col01", 50, 65075, true},
    {65076, u"Col02", 100, 65076, false}, {65077, u"Col03", 100, 65077, false}, {65074, u"Col04", 100, 65074, false},
    {65080, u"Col05", 50, 65080, false},  {65078, u"Col06", 100, 65078, false}, {65079, u"Col07", 100, 65079, false},
    {157, u"Col09", 100, 157, false},
};


// The cost centre (a project keeps it in its second text), read without a cast: the sort asks
// for it at every comparison.
CStringLean CostCenter(const CQelTypeLean& item) { return item.GetSecondText(); }

}  // namespace

CDlgModProj::CDlgModProj(CCommandSink* sink, CQelDevSettings* settings, DWORD flags, CQelTypeListLean* selection,
                         CWnd* parent)
    : CDlgModTypeTree(sink, settings, u"DlgModProj", flags, selection, parent) {
  m_strHeaderTitle.LoadString(kHeaderTitle);
  m_strLabel.LoadString(kLabel);
  // With no settings the model list is null, and the base's ancestry then works from an empty
  // list.
  Rows().SetModelList(settings != nullptr ? settings->GetProjects() : nullptr);
  // The dialog's own address travels as the sort parameter and CompareItems casts it back, so a
  // sort is valid only while this dialog exists.
  Rows().SetCompare(&CDlgModProj::CompareItems, reinterpret_cast<DWORD_PTR>(this));
  Rows().SetRanker([this](int columnId, const std::vector<CQelTypeLean*>& items) { return RankItems(columnId, items); });
  Rows().SetFixedSortColumnId(kColLongName);
  Rows().SetColumns(kColumns);
  // The order is add, modify one, modify all, delete one, delete all; the delete commands use the
  // last.
  Rows().SetDescriptions({kAddDescription, kModifyOne, kModifyAll, kDeleteOne, kDeleteAll});
  // ShowView loads one of these into the label as the list or the tree view is shown.
  m_nListLabelId = kListLabel;
  m_nTreeLabelId = kTreeLabel;
  m_nSubItemWarningId = kSubItemWarning;
  m_nMenuBarId = kMenuBarId;
  // Chooses among the images of toolbar resource 2020, after the base constructor has set the tree
  // dialog's own toolbar ids.
  ChooseToolbarBitmaps(IsHighDpi() ? TRUE : FALSE, settings != nullptr ? settings->GetUseLargeIcons() : FALSE,
                       UseDarkToolbarStyle() ? TRUE : FALSE);
}

CDlgModProj::~CDlgModProj() = default;

void CDlgModProj::ChooseToolbarBitmaps(BOOL highDpi, BOOL largeIcons, BOOL dark) {
  ChooseToolbarImages(kToolbarId, kToolbarId, highDpi, largeIcons, dark);
}

BOOL CDlgModProj::OnInitDialog() {
  // The base makes the command bar first; only after that can its buttons be removed.
  CDlgModTypeTree::OnInitDialog();
  if (m_pSettings != nullptr && m_pSettings->GetUseLargeIcons() && GetCommandBar() != nullptr) {
    // The separator at the higher position goes first, so position 4 still names the button;
    // removing the button first would shift the separator down to position 4.
    GetCommandBar()->DeleteButton(kSeparatorAfterShowHidden);
    GetCommandBar()->DeleteButton(kShowHiddenButton);
  }
  return TRUE;
}

CQelTypeLean* CDlgModProj::CreateItem() { return new CProjectLean(true); }

CStringLean CDlgModProj::RateName(const CQelTypeLean& project) const {
  const auto* own = dynamic_cast<const CProjectLean*>(&project);
  const CQelTypeListLean* rates = m_pSettings != nullptr ? m_pSettings->GetHourlyRates() : nullptr;
  // A non-project, missing settings, an empty rate id or a rate id not found among the rates all
  // give empty text, which sorts before any name under lstrcmpiW.
  if (own == nullptr || rates == nullptr || own->GetHourlyRateId().IsEmpty()) {
    return CStringLean(u"");
  }
  const CQelTypeLean* rate = rates->FindByCurrentId(own->GetHourlyRateId());
  return rate != nullptr ? qel::DisplayNameOf(*rate) : CStringLean(u"");
}

void CDlgModProj::UpdateRow(int row, CQelTypeLean* item) {
  // Every shown column gets LPSTR_TEXTCALLBACKW, so the list asks for the text through
  // LVN_GETDISPINFOW when the cell is drawn or read, and the base's AnswerCellText takes it from
  // GetCellText; a null item writes no cells.
  for (int subItem = 0; item != nullptr && GetColumns() != nullptr && GetColumns()->GetShownColumn(subItem) != nullptr;
       ++subItem) {
    GetListCtrl().SetItemText(row, subItem, LPSTR_TEXTCALLBACKW);
  }
  // The item pointer is the row's data: AnswerCellText reads it back as the cell's lParam, and the
  // sort hands it to CompareItems.
  GetListCtrl().SetItemData(row, reinterpret_cast<DWORD_PTR>(item));
}

CString CDlgModProj::GetCellText(const CListColumn* column, const CQelTypeLean& item) {
  // A null column falls to the default case as -1 and gets the base's text, which is empty for any
  // column that is not a common one.
  switch (column != nullptr ? column->GetId() : -1) {
    case kColRate:
      return CString(RateName(item).GetBuffer());
    case kColName:
      return CString(qel::DisplayNameOf(item).GetBuffer());
    case kColCostCenter:
      return CString(CostCenter(item).GetBuffer());
    case kColLongName:
      return CString(GetLongName(item).GetBuffer());
    default:
      return CDlgModTypeTree::GetCellText(column, item);
  }
}

void CDlgModProj::UpdateTreeItem(HTREEITEM node, CQelTypeLean* item) {
  if (item == nullptr) {
    return;
  }
  // Written only when they differ: a rebuilt tree's nodes carry both already.
  const CStringLean name = qel::DisplayNameOf(*item);
  if (GetTreeCtrl().GetItemText(node) != name.GetBuffer()) {
    GetTreeCtrl().SetItemText(node, name.GetBuffer());
  }
  if (GetTreeCtrl().GetItemData(node) != reinterpret_cast<DWORD_PTR>(item)) {
    GetTreeCtrl().SetItemData(node, reinterpret_cast<DWORD_PTR>(item));
  }
}

BOOL CDlgModProj::IncludeItem(CQelTypeLean* item) {
  if (item != nullptr) {
    // Every fill passes each item through here, so the set grows with each cost centre met, an
    // empty one included; nothing in this dialog removes one.
    const CStringLean costCenter = CostCenter(*item);
    const std::u16string_view text(costCenter.GetBuffer(), static_cast<std::size_t>(costCenter.GetLength()));
    if (m_costCenters.find(text) == m_costCenters.end()) {  // most projects share a few
      m_costCenters.emplace(text);
    }
  }
  return TRUE;
}

BOOL CDlgModProj::EditNewItems(CQelTypeListLean* list) {
  CPropSheetProject sheet(list, CQelTypePropSheet::kModeCreate, m_pSettings, &m_costCenters, kCaptionCreate, this, 0);
  // A cancelled sheet, a null or empty list, or a first item left without a display name all count
  // as nothing created; only the first item's name is checked.
  if (sheet.DoModal() != IDOK || list == nullptr || list->GetCount() == 0) {
    return FALSE;
  }
  return qel::DisplayNameOf(*list->GetAt(0)).IsEmpty() ? FALSE : TRUE;
}

CQelTypeListLean* CDlgModProj::EditItems(CQelTypeListLean* list) {
  CPropSheetProject sheet(list, CQelTypePropSheet::kModeModify, m_pSettings, &m_costCenters, kCaptionModify, this, 0);
  // Cancel gives null; otherwise the sheet's list is handed over through DetachList.
  if (sheet.DoModal() != IDOK) {
    return nullptr;
  }
  return sheet.DetachList(true);
}

std::optional<std::vector<int>> CDlgModProj::RankItems(int columnId, const std::vector<CQelTypeLean*>& items) {
  const CQelTypeAncestry& ancestry = Ancestry();
  std::vector<int> ranks;
  ranks.reserve(items.size());
  // Long names take the ancestry's ranks directly, with null items last at INT_MAX: for items A,
  // null, B with long-name ranks 4 and 1 the result is 4, INT_MAX, 1.
  if (columnId == kColLongName) {
    for (const CQelTypeLean* item : items) {
      ranks.push_back(item != nullptr ? ancestry.LongNameRank(*item) : std::numeric_limits<int>::max());
    }
    return ranks;
  }
  if (columnId == kColName || columnId == kColCostCenter) {
    // Texts of the project alone: their places are kept with the projects' index.
    const std::vector<int>& places = ancestry.TextRanks(columnId, [columnId](const CQelTypeLean& item) {
      return columnId == kColName ? qel::DisplayNameOf(item) : CostCenter(item);
    });
    for (const CQelTypeLean* item : items) {
      const int place = item != nullptr ? ancestry.PlaceOf(*item) : -1;
      // One item without a place abandons the whole ranking rather than mixing ranks with gaps.
      if (place < 0) {
        return std::nullopt;  // not a listed project: compared one by one
      }
      ranks.push_back(places[static_cast<std::size_t>(place)]);
    }
    return ranks;
  }
  // Common columns get no ranks and are left to CompareItems.
  if (columnId != kColRate) {
    return std::nullopt;
  }
  // The rates' names, ranked in lstrcmpiW's order.
  std::vector<CStringLean> texts;
  // Reserving the full size keeps texts from reallocating inside the loop, so each view keeps
  // pointing into the string it was made from.
  texts.reserve(items.size());
  std::vector<QStringView> views;
  views.reserve(items.size());
  for (const CQelTypeLean* item : items) {
    texts.push_back(item != nullptr ? RateName(*item) : CStringLean(u""));
    views.emplace_back(texts.back().GetBuffer(), texts.back().GetLength());
  }
  // The names are held as CStringLean first because the views only borrow their buffers until
  // WordRanks has ranked them.
  return qel::WordRanks(views);
}

int CDlgModProj::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto* first = reinterpret_cast<const CQelTypeLean*>(lParam1);
  const auto* second = reinterpret_cast<const CQelTypeLean*>(lParam2);
  auto* dialog = reinterpret_cast<CDlgModProj*>(lParamSort);
  // A null item or dialog makes the pair equal, so the pair neither moves nor breaks the sort.
  if (first == nullptr || second == nullptr || dialog == nullptr) {
    return 0;
  }
  return CQelTypeRows::Sorted(dialog->GetColumns(), [&](int column) {
    switch (column) {
      case kColRate:
        // The rate names are looked up anew at each comparison; RankItems avoids this cost when it
        // ranks the whole column.
        return lstrcmpiW(dialog->RateName(*first).GetBuffer(), dialog->RateName(*second).GetBuffer());
      case kColName:
        return lstrcmpiW(qel::DisplayNameOf(*first).GetBuffer(), qel::DisplayNameOf(*second).GetBuffer());
      case kColCostCenter:
        return lstrcmpiW(CostCenter(*first).GetBuffer(), CostCenter(*second).GetBuffer());
      case kColLongName: {
        // The long names compared as lstrcmpiW compares them, through their places among all
        // long names, found once rather than compared again at every comparison.
        const int rank1 = dialog->GetLongNameRank(*first);
        const int rank2 = dialog->GetLongNameRank(*second);
        // For ranks 3 and 7 the result is -1, so the first item sorts before the second in
        // ascending order.
        return rank1 < rank2 ? -1 : (rank1 > rank2 ? 1 : 0);
      }
      default:
        // Any other column, the check column included, goes to the shared comparison of common
        // columns.
        return CompareCommonColumns(first, second, dialog);
    }
  });
}
