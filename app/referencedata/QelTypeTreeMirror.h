#pragma once
// The tree control of a list-and-tree management dialog as the mirror of its plain node tree
// (CQelTypeNodeTree): rebuilt after a fill, and following the tree node by node as its
// listener between fills. Each item node's text and data are written by the dialog's
// UpdateTreeItem; the root and the orphans node carry their text and no data.
//
// A closed branch's nodes are made in the control only when they are first needed (the
// control's children on demand): when the user opens it, when something below it is shown or
// selected (Show), or when a caller walks into it. A tree of thousands of items then costs the
// control the items of its open branches. The children of a node are all made, or none.
//
// The user opens and closes branches in the control: before a subtree leaves its place, the
// control's expansion is read back into the nodes, so that a moved subtree keeps it.

#include <functional>
#include <unordered_map>

#include "app/referencedata/QelTypeNodeListener.h"
#include "framework/CommonControls.h"

class CQelTypeLean;
class CQelTypeNodeTree;
class CTreeCtrl;
struct CQelTypeNode;

class CQelTypeTreeMirror : public CQelTypeNodeListener {
 public:
  using UpdateItem = std::function<void(HTREEITEM node, CQelTypeLean* item)>;

  CQelTypeTreeMirror(CTreeCtrl& control, CQelTypeNodeTree& tree, UpdateItem updateItem);

  // Every top-level node of the tree again, in order, and below them the open branches.
  void Rebuild();
  // Every node of the control goes; called after the tree itself was cleared.
  void Clear();

  // The control's node of a plain node, made now with its ancestors' children when it was
  // not made yet; null for a node the control does not mirror.
  HTREEITEM Show(const CQelTypeNode* node);
  // The item of the control's node (its datum), null for the root, the orphans node and none.
  CQelTypeLean* ItemOf(HTREEITEM handle) const;

  void OnNodeAdded(CQelTypeNode& node) override;
  void OnNodeRemoving(CQelTypeNode& node) override;
  void OnNodeChanged(CQelTypeNode& node) override;

 private:
  static HTREEITEM HandleOf(const CQelTypeNode* node);
  HTREEITEM Insert(CQelTypeNode& node, HTREEITEM parent, HTREEITEM after);
  // The children of a node whose control node left them to be made on demand.
  void MakeChildren(HTREEITEM handle);
  // Whether the node's children are (to be) made in the control with their siblings.
  bool ChildrenMade(const CQelTypeNode& node) const;
  void Write(CQelTypeNode& node, HTREEITEM handle);
  void Forget(CQelTypeNode& node);
  static void ForgetHandles(CQelTypeNode& node);

  CTreeCtrl& m_control;
  CQelTypeNodeTree& m_tree;
  UpdateItem m_updateItem;
  // The control's nodes whose children are on demand, with their plain nodes.
  std::unordered_map<HTREEITEM, CQelTypeNode*> m_onDemand;
};
