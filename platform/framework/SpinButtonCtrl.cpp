/*
 * Forwards the wrapper's range and position calls to the UpDownControl widget, found by
 * dynamic_cast. When no such control is bound, the setters do nothing and the getters report the
 * control's default range or a position of 0.
 */
#include "framework/SpinButtonCtrl.h"

#include "framework/UpDownControl.h"

CSpinButtonCtrl::CSpinButtonCtrl() = default;

CSpinButtonCtrl::~CSpinButtonCtrl() = default;

qel::UpDownControl* CSpinButtonCtrl::GetUpDownControl() const {
  return dynamic_cast<qel::UpDownControl*>(GetWidget());
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
  if (qel::UpDownControl* control = GetUpDownControl()) {
    control->SetRange(nLower, nUpper);
  }
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const {
  const qel::UpDownControl* control = GetUpDownControl();
  nLower = control != nullptr ? control->Lower() : qel::UpDownControl::kDefaultLower;
  nUpper = control != nullptr ? control->Upper() : qel::UpDownControl::kDefaultUpper;
}

int CSpinButtonCtrl::SetPos32(int nPos) {
  qel::UpDownControl* control = GetUpDownControl();
  if (control == nullptr) {
    // An unbound control returns 0 as the previous position.
    return 0;
  }
  // The position is read before it is set, so the caller gets the old value.
  const int previous = control->Position();
  control->SetPosition(nPos);
  return previous;
}

int CSpinButtonCtrl::GetPos32() const {
  const qel::UpDownControl* control = GetUpDownControl();
  return control != nullptr ? control->Position() : 0;
}
