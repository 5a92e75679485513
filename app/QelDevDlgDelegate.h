#pragma once
// The one operation a dialog of the program passes on to an optional delegate given when it is
// constructed. No dialog of the program gives one: without a delegate the answer is 0.

#include "framework/core/WinUser.h"

class CQelDevDlgDelegate {
 public:
  virtual LRESULT OnForward(WPARAM wParam, LPARAM lParam) = 0;

 protected:
  // Delegates are never deleted through this interface.
  ~CQelDevDlgDelegate() = default;
};
