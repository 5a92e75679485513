/*
 * Keeps the tree's nodes and presents them to Qt views. Each node owns its children and knows its
 * parent and row, and a model index carries the node's address, so index and parent need no
 * search. While held, the first Insert, Remove or RemoveAll begins one reset that Announce ends.
 * SetText, SetChildrenOnDemand and SortChildren stay silent while that reset lasts. Children on
 * demand are requested through fetchMore and the fetch callback.
 */
#include "framework/TreeModel.h"

#include <algorithm>

namespace qel {

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TreeModel::~TreeModel() = default;

// Rows before `from` are unaffected by an insert or removal there, and the rest are rewritten:
// inserting at 1 among three children renumbers rows 1 to 3.
void TreeModel::Renumber(TreeNode& parent, std::size_t from) {
  for (std::size_t at = from; at < parent.children.size(); ++at) {
    parent.children[at]->row = static_cast<int>(at);
  }
}

// When held, the first change begins the reset and later ones join it, so any number of changes
// cost the view one reset. When not held, it answers false and the caller signals the rows itself.
bool TreeModel::Quiet() {
  if (!m_holding) {
    return false;
  }
  if (!m_resetting) {
    beginResetModel();
    m_resetting = true;
  }
  return true;
}

// Only sets a flag. A hold with no changes begins no reset, and ending the hold does not end a
// reset; Announce does.
void TreeModel::Hold(bool hold) { m_holding = hold; }

bool TreeModel::Announce() {
  if (!m_resetting) {
    return false;
  }
  m_resetting = false;
  endResetModel();
  return true;
}

TreeNode* TreeModel::Insert(TreeNode* parent, int at, std::unique_ptr<TreeNode> node) {
  auto& siblings = parent->children;
  // A negative `at`, or one past the end, appends: `at` 7 among three children places the node at
  // 3.
  const std::size_t place = at < 0 ? siblings.size() : std::min(static_cast<std::size_t>(at), siblings.size());
  const bool quiet = Quiet();
  if (!quiet) {
    beginInsertRows(IndexOf(parent), static_cast<int>(place), static_cast<int>(place));
  }
  node->parent = parent;
  TreeNode* inserted = siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(place), std::move(node))->get();
  Renumber(*parent, place);
  if (!quiet) {
    endInsertRows();
  }
  return inserted;
}

void TreeModel::Remove(TreeNode* node) {
  TreeNode* parent = node->parent;
  const auto place = static_cast<std::size_t>(node->row);
  const bool quiet = Quiet();
  if (!quiet) {
    beginRemoveRows(IndexOf(parent), node->row, node->row);
  }
  // taken keeps the node and its subtree alive until the function returns, after endRemoveRows, so
  // the view is done with them before they are destroyed.
  std::unique_ptr<TreeNode> taken = std::move(parent->children[place]);
  parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(place));
  Renumber(*parent, place);
  if (!quiet) {
    endRemoveRows();
  }
}

void TreeModel::RemoveAll() {
  const bool quiet = Quiet();
  // Inside a held reset the clearing joins it instead of starting a second one.
  if (!quiet) {
    beginResetModel();
  }
  m_top.children.clear();
  if (!quiet) {
    endResetModel();
  }
}

void TreeModel::SetText(TreeNode* node, const QString& text) {
  node->text = text;
  // Checks m_resetting, not the hold: while held with no reset begun yet, the view still hears of
  // the new text.
  if (!m_resetting) {
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
  }
}

void TreeModel::SetChildrenOnDemand(TreeNode* node, bool onDemand) {
  // An unchanged mark sends nothing.
  if (node->childrenOnDemand == onDemand) {
    return;
  }
  node->childrenOnDemand = onDemand;
  if (!m_resetting) {
    // The view shows the node's button, or no longer.
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
  }
}

void TreeModel::SortChildren(TreeNode* node,
                             const std::function<bool(const TreeNode& a, const TreeNode& b)>& goesBefore) {
  const auto order = [&goesBefore](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) {
    return goesBefore(*a, *b);
  };
  // During a reset the view knows no indexes, so only the rows need to be kept right.
  if (m_resetting) {
    std::stable_sort(node->children.begin(), node->children.end(), order);
    Renumber(*node, 0);
    return;
  }
  const QModelIndex parent = IndexOf(node);
  emit layoutAboutToBeChanged({QPersistentModelIndex(parent)}, QAbstractItemModel::VerticalSortHint);
  // Each persistent index's node is recorded before the sort, and that node's new row gives the
  // index it moves to: with children A and B sorted to B and A, the index at row 0 for A becomes
  // row 1.
  const QModelIndexList before = persistentIndexList();
  std::vector<const TreeNode*> nodes;
  nodes.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) {
    nodes.push_back(&NodeAt(index));
  }
  std::stable_sort(node->children.begin(), node->children.end(), order);
  Renumber(*node, 0);
  QModelIndexList after;
  after.reserve(before.size());
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    after.push_back(createIndex(nodes[at]->row, before[static_cast<int>(at)].column(), nodes[at]));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({QPersistentModelIndex(parent)}, QAbstractItemModel::VerticalSortHint);
}

void TreeModel::Walk(const TreeNode& from, const std::function<void(TreeNode& node)>& visit) {
  // An explicit stack: a chain of items may be as deep as the tree is large.
  std::vector<TreeNode*> pending;
  // Children are pushed last first so the first is popped first: children a (with child c) and b
  // are visited in the order a, c, b. The node passed as `from` is not visited.
  for (auto child = from.children.rbegin(); child != from.children.rend(); ++child) {
    pending.push_back(child->get());
  }
  while (!pending.empty()) {
    TreeNode* node = pending.back();
    pending.pop_back();
    visit(*node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
}

QModelIndex TreeModel::IndexOf(const TreeNode* node) const {
  // The top, and a node in no tree, get the invalid index, which Qt views take as the root.
  if (node == nullptr || node == &m_top || node->parent == nullptr) {
    return {};
  }
  return createIndex(node->row, 0, const_cast<TreeNode*>(node));
}

TreeNode* TreeModel::NodeOf(const QModelIndex& index) const {
  // An index of another model names no node here.
  return index.isValid() && index.model() == this ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

const TreeNode& TreeModel::NodeAt(const QModelIndex& index) const {
  const TreeNode* node = NodeOf(index);
  // An invalid index, or one of another model, means the top.
  return node != nullptr ? *node : m_top;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TreeNode& container = NodeAt(parent);
  // There is one column, and a row out of range gives an invalid index.
  if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= container.children.size()) {
    return {};
  }
  return createIndex(row, 0, container.children[static_cast<std::size_t>(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const TreeNode* node = NodeOf(child);
  return node != nullptr ? IndexOf(node->parent) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) {
    return 0;
  }
  return static_cast<int>(NodeAt(parent).children.size());
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex& parent) const {
  const TreeNode& node = NodeAt(parent);
  // The mark alone makes the view show the branch button before any child exists.
  return !node.children.empty() || node.childrenOnDemand;
}

bool TreeModel::canFetchMore(const QModelIndex& parent) const { return NodeAt(parent).childrenOnDemand; }

void TreeModel::fetchMore(const QModelIndex& parent) {
  TreeNode* node = NodeOf(parent);
  // Only calls the fetch callback; clearing the mark is left to it.
  if (node != nullptr && node->childrenOnDemand && m_fetch) {
    m_fetch(node);
  }
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const TreeNode* node = NodeOf(index);
  // Only the text is given, under DisplayRole.
  if (node == nullptr || role != Qt::DisplayRole) {
    return {};
  }
  return node->text;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qel
