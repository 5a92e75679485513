/*
 * Drives a qel::TreeView through Win32-style tree calls. An item handle is the address of a
 * TreeNode owned by the TreeModel, and m_items records which nodes this control inserted and has
 * not deleted, so every handle passes ItemOf before it is followed. Changes reach the nodes
 * through the model. OnSelectionChanged reads the selection back from the view and tells the
 * parent. While the redraw is off the model holds its changes, and ShowHeld must run before the
 * view is given indexes; it ends the reset and restores open branches and the selection.
 */
#include "framework/TreeCtrl.h"

#include "framework/TreeModel.h"
#include "framework/TreeView.h"

using qel::TreeNode;

namespace {

// A null handle and TVI_ROOT both name the invisible top, whose children are the top-level items.
bool IsRootHandle(HTREEITEM hItem) { return hItem == nullptr || hItem == TVI_ROOT; }

}  // namespace

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() = default;

// Null before Create or DDX_Control binds a widget, or when the widget is no qel::TreeView; most
// calls below then answer FALSE, null or zero.
qel::TreeView* CTreeCtrl::GetTreeView() const { return dynamic_cast<qel::TreeView*>(GetWidget()); }

qel::TreeModel* CTreeCtrl::Model() const {
  const qel::TreeView* view = GetTreeView();
  return view != nullptr ? &view->Model() : nullptr;
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  auto* view = new qel::TreeView(parent);  // owned by this wrapper, then by its parent widget
  // Only the low word reaches the view as TVS_* styles; the full dwStyle goes into the
  // CREATESTRUCT.
  view->SetTreeStyle(dwStyle & 0xFFFF);
  CREATESTRUCT cs = qel::CreateStructAt(u"SysTreeView32", dwStyle, rect);
  return CreateFromWidget(view, cs, pParentWnd, nID);
}

// A handle is the node's own address, unique while the node lives; ItemOf decides whether one may
// be followed.
HTREEITEM CTreeCtrl::HandleOf(const TreeNode* node) {
  return reinterpret_cast<HTREEITEM>(const_cast<TreeNode*>(node));
}

TreeNode* CTreeCtrl::ItemOf(HTREEITEM hItem) const {
  // The cast alone reads nothing: the lookup compares addresses only, so a stale or foreign handle
  // is never dereferenced.
  auto* node = reinterpret_cast<TreeNode*>(hItem);
  // Only a tree view's items are ever listed; with its widget gone, none is followed.
  return GetWidget() != nullptr && m_items.contains(node) ? node : nullptr;
}

BOOL CTreeCtrl::IsItem(HTREEITEM hItem) const { return ItemOf(hItem) != nullptr; }

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCWSTR lpszItem, int /*nImage*/, int /*nSelectedImage*/, UINT /*nState*/,
                                UINT /*nStateMask*/, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  qel::TreeModel* model = Model();
  // An unknown hParent is refused rather than taken as the top, and the insert answers null.
  TreeNode* parent = IsRootHandle(hParent) ? nullptr : ItemOf(hParent);
  if (model == nullptr || (!IsRootHandle(hParent) && parent == nullptr)) {
    return nullptr;
  }
  TreeNode* container = parent != nullptr ? parent : &model->Top();
  auto node = std::make_unique<TreeNode>();
  if ((nMask & TVIF_TEXT) != 0) {
    node->text = CString(lpszItem).ToQString();
  }
  if ((nMask & TVIF_PARAM) != 0) {
    node->data = static_cast<DWORD_PTR>(lParam);
  }
  // The default place is the end, kept for TVI_LAST and for an hInsertAfter that is not a child of
  // this parent.
  int at = static_cast<int>(container->children.size());
  if (hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (hInsertAfter == TVI_SORT) {
    // TVI_SORT moves past every child whose text is not greater, ignoring case, so the new item
    // follows its equals: among apple, Banana and cherry, a new banana lands at 2, after Banana.
    at = 0;
    while (static_cast<std::size_t>(at) < container->children.size() &&
           container->children[static_cast<std::size_t>(at)]->text.compare(node->text, Qt::CaseInsensitive) <= 0) {
      ++at;
    }
  } else if (const TreeNode* after = ItemOf(hInsertAfter); after != nullptr && after->parent == container) {
    // A sibling handle places the item right after that sibling.
    at = after->row + 1;
  }
  TreeNode* inserted = model->Insert(container, at, std::move(node));
  // Recorded once the node is in the tree, so the handle returned is one that ItemOf accepts.
  m_items.insert(inserted);
  return HandleOf(inserted);
}

