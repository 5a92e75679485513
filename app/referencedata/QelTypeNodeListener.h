#pragma once
// What a view of a CQelTypeNodeTree hears while the tree changes one node at a time (an item
// added, changed, moved or removed while the dialog runs). A fill or a clear of the whole tree
// is not told node by node: the holder of the view rebuilds it.

struct CQelTypeNode;

class CQelTypeNodeListener {
 public:
  // The node now stands at its place, with its whole subtree (a moved node comes back this way).
  virtual void OnNodeAdded(CQelTypeNode& node) = 0;
  // The node is about to leave its place with its whole subtree; it is still linked.
  virtual void OnNodeRemoving(CQelTypeNode& node) = 0;
  // The node's item or text changed in place.
  virtual void OnNodeChanged(CQelTypeNode& node) = 0;

 protected:
  // Listeners are never deleted through this interface.
  ~CQelTypeNodeListener() = default;
};
