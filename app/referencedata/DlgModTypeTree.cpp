/*
 * Runs the list-and-tree reference-data dialog. Beside the rows of the flat dialog it keeps a node
 * tree, m_nodes, and a mirror that copies the nodes into the tree control. A fill takes an
 * ancestry snapshot of the model list and keeps the items it passes. The report rows are made only
 * for the list view, and the nodes only when the tree, a delete or a model notification needs
 * them, so the view not shown at opening is built on its first showing. The ancestry is cached in
 * m_ancestry and dropped around each model change, so long names, ranks and visibility follow the
 * list as it stands. The separator, auto-expand and initial view live under the dialog's registry
 * key.
 */
#include "app/referencedata/DlgModTypeTree.h"

#include <algorithm>
#include <unordered_set>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/commands/CompositeCommand.h"
#include "app/controls/ListColumnArray.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgChooserBase.h"
#include "app/referencedata/DeletionOrder.h"
#include "app/referencedata/DlgLongNameSeparator.h"
#include "framework/DataExchange.h"
#include "framework/core/MessageBox.h"
#include "ui_DlgModTypeTree.h"

namespace {

constexpr UINT kMenuBarId = 1145;
constexpr UINT kToolbarId = 2000;
constexpr UINT kToolbarImages = 2000;
constexpr UINT kToolbarDisabledImages = 2001;
// The two texts the node tree takes for its root and for its orphans group.
constexpr UINT kRootText = 65146;     // "Projets"
constexpr UINT kOrphansText = 65147;  // "Projets orphelins"
constexpr UINT kQuestionCaption = 65014;  // "Quellorax"
// Value names under the dialog's registry key: the long-name separator, the auto-expand flag and
// the view shown first.
constexpr WCHAR kSeparatorValue[] = u"Separator";
constexpr WCHAR kAutoExpandValue[] = u"AutoExpandTree";
constexpr WCHAR kInitialViewValue[] = u"InitialView";
// Used when the key opens but holds no separator or an empty one.
constexpr WCHAR kDefaultSeparator[] = u".";

// Copies a resource text into the CStringLean that the node tree takes.
CStringLean Text(UINT id) { return CStringLean(qel::LoadText(id).GetString()); }

}  // namespace

CDlgModTypeTree::CDlgModTypeTree(CCommandSink* sink, CQelDevSettings* settings, LPCWSTR keyName, DWORD flags,
                                 CQelTypeListLean* selection, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent),
      m_rows(*this, m_list, sink, settings, keyName, flags, selection),
      m_nodes(Text(kRootText), Text(kOrphansText)),
      m_mirror(m_tree, m_nodes, [this](HTREEITEM node, CQelTypeLean* item) { UpdateTreeItem(node, item); }) {
  qel::RegisterDialogTemplate<Ui::DlgModTypeTree>(IDD);
  // The rows leave cell texts to LVN_GETDISPINFOW, which AnswerCellText answers.
  m_rows.SetRowsSpeltWhenShown(true);
  // The mirror follows the nodes until a fill detaches it.
  m_nodes.SetListener(&m_mirror);
  m_nMenuBarId = kMenuBarId;
  m_nToolbarId = kToolbarId;
  m_nToolbarBitmapId = kToolbarImages;
  m_nToolbarDisabledBitmapId = kToolbarDisabledImages;

  CRegistryKey key(HKEY_LOCAL_MACHINE, m_rows.GetKeyPath().GetBuffer(), true, false);
  // Whether the key opened also decides later whether the initial view is read at all.
  m_bKeyOpens = key.IsOpen();
  if (m_bKeyOpens) {
    m_separator = key.ReadString(kSeparatorValue);
    if (m_separator.IsNull() || m_separator.IsEmpty()) {
      m_separator = CStringLean(kDefaultSeparator);
    }
    // Auto-expand stays off unless the key holds a non-zero value.
    m_bAutoExpand = key.ReadDword(kAutoExpandValue, 0) != 0 ? TRUE : FALSE;
  } else {
    // Without the key, the separator is empty instead of the default.
    m_separator = CStringLean(u"");
  }

  SetRowCommands(kCmdDelete, kCmdProperties);
  OnCommand(kCmdAdd, &CDlgModTypeTree::OnAdd);
  OnCommand(kCmdDelete, &CDlgModTypeTree::OnDelete);
  OnCommand(kCmdProperties, &CDlgModTypeTree::OnProperties);
  OnCommand(kCmdShowHidden, &CDlgModTypeTree::OnShowHidden);
  OnCommand(kCmdChooseColumns, &CDlgModTypeTree::OnChooseColumns);
  OnCommand(kCmdFitColumns, [this] { m_rows.FitColumns(); });
  OnCommand(kCmdListView, &CDlgModTypeTree::ShowListView);
  OnCommand(kCmdTreeView, &CDlgModTypeTree::ShowTreeView);
  OnCommand(kCmdAutoExpand, &CDlgModTypeTree::OnAutoExpand);
  OnCommand(kCmdSeparator, &CDlgModTypeTree::OnSeparator);
  // Cell-text requests are answered for the list; a selection change in the list or the tree is
  // remembered unless the rows are filling.
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    if (lParam == 0) {
      return 0;
    }
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.idFrom == static_cast<UINT_PTR>(kList) && header.code == LVN_GETDISPINFOW) {
      AnswerCellText(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
    } else if (header.idFrom == static_cast<UINT_PTR>(kList) && header.code == LVN_COLUMNCLICK) {
      m_rows.OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    } else if ((header.idFrom == static_cast<UINT_PTR>(kList) && header.code == LVN_ITEMCHANGED) ||
               (header.idFrom == static_cast<UINT_PTR>(kTree) && header.code == TVN_SELCHANGED)) {
      if (!m_rows.IsFilling()) {
        RememberSelection();
        UpdateCommandStates();
      }
    }
    return 0;
  });
}