// Drops the node and every descendant from m_items, and clears the selection if it was among them.
// This must happen before the model destroys them, because afterwards their addresses would name
// freed memory or, if reused, new nodes.
void CTreeCtrl::Forget(TreeNode* node) {
  const auto forget = [this](TreeNode& gone) {
    m_items.remove(&gone);
    if (&gone == m_current) {
      m_current = nullptr;
    }
    if (HandleOf(&gone) == m_hSelected) {
      m_hSelected = nullptr;
    }
  };
  forget(*node);
  // Walk visits only the descendants, which is why the node itself is forgotten just before.
  qel::TreeModel::Walk(*node, forget);
}

void CTreeCtrl::ShowHeld() const {
  qel::TreeModel* model = Model();
  // Announce is false when nothing was held back. When it is true, the reset has dropped the
  // view's open branches and selection, and they are given back from the nodes.
  if (model == nullptr || !model->Announce()) {
    return;
  }
  qel::TreeView* view = GetTreeView();
  qel::TreeModel::Walk(model->Top(), [model, view](TreeNode& node) {
    if (node.expanded) {
      // Every node marked open is expanded, including those under a closed branch, matching what
      // TreeNode::expanded records.
      view->expand(model->IndexOf(&node));
    }
  });
  ApplySelection();
}

void CTreeCtrl::ApplySelection() const {
  qel::TreeView* view = GetTreeView();
  if (view == nullptr) {
    return;
  }
  if (m_current == nullptr) {
    view->clearSelection();
    // NoUpdate leaves the view with no current item without selecting anything.
    view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  // ClearAndSelect makes m_current the view's current item and its only selected one.
  view->selectionModel()->setCurrentIndex(view->Model().IndexOf(m_current), QItemSelectionModel::ClearAndSelect);
}

BOOL CTreeCtrl::SetChildrenOnDemand(HTREEITEM hItem, BOOL bOnDemand) {
  TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    return FALSE;
  }
  Model()->SetChildrenOnDemand(node, bOnDemand != FALSE);
  return TRUE;
}

void CTreeCtrl::MakeChildren(TreeNode* node) const {
  // A null node (the top) or one without the mark needs nothing, so the source runs at most once
  // per mark.
  if (node == nullptr || !node->childrenOnDemand) {
    return;
  }
  // Through the model: a branch for which the source makes nothing loses its button.
  if (qel::TreeModel* model = Model()) {
    model->SetChildrenOnDemand(node, false);
  } else {
    node->childrenOnDemand = false;
  }
  // The mark is already cleared, so a source that asks this item for its children again
  // (TVGN_CHILD, Expand) returns at once instead of calling itself.
  if (m_childrenSource) {
    // Making items it was asked about is no change the caller sees.
    m_childrenSource(HandleOf(node));
  }
}

// Handled by DefWindowProc below, which holds or releases the model.
void CTreeCtrl::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw ? 1 : 0); }

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    // An unknown handle fails, except the top's, which deletes every item.
    return IsRootHandle(hItem) ? DeleteAllItems() : FALSE;
  }
  // Forget runs first because Remove destroys the nodes, and m_current or m_hSelected may point at
  // them. With m_hSelected cleared, the parent hears of a change only if another item turns out to
  // be selected.
  Forget(node);
  Model()->Remove(node);  // takes the node and its children out of the tree
  OnSelectionChanged(TVC_UNKNOWN);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  qel::TreeModel* model = Model();
  if (model == nullptr) {
    return FALSE;
  }
  // Clears the selection without sending TVN_SELCHANGED, before the model drops the nodes.
  m_items.clear();
  m_hSelected = nullptr;
  m_current = nullptr;
  model->RemoveAll();
  return TRUE;
}

