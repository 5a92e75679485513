#pragma once
// What the window that owns a CQelDevTreeCtrl implements: the tap-and-hold (the context menu),
// which the tree reports to its first owner.

#include "framework/CommonControls.h"

class CTreeCtrlOwner {
 public:
  // A tap-and-hold at client point (x, y) on hItem, null when the point is on no item.
  virtual void OnTapAndHold(int x, int y, HTREEITEM hItem) = 0;

 protected:
  // Owners are never deleted through this interface.
  ~CTreeCtrlOwner() = default;
};
