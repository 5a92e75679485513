#include "app/referencedata/QelTypeTreeMirror.h"

#include "app/referencedata/QelTypeNode.h"
#include "app/referencedata/QelTypeNodeTree.h"
#include "framework/TreeCtrl.h"

CQelTypeTreeMirror::CQelTypeTreeMirror(CTreeCtrl& control, CQelTypeNodeTree& tree, UpdateItem updateItem)
    : m_control(control), m_tree(tree), m_updateItem(std::move(updateItem)) {
  m_control.SetChildrenSource([this](HTREEITEM handle) { MakeChildren(handle); });
}

HTREEITEM CQelTypeTreeMirror::HandleOf(const CQelTypeNode* node) {
  return node != nullptr ? static_cast<HTREEITEM>(node->viewHandle) : nullptr;
}

CQelTypeLean* CQelTypeTreeMirror::ItemOf(HTREEITEM handle) const {
  // Only item nodes carry a datum: the item itself.
  return handle != nullptr ? reinterpret_cast<CQelTypeLean*>(m_control.GetItemData(handle)) : nullptr;
}

void CQelTypeTreeMirror::Clear() {
  // The tree's nodes are gone already (a clear of the tree comes first): none is touched.
  m_control.DeleteAllItems();
  m_onDemand.clear();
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
  m_onDemand.clear();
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
  if (node.children.empty()) {
    return handle;
  }
  if (!node.expanded) {
    // A closed branch: its nodes are made when they are first needed.
    m_onDemand[handle] = &node;
    m_control.SetChildrenOnDemand(handle, TRUE);
    return handle;
  }
  for (const auto& child : node.children) {
    Insert(*child, handle, TVI_LAST);
  }
  m_control.Expand(handle, TVE_EXPAND);
  return handle;
}

void CQelTypeTreeMirror::MakeChildren(HTREEITEM handle) {
  const auto found = m_onDemand.find(handle);
  if (found == m_onDemand.end()) {
    return;
  }
  CQelTypeNode* node = found->second;
  m_onDemand.erase(found);
  for (const auto& child : node->children) {
    Insert(*child, handle, TVI_LAST);
  }
}

bool CQelTypeTreeMirror::ChildrenMade(const CQelTypeNode& node) const {
  const HTREEITEM handle = HandleOf(&node);
  return handle != nullptr && m_onDemand.count(handle) == 0;
}

HTREEITEM CQelTypeTreeMirror::Show(const CQelTypeNode* node) {
  if (node == nullptr || node->parent == nullptr) {
    return nullptr;
  }
  if (HTREEITEM handle = HandleOf(node)) {
    return handle;
  }
  // The parent's children are made with the first of them asked for.
  if (node->parent == &m_tree.Top()) {
    return nullptr;
  }
  if (HTREEITEM parent = Show(node->parent)) {
    m_control.GetChildItem(parent);
  }
  return HandleOf(node);
}

void CQelTypeTreeMirror::OnNodeAdded(CQelTypeNode& node) {
  const bool topLevel = node.parent == &m_tree.Top();
  const HTREEITEM parent = topLevel ? TVI_ROOT : HandleOf(node.parent);
  if (!topLevel && parent == nullptr) {
    return;  // made with its parent
  }
  if (!topLevel && !ChildrenMade(*node.parent)) {
    return;  // made with its siblings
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
    m_onDemand.erase(handle);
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
  // A closed branch losing its last node no longer shows that it has children.
  CQelTypeNode* parent = node.parent;
  const HTREEITEM parentHandle = HandleOf(parent);
  if (parentHandle != nullptr && parent->children.size() == 1 && m_onDemand.erase(parentHandle) != 0) {
    m_control.SetChildrenOnDemand(parentHandle, FALSE);
  }
}

void CQelTypeTreeMirror::OnNodeChanged(CQelTypeNode& node) {
  if (const HTREEITEM handle = HandleOf(&node)) {
    Write(node, handle);
  }
}
