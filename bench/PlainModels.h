#pragma once
// The plainest models Qt's views can show the benchmarks' rows through: texts held in vectors,
// handed to the view on demand, nothing made per row beyond the texts themselves; the texts may
// have been made once, before any view is opened, and shared by every model over them. The bare
// windows the dialogs are measured beside show their rows through these (a QTreeWidget makes
// an item object per row and is slower).

#include <QAbstractItemModel>
#include <QCollator>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// Rows of texts, one per column, shown as they are held. The rows may be shared with the code
// that made them once (and with other models over the same rows).
class PlainTableModel : public QAbstractTableModel {
 public:
  using Rows = std::vector<std::vector<QString>>;

  PlainTableModel(std::shared_ptr<const Rows> rows, int columns) : m_rows(std::move(rows)), m_columns(columns) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_columns; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || !index.isValid()) {
      return {};
    }
    const std::vector<QString>& row = (*m_rows)[static_cast<std::size_t>(index.row())];
    return static_cast<std::size_t>(index.column()) < row.size() ? row[static_cast<std::size_t>(index.column())]
                                                                   : QString();
  }

 private:
  std::shared_ptr<const Rows> m_rows;
  int m_columns;
};

// Entries of a drop-down list: a text and an id (Qt::UserRole) each, possibly shared.
class PlainEntryModel : public QAbstractListModel {
 public:
  using Entries = std::vector<std::pair<QString, QString>>;

  explicit PlainEntryModel(std::shared_ptr<const Entries> entries) : m_entries(std::move(entries)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_entries->size());
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid()) {
      return {};
    }
    const auto& entry = (*m_entries)[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      return entry.first;
    }
    return role == Qt::UserRole ? QVariant(entry.second) : QVariant();
  }

 private:
  std::shared_ptr<const Entries> m_entries;
};

// A tree of texts: each node knows its parent and its children, in the order they are shown.
class PlainTree {
 public:
  static constexpr int kNone = -1;
  struct Node {
    QString text;
    int parent;
    int row;
    std::vector<int> children;
  };

  // Nodes are added parents first; answers the node's number.
  int Add(QString text, int parent) {
    const int node = static_cast<int>(m_nodes.size());
    const auto siblings = [this, parent]() -> std::vector<int>& {
      return parent == kNone ? m_top : m_nodes[static_cast<std::size_t>(parent)].children;
    };
    m_nodes.push_back(Node{std::move(text), parent, static_cast<int>(siblings().size()), {}});
    siblings().push_back(node);  // looked up again: the nodes may have moved
    return node;
  }
  const Node& At(int node) const { return m_nodes[static_cast<std::size_t>(node)]; }
  const std::vector<int>& Top() const { return m_top; }

 private:
  std::vector<Node> m_nodes;
  std::vector<int> m_top;
};

// A view's model of a plain tree, which may be shared with the code that made it once.
class PlainTreeModel : public QAbstractItemModel {
 public:
  explicit PlainTreeModel(std::shared_ptr<const PlainTree> tree) : m_tree(std::move(tree)) {}

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    const std::vector<int>& siblings = Children(parent);
    if (row < 0 || column != 0 || static_cast<std::size_t>(row) >= siblings.size()) {
      return {};
    }
    return createIndex(row, 0, static_cast<quintptr>(siblings[static_cast<std::size_t>(row)]));
  }
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) {
      return {};
    }
    const int parent = At(child).parent;
    return parent == PlainTree::kNone ? QModelIndex()
                                      : createIndex(m_tree->At(parent).row, 0, static_cast<quintptr>(parent));
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return static_cast<int>(Children(parent).size());
  }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    return role == Qt::DisplayRole && index.isValid() ? QVariant(At(index).text) : QVariant();
  }

 private:
  const PlainTree::Node& At(const QModelIndex& index) const { return m_tree->At(static_cast<int>(index.internalId())); }
  const std::vector<int>& Children(const QModelIndex& parent) const {
    return parent.isValid() ? At(parent).children : m_tree->Top();
  }

  std::shared_ptr<const PlainTree> m_tree;
};

// The order of the texts as the locale collates them (one collation key per text), equal ones
// in their given order.
inline std::vector<std::size_t> CollatedOrder(const std::vector<QString>& texts, const QCollator& collator) {
  std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
  keys.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    keys.emplace_back(collator.sortKey(texts[i]), i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const auto& key : keys) {
    order.push_back(key.second);
  }
  return order;
}

}  // namespace bench
