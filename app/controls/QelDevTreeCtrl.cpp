/*
 * Adds tap-and-hold to the framework tree by hooking its mouse messages in the constructor. A left
 * press selects the item under it, lets the tree handle the press as usual and starts the gesture,
 * whose Hold outcome reaches OnTapAndHold. Every move goes to the gesture, and a left release ends
 * it. A right press with at least one owner counts as a tap-and-hold at once, and the tree's own
 * handling is skipped. Owners live in a list made on the first AddOwner, and only the one at index
 * 0 is told.
 */
#include "app/controls/QelDevTreeCtrl.h"

#include "QelCommon/PtrListLean.h"
#include "app/controls/TreeCtrlOwner.h"

namespace {

constexpr int kOwnerCapacity = 4;

// Signed client coordinates, so a point left of or above the window stays negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CQelDevTreeCtrl::CQelDevTreeCtrl() {
  OnMessage(WM_LBUTTONDOWN, [this](WPARAM wParam, LPARAM lParam) {
    // OnButtonDown answers true for every left press, so the tree's default handling always runs
    // after the selection and the gesture start.
    return OnButtonDown(PointOf(lParam), false) ? DefWindowProc(WM_LBUTTONDOWN, wParam, lParam) : LRESULT{0};
  });
  OnMessage(WM_RBUTTONDOWN, [this](WPARAM wParam, LPARAM lParam) {
    // Without owners nobody hears tap-and-hold, so the tree's default right-click handling runs
    // instead.
    if (OwnerCount() == 0) {
      return DefWindowProc(WM_RBUTTONDOWN, wParam, lParam);
    }
    OnButtonDown(PointOf(lParam), true);
    return LRESULT{0};
  });
  OnMessage(WM_MOUSEMOVE, [this](WPARAM wParam, LPARAM lParam) {
    m_gesture.Move(PointOf(lParam));
    return DefWindowProc(WM_MOUSEMOVE, wParam, lParam);
  });
  OnMessage(WM_LBUTTONUP, [this](WPARAM wParam, LPARAM lParam) {
    m_gesture.End();
    return DefWindowProc(WM_LBUTTONUP, wParam, lParam);
  });
}

CQelDevTreeCtrl::~CQelDevTreeCtrl() = default;

void CQelDevTreeCtrl::OnDestroy() {
  m_gesture.Cancel();
  CTreeCtrl::OnDestroy();
}

void CQelDevTreeCtrl::AddOwner(CTreeCtrlOwner* pOwner) {
  // The list is made lazily; OwnerCount treats a missing list as zero owners.
  if (m_pOwners == nullptr) {
    m_pOwners = std::make_unique<CPtrListLean>(false, kOwnerCapacity, 0);
  }
  m_pOwners->Add(pOwner);
}

int CQelDevTreeCtrl::OwnerCount() const { return m_pOwners != nullptr ? m_pOwners->GetCount() : 0; }

bool CQelDevTreeCtrl::OnButtonDown(POINT point, bool rightClick) {
  // The press selects its item first, so the selection already matches the hit item when the owner
  // is told.
  if (HTREEITEM hit = HitTest(point)) {
    SelectItem(hit);
  }
  if (OwnerCount() == 0) {
    return true;
  }
  if (rightClick) {
    OnTapAndHold(point);
    return false;
  }
  // The tree handles the press at once (a branch opens, a drag may start); a hold then shows
  // the owner's menu as well.
  m_gesture.Begin(point, [this, point](qel::TapAndHoldGesture::Outcome outcome) {
    if (outcome == qel::TapAndHoldGesture::Outcome::Hold) {
      OnTapAndHold(point);
    }
  });
  return true;
}

void CQelDevTreeCtrl::OnTapAndHold(POINT point) {
  const HTREEITEM hit = HitTest(point);
  // A hold on empty space clears the selection, so the owner gets a null item and no leftover
  // selection.
  if (hit == nullptr) {
    SelectItem(nullptr);
  }
  // Only the first owner is told; the others are never called here.
  if (auto* first = m_pOwners != nullptr ? static_cast<CTreeCtrlOwner*>(m_pOwners->GetAt(0)) : nullptr) {
    first->OnTapAndHold(point.x, point.y, hit);
  }
}
