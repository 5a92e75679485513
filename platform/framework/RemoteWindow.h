#pragma once
// Windows of other processes, as this process sees them: a handle for a window another
// process published (qel::PublishedWindow) and the requests sent to it. A remote handle is
// the address of an entry of a table that lives as long as the process, so it never names
// a widget of this process; PostMessageW and SetForegroundWindow send it through the
// window's local socket and wait for the window's answer.

#include <string_view>

#include "framework/WindowRequest.h"
#include "framework/core/WinUser.h"

namespace qel {

class RemoteWindow {
 public:
  RemoteWindow() = delete;

  // The handle of the window another process publishes under the name, when it answers;
  // null otherwise. One name always gives the same handle.
  static HWND Find(std::u16string_view name);
  static bool IsRemote(HWND hWnd);
  // Sends the request; TRUE when the window accepted it. FALSE with the last error
  // ERROR_INVALID_WINDOW_HANDLE when the window is gone, ERROR_ACCESS_DENIED when it refused.
  static BOOL Send(HWND hWnd, const WindowRequest& request);
};

}  // namespace qel
