/*
 * Keeps the plain node tree of a list-and-tree dialog. Fill rebuilds it from FillEntry records.
 * OnItemInserted, OnItemChanged and OnItemRemoved follow single changes and tell the listener node
 * by node. Every node is owned through unique_ptr by its parent, with m_top holding the root and
 * orphans nodes, and m_root and m_orphans pointing into that ownership. Link and Unlink set a
 * node's parent pointer together with its place among its siblings. Searches use explicit stacks
 * and go depth first in child order.
 */
#include "app/referencedata/QelTypeNodeTree.h"

#include <algorithm>

#include "QelCommon/QelTypeLean.h"
#include "app/referencedata/QelTypeTexts.h"
#include "app/referencedata/QelTypeNodeListener.h"

namespace {

// Stops below the invisible top node, which is never marked; the node itself is left as it is.
void ExpandAncestors(CQelTypeNode* node) {
  for (CQelTypeNode* ancestor = node->parent; ancestor != nullptr && ancestor->kind != CQelTypeNode::Kind::kTop;
       ancestor = ancestor->parent) {
    ancestor->expanded = true;
  }
}

}  // namespace

// Scans the siblings by address, so each call costs as many steps as the parent has children.
int CQelTypeNode::IndexInParent() const {
  if (parent == nullptr) {
    return -1;
  }
  const auto& siblings = parent->children;
  for (std::size_t index = 0; index < siblings.size(); ++index) {
    if (siblings[index].get() == this) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

CQelTypeNodeTree::CQelTypeNodeTree(const CStringLean& rootText, const CStringLean& orphansText)
    : m_rootText(rootText), m_orphansText(orphansText), m_top(CQelTypeNode::Kind::kTop, nullptr, CStringLean(u"")) {}

CQelTypeNodeTree::~CQelTypeNodeTree() = default;

// --- Building blocks ---

CQelTypeNode* CQelTypeNodeTree::Link(CQelTypeNode* parent, std::unique_ptr<CQelTypeNode> node, Place place) {
  auto& siblings = parent->children;
  // kLast keeps end(). For kSorted, with sibling ranks 2, 5, 5, 8 and a new rank 5, upper_bound
  // stops at the 8, so the node lands at index 3, after both 5s, and equal names keep their
  // insertion order.
  auto at = siblings.end();
  if (place == Place::kFirst) {
    at = siblings.begin();
  } else if (place == Place::kSorted) {
    // After every sibling whose text sorts before it or equals it, as the tree control's
    // sorted insertion does; a fill only ever inserts in order, so the siblings are sorted. The
    // places of the texts compare as lstrcmpiW compares the texts.
    at = std::upper_bound(siblings.begin(), siblings.end(), node->nameRank,
                          [](int rank, const std::unique_ptr<CQelTypeNode>& sibling) { return rank < sibling->nameRank; });
  }
  node->parent = parent;
  // The node lives on the heap, so the returned pointer stays valid when the vector reallocates.
  return siblings.insert(at, std::move(node))->get();
}

std::unique_ptr<CQelTypeNode> CQelTypeNodeTree::Unlink(CQelTypeNode* node) {
  // The node must be linked: its parent is dereferenced, and the node must be among that parent's
  // children.
  auto& siblings = node->parent->children;
  const auto at = std::find_if(siblings.begin(), siblings.end(),
                               [node](const std::unique_ptr<CQelTypeNode>& sibling) { return sibling.get() == node; });
  std::unique_ptr<CQelTypeNode> taken = std::move(*at);
  siblings.erase(at);
  taken->parent = nullptr;
  // The caller gets the node with its whole subtree; dropping the pointer, as RemoveNode does,
  // deletes them all.
  return taken;
}

CQelTypeNode* CQelTypeNodeTree::AddItemNode(CQelTypeNode* parent, CQelTypeLean* item, Place place) {
  // Between fills, nodes are placed first or last, never sorted, so nameRank stays 0 here.
  return AddItemNode(parent, item, qel::DisplayNameOf(*item), place);
}

CQelTypeNode* CQelTypeNodeTree::AddItemNode(CQelTypeNode* parent, CQelTypeLean* item, const CStringLean& name,
                                            Place place, int nameRank) {
  auto node = std::make_unique<CQelTypeNode>(CQelTypeNode::Kind::kItem, item, name);
  node->nameRank = nameRank;
  return Link(parent, std::move(node), place);
}

CQelTypeNode* CQelTypeNodeTree::MakeRoot() {
  // The root is the first top-level node, before the orphans node.
  m_root = Link(&m_top, std::make_unique<CQelTypeNode>(CQelTypeNode::Kind::kRoot, nullptr, m_rootText), Place::kFirst);
  return m_root;
}

CQelTypeNode* CQelTypeNodeTree::Orphans() {
  if (m_orphans == nullptr) {
    m_orphans = Link(&m_top, std::make_unique<CQelTypeNode>(CQelTypeNode::Kind::kOrphans, nullptr, m_orphansText),
                     Place::kLast);
    // During a fill the listener is null, so nothing is told; between fills the view hears of the
    // new top-level node.
    NotifyAdded(m_orphans);
  }
  return m_orphans;
}

void CQelTypeNodeTree::NotifyAdded(CQelTypeNode* node) {
  if (m_listener != nullptr) {
    m_listener->OnNodeAdded(*node);
  }
}

void CQelTypeNodeTree::NotifyRemoving(CQelTypeNode* node) {
  if (m_listener != nullptr) {
    m_listener->OnNodeRemoving(*node);
  }
}

// --- Searches ---

CQelTypeNode* CQelTypeNodeTree::FindBelow(CQelTypeNode* start, const CStringLean& id) {
  // A missing root or orphans node finds nothing.
  if (start == nullptr) {
    return nullptr;
  }
  // An explicit stack: a chain of parents may be as deep as the list is long.
  std::vector<CQelTypeNode*> pending;
  // Pushing in reverse pops the first child first, so the search is pre-order in child order and
  // the first match in that order wins.
  for (auto child = start->children.rbegin(); child != start->children.rend(); ++child) {
    pending.push_back(child->get());
  }
  while (!pending.empty()) {
    CQelTypeNode* node = pending.back();
    pending.pop_back();
    // The root and orphans nodes have a null item and never match.
    if (node->item != nullptr && node->item->GetId() == id) {
      return node;
    }
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
  return nullptr;
}

CQelTypeNode* CQelTypeNodeTree::Find(const CStringLean& id) const {
  // An id present under both the root and the orphans answers the node under the root.
  CQelTypeNode* node = FindBelow(m_root, id);
  return node != nullptr ? node : FindBelow(m_orphans, id);
}

CQelTypeNode* CQelTypeNodeTree::FindItemNode(const CQelTypeLean* item) const {
  if (item == nullptr) {
    return nullptr;
  }
  // Walks the whole tree and compares addresses, so only the exact item pointer is found, in time
  // linear in the node count.
  std::vector<CQelTypeNode*> nodes;
  CollectSubtree(const_cast<CQelTypeNode*>(&m_top), nodes);
  const auto found = std::find_if(nodes.begin(), nodes.end(), [item](const CQelTypeNode* node) { return node->item == item; });
  return found != nodes.end() ? *found : nullptr;
}

bool CQelTypeNodeTree::IsBelow(const CQelTypeNode* node, const CQelTypeNode* other) {
  // Starts at other's parent, so IsBelow(a, a) answers false, and a null other answers false.
  for (const CQelTypeNode* ancestor = other != nullptr ? other->parent : nullptr; ancestor != nullptr;
       ancestor = ancestor->parent) {
    if (ancestor == node) {
      return true;
    }
  }
  return false;
}

// The start node is not appended, and nodes is appended to, not cleared.
void CQelTypeNodeTree::CollectSubtree(CQelTypeNode* node, std::vector<CQelTypeNode*>& nodes) {
  std::vector<CQelTypeNode*> pending;
  for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
    pending.push_back(child->get());
  }
  while (!pending.empty()) {
    CQelTypeNode* next = pending.back();
    pending.pop_back();
    nodes.push_back(next);
    for (auto child = next->children.rbegin(); child != next->children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
}

int CQelTypeNodeTree::CountItemNodes() const {
  std::vector<CQelTypeNode*> nodes;
  CollectSubtree(const_cast<CQelTypeNode*>(&m_top), nodes);
  // The top, root and orphans nodes are not item nodes and are not counted.
  return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const CQelTypeNode* node) { return node->IsItem(); }));
}

// --- Fill ---

void CQelTypeNodeTree::Clear() {
  // Every node is deleted here, and the listener is not told; pointers to them held elsewhere must
  // be dropped too.
  m_top.children.clear();
  m_root = nullptr;
  m_orphans = nullptr;
}

CQelTypeNodeTree::FillResult CQelTypeNodeTree::Fill(const std::vector<FillEntry>& entries, bool autoExpand) {
  // The view rebuilds itself after a fill: nothing is told node by node.
  CQelTypeNodeListener* listener = m_listener;
  m_listener = nullptr;
  FillResult result = PlaceAll(entries, autoExpand);
  m_listener = listener;
  return result;
}

CQelTypeNodeTree::FillResult CQelTypeNodeTree::PlaceAll(const std::vector<FillEntry>& entries, bool autoExpand) {
  // Clearing before making the root keeps the root the first top-level node; the orphans node, if
  // made, comes after it.
  Clear();
  MakeRoot();
  FillResult result{nullptr, nullptr, 0};
  const auto choose = [&result](CQelTypeNode* node) {
    result.selected = node;
    result.shown = node;
  };
  // The group's node is the last one placed with that id, as a map from id to node kept up to
  // date would answer: the passes look at the parent group's node.
  int groups = 0;
  for (const FillEntry& entry : entries) {
    // The table is sized by the largest group or parent group; kTopLevel (-2) and kNoGroup (-1)
    // add nothing. For example, groups up to 3 and a parent group 5 give 6 slots.
    groups = std::max({groups, entry.group + 1, entry.parentGroup + 1});
  }
  std::vector<CQelTypeNode*> groupNode(static_cast<std::size_t>(groups), nullptr);
  // Each placement overwrites its group's slot, so the children that follow attach to the last
  // node placed with that id. A later pre-selected entry replaces an earlier choice.
  const auto place = [&](std::size_t entry, CQelTypeNode* parent) {
    const FillEntry& kept = entries[entry];
    CQelTypeNode* node = AddItemNode(parent, kept.item, kept.name, Place::kSorted, kept.nameRank);
    if (kept.group >= 0) {
      groupNode[static_cast<std::size_t>(kept.group)] = node;
    }
    if (kept.preselected) {
      choose(node);
    }
    return node;
  };
  std::vector<std::size_t> waiting;
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    // Top-level entries go under the root at once, and their ancestors are not expanded (the root
    // is expanded at the end anyway).
    if (entries[entry].parentGroup == FillEntry::kTopLevel) {
      place(entry, m_root);
    } else {
      waiting.push_back(entry);
    }
  }
  // Each pass walks the waiting entries from last to first. With waiting [B, A] and B a child of
  // A, A is placed first and B follows in the same pass. With [A, B], B is skipped, A is placed,
  // and B comes in pass 2.
  for (; result.passes < kPlacementPasses && !waiting.empty(); ++result.passes) {
    std::vector<bool> done(waiting.size(), false);
    for (std::size_t at = waiting.size(); at-- > 0;) {
      const std::size_t entry = waiting[at];
      const int parentGroup = entries[entry].parentGroup;
      // A kNoGroup parent, or a group not yet placed, yields null. While any such entry waits, the
      // loop keeps making passes up to kPlacementPasses.
      CQelTypeNode* parent = parentGroup >= 0 ? groupNode[static_cast<std::size_t>(parentGroup)] : nullptr;
      if (parent == nullptr) {
        continue;
      }
      CQelTypeNode* node = place(entry, parent);
      done[at] = true;
      if (autoExpand || entries[entry].preselected) {
        ExpandAncestors(node);
      }
    }
    // Compacting in place keeps the remaining entries in list order for the next pass.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < waiting.size(); ++at) {
      if (!done[at]) {
        waiting[kept++] = waiting[at];
      }
    }
    waiting.resize(kept);
  }
  // The leftovers go flat under the orphans node in list order, not sorted, and no ancestors are
  // expanded for them.
  for (std::size_t entry : waiting) {
    CQelTypeNode* node = AddItemNode(Orphans(), entries[entry].item, entries[entry].name, Place::kLast);
    if (entries[entry].preselected) {
      choose(node);
    }
  }
  if (m_orphans != nullptr) {
    m_orphans->expanded = true;
  }
  m_root->expanded = true;
  if (result.shown == nullptr) {
    result.shown = m_root;
  }
  return result;
}

