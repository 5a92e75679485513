#pragma once
// One node of the tree of a list-and-tree management dialog, as plain data: the root node, the
// orphans node or the node of one reference item, with its text, its children in order and
// whether it is expanded. Nodes are owned by their parent; the top-level nodes by the tree's
// invisible top node.

#include <memory>
#include <vector>

#include "QelCommon/StringLean.h"

class CQelTypeLean;

struct CQelTypeNode {
  enum class Kind { kTop, kRoot, kOrphans, kItem };

  CQelTypeNode(Kind nodeKind, CQelTypeLean* nodeItem, const CStringLean& nodeText)
      : kind(nodeKind), item(nodeItem), text(nodeText) {}

  bool IsItem() const { return kind == Kind::kItem; }
  // The position among its parent's children; -1 for the top node.
  int IndexInParent() const;

  Kind kind;
  CQelTypeLean* item;  // the model item itself, for item nodes; null for the root and the orphans
  CStringLean text;
  CQelTypeNode* parent = nullptr;
  std::vector<std::unique_ptr<CQelTypeNode>> children;
  bool expanded = false;
  // The place of its text among the texts of the fill that made it: a fill puts siblings in this
  // order.
  int nameRank = 0;
  // The node's handle in the view that mirrors the tree; null while it has none.
  void* viewHandle = nullptr;
};
