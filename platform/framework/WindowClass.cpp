/*
 * Keeps this process's window classes in a map keyed by the case-folded name, so registering and
 * finding ignore case. FindWindowW searches this process's top-level windows first and only then
 * asks RemoteWindow. SetForegroundWindow sends a request to a remote handle or raises a local
 * window. A created top-level window of a registered class takes the class icon and is published
 * through PublishedWindow. OnWindowDestroyed withdraws it.
 */
#include "framework/WindowClass.h"

#include <QApplication>
#include <QWidget>

#include <map>
#include <memory>

#include "framework/PublishedWindow.h"
#include "framework/RemoteWindow.h"
#include "framework/WindowFunctions.h"
#include "framework/Wnd.h"
#include "wince/WideQString.h"

namespace {

struct RegisteredClass {
  WNDCLASSW wndClass;
  // Owns the name's characters, so the stored WNDCLASSW's name pointer stays valid after the
  // caller's string is gone.
  std::u16string name;
  ATOM atom;
};

// Folding makes "MyClass" and "MYCLASS" the same key.
QString FoldedName(std::u16string_view name) {
  return qel::WideToQString(name).toCaseFolded();
}

std::map<QString, std::unique_ptr<RegisteredClass>>& Classes() {
  static std::map<QString, std::unique_ptr<RegisteredClass>> classes;
  return classes;
}

const RegisteredClass* FindClass(std::u16string_view name) {
  const auto it = Classes().find(FoldedName(name));
  return it != Classes().end() ? it->second.get() : nullptr;
}

// Null becomes an empty view, which finds no class.
std::u16string_view View(LPCWSTR text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

HWND FindLocalWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  if (QApplication::instance() == nullptr) {
    return nullptr;
  }
  const QString className = lpClassName != nullptr ? FoldedName(lpClassName) : QString();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    CWnd* window = CWnd::FromWidget(widget);
    if (window == nullptr || window->GetSafeHwnd() == nullptr) {
      continue;  // no window of ours, or one being destroyed
    }
    // A class name that differs only in case still matches.
    if (lpClassName != nullptr && window->GetWindowClassName().ToQString().toCaseFolded() != className) {
      continue;
    }
    // The title must match exactly, case included.
    if (lpWindowName != nullptr && widget->windowTitle() != qel::WideToQString(lpWindowName)) {
      continue;
    }
    return window->GetSafeHwnd();
  }
  return nullptr;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || *lpWndClass->lpszClassName == 0 ||
      lpWndClass->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A duplicate is refused whatever its case.
  if (FindClass(lpWndClass->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms only count up and are not reused after UnregisterClassW.
  static ATOM nextAtom = 0xC000;  // where the device's registered atoms begin
  auto registered = std::make_unique<RegisteredClass>();
  registered->wndClass = *lpWndClass;
  registered->name = lpWndClass->lpszClassName;
  // The pointer now points at the stored copy, not at the caller's string.
  registered->wndClass.lpszClassName = registered->name.c_str();
  registered->wndClass.lpszMenuName = nullptr;  // not kept: the program gives none
  registered->atom = nextAtom++;
  const ATOM atom = registered->atom;
  // The key is folded, but the stored name keeps the caller's case; GetClassInfoW returns it and
  // Publish uses it.
  Classes()[FoldedName(registered->name)] = std::move(registered);
  return atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE /*hInstance*/) {
  // A null name and an unknown one both give ERROR_CLASS_DOES_NOT_EXIST.
  if (lpClassName == nullptr || Classes().erase(FoldedName(lpClassName)) == 0) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE /*hInstance*/, LPCWSTR lpClassName, WNDCLASSW* lpWndClass) {
  const RegisteredClass* registered = lpClassName != nullptr ? FindClass(lpClassName) : nullptr;
  if (registered == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (lpWndClass != nullptr) {
    *lpWndClass = registered->wndClass;
  }
  return TRUE;
}

BOOL AfxRegisterClass(WNDCLASSW* lpWndClass) {
  // An existing registration gives TRUE without comparing the rest of the class.
  if (lpWndClass != nullptr && GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, nullptr)) {
    return TRUE;
  }
  return RegisterClassW(lpWndClass) != 0;
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  if (HWND local = FindLocalWindow(lpClassName, lpWindowName)) {
    return local;
  }
  // Other processes are searched by class alone, so a title or a null class ends the search here.
  if (lpClassName == nullptr || lpWindowName != nullptr) {
    return nullptr;
  }
  return qel::RemoteWindow::Find(lpClassName);
}

BOOL SetForegroundWindow(HWND hWnd) {
  if (qel::RemoteWindow::IsRemote(hWnd)) {
    qel::WindowRequest request;
    request.kind = qel::WindowRequest::kSetForeground;
    return qel::RemoteWindow::Send(hWnd, request);
  }
  QWidget* widget = qel::WidgetFromHandle(hWnd);
  if (widget == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  QWidget* window = widget->window();
  if (window->isMinimized()) {
    window->showNormal();
  }
  window->raise();
  window->activateWindow();
  return TRUE;
}

LRESULT DefWindowProcW(HWND /*hWnd*/, UINT /*Msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

namespace qel {

bool WindowClasses::IsRegistered(std::u16string_view className) { return FindClass(className) != nullptr; }

void WindowClasses::OnWindowCreated(CWnd* window) {
  QWidget* widget = window != nullptr ? window->GetWidget() : nullptr;
  // Child widgets are skipped; only top-level windows take the icon and are published.
  if (widget == nullptr || !widget->isWindow()) {
    return;
  }
  const RegisteredClass* registered = FindClass(View(window->GetWindowClassName()));
  if (registered == nullptr) {
    return;
  }
  if (registered->wndClass.hIcon != nullptr) {
    widget->setWindowIcon(IconResources::FromHandle(registered->wndClass.hIcon));
  }
  PublishedWindow::Publish(widget, registered->name);
}

void WindowClasses::OnWindowDestroyed(QWidget* widget) { PublishedWindow::Withdraw(widget); }

}  // namespace qel