// --- Changes one at a time ---

CQelTypeNode* CQelTypeNodeTree::OnItemInserted(CQelTypeLean* item) {
  if (item == nullptr) {
    return nullptr;
  }
  // The root is missing before any fill or after Clear; made here, between fills, it is told to
  // the view.
  if (m_root == nullptr) {
    NotifyAdded(MakeRoot());
  }
  const CStringLean parentId = qel::ParentIdOf(*item);
  CQelTypeNode* parent = m_root;
  // The parent is looked for only below the root, so a parent that is itself an orphan does not
  // take the new item: it goes under the orphans node.
  if (!parentId.IsEmpty()) {
    parent = FindBelow(m_root, parentId);
    if (parent == nullptr) {
      parent = Orphans();
    }
  }
  CQelTypeNode* node = AddItemNode(parent, item, Place::kFirst);
  NotifyAdded(node);
  // The new item may be the parent some orphans waited for; they move under it now.
  ReparentOrphans();
  return node;
}

void CQelTypeNodeTree::OnItemChanged(CQelTypeLean* item) {
  // An item with no node skips to ReparentOrphans.
  CQelTypeNode* node = FindItemNode(item);
  if (node != nullptr) {
    const CStringLean parentId = qel::ParentIdOf(*item);
    CQelTypeNode* target = m_root;
    if (!parentId.IsEmpty()) {
      // Unlike insertion, Find also searches below the orphans node, so a changed item can hang
      // under an orphan.
      target = Find(parentId);
      if (target == nullptr) {
        target = Orphans();
      }
    }
    // Orphans never answers null, so this happens only for an empty parent id while no root
    // exists.
    if (target == nullptr) {
      target = MakeRoot();
      NotifyAdded(target);
    }
    // With the same parent, only the text is refreshed: the node keeps its place even when its
    // name would now sort elsewhere.
    if (target == node->parent) {
      node->item = item;
      node->text = qel::DisplayNameOf(*item);
      if (m_listener != nullptr) {
        m_listener->OnNodeChanged(*node);
      }
    } else {
      // A parent inside the item's own subtree (or the item itself) would cut the subtree off
      // the tree: the item goes under the orphans instead.
      if (target == node || IsBelow(node, target)) {
        // Example: moving A under its own child C finds C below A, so A and its subtree go under
        // the orphans node instead.
        target = Orphans();
      }
      node->item = item;
      node->text = qel::DisplayNameOf(*item);
      MoveLast(node, target);
    }
  }
  // Runs even when the item had no node, since a change of id may let orphans find their parent.
  ReparentOrphans();
}

