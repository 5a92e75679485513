#pragma once
// The program's tree: the framework's tree with the tap-and-hold gesture (a press held half a
// second, or a right click), reported to its first owner.

#include <memory>

#include "framework/TapAndHoldGesture.h"
#include "framework/TreeCtrl.h"

class CPtrListLean;
class CTreeCtrlOwner;

class CQelDevTreeCtrl : public CTreeCtrl {
 public:
  CQelDevTreeCtrl();
  ~CQelDevTreeCtrl() override;

  // Owners in the order they were added; only the first one hears tap-and-hold. The tree
  // does not own them.
  void AddOwner(CTreeCtrlOwner* pOwner);

 protected:
  // A press still being held reports nothing once the window is gone.
  void OnDestroy() override;

 private:
  int OwnerCount() const;
  // The tap at a press; rightClick is a tap-and-hold at once. Answers whether the tree's own
  // handling of the press is still to run.
  bool OnButtonDown(POINT point, bool rightClick);
  void OnTapAndHold(POINT point);

  std::unique_ptr<CPtrListLean> m_pOwners;
  qel::TapAndHoldGesture m_gesture;
};
