#include "framework/TreeCtrl.h"

#include <QTreeWidgetItem>

#include <algorithm>

#include "framework/TreeView.h"

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

bool IsRootHandle(HTREEITEM hItem) { return hItem == nullptr || hItem == TVI_ROOT; }

}  // namespace

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() = default;

qel::TreeView* CTreeCtrl::GetTreeView() const { return dynamic_cast<qel::TreeView*>(GetWidget()); }

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  auto* view = new qel::TreeView(parent);  // owned by this wrapper, then by its parent widget
  view->SetTreeStyle(dwStyle & 0xFFFF);
  CREATESTRUCT cs = qel::CreateStructAt(u"SysTreeView32", dwStyle, rect);
  return CreateFromWidget(view, cs, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::HandleOf(const QTreeWidgetItem* item) {
  return reinterpret_cast<HTREEITEM>(const_cast<QTreeWidgetItem*>(item));
}

QTreeWidgetItem* CTreeCtrl::ItemOf(HTREEITEM hItem) const {
  auto* item = reinterpret_cast<QTreeWidgetItem*>(hItem);
  return GetTreeView() != nullptr && m_items.count(item) != 0 ? item : nullptr;
}

BOOL CTreeCtrl::IsItem(HTREEITEM hItem) const { return ItemOf(hItem) != nullptr; }

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  qel::TreeView* view = GetTreeView();
  QTreeWidgetItem* parent = IsRootHandle(hParent) ? nullptr : ItemOf(hParent);
  if (view == nullptr || (!IsRootHandle(hParent) && parent == nullptr)) {
    return nullptr;
  }
  QTreeWidgetItem* container = parent != nullptr ? parent : view->invisibleRootItem();
  const QString text = CString(lpszItem).ToQString();
  int at = container->childCount();
  if (hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (hInsertAfter == TVI_SORT) {
    at = 0;
    while (at < container->childCount() && container->child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0) {
      ++at;
    }
  } else if (QTreeWidgetItem* after = ItemOf(hInsertAfter); after != nullptr && after->parent() == parent) {
    at = container->indexOfChild(after) + 1;
  }
  auto* item = new QTreeWidgetItem(QStringList{text});  // owned by its container once inserted
  container->insertChild(at, item);
  m_items.insert(item);
  return HandleOf(item);
}

void CTreeCtrl::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    Forget(item->child(i));
  }
  m_items.erase(item);
  if (HandleOf(item) == m_hSelected) {
    m_hSelected = nullptr;
  }
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return IsRootHandle(hItem) ? DeleteAllItems() : FALSE;
  }
  Forget(item);
  delete item;  // takes itself and its children out of the tree
  OnSelectionChanged(TVC_UNKNOWN);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  qel::TreeView* view = GetTreeView();
  if (view == nullptr) {
    return FALSE;
  }
  m_items.clear();
  m_hSelected = nullptr;
  view->clear();
  return TRUE;
}

