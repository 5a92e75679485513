#include "app/referencedata/QelTypeTreeMirror.h"

#include <vector>

#include "app/referencedata/QelTypeNode.h"
#include "app/referencedata/QelTypeNodeTree.h"
#include "framework/TreeCtrl.h"

CQelTypeTreeMirror::CQelTypeTreeMirror(CTreeCtrl& control, CQelTypeNodeTree& tree, UpdateItem updateItem)
    : m_control(control), m_tree(tree), m_updateItem(std::move(updateItem)) {}

HTREEITEM CQelTypeTreeMirror::HandleOf(const CQelTypeNode* node) const {
  return node != nullptr ? static_cast<HTREEITEM>(node->viewHandle) : nullptr;
}

CQelTypeLean* CQelTypeTreeMirror::ItemOf(HTREEITEM handle) const {
  // Only item nodes carry a datum: the item itself.
  return handle != nullptr ? reinterpret_cast<CQelTypeLean*>(m_control.GetItemData(handle)) : nullptr;
}

void CQelTypeTreeMirror::Clear() {
  // The tree's nodes are gone already (a clear of the tree comes first): none is touched.
  m_control.DeleteAllItems();
}

void CQelTypeTreeMirror::ForgetHandles(CQelTypeNode& node) {
  node.viewHandle = nullptr;
  for (const auto& child : node.children) {
    ForgetHandles(*child);
  }
}

void CQelTypeTreeMirror::Rebuild() {
  // The nodes of the last build are gone with the tree's fill; only the control is cleared.
  m_control.DeleteAllItems();
  ForgetHandles(m_tree.Top());
  // Built away from the view, which hears of the whole tree at once.
  m_control.SetRedraw(FALSE);
  for (const auto& top : m_tree.Top().children) {
    Insert(*top, TVI_ROOT, TVI_LAST);
  }
  m_control.SetRedraw(TRUE);
}

void CQelTypeTreeMirror::Write(CQelTypeNode& node, HTREEITEM handle) {
  if (node.item != nullptr && m_updateItem) {
    m_updateItem(handle, node.item);
  } else {
    m_control.SetItemText(handle, node.text.GetBuffer());
    m_control.SetItemData(handle, 0);
  }
}

HTREEITEM CQelTypeTreeMirror::Insert(CQelTypeNode& node, HTREEITEM parent, HTREEITEM after) {
  // Text and datum in place before the node enters the tree: writing them again (the item
  // node's UpdateTreeItem) changes nothing the view must hear of.
  const HTREEITEM handle = m_control.InsertItem(TVIF_TEXT | TVIF_PARAM, node.text.GetBuffer(), 0, 0, 0, 0,
                                                reinterpret_cast<LPARAM>(node.item), parent, after);
  if (handle == nullptr) {
    return nullptr;
  }
  node.viewHandle = handle;
  if (node.item != nullptr) {
    Write(node, handle);
  }
  for (const auto& child : node.children) {
    Insert(*child, handle, TVI_LAST);
  }
  if (node.expanded && !node.children.empty()) {
    m_control.Expand(handle, TVE_EXPAND);
  }
  return handle;
}

void CQelTypeTreeMirror::OnNodeAdded(CQelTypeNode& node) {
  const bool topLevel = node.parent == &m_tree.Top();
  const HTREEITEM parent = topLevel ? TVI_ROOT : HandleOf(node.parent);
  if (!topLevel && parent == nullptr) {
    return;
  }
  const int index = node.IndexInParent();
  const HTREEITEM after = index > 0 ? HandleOf(node.parent->children[static_cast<std::size_t>(index) - 1].get())
                                    : TVI_FIRST;
  Insert(node, parent, after != nullptr ? after : TVI_LAST);
}

void CQelTypeTreeMirror::Forget(CQelTypeNode& node) {
  const HTREEITEM handle = HandleOf(&node);
  if (handle != nullptr) {
    // The user may have opened or closed the branch since it was placed.
    node.expanded = m_control.IsExpanded(handle) != FALSE;
  }
  node.viewHandle = nullptr;
  for (const auto& child : node.children) {
    Forget(*child);
  }
}

void CQelTypeTreeMirror::OnNodeRemoving(CQelTypeNode& node) {
  const HTREEITEM handle = HandleOf(&node);
  Forget(node);
  if (handle != nullptr) {
    m_control.DeleteItem(handle);
  }
}

void CQelTypeTreeMirror::OnNodeChanged(CQelTypeNode& node) {
  if (const HTREEITEM handle = HandleOf(&node)) {
    Write(node, handle);
  }
}
