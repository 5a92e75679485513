#pragma once
// The tree of a list-and-tree management dialog as plain nodes: where every item of the model
// list hangs, and how the tree follows the list while the dialog runs. The dialog's tree
// control only mirrors it (CQelTypeTreeMirror).
//
// A fill makes the root node first and places every kept item under its parent's node at its
// alphabetical place (case-insensitive): the top-level items at once, the others in at most
// 100 passes, each walking the waiting items from the last to the first, so that an item
// whose parent waits after it is placed in the same pass and one whose parent waits before it
// in the next. What is still waiting after the last pass (a missing parent, an item that is
// its own parent, a parent that was not kept, a cycle, or a parent that is itself an orphan)
// goes flat under the orphans node, made on demand as the last top-level node.
//
// Between fills: a new item goes first among its parent's children and is selected; a changed
// item whose parent changed moves, with its subtree, to the end of its new parent's children,
// or under the orphans node when its new parent has no node or lies in its own subtree; a
// removed item's node goes, and its children move under the orphans node. After each of them
// an orphan whose parent has a node under the root moves there, and the orphans node goes as
// soon as it is empty.

#include <memory>
#include <vector>

#include "QelCommon/StringLean.h"
#include "app/referencedata/QelTypeNode.h"

class CQelTypeLean;
class CQelTypeNodeListener;

class CQelTypeNodeTree {
 public:
  // The most passes a fill makes over the items that wait for their parent.
  static constexpr int kPlacementPasses = 100;

  // A kept item as it stood when the fill kept it, so that the tree may be built later, as it
  // would have been then (the item may have changed since; the change then follows as it
  // would have): its display name; the group of its id (the items of one id share a group,
  // numbered from 0); the group of its parent id, kTopLevel for an empty one, kNoGroup for an
  // id no item bears; and the place of its name among the names (lstrcmpiW's order, equal
  // names sharing a place). CQelTypeAncestry::FillEntryAt makes them.
  struct FillEntry {
    static constexpr int kTopLevel = -2;
    static constexpr int kNoGroup = -1;
    CQelTypeLean* item;
    bool preselected;
    CStringLean name;
    int group;
    int parentGroup;
    int nameRank;
  };
  struct FillResult {
    CQelTypeNode* selected;  // the node of a pre-selected item, or null
    CQelTypeNode* shown;     // the node to scroll into view: the selected one, else the root
    int passes;              // the passes made over the items waiting for their parent
  };

  CQelTypeNodeTree(const CStringLean& rootText, const CStringLean& orphansText);
  ~CQelTypeNodeTree();

  // Told of every change made one node at a time; may be null.
  void SetListener(CQelTypeNodeListener* listener) { m_listener = listener; }

  // Rebuilds the tree from the kept items, in model-list order, as they stood when kept (the
  // items themselves are not read). With autoExpand every
  // ancestor of a placed sub-item is expanded; without, only those of a pre-selected one. The
  // root node and the orphans node are expanded.
  FillResult Fill(const std::vector<FillEntry>& entries, bool autoExpand);
  // Every node goes, the root and the orphans node too.
  void Clear();

  // A new item of the model list: its node goes first under its parent's node (looked for
  // below the root only), under the orphans node when its parent id names no node there, under
  // the root when it has no parent id. Answers the new node.
  CQelTypeNode* OnItemInserted(CQelTypeLean* item);
  // An item of the model list changed: its text is refreshed, or it moves when its parent did.
  void OnItemChanged(CQelTypeLean* item);
  // An item is leaving the model list: its node goes and its children move under the orphans.
  void OnItemRemoved(const CQelTypeLean* item);

  // The invisible node that holds the top-level nodes.
  CQelTypeNode& Top() { return m_top; }
  CQelTypeNode* Root() const { return m_root; }
  CQelTypeNode* OrphansNode() const { return m_orphans; }
  // The first item node below start, depth first, whose item has the id; or null.
  static CQelTypeNode* FindBelow(CQelTypeNode* start, const CStringLean& id);
  // Below the root node, then below the orphans node.
  CQelTypeNode* Find(const CStringLean& id) const;
  // The node of exactly this item, or null. Another program may store two items of one id:
  // each has its own node, and a change or removal of one never touches the other's.
  CQelTypeNode* FindItemNode(const CQelTypeLean* item) const;
  // Whether other lies anywhere below node.
  static bool IsBelow(const CQelTypeNode* node, const CQelTypeNode* other);
  // Appends every node below node, depth first, parents before their children.
  static void CollectSubtree(CQelTypeNode* node, std::vector<CQelTypeNode*>& nodes);
  // The item nodes of the whole tree.
  int CountItemNodes() const;

 private:
  FillResult PlaceAll(const std::vector<FillEntry>& entries, bool autoExpand);
  CQelTypeNode* MakeRoot();
  // The orphans node, made as the last top-level node when there is none.
  CQelTypeNode* Orphans();
  // A node for the item as a child of parent: at its alphabetical place (a fill), first, or last.
  enum class Place { kSorted, kFirst, kLast };
  static CQelTypeNode* AddItemNode(CQelTypeNode* parent, CQelTypeLean* item, Place place);
  static CQelTypeNode* AddItemNode(CQelTypeNode* parent, CQelTypeLean* item, const CStringLean& name, Place place,
                                   int nameRank = 0);
  static CQelTypeNode* Link(CQelTypeNode* parent, std::unique_ptr<CQelTypeNode> node, Place place);
  static std::unique_ptr<CQelTypeNode> Unlink(CQelTypeNode* node);
  // Takes the node out with its subtree and puts it last under target, telling the listener.
  void MoveLast(CQelTypeNode* node, CQelTypeNode* target);
  void RemoveNode(CQelTypeNode* node);
  // Orphans whose parent now has a node under the root move there; an empty orphans node goes.
  void ReparentOrphans();
  void DropOrphansIfEmpty();
  void NotifyAdded(CQelTypeNode* node);
  void NotifyRemoving(CQelTypeNode* node);

  CStringLean m_rootText;
  CStringLean m_orphansText;
  CQelTypeNode m_top;
  CQelTypeNode* m_root = nullptr;
  CQelTypeNode* m_orphans = nullptr;
  CQelTypeNodeListener* m_listener = nullptr;
};
