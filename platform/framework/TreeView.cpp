#include "framework/TreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

#include "framework/CommonControls.h"
#include "framework/MouseMessage.h"
#include "framework/TreeCtrl.h"

namespace qel {

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);
  SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES);
  // Selection changes by keyboard, by mouse or by the program reach the parent once each.
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (CTreeCtrl* tree = Wrapper()) {
      tree->OnSelectionChanged(TVC_UNKNOWN);
    }
  });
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
  const QPoint client = event->position().toPoint() + ViewportOffset();
  const QPointer<TreeView> alive(this);
  m_pendingMouse = event;
  tree->SendMessage(message, MouseKeysOf(event), MousePointParam(client));
  if (alive != nullptr) {
    m_pendingMouse = nullptr;
  }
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
      QTreeWidget::mousePressEvent(event);
      break;
    case QEvent::MouseMove:
      QTreeWidget::mouseMoveEvent(event);
      break;
    case QEvent::MouseButtonRelease:
      QTreeWidget::mouseReleaseEvent(event);
      break;
    case QEvent::MouseButtonDblClick:
      QTreeWidget::mouseDoubleClickEvent(event);
      break;
    default:
      break;
  }
}

void TreeView::mousePressEvent(QMouseEvent* event) {
  const UINT message = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  if (!Dispatch(message, event)) {
    QTreeWidget::mousePressEvent(event);
  }
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
  if (!Dispatch(WM_MOUSEMOVE, event)) {
    QTreeWidget::mouseMoveEvent(event);
  }
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
  const UINT message = event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
  if (!Dispatch(message, event)) {
    QTreeWidget::mouseReleaseEvent(event);
  }
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Dispatch(WM_LBUTTONDBLCLK, event)) {
    QTreeWidget::mouseDoubleClickEvent(event);
  }
}

}  // namespace qel
