#pragma once
// The message box on screen: a modal QMessageBox with the device's button sets in French,
// its icons, the default button of the flags, and Escape or closing only where the device
// allows it. Installed as the presenter of MessageBoxW by the application object.

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

namespace qel {

class WidgetMessageBox {
 public:
  static void Install();
  static int Show(HWND owner, const CString& text, const CString& caption, UINT uType);
};

}  // namespace qel
