#pragma once
// The framework's own single-instance test, made before the application's InitInstance: a
// program holds a named mutex named after its module path (every backslash a slash). A start
// that finds the mutex already there looks for the running instance's main window, up to 40
// times 250 ms apart; when it finds it, it brings that window to the front and the new
// process ends with exit code -1 before any of the program's own start-up runs. When it finds
// none, the start goes on.
//
// The running instance's main window is findable once the message loop runs: the application
// publishes it under the mutex's name (qel::PublishedWindow), for this device only.

#include <string>

class CWnd;

namespace qel {

class SingleInstance {
 public:
  static constexpr int kLookups = 40;
  static constexpr int kLookupPauseMs = 250;

  SingleInstance() = delete;

  // True when the start goes on; false when another instance of the program was brought to
  // the front and this one must end. The mutex stays held until the process ends.
  static bool Claim();
  // Makes the main window the one a later start of the program brings to the front.
  static void PublishMainWindow(CWnd* mainWindow);
  // The module path with every backslash replaced by a slash.
  static std::u16string InstanceName();
};

}  // namespace qel