// The node tree's listener is cleared first, so it holds no pointer to the mirror while the
// members are destroyed.
CDlgModTypeTree::~CDlgModTypeTree() { m_nodes.SetListener(nullptr); }

void CDlgModTypeTree::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kLabelStatic, m_labelStatic);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kTree, m_tree);
}

BOOL CDlgModTypeTree::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  const BOOL loaded = m_rows.InitList();
  m_list.AddOwner(this);
  m_tree.AddOwner(this);
  SetHeaderStatic(&m_headerStatic);
  m_labelStatic.SetWindowText(m_strLabel);
  // The view is set before the fill, while nothing is made yet, so ShowView only switches controls
  // and label; with no key, no view is shown here.
  if (m_bKeyOpens) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, m_rows.GetKeyPath().GetBuffer(), true, false);
    if (key.IsOpen() && key.ReadDword(kInitialViewValue, 0) != 0) {
      ShowTreeView();
    } else {
      ShowListView();
    }
  }

  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);

  // Kept for FinishInit, in case the list view is made only on the first switch to it.
  m_bLayoutLoaded = loaded;
  m_rows.Observe(this);
  FillBothViews(true);
  // The rows exist only when the fill made them for the list view; otherwise ShowView sorts and
  // finishes them later.
  if (m_bRowsMade) {
    m_rows.SortRows();
    m_rows.FinishInit(loaded);
  }
  return TRUE;
}

