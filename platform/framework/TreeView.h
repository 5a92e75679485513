#pragma once
// The widget behind a tree control: a tree view of one column without a header on the
// control's nodes (TreeModel). It carries the control's tree-view styles, so a dialog template
// can place one with its styles set. A branch opened or closed in the view is recorded in its
// node.
//
// Mouse presses, moves, releases and double clicks reach the window wrapper bound to it as
// window messages in client coordinates; the wrapper's default processing of each message runs
// the tree's own handling of the event (selection, expanding a branch).

#include <QTreeView>

#include "wince/WinCETypes.h"

class CTreeCtrl;

namespace qel {

class TreeModel;

class TreeView : public QTreeView {
 public:
  explicit TreeView(QWidget* parent = nullptr);
  ~TreeView() override;

  // TVS_* (buttons, lines, lines at the root, selection always shown).
  DWORD TreeStyle() const { return m_style; }
  void SetTreeStyle(DWORD style);

  TreeModel& Model() const { return *m_model; }

  // Client coordinates minus this offset are the viewport's.
  QPoint ViewportOffset() const;

  // The tree's own handling of the mouse event being dispatched to the wrapper; nothing when
  // the message did not come from an event (sent from code).
  void RunDefaultMouse();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CTreeCtrl* Wrapper() const;
  // Hands the event to the wrapper as message; false when there is no wrapper.
  bool Dispatch(UINT message, QMouseEvent* event);

  TreeModel* m_model;  // owned by this widget
  DWORD m_style = 0;
  QMouseEvent* m_pendingMouse = nullptr;
};

}  // namespace qel
