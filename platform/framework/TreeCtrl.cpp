#include "framework/TreeCtrl.h"

#include <QTreeWidgetItem>

#include <algorithm>

#include "framework/TreeView.h"

namespace {

constexpr int kDataRole = Qt::UserRole + 1;

bool IsRootHandle(HTREEITEM hItem) { return hItem == nullptr || hItem == TVI_ROOT; }

}  // namespace

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() {
  for (QTreeWidgetItem* item : m_held) {
    delete item;  // never given to the view
  }
}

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
  // Only a tree view's items are ever listed; with its widget gone, none is followed.
  return GetWidget() != nullptr && m_items.count(item) != 0 ? item : nullptr;
}

BOOL CTreeCtrl::IsItem(HTREEITEM hItem) const { return ItemOf(hItem) != nullptr; }

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCWSTR lpszItem, int /*nImage*/, int /*nSelectedImage*/, UINT /*nState*/,
                                UINT /*nStateMask*/, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  qel::TreeView* view = GetTreeView();
  QTreeWidgetItem* parent = IsRootHandle(hParent) ? nullptr : ItemOf(hParent);
  if (view == nullptr || (!IsRootHandle(hParent) && parent == nullptr)) {
    return nullptr;
  }
  // Appended at the top level while the redraw is off: held back until it is on again. Any
  // other top-level insertion puts the held items in place first, so the order stays.
  const bool hold = parent == nullptr && !m_redraw && hInsertAfter == TVI_LAST;
  if (parent == nullptr && !hold) {
    AttachHeld();
  }
  QTreeWidgetItem* container = parent != nullptr ? parent : view->invisibleRootItem();
  const QString text = (nMask & TVIF_TEXT) != 0 ? CString(lpszItem).ToQString() : QString();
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
  if ((nMask & TVIF_PARAM) != 0) {
    item->setData(0, kDataRole, QVariant::fromValue(static_cast<qulonglong>(lParam)));
  }
  m_items.insert(item);
  if (hold) {
    m_held.push_back(item);  // owned here until the redraw
    return HandleOf(item);
  }
  container->insertChild(at, item);
  return HandleOf(item);
}

void CTreeCtrl::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    Forget(item->child(i));
  }
  m_items.erase(item);
  m_heldExpanded.erase(item);
  if (HandleOf(item) == m_hSelected) {
    m_hSelected = nullptr;
  }
}

bool CTreeCtrl::IsHeld(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* top = item;
  while (top != nullptr && top->parent() != nullptr) {
    top = top->parent();
  }
  return std::find(m_held.begin(), m_held.end(), top) != m_held.end();
}

void CTreeCtrl::AttachHeld() {
  qel::TreeView* view = GetTreeView();
  if (view == nullptr || m_held.empty()) {
    return;
  }
  QList<QTreeWidgetItem*> items(m_held.begin(), m_held.end());
  m_held.clear();
  view->addTopLevelItems(items);
  for (const QTreeWidgetItem* item : m_heldExpanded) {
    const_cast<QTreeWidgetItem*>(item)->setExpanded(true);  // a held item of this tree
  }
  m_heldExpanded.clear();
}

void CTreeCtrl::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw ? 1 : 0); }

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return IsRootHandle(hItem) ? DeleteAllItems() : FALSE;
  }
  Forget(item);
  m_held.erase(std::remove(m_held.begin(), m_held.end(), item), m_held.end());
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
  for (QTreeWidgetItem* item : m_held) {
    delete item;
  }
  m_held.clear();
  m_heldExpanded.clear();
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
    if (view->topLevelItemCount() > 0) {
      return HandleOf(view->topLevelItem(0));
    }
    return m_held.empty() ? nullptr : HandleOf(m_held.front());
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
  switch (nCode) {
    case TVGN_NEXT:
      return Sibling(item, 1);
    case TVGN_PREVIOUS:
      return Sibling(item, -1);
    case TVGN_PARENT:
      return HandleOf(item->parent());
    case TVGN_CHILD:
      return item->childCount() > 0 ? HandleOf(item->child(0)) : nullptr;
    default:
      return nullptr;
  }
}

HTREEITEM CTreeCtrl::Sibling(const QTreeWidgetItem* item, int step) const {
  const qel::TreeView* view = GetTreeView();
  if (item->parent() != nullptr) {
    const QTreeWidgetItem* container = item->parent();
    const int index = container->indexOfChild(const_cast<QTreeWidgetItem*>(item)) + step;
    return index >= 0 && index < container->childCount() ? HandleOf(container->child(index)) : nullptr;
  }
  // The top level: the items in the view, then the held ones.
  const int shown = view->topLevelItemCount();
  int index = view->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  if (index < 0) {
    const auto held = std::find(m_held.begin(), m_held.end(), item);
    if (held == m_held.end()) {
      return nullptr;
    }
    index = shown + static_cast<int>(held - m_held.begin());
  }
  index += step;
  if (index < 0 || index >= shown + static_cast<int>(m_held.size())) {
    return nullptr;
  }
  return HandleOf(index < shown ? view->topLevelItem(index) : m_held[static_cast<std::size_t>(index - shown)]);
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
  AttachHeld();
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
  if (IsHeld(item)) {
    // Opened when it enters the view.
    const bool open = (nCode & TVE_TOGGLE) == TVE_TOGGLE ? m_heldExpanded.count(item) == 0
                                                         : (nCode & TVE_TOGGLE) == TVE_EXPAND;
    if (open) {
      m_heldExpanded.insert(item);
    } else {
      m_heldExpanded.erase(item);
    }
    return (nCode & TVE_TOGGLE) != 0 ? TRUE : FALSE;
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
  if (item != nullptr && IsHeld(item)) {
    return m_heldExpanded.count(item) != 0;
  }
  return item != nullptr && item->isExpanded();
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
  QTreeWidgetItem* item = ItemOf(hItem);
  if (item == nullptr) {
    return FALSE;
  }
  AttachHeld();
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
  AttachHeld();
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
    case WM_SETREDRAW:
      m_redraw = wParam != 0;
      if (qel::TreeView* view = GetTreeView()) {
        if (m_redraw) {
          AttachHeld();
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
  NMHDR header;
  header.hwndFrom = GetSafeHwnd();
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = NM_DBLCLK;
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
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