void CDlgModTypeTree::ResizeControls(int cx, int cy) {
  if (m_list.GetWidget() == nullptr) {
    return;
  }
  CDlgChooserBase::LayoutListAndButtons(*this, m_list, nullptr, cx, cy);
  RECT rect{};
  GetControlRect(rect, this, &m_list);
  if (m_tree.GetWidget() != nullptr) {
    // The tree takes the list's rectangle, so both views occupy the same place and ShowView shows
    // one of them.
    m_tree.MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
  if (m_labelStatic.GetWidget() != nullptr) {
    RECT label{};
    GetControlRect(label, this, &m_labelStatic);
    // The label spans the client width less a margin on each side equal to its left offset, never
    // below 0: with cx 240 and a left of 8 it is 224 wide.
    m_labelStatic.MoveWindow(label.left, label.top, std::max(0, cx - 2 * static_cast<int>(label.left)), label.bottom - label.top);
  }
}

// --- Views ---

void CDlgModTypeTree::ShowView(int view) {
  // After the opening fill, a view that fill did not make is made on its first showing: either the
  // rows are filled, sorted and finished with the layout state saved in OnInitDialog, or the nodes
  // are mirrored into the tree control.
  const bool list = view == kViewList;
  // Before the opening's fill nothing is made; afterwards a view not made yet is made now.
  if (m_bFilledOnce && list && !m_bRowsMade) {
    FillRows(true);
    m_rows.SortRows();
    m_rows.FinishInit(m_bLayoutLoaded);
  } else if (m_bFilledOnce && !list && !m_bTreeMirrored) {
    MirrorTree();
  }
  m_list.ShowWindow(list ? SW_SHOW : SW_HIDE);
  m_tree.ShowWindow(list ? SW_HIDE : SW_SHOW);
  m_nView = view;
  const int labelId = list ? m_nListLabelId : m_nTreeLabelId;
  // A label id of -1 keeps the label text as it is.
  if (labelId != -1) {
    m_strLabel.LoadString(static_cast<UINT>(labelId));
  }
  m_labelStatic.SetWindowText(m_strLabel);
  UpdateCommandStates();
}

void CDlgModTypeTree::ShowListView() {
  // Asking for the view already shown does nothing.
  if (m_nView != kViewList) {
    ShowView(kViewList);
  }
}

void CDlgModTypeTree::ShowTreeView() {
  if (m_nView != kViewTree) {
    ShowView(kViewTree);
  }
}

void CDlgModTypeTree::FocusView() {
  if (m_nView == kViewTree) {
    m_tree.SetFocus();
  } else {
    m_list.SetFocus();
  }
}

// Null when no node is selected or the selected node carries no item.
CQelTypeLean* CDlgModTypeTree::GetSelectedNodeItem() const { return m_mirror.ItemOf(m_tree.GetSelectedItem()); }

void CDlgModTypeTree::GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) {
  switch (nID) {
    case kCmdDelete:
    case kCmdProperties: {
      bool selected = false;
      if (m_nView == kViewList) {
        selected = m_list.GetSelectedCount() > 0;
      } else if (m_nView == kViewTree) {
        selected = GetSelectedNodeItem() != nullptr;
      } else {
        return;  // no view: the state stays
      }
      // Delete needs a selection and CanDelete; Properties needs only a selection.
      bEnabled = selected && (nID != kCmdDelete || CanDelete()) ? TRUE : FALSE;
      return;
    }
    case kCmdShowHidden:
      bChecked = m_rows.IsShowingHidden();
      return;
    case kCmdListView:
      bChecked = m_nView == kViewList ? TRUE : FALSE;
      return;
    case kCmdTreeView:
      bChecked = m_nView == kViewTree ? TRUE : FALSE;
      return;
    case kCmdAutoExpand:
      bChecked = m_bAutoExpand;
      return;
    default:
      return;
  }
}

// --- What the subclass may refine ---

void CDlgModTypeTree::UpdateRow(int, CQelTypeLean*) {}

void CDlgModTypeTree::UpdateTreeItem(HTREEITEM, CQelTypeLean*) {}

BOOL CDlgModTypeTree::IncludeItem(CQelTypeLean*) { return TRUE; }

BOOL CDlgModTypeTree::CanDelete() { return TRUE; }

BOOL CDlgModTypeTree::GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item) {
  return m_rows.GetCommonColumnText(column, row, subItem, item);
}

CString CDlgModTypeTree::GetCellText(const CListColumn* column, const CQelTypeLean& item) {
  // Common columns get the rows' text; any other column is empty unless a subclass answers it.
  return m_rows.CommonColumnText(column, item).value_or(CString());
}

void CDlgModTypeTree::AnswerCellText(NMLVDISPINFOW& info) {
  const auto* item = reinterpret_cast<const CQelTypeLean*>(info.item.lParam);
  const CListColumnArray* columns = GetColumns();
  // Only text requests for a row that carries an item are answered.
  if (item == nullptr || columns == nullptr || (info.item.mask & LVIF_TEXT) == 0) {
    return;
  }
  // The text is kept in m_cellText because the list reads pszText after this handler returns, when
  // a local string would be gone; each request replaces the previous text.
  m_cellText = GetCellText(columns->GetShownColumn(info.item.iSubItem), *item);
  info.item.pszText = const_cast<LPWSTR>(m_cellText.GetString());
}

