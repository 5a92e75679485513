#pragma once
// The tree control of a list-and-tree management dialog as the mirror of its plain node tree
// (CQelTypeNodeTree): rebuilt whole after a fill, and following the tree node by node as its
// listener between fills. Each item node's text and data are written by the dialog's
// UpdateTreeItem; the root and the orphans node carry their text and no data.
//
// The user opens and closes branches in the control: before a subtree leaves its place, the
// control's expansion is read back into the nodes, so that a moved subtree keeps it.

#include <functional>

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

  // Every node of the tree again, in order, expanded where the tree says.
  void Rebuild();
  // Every node of the control goes; called after the tree itself was cleared.
  void Clear();

  HTREEITEM HandleOf(const CQelTypeNode* node) const;
  // The item of the control's node (its datum), null for the root, the orphans node and none.
  CQelTypeLean* ItemOf(HTREEITEM handle) const;

  void OnNodeAdded(CQelTypeNode& node) override;
  void OnNodeRemoving(CQelTypeNode& node) override;
  void OnNodeChanged(CQelTypeNode& node) override;

 private:
  HTREEITEM Insert(CQelTypeNode& node, HTREEITEM parent, HTREEITEM after);
  void Write(CQelTypeNode& node, HTREEITEM handle);
  void Forget(CQelTypeNode& node);
  static void ForgetHandles(CQelTypeNode& node);

  CTreeCtrl& m_control;
  CQelTypeNodeTree& m_tree;
  UpdateItem m_updateItem;
};
