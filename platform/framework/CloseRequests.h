#pragma once
// Close requests from the system: SIGTERM, SIGINT and SIGHUP close the program as the
// device's system closed it, through its windows, so that everything runs as when the user
// closes the main window (the stop line is written, the databases are closed). Each request
// closes the topmost modal window when one is open (a message box as by Escape, where it may
// be closed), then every modal window that is open or opened after it, then the main window
// (WM_CLOSE): the program ends also when a dialog or a box was open. A request that comes before
// there is a main window closes it as soon as the message loop runs.

namespace qel {

class CloseRequests {
 public:
  CloseRequests() = delete;

  // Once, after the QApplication is made: the signals are taken from then on.
  static void Install();
  // What a signal does; the message loop calls it.
  static void Request();
  // The application's message loop starts: a request that found no main window is served.
  static void OnMessageLoopStart();
};

}  // namespace qel