int CDlgModTypeTree::CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2,
                                          CDlgModTypeTree* dialog) {
  return CQelTypeRows::CompareCommonColumns(item1, item2, dialog != nullptr ? dialog->GetColumns() : nullptr);
}

std::shared_ptr<const CQelTypeAncestry> CDlgModTypeTree::AncestryOfModel() const {
  // A null model list is ranked as this empty list, so every caller still gets an ancestry.
  static const CQelTypeListLean kEmpty(false, 1);
  const CQelTypeListLean* model = m_rows.GetModelList();
  return CQelTypeAncestry::Of(model != nullptr ? *model : kEmpty, m_separator);
}

const CQelTypeAncestry& CDlgModTypeTree::Ancestry() {
  // Built once and kept until ForgetAncestry drops it, so the long names, ranks and visibility
  // tests asked for between two changes share one snapshot.
  if (m_ancestry == nullptr) {
    m_ancestry = AncestryOfModel();
  }
  return *m_ancestry;
}

const CStringLean& CDlgModTypeTree::GetLongName(const CQelTypeLean& item) { return Ancestry().LongName(item); }

int CDlgModTypeTree::GetLongNameRank(const CQelTypeLean& item) { return Ancestry().LongNameRank(item); }

// --- Filling ---

void CDlgModTypeTree::FillBothViews(bool preselect, bool listToo) {
  // The scope marks the rows as filling, so the selection changes the fill causes are not
  // remembered.
  CQelTypeRows::FillScope scope(m_rows);
  ForgetAncestry();
  m_bFilledOnce = true;
  // The index of the list as the fill finds it; it holds the items as they stand now for the
  // tree made later.
  m_fillAncestry = m_ancestry = AncestryOfModel();
  const auto shown = [this](const CQelTypeLean& item, int index) { return m_fillAncestry->IsVisible(item, index); };
  // Rows are made unless the tree is the view and the caller does not ask for the list too;
  // KeepWithoutRows keeps the same items without making rows.
  m_bRowsMade = listToo || m_nView != kViewTree;
  const std::vector<CQelTypeRows::Kept> kept =
      m_bRowsMade ? m_rows.Fill(preselect, shown) : m_rows.KeepWithoutRows(preselect, shown);
  m_unplaced.clear();
  m_unplaced.reserve(kept.size());
  for (const CQelTypeRows::Kept& row : kept) {
    // Each kept item's place in the snapshot, and whether it was preselected, waits here for
    // MakeNodes.
    m_unplaced.push_back({m_fillAncestry->PlaceOf(*row.item, row.index), row.preselected});
  }
  // The deletes and the tree's placement rules go by the plain tree. The list view does not
  // show it: it is made when first needed, from the items as the fill kept them.
  m_bNodesMade = false;
  // Auto-expand is taken as it stands at the fill, so a later toggle waits for the next fill.
  m_bFillAutoExpand = m_bAutoExpand != FALSE;
  // The mirror is detached before the clear; MirrorTree attaches it again and rebuilds the control
  // whole.
  m_nodes.SetListener(nullptr);
  m_nodes.Clear();
  if (m_nView != kViewList) {
    MirrorTree();
  } else {
    // The control follows the plain tree again once it is shown.
    m_bTreeMirrored = false;
    m_mirror.Clear();
  }
}

void CDlgModTypeTree::MakeNodes() {
  // The nodes are made once per fill; later calls return at once until a fill clears m_bNodesMade
  // again.
  if (m_bNodesMade) {
    return;
  }
  m_bNodesMade = true;
  std::vector<CQelTypeNodeTree::FillEntry> entries;
  entries.reserve(m_unplaced.size());
  for (const Unplaced& kept : m_unplaced) {
    // Each entry comes from the fill's snapshot at the stored place, not from the list as it
    // stands now.
    entries.push_back(m_fillAncestry->FillEntryAt(kept.place, kept.preselected));
  }
  const CQelTypeNodeTree::FillResult placed = m_nodes.Fill(entries, m_bFillAutoExpand);
  // The kept entries and the snapshot are used up here and released.
  m_unplaced.clear();
  m_unplaced.shrink_to_fit();
  m_fillAncestry.reset();
  // The selected and shown nodes are remembered by item id, so MirrorTree looks them up again; a
  // missing node or item leaves a null id.
  m_filledSelectedId = placed.selected != nullptr && placed.selected->item != nullptr ? placed.selected->item->GetId()
                                                                                      : CStringLean();
  m_filledShownId = placed.shown != nullptr && placed.shown->item != nullptr ? placed.shown->item->GetId()
                                                                             : CStringLean();
}