void CQelTypeNodeTree::OnItemRemoved(const CQelTypeLean* item) {
  CQelTypeNode* node = FindItemNode(item);
  if (node == nullptr) {
    return;
  }
  // The children stay in the model list: they keep their nodes, under the orphans, until their
  // parent comes back.
  while (!node->children.empty()) {
    // MoveLast unlinks the front child each time, so the loop ends; the children keep their order
    // at the end of the orphans node.
    MoveLast(node->children.front().get(), Orphans());
  }
  RemoveNode(node);
  // The orphans node goes only when the removed node was its last child.
  DropOrphansIfEmpty();
}

void CQelTypeNodeTree::MoveLast(CQelTypeNode* node, CQelTypeNode* target) {
  // The listener hears of the removal while the node is still linked, and of the addition only
  // once it stands at its new place.
  NotifyRemoving(node);
  std::unique_ptr<CQelTypeNode> taken = Unlink(node);
  NotifyAdded(Link(target, std::move(taken), Place::kLast));
}

void CQelTypeNodeTree::RemoveNode(CQelTypeNode* node) {
  NotifyRemoving(node);
  // The pointers are cleared before Unlink deletes the node, so m_root and m_orphans never point
  // at a freed node.
  if (node == m_orphans) {
    m_orphans = nullptr;
  }
  if (node == m_root) {
    m_root = nullptr;
  }
  // The returned owner is dropped here, deleting the node and its subtree.
  Unlink(node);
}

void CQelTypeNodeTree::ReparentOrphans() {
  if (m_orphans == nullptr) {
    return;
  }
  // The pointers are copied first, because MoveLast erases from m_orphans->children while the loop
  // runs.
  std::vector<CQelTypeNode*> orphans;
  for (const auto& child : m_orphans->children) {
    orphans.push_back(child.get());
  }
  for (CQelTypeNode* orphan : orphans) {
    const CStringLean parentId = orphan->item != nullptr ? qel::ParentIdOf(*orphan->item) : CStringLean();
    // This is a single pass in the orphans' order. If orphan B is checked before its parent A
    // moves under the root, B stays under the orphans node until the next call.
    CQelTypeNode* parent = parentId.IsEmpty() ? nullptr : FindBelow(m_root, parentId);
    if (parent != nullptr) {
      MoveLast(orphan, parent);
    }
  }
  DropOrphansIfEmpty();
}

void CQelTypeNodeTree::DropOrphansIfEmpty() {
  // It is removed through RemoveNode, so the listener hears of it and m_orphans is reset.
  if (m_orphans != nullptr && m_orphans->children.empty()) {
    RemoveNode(m_orphans);
  }
}
