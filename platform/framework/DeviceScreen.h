#pragma once
// Tells the device layer about the screen the windows are shown on: its resolution (what
// GetDeviceCaps answers) and the system colours taken from the desktop's palette (what
// GetSysColor answers). On a dark desktop the active-caption colour is a light grey, the
// device's cue for the dark toolbar images.

namespace qel {

class DeviceScreen {
 public:
  // Needs the QApplication; the application's start-up calls it.
  static void Apply();
};

}  // namespace qel