void CDlgModTypeTree::FillRows(bool preselect) {
  CQelTypeRows::FillScope scope(m_rows);
  // Unlike the fill, this filling of the rows goes by the current ancestry, since the rows are
  // made only when the list view is first shown.
  m_rows.Fill(preselect, [this](const CQelTypeLean& item, int index) { return Ancestry().IsVisible(item, index); });
  m_bRowsMade = true;
}

void CDlgModTypeTree::MirrorTree() {
  CQelTypeRows::FillScope scope(m_rows);
  MakeNodes();
  // Attached only once the nodes exist and before Rebuild, so the mirror follows later changes to
  // the nodes.
  m_nodes.SetListener(&m_mirror);
  m_mirror.Rebuild();
  m_bTreeMirrored = true;
  const auto nodeOf = [this](const CStringLean& id) -> const CQelTypeNode* {
    // A null id, left by MakeNodes when nothing was selected or shown, finds no node.
    return id.IsNull() ? nullptr : m_nodes.Find(id);
  };
  if (const CQelTypeNode* selected = nodeOf(m_filledSelectedId)) {
    m_tree.SelectItem(m_mirror.Show(selected));
  }
  const CQelTypeNode* shown = nodeOf(m_filledShownId);
  // With no remembered node, the root is brought into view.
  m_tree.EnsureVisible(m_mirror.Show(shown != nullptr ? shown : m_nodes.Root()));
}

void CDlgModTypeTree::RememberSelection() {
  // While filling, selection changes come from the fill and are not remembered.
  if (m_rows.IsFilling()) {
    return;
  }
  m_rows.RememberChecks();
  if (m_nView == kViewList) {
    m_rows.RememberSelectedRows();
  } else if (m_nView == kViewTree) {
    // In the tree, only the selected node's item is remembered, which is null for a node without
    // one.
    m_rows.RememberSelectedItem(GetSelectedNodeItem());
  }
}

// --- Commands ---

void CDlgModTypeTree::OnAdd() {
  // In the tree, the new item goes below the selected node's item; in the list, or with no item
  // selected, its parent id is empty.
  CQelTypeLean* parent = m_nView == kViewTree ? GetSelectedNodeItem() : nullptr;
  const CStringLean parentId = parent != nullptr ? parent->GetId() : CStringLean(u"");
  const auto sameNameHere = [&parentId](const CQelTypeLean& item, const CQelTypeLean& other) {
    // A duplicate has the same display name under the same parent; the same name elsewhere is
    // allowed.
    return qel::DisplayNameOf(item) == qel::DisplayNameOf(other) && qel::ParentIdOf(other) == parentId;
  };
  if (!m_rows.Add(sameNameHere, parentId).IsEmpty()) {
    FocusView();
  }
  RememberSelection();
  UpdateCommandStates();
}

void CDlgModTypeTree::OnProperties() {
  std::vector<CQelTypeLean*> items;
  if (m_nView == kViewList) {
    items = m_rows.SelectedItems();
  } else if (CQelTypeLean* item = m_nView == kViewTree ? GetSelectedNodeItem() : nullptr) {
    items.push_back(item);
  }
  if (items.empty()) {
    return;
  }
  if (const auto modified = m_rows.Modify(items)) {
    // Rows below the edited items are rewritten too, since their long names are built through
    // their ancestors.
    UpdateDescendantRows(*modified);
    FocusView();
  }
  // The rows are sorted again even when the edit was cancelled.
  m_rows.SortRows();
}