UINT CTreeCtrl::GetCount() const { return GetTreeView() != nullptr ? static_cast<UINT>(m_items.size()) : 0; }

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  const QTreeWidgetItem* item = ItemOf(hItem);
  return item != nullptr ? CString(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  item->setText(0, CString(lpszItem).ToQString());
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  const QTreeWidgetItem* item = ItemOf(hItem);
  return item != nullptr ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  item->setData(0, kDataRole, QVariant::fromValue(static_cast<qulonglong>(dwData)));
  return TRUE;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  const qel::TreeView* view = GetTreeView();
  if (view == nullptr) {
    return nullptr;
  }
  if (nCode == TVGN_ROOT) {
    return view->topLevelItemCount() > 0 ? HandleOf(view->topLevelItem(0)) : nullptr;
  }
  if (nCode == TVGN_CARET) {
    return GetSelectedItem();
  }
  if (nCode == TVGN_CHILD && IsRootHandle(hItem)) {
    return GetRootItem();
  }
  const QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return nullptr;
  }
  const QTreeWidgetItem* container = item->parent() != nullptr ? item->parent() : view->invisibleRootItem();
  const int index = container->indexOfChild(const_cast<QTreeWidgetItem*>(item));
  switch (nCode) {
    case TVGN_NEXT:
      return index + 1 < container->childCount() ? HandleOf(container->child(index + 1)) : nullptr;
    case TVGN_PREVIOUS:
      return index > 0 ? HandleOf(container->child(index - 1)) : nullptr;
    case TVGN_PARENT:
      return HandleOf(item->parent());
    case TVGN_CHILD:
      return item->childCount() > 0 ? HandleOf(item->child(0)) : nullptr;
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  const QTreeWidgetItem* item = ItemOf(hItem);
  return item != nullptr && item->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  const qel::TreeView* view = GetTreeView();
  if (view == nullptr) {
    return nullptr;
  }
  // An item on its way out of the tree is no longer one of its items.
  for (const QTreeWidgetItem* item : view->selectedItems()) {
    if (m_items.count(item) != 0) {
      return HandleOf(item);
    }
  }
  return nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) {
  qel::TreeView* view = GetTreeView();
  if (view == nullptr || nCode != TVGN_CARET) {
    return FALSE;
  }
  if (hItem == nullptr) {
    view->clearSelection();
    view->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    OnSelectionChanged(TVC_UNKNOWN);
    return TRUE;
  }
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  view->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
  view->scrollToItem(item);
  OnSelectionChanged(TVC_UNKNOWN);
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  switch (nCode & TVE_TOGGLE) {
    case TVE_EXPAND:
      item->setExpanded(true);
      return TRUE;
    case TVE_COLLAPSE:
      item->setExpanded(false);
      return TRUE;
    case TVE_TOGGLE:
      item->setExpanded(!item->isExpanded());
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CTreeCtrl::IsExpanded(HTREEITEM hItem) const {
  const QTreeWidgetItem* item = ItemOf(hItem);
  return item != nullptr && item->isExpanded();
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    parent->setExpanded(true);
  }
  GetTreeView()->scrollToItem(item);
  return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
  qel::TreeView* view = GetTreeView();
  QTreeWidgetItem* item = IsRootHandle(hItem) ? nullptr : ItemOf(hItem);
  if (view == nullptr || (!IsRootHandle(hItem) && item == nullptr)) {
    return FALSE;
  }
  QTreeWidgetItem* container = item != nullptr ? item : view->invisibleRootItem();
  QList<QTreeWidgetItem*> children = container->takeChildren();
  std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
  });
  container->addChildren(children);
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
  const qel::TreeView* view = GetTreeView();
  if (pHitTestInfo == nullptr) {
    return nullptr;
  }
  pHitTestInfo->flags = TVHT_NOWHERE;
  pHitTestInfo->hItem = nullptr;
  if (view == nullptr) {
    return nullptr;
  }
  const QPoint inItems = QPoint(pHitTestInfo->pt.x, pHitTestInfo->pt.y) - view->ViewportOffset();
  QTreeWidgetItem* item = inItems.y() >= 0 ? view->itemAt(inItems) : nullptr;
  if (item == nullptr) {
    return nullptr;
  }
  const QRect rect = view->visualItemRect(item);
  pHitTestInfo->hItem = HandleOf(item);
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
  const QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr || lpRect == nullptr) {
    return FALSE;
  }
  const qel::TreeView* view = GetTreeView();
  const QRect rect = view->visualItemRect(item).translated(view->ViewportOffset());
  *lpRect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  return TRUE;
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (qel::TreeView* view = GetTreeView()) {
        view->RunDefaultMouse();
        OnSelectionChanged(TVC_BYMOUSE);
      }
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

void CTreeCtrl::OnSelectionChanged(UINT action) {
  const HTREEITEM selected = GetSelectedItem();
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
  m_hSelected = selected;
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change.hdr));
  }
}
