#pragma once
// The items of a tree control as plain nodes (a text, a datum, the children in order, whether
// the branch is open), handed to the view through a model. The view asks only for the
// children of the branches it shows open, so a tree of many thousands of items costs the view
// the items it shows, and the nodes cost one small object each.
//
// A node may leave its children to be made when they are first needed (children on demand):
// it shows that it has some, and the view asks for them as it opens the branch.
//
// While the nodes are held (Hold(true), the tree's redraw turned off), changes are made at
// once but the view hears of them only when the hold ends, as one reset: the open branches
// and the selection are then given back to the view from the nodes.

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <vector>

#include "framework/core/WinUser.h"

namespace qel {

struct TreeNode {
  QString text;
  DWORD_PTR data = 0;
  TreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;
  int row = 0;            // the place among its parent's children
  bool expanded = false;  // the branch is open (also while its parent is closed)
  // Children not made yet: the node shows that it has some, and they are asked for when the
  // branch opens.
  bool childrenOnDemand = false;
};

class TreeModel : public QAbstractItemModel {
 public:
  explicit TreeModel(QObject* parent = nullptr);
  ~TreeModel() override;

  // The invisible node that holds the top-level nodes.
  TreeNode& Top() { return m_top; }
  const TreeNode& Top() const { return m_top; }

  // The node enters parent's children at `at` (at the end when beyond them).
  TreeNode* Insert(TreeNode* parent, int at, std::unique_ptr<TreeNode> node);
  // The node leaves the tree with everything below it.
  void Remove(TreeNode* node);
  void RemoveAll();
  void SetText(TreeNode* node, const QString& text);
  // Whether the node has children on demand.
  void SetChildrenOnDemand(TreeNode* node, bool onDemand);
  // A stable reordering of the node's children; the view's indexes follow their nodes.
  void SortChildren(TreeNode* node, const std::function<bool(const TreeNode& a, const TreeNode& b)>& goesBefore);

  // Called with a node whose children are on demand, when the view opens its branch.
  void SetFetch(std::function<void(TreeNode* node)> fetch) { m_fetch = std::move(fetch); }

  // Calls visit with every node, depth first, parents before their children.
  static void Walk(const TreeNode& from, const std::function<void(TreeNode& node)>& visit);

  void Hold(bool hold);
  // Whether changes were held back from the view: it must not be asked about the nodes then.
  bool IsResetting() const { return m_resetting; }
  // Ends a reset begun while held; the view must then be given the open branches and the
  // selection again. False when no change was held back.
  bool Announce();

  QModelIndex IndexOf(const TreeNode* node) const;
  TreeNode* NodeOf(const QModelIndex& index) const;

  // QAbstractItemModel.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The first change while held begins the reset that Announce ends.
  bool Quiet();
  static void Renumber(TreeNode& parent, std::size_t from);
  const TreeNode& NodeAt(const QModelIndex& index) const;

  TreeNode m_top;
  std::function<void(TreeNode* node)> m_fetch;
  bool m_holding = false;
  bool m_resetting = false;
};

}  // namespace qel