void CDlgModTypeTree::UpdateDescendantRows(const std::vector<CStringLean>& ids) {
  const CQelTypeListLean* model = m_rows.GetModelList();
  if (ids.empty() || model == nullptr) {
    return;
  }
  std::vector<const CQelTypeLean*> changed;
  for (const CStringLean& id : ids) {
    // Ids no longer in the model list are skipped.
    if (const CQelTypeLean* item = model->FindById(id)) {
      changed.push_back(item);
    }
  }
  const std::vector<CQelTypeLean*> below = Ancestry().Descendants(changed);
  const std::unordered_set<const CQelTypeLean*> rewrite(below.begin(), below.end());
  // One pass over the rows; the check on rewrite only skips the pass when nothing lies below the
  // changed items.
  for (int row = 0; row < m_list.GetItemCount() && !rewrite.empty(); ++row) {
    CQelTypeLean* item = m_rows.GetRowItem(row);
    if (rewrite.count(item) != 0) {
      // The subclass's UpdateRow rewrites the row, so the list asks for its texts again.
      UpdateRow(row, item);
    }
  }
}

// Collects the selection followed by everything below it, without duplicates: selecting P with
// child C and hidden grandchild H gives P, C, H with *selectedCount 1; *lastSelectedRow is the
// highest selected row in the list view and -1 in the tree view.
std::vector<CQelTypeLean*> CDlgModTypeTree::ItemsToDelete(int* selectedCount, int* lastSelectedRow) {
  std::vector<CQelTypeLean*> items;
  *lastSelectedRow = -1;
  if (m_nView == kViewTree) {
    if (CQelTypeLean* item = GetSelectedNodeItem()) {
      items.push_back(item);
    }
  } else if (m_nView == kViewList) {
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
      if (CQelTypeLean* item = m_rows.GetRowItem(row)) {
        items.push_back(item);
        *lastSelectedRow = row;
      }
    }
  }
  *selectedCount = static_cast<int>(items.size());
  if (items.empty()) {
    return items;
  }
  // Everything below goes too: the nodes below each selected one, and the descendants the
  // tree does not show (hidden ones, and those of an orphan, which the tree lays flat).
  std::unordered_set<const CQelTypeLean*> taken(items.begin(), items.end());
  const auto take = [&](CQelTypeLean* item) {
    if (item != nullptr && taken.insert(item).second) {
      items.push_back(item);
    }
  };
  // The node tree must exist for its subtrees to be walked, even when only the list has been
  // shown.
  MakeNodes();
  for (int index = 0; index < *selectedCount; ++index) {
    // A selected item without a node adds only what the ancestry finds below it.
    CQelTypeNode* node = m_nodes.FindItemNode(items[static_cast<std::size_t>(index)]);
    if (node == nullptr) {
      continue;
    }
    std::vector<CQelTypeNode*> below;
    CQelTypeNodeTree::CollectSubtree(node, below);
    for (const CQelTypeNode* child : below) {
      take(child->item);
    }
  }
  // The first *selectedCount entries are still the user's selection, because take only appends.
  const std::vector<const CQelTypeLean*> selected(items.begin(), items.begin() + *selectedCount);
  for (CQelTypeLean* item : Ancestry().Descendants(selected)) {
    take(item);
  }
  return items;
}

