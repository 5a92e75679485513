#pragma once
// A control's notification to its parent window: WM_NOTIFY sent to the window wrapper of the
// nearest ancestor widget that has one, with the control's handle and id filled into the
// header, as the device's common controls notify the dialog that holds them.

#include "framework/CommonControls.h"

class QWidget;

namespace qel {

// The parent window's answer; 0 when no ancestor has a window wrapper.
LRESULT SendNotifyToParent(QWidget* control, NMHDR& header);

}  // namespace qel
