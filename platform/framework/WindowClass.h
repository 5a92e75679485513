#pragma once
// Window classes and the search for windows by class, across the processes of the device.
//
// A class is registered per process (RegisterClassW). A top-level window created with a
// registered class is published for other processes (qel::PublishedWindow) for as long as it
// lives, so FindWindowW in another process finds it, and PostMessageW and SetForegroundWindow
// reach it through the handle found. Class names are compared without regard to case.

#include <string_view>

#include "framework/IconResources.h"
#include "framework/core/WinUser.h"

class CWnd;
class QWidget;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;
struct QelBrush;
using HBRUSH = QelBrush*;

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L

struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
};
using WNDCLASS = WNDCLASSW;

// Registers the class in this process: a nonzero atom, or 0 with ERROR_CLASS_ALREADY_EXISTS
// (or ERROR_INVALID_PARAMETER for a class without a name or window procedure).
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
// TRUE (filling lpWndClass, whose name then points at the registered name) when the class is
// registered in this process.
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);
// The framework's registration: TRUE at once when the class is already registered.
BOOL AfxRegisterClass(WNDCLASSW* lpWndClass);

// A top-level window of the class: first among this process's windows (with lpWindowName,
// only a window of that text), then, without lpWindowName, the window another process
// published for the class. Null when there is none.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// Brings the window (of this or another process) to the front and activates it.
BOOL SetForegroundWindow(HWND hWnd);
// The default window procedure of a class: nothing is left to do for a message here.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

namespace qel {

class WindowClasses {
 public:
  WindowClasses() = delete;
  static bool IsRegistered(std::u16string_view className);
  // Called once a window is created: a top-level window of a registered class gets the
  // class's icon and is published for other processes.
  static void OnWindowCreated(CWnd* window);
  // Called as a window is destroyed: it is no longer found from other processes.
  static void OnWindowDestroyed(QWidget* widget);
};

}  // namespace qel