bool CDlgModTypeTree::ConfirmSubItems(int selectedCount, int subItemCount) {
  CString question;
  // The warning's format takes the selected count first, then the count of items below them.
  question.Format(qel::LoadText(static_cast<UINT>(m_nSubItemWarningId)).GetString(), selectedCount,
                  subItemCount);
  // Only Yes lets the delete go on.
  return MessageBoxW(GetSafeHwnd(), question, qel::LoadText(kQuestionCaption),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDlgModTypeTree::OnDelete() {
  // The list's selection is remembered before the rows change; the tree's selection was remembered
  // when it changed.
  if (m_nView == kViewList && m_list.GetSelectedCount() > 0) {
    RememberSelection();
  }
  int selectedCount = 0;
  int lastSelected = -1;
  const std::vector<CQelTypeLean*> items = ItemsToDelete(&selectedCount, &lastSelected);
  if (items.empty()) {
    return;
  }
  // Everything beyond the selection lies below it: 2 selected items taking 5 in all give 3
  // sub-items.
  const int subItemCount = static_cast<int>(items.size()) - selectedCount;
  // Only the list view asks before deleting items below the selection; the tree view deletes the
  // subtree at once.
  if (m_nView == kViewList && subItemCount > 0 && !ConfirmSubItems(selectedCount, subItemCount)) {
    return;
  }
  std::vector<qel::DeletionEntry> entries;
  entries.reserve(items.size());
  for (const CQelTypeLean* item : items) {
    // Each item's id with its parent id lets qel::OrderChildrenFirst give the order in which the
    // deletions enter the composite.
    entries.push_back({item->GetId(), qel::ParentIdOf(*item)});
  }
  // All deletions go into one composite with the delete-all description.
  auto composite = m_rows.MakeComposite(m_rows.GetDescriptions().deleteAll);
  for (int index : qel::OrderChildrenFirst(entries)) {
    composite->Add(m_rows.MakeDeleteCommand(entries[static_cast<std::size_t>(index)].id));
  }
  m_rows.Send(std::move(composite));
  if (m_nView == kViewList) {
    m_rows.SelectAfterDelete(lastSelected);
  }
  FocusView();
  UpdateCommandStates();
}

void CDlgModTypeTree::OnShowHidden() {
  m_rows.ToggleShowHidden();
  // Showing or hiding invisible items changes what either view holds, so the fill starts over with
  // preselection.
  FillBothViews(true);
  m_rows.SortRows();
  UpdateCommandStates();
}

void CDlgModTypeTree::OnChooseColumns() {
  if (m_rows.ChooseColumns(this)) {
    // The rows carry the chosen columns into the stored layout.
    FillBothViews(false, true);
    m_rows.StoreLayout(false);
  }
}

void CDlgModTypeTree::WriteDword(LPCWSTR name, DWORD value) const {
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_rows.GetKeyPath().GetBuffer(), true, false);
  if (key.IsOpen()) {
    // When the key does not open, nothing is written.
    key.WriteDword(name, value);
  }
}

void CDlgModTypeTree::OnAutoExpand() {
  // Applies from the next build of the tree.
  m_bAutoExpand = m_bAutoExpand ? FALSE : TRUE;
  // Stored at once, so the next opening starts with the same setting.
  WriteDword(kAutoExpandValue, m_bAutoExpand ? 1 : 0);
  UpdateCommandStates();
}

void CDlgModTypeTree::OnSeparator() {
  CDlgLongNameSeparator dialog(m_separator, m_pSettings, this);
  // A cancelled dialog or an unchanged separator changes nothing.
  if (dialog.DoModal() != IDOK || dialog.GetSeparator() == m_separator) {
    return;
  }
  m_separator = dialog.GetSeparator();
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_rows.GetKeyPath().GetBuffer(), true, false);
  if (key.IsOpen()) {
    key.WriteString(kSeparatorValue, m_separator);
  }
  // A new separator changes the long names, so the views are refilled from a new snapshot and the
  // rows sorted again.
  FillBothViews(false);
  m_rows.SortRows();
}

void CDlgModTypeTree::OnOK() {
  CQelTypeLean* picked = nullptr;
  if (m_nView == kViewList) {
    // The shown view decides the pick: the first selected row's item or the selected node's item,
    // null when there is neither.
    picked = m_rows.GetRowItem(m_list.GetNextItem(-1, LVNI_SELECTED));
  } else if (m_nView == kViewTree) {
    picked = GetSelectedNodeItem();
  }
  m_rows.WriteSelection(picked);
  CQelDevDlgBase::OnOK();
}

void CDlgModTypeTree::OnDestroy() {
  // 0 for the list and 1 for the tree, read back by OnInitDialog at the next opening.
  WriteDword(kInitialViewValue, m_nView == kViewList ? 0 : 1);
  m_rows.StoreLayout(true);
  // The layout is stored before the rows stop observing, while the list still exists.
  m_rows.StopObserving();
  CQelDevDlgBase::OnDestroy();
}

// --- The model list's notifications: rows and nodes follow ---

