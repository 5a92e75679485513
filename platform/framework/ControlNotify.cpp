/*
 * Sends a control's WM_NOTIFY to the nearest ancestor widget that has a window wrapper, after
 * filling the header with the control's handle and id.
 */
#include "framework/ControlNotify.h"

#include <QWidget>

#include "framework/WindowFunctions.h"
#include "framework/WindowResources.h"
#include "framework/Wnd.h"

LRESULT qel::SendNotifyToParent(QWidget* control, NMHDR& header) {
  if (control == nullptr) {
    return 0;
  }
  header.hwndFrom = ToHandle(control);
  header.idFrom = static_cast<UINT_PTR>(ControlId(control));
  // Ancestors without a wrapper are skipped, and only the first wrapper found answers.
  for (QWidget* widget = control->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (CWnd* parent = CWnd::FromWidget(widget)) {
      return parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
  }
  return 0;
}
