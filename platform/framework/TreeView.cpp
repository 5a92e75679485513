/*
 * Joins a single-column QTreeView to its TreeModel and to the CTreeCtrl wrapper that
 * CWnd::FromWidget finds for it. The wrapper makes a node's children when the model fetches them,
 * hears every selection change, and answers from the open flags written into the nodes. Each mouse
 * event becomes a window message sent to the wrapper. During that send the event is held in
 * m_pendingMouse, so RunDefaultMouse, called from the wrapper's default processing, can run the
 * base QTreeView handling.
 */
#include "framework/TreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

#include "framework/CommonControls.h"
#include "framework/MouseMessage.h"
#include "framework/TreeCtrl.h"
#include "framework/TreeModel.h"

namespace qel {

TreeView::TreeView(QWidget* parent) : QTreeView(parent), m_model(new TreeModel(this)) {
  setModel(m_model);
  // The model asks for a node's children here; with no wrapper bound yet, the node gets none.
  m_model->SetFetch([this](TreeNode* node) {
    if (CTreeCtrl* tree = Wrapper()) {
      tree->MakeChildren(node);
    }
  });
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);
  SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES);
  // Selection changes by keyboard, by mouse or by the program reach the parent once each.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (CTreeCtrl* tree = Wrapper()) {
      tree->OnSelectionChanged(TVC_UNKNOWN);
    }
  });
  // The nodes keep which branches are open: the tree control answers from them, and gives
  // them back to the view after a reset.
  const auto record = [this](const QModelIndex& index, bool open) {
    if (TreeNode* node = m_model->NodeOf(index)) {
      node->expanded = open;
    }
  };
  connect(this, &QTreeView::expanded, this, [this, record](const QModelIndex& index) {
    record(index, true);
    // An opened branch whose children are on demand gets them now.
    if (m_model->canFetchMore(index)) {
      m_model->fetchMore(index);
    }
  });
  connect(this, &QTreeView::collapsed, this, [record](const QModelIndex& index) { record(index, false); });
}

TreeView::~TreeView() = default;

CTreeCtrl* TreeView::Wrapper() const { return dynamic_cast<CTreeCtrl*>(CWnd::FromWidget(this)); }

void TreeView::SetTreeStyle(DWORD style) {
  m_style = style;
  setRootIsDecorated((style & TVS_LINESATROOT) != 0);
  setItemsExpandable((style & TVS_HASBUTTONS) != 0 || (style & TVS_LINESATROOT) != 0);
  viewport()->update();
}

QPoint TreeView::ViewportOffset() const { return viewport()->geometry().topLeft(); }

bool TreeView::Dispatch(UINT message, QMouseEvent* event) {
  CTreeCtrl* tree = Wrapper();
  if (tree == nullptr) {
    return false;
  }
  // Qt gives viewport coordinates; adding the viewport's offset gives client ones, e.g. (10,20) in
  // a viewport at (1,1) becomes (11,21).
  const QPoint client = event->position().toPoint() + ViewportOffset();
  // The wrapper's handling may destroy this widget; the guard keeps the member from being written
  // afterwards.
  const QPointer<TreeView> alive(this);
  m_pendingMouse = event;
  // The send is synchronous, so RunDefaultMouse finds the event during it; clearing it afterwards
  // leaves nothing for a message later sent from code.
  tree->SendMessage(message, MouseKeysOf(event), MousePointParam(client));
  if (alive != nullptr) {
    m_pendingMouse = nullptr;
  }
  // Returning true skips the base handler here, even if the wrapper never ran the default
  // handling.
  return true;
}

void TreeView::RunDefaultMouse() {
  QMouseEvent* event = m_pendingMouse;
  m_pendingMouse = nullptr;  // one event, handled once
  if (event == nullptr) {
    return;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      QTreeView::mousePressEvent(event);
      break;
    case QEvent::MouseMove:
      QTreeView::mouseMoveEvent(event);
      break;
    case QEvent::MouseButtonRelease:
      QTreeView::mouseReleaseEvent(event);
      break;
    case QEvent::MouseButtonDblClick:
      QTreeView::mouseDoubleClickEvent(event);
      break;
    default:
      break;
  }
}

void TreeView::mousePressEvent(QMouseEvent* event) {
  // Any button but the right one, the middle included, is sent as a left-button message.
  const UINT message = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  if (!Dispatch(message, event)) {
    QTreeView::mousePressEvent(event);
  }
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
  if (!Dispatch(WM_MOUSEMOVE, event)) {
    QTreeView::mouseMoveEvent(event);
  }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
  const UINT message = event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
  if (!Dispatch(message, event)) {
    QTreeView::mouseReleaseEvent(event);
  }
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Dispatch(WM_LBUTTONDBLCLK, event)) {
    QTreeView::mouseDoubleClickEvent(event);
  }
}

}  // namespace qel