void CDlgModTypeTree::OnItemInserted(void* item, int index, CPtrListLean* list) {
  if (!m_rows.IsModelList(list)) {
    return;
  }
  // The cached ancestry describes the list before the insertion and is dropped.
  ForgetAncestry();
  MakeNodes();  // as it stood before the new item
  auto* inserted = static_cast<CQelTypeLean*>(item);
  if (m_bRowsMade) {
    // The rows follow only when they exist; a list view made later gets the item from its first
    // fill.
    m_rows.OnItemInserted(inserted, index);
  }
  {
    CQelTypeRows::FillScope scope(m_rows);
    // The node tree places the new node itself; under FillScope, the selection changes this brings
    // are not remembered yet.
    const CQelTypeNode* node = m_nodes.OnItemInserted(inserted);
    // A mirrored tree selects the new node now.
    if (m_bTreeMirrored) {
      m_tree.SelectItem(m_mirror.Show(node));
    } else {
      // The tree control, made later, selects it as it would have now.
      m_filledSelectedId = m_filledShownId = inserted->GetId();
    }
  }
  // Dropped again, since the handlers above may have built an ancestry from the list in the middle
  // of the change.
  ForgetAncestry();
  // The new node is the selection now, also for an item added from outside (a reload, an
  // undo): the commands follow it as they follow a click.
  if (!m_rows.IsFilling()) {
    RememberSelection();
    UpdateCommandStates();
  }
}

void CDlgModTypeTree::OnItemReplaced(void* item, int index, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    ForgetAncestry();
    if (m_bRowsMade) {
      m_rows.OnItemReplaced(static_cast<CQelTypeLean*>(item), index);
    }
    ForgetAncestry();
  }
}

void CDlgModTypeTree::OnItemRemoved(void* item, int, CPtrListLean* list) {
  if (!m_rows.IsModelList(list)) {
    return;
  }
  ForgetAncestry();
  // The nodes are made from the fill first, so the removal applies to a tree that still holds the
  // item.
  MakeNodes();
  const auto* removed = static_cast<const CQelTypeLean*>(item);
  m_rows.OnItemRemoved(removed);
  {
    CQelTypeRows::FillScope scope(m_rows);
    m_nodes.OnItemRemoved(removed);
  }
  ForgetAncestry();
}

void CDlgModTypeTree::OnAllRemoved(CPtrListLean* list) {
  if (!m_rows.IsModelList(list)) {
    return;
  }
  ForgetAncestry();
  m_rows.OnAllRemoved();
  CQelTypeRows::FillScope scope(m_rows);
  // The items kept by the fill are going: the tree starts again from nothing.
  m_unplaced.clear();
  m_fillAncestry.reset();
  // Marked as made, so a later MakeNodes does not rebuild from the discarded entries; the empty
  // tree stays until the next fill.
  m_bNodesMade = true;
  m_nodes.Clear();
  m_mirror.Clear();
}

void CDlgModTypeTree::OnBeginUpdate(int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnBeginUpdate();
  }
}

void CDlgModTypeTree::OnEndUpdate(int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnEndUpdate();
  }
}

void CDlgModTypeTree::OnItemChanged(void* item, int, CPtrListLean* list) {
  if (!m_rows.IsModelList(list)) {
    return;
  }
  ForgetAncestry();
  MakeNodes();  // from the item as it stood before the change, which then follows
  auto* changed = static_cast<CQelTypeLean*>(item);
  m_rows.OnItemChanged(changed);
  {
    CQelTypeRows::FillScope scope(m_rows);
    // The node tree follows the change under FillScope, so the selection changes this causes are
    // not remembered.
    m_nodes.OnItemChanged(changed);
  }
  ForgetAncestry();
}

// --- The controls' owner ---

void CDlgModTypeTree::GetItemColors(int, BOOL, COLORREF&, COLORREF&) {}

void CDlgModTypeTree::OnChar(UINT, UINT, UINT, CQelDevListCtrl*) {}

BOOL CDlgModTypeTree::DrawCellText(int, int, QPainter*, const RECT&, const CString&) { return 0; }

void CDlgModTypeTree::OnTapAndHold(int x, int y, int nRow) {
  // A hold on no row opens no menu.
  if (nRow >= 0) {
    CQelTypeRows::TrackContextMenu(this, m_list, x, y);
  }
}

void CDlgModTypeTree::OnTapAndHold(int x, int y, HTREEITEM hItem) {
  // A hold on no node opens no menu.
  if (hItem != nullptr) {
    CQelTypeRows::TrackContextMenu(this, m_tree, x, y);
  }
}