UINT CTreeCtrl::GetCount() const { return GetWidget() != nullptr ? static_cast<UINT>(m_items.size()) : 0; }

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  const TreeNode* node = ItemOf(hItem);
  return node != nullptr ? CString(node->text) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem) {
  TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    return FALSE;
  }
  Model()->SetText(node, CString(lpszItem).ToQString());
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  const TreeNode* node = ItemOf(hItem);
  return node != nullptr ? node->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    return FALSE;
  }
  node->data = dwData;  // never shown: the view need not hear of it
  return TRUE;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  const qel::TreeModel* model = Model();
  if (model == nullptr) {
    return nullptr;
  }
  // TVGN_ROOT ignores hItem; TVGN_CHILD of the top answers the same first top-level item.
  if (nCode == TVGN_ROOT || (nCode == TVGN_CHILD && IsRootHandle(hItem))) {
    return model->Top().children.empty() ? nullptr : HandleOf(model->Top().children.front().get());
  }
  if (nCode == TVGN_CARET) {
    return GetSelectedItem();
  }
  const TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    return nullptr;
  }
  // The model keeps rows current, so a sibling is one step along the parent's children; past
  // either end the answer is null.
  const auto sibling = [node](int step) -> HTREEITEM {
    const auto& siblings = node->parent->children;
    const int at = node->row + step;
    return at >= 0 && static_cast<std::size_t>(at) < siblings.size() ? HandleOf(siblings[static_cast<std::size_t>(at)].get())
                                                                      : nullptr;
  };
  switch (nCode) {
    case TVGN_NEXT:
      return sibling(1);
    case TVGN_PREVIOUS:
      return sibling(-1);
    case TVGN_PARENT:
      // Top-level items answer null, because their parent is the invisible top.
      return node->parent != &model->Top() ? HandleOf(node->parent) : nullptr;
    case TVGN_CHILD:
      // Children on demand are made first, so the first child exists when asked for.
      MakeChildren(const_cast<TreeNode*>(node));
      return node->children.empty() ? nullptr : HandleOf(node->children.front().get());
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  const TreeNode* node = ItemOf(hItem);
  return node != nullptr && (!node->children.empty() || node->childrenOnDemand);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  // m_current is also checked against m_items, so a forgotten node is never returned.
  return GetWidget() != nullptr && m_items.contains(m_current) ? HandleOf(m_current) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) {
  qel::TreeView* view = GetTreeView();
  // Only TVGN_CARET is handled. A null hItem clears the selection; an unknown one fails.
  if (view == nullptr || nCode != TVGN_CARET) {
    return FALSE;
  }
  TreeNode* node = hItem != nullptr ? ItemOf(hItem) : nullptr;
  if (hItem != nullptr && node == nullptr) {
    return FALSE;
  }
  // Held changes reach the view first, because during a reset it must not be given indexes.
  ShowHeld();
  m_current = node;
  ApplySelection();
  if (node != nullptr) {
    view->scrollTo(view->Model().IndexOf(node));
  }
  // Reads the selection back from the view and tells the parent only if it changed.
  OnSelectionChanged(TVC_UNKNOWN);
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  TreeNode* node = ItemOf(hItem);
  // The TVE_TOGGLE mask covers the expand and collapse bits; with neither bit set the call fails.
  if (node == nullptr || (nCode & TVE_TOGGLE) == 0) {
    return FALSE;
  }
  // Both bits toggle the branch, the expand bit alone opens it and the collapse bit alone closes
  // it.
  const bool open = (nCode & TVE_TOGGLE) == TVE_TOGGLE ? !node->expanded : (nCode & TVE_TOGGLE) == TVE_EXPAND;
  if (open) {
    // Children on demand are made before the branch opens.
    MakeChildren(node);
  }
  node->expanded = open;
  // While the view waits for held changes, it is told when it sees the nodes again.
  if (!Model()->IsResetting()) {
    GetTreeView()->setExpanded(Model()->IndexOf(node), open);
  }
  return TRUE;
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM hItem) const {
  const TreeNode* node = ItemOf(hItem);
  return node != nullptr && node->expanded;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
  TreeNode* node = ItemOf(hItem);
  if (node == nullptr) {
    return FALSE;
  }
  ShowHeld();
  qel::TreeView* view = GetTreeView();
  const qel::TreeModel& model = view->Model();
  // Each ancestor is marked open in the nodes as well, so a later reset restores it open. The top
  // is not a row and is skipped.
  for (TreeNode* parent = node->parent; parent != nullptr && parent != &model.Top(); parent = parent->parent) {
    parent->expanded = true;
    view->expand(model.IndexOf(parent));
  }
  view->scrollTo(model.IndexOf(node));
  return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
  qel::TreeModel* model = Model();
  TreeNode* node = IsRootHandle(hItem) ? nullptr : ItemOf(hItem);
  if (model == nullptr || (!IsRootHandle(hItem) && node == nullptr)) {
    return FALSE;
  }
  // A null node stands for the top, for which MakeChildren does nothing.
  MakeChildren(node);
  // The model's stable sort keeps items with equal texts in their current order.
  model->SortChildren(node != nullptr ? node : &model->Top(), [](const TreeNode& a, const TreeNode& b) {
    return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
  });
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
  const qel::TreeView* view = GetTreeView();
  if (pHitTestInfo == nullptr) {
    return nullptr;
  }
  // Both fields are set before any check below, so every early return reports that nothing was
  // hit.
  pHitTestInfo->flags = TVHT_NOWHERE;
  pHitTestInfo->hItem = nullptr;
  if (view == nullptr) {
    return nullptr;
  }
  ShowHeld();
  // Removing ViewportOffset turns client coordinates into the viewport's. A point above the items'
  // area hits nothing.
  const QPoint inItems = QPoint(pHitTestInfo->pt.x, pHitTestInfo->pt.y) - view->ViewportOffset();
  const QModelIndex index = inItems.y() >= 0 ? view->indexAt(inItems) : QModelIndex();
  const TreeNode* node = view->Model().NodeOf(index);
  if (node == nullptr) {
    return nullptr;
  }
  const QRect rect = view->visualRect(index);
  pHitTestInfo->hItem = HandleOf(node);
  // Left of the item's rectangle lies its indent; anywhere else on the row counts as the label.
  pHitTestInfo->flags = inItems.x() < rect.left() ? TVHT_ONITEMINDENT : TVHT_ONITEMLABEL;
  return pHitTestInfo->hItem;
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* pFlags) const {
  TVHITTESTINFO info;
  info.pt = pt;
  HTREEITEM hItem = HitTest(&info);
  if (pFlags != nullptr) {
    *pFlags = info.flags;
  }
  return hItem;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL /*bTextOnly*/) const {
  const TreeNode* node = ItemOf(hItem);
  if (node == nullptr || lpRect == nullptr) {
    return FALSE;
  }
  ShowHeld();
  const qel::TreeView* view = GetTreeView();
  // Translated back from viewport to client coordinates, the inverse of HitTest. RECT's right and
  // bottom lie just outside the rectangle: QRect(10, 20, 100, 16) becomes {10, 20, 110, 36}.
  const QRect rect = view->visualRect(view->Model().IndexOf(node)).translated(view->ViewportOffset());
  *lpRect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  return TRUE;
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETREDRAW:
      // With the redraw off the model holds changes. Turning it back on announces them and
      // restores open branches and the selection before painting is enabled again.
      m_redraw = wParam != 0;
      if (qel::TreeView* view = GetTreeView()) {
        view->Model().Hold(!m_redraw);
        if (m_redraw) {
          ShowHeld();
        }
        view->setUpdatesEnabled(m_redraw);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (qel::TreeView* view = GetTreeView()) {
        // The view handles the mouse first, so the selection read back afterwards includes the
        // click's effect.
        view->RunDefaultMouse();
        OnSelectionChanged(TVC_BYMOUSE);
        if (message == WM_LBUTTONDBLCLK) {
          NotifyDoubleClick();
        }
      }
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// The parent learns of a double click as NM_DBLCLK; the item under it is the selected one by then.
void CTreeCtrl::NotifyDoubleClick() {
  // The header lives on the stack, only for the duration of the SendMessage call.
  NMHDR header;
  header.hwndFrom = GetSafeHwnd();
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = NM_DBLCLK;
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  }
}

void CTreeCtrl::OnSelectionChanged(UINT action) {
  const qel::TreeView* view = GetTreeView();
  // During a reset the view's indexes name nothing yet, so m_current stays as the calls set it.
  if (view != nullptr && !view->Model().IsResetting()) {
    // The view's selection, but an item on its way out of the tree is no longer one of its items.
    m_current = nullptr;
    // The first selected index that is still a known item becomes m_current.
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
      TreeNode* node = view->Model().NodeOf(index);
      if (m_items.contains(node)) {
        m_current = node;
        break;
      }
    }
  }
  const HTREEITEM selected = GetSelectedItem();
  // The parent hears only of a change from what it last heard.
  if (selected == m_hSelected) {
    return;
  }
  NMTREEVIEW change;
  change.hdr.hwndFrom = GetSafeHwnd();
  change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  change.hdr.code = TVN_SELCHANGED;
  change.action = action;
  change.itemOld = m_hSelected;
  change.itemNew = selected;
  // Recorded before sending, so a handler that changes the selection again is compared with the
  // new value.
  m_hSelected = selected;
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change.hdr));
  }
}
