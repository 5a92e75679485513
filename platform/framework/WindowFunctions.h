#pragma once
// The device's window functions on window handles, for callers that hold an HWND rather
// than a window wrapper. A handle is the address of a live widget; a handle of a window that
// is gone is refused (ERROR_INVALID_WINDOW_HANDLE), never followed. A handle that FindWindowW
// gave for a window of another process is sent there (qel::RemoteWindow).

#include "framework/core/WinUser.h"

class QWidget;

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
HWND GetActiveWindow();
// The window's parent widget (for a dialog, its owner); null for a top-level window.
HWND GetParent(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void* lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// Ends the application's message loop with the exit code.
void PostQuitMessage(int nExitCode);

namespace qel {

HWND ToHandle(const QWidget* widget);
// The live widget behind a handle; null when the handle names no widget (any more).
QWidget* WidgetFromHandle(HWND hWnd);

}  // namespace qel
