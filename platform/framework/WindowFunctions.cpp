/*
 * Implements the device's window functions on HWND values by treating a handle as a widget's
 * address, looked up among Qt's live widgets before any widget is touched. PostMessageW sends a
 * handle that RemoteWindow reports as remote to that window's process as a WindowRequest. A local
 * post goes through Qt's event queue as a WindowMessageEvent, which the window's CWnd hook later
 * hands to WindowProc. SendMessageW, SetTimer and KillTimer reach the widget's CWnd wrapper and
 * answer 0 or FALSE when it has none.
 */
#include "framework/WindowFunctions.h"

#include <QApplication>
#include <QWidget>

#include "framework/RemoteWindow.h"
#include "framework/Wnd.h"
#include "framework/WindowMessageEvent.h"

// The handle is only the widget's address, so it must go through WidgetFromHandle before use; a
// null widget gives a null handle.
HWND qel::ToHandle(const QWidget* widget) {
  return reinterpret_cast<HWND>(const_cast<QWidget*>(widget));
}

QWidget* qel::WidgetFromHandle(HWND hWnd) {
  if (hWnd == nullptr) {
    return nullptr;
  }
  // Compared by address only: a handle is never dereferenced before it is found alive.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (ToHandle(widget) == hWnd) {
      return widget;
    }
  }
  return nullptr;
}

namespace {

// Sets the last error only on failure; callers then return their own failure value.
QWidget* LiveWidget(HWND hWnd) {
  QWidget* widget = qel::WidgetFromHandle(hWnd);
  if (widget == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return widget;
}

}  // namespace

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The remote check comes first, because a remote handle names no local widget and LiveWidget
  // would refuse it.
  if (qel::RemoteWindow::IsRemote(hWnd)) {
    qel::WindowRequest request;
    request.kind = qel::WindowRequest::kPostMessage;
    request.message = Msg;
    request.wParam = wParam;
    request.lParam = lParam;
    return qel::RemoteWindow::Send(hWnd, request);
  }
  QWidget* widget = LiveWidget(hWnd);
  if (widget == nullptr) {
    return FALSE;
  }
  QCoreApplication::postEvent(widget, new qel::WindowMessageEvent(Msg, wParam, lParam));
  return TRUE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = LiveWidget(hWnd);
  CWnd* wnd = CWnd::FromWidget(widget);
  return wnd == nullptr ? 0 : wnd->SendMessage(Msg, wParam, lParam);
}

BOOL IsWindow(HWND hWnd) { return qel::WidgetFromHandle(hWnd) != nullptr; }

HWND GetActiveWindow() { return qel::ToHandle(QApplication::activeWindow()); }

HWND GetParent(HWND hWnd) {
  QWidget* widget = LiveWidget(hWnd);
  return widget == nullptr ? nullptr : qel::ToHandle(widget->parentWidget());
}

BOOL IsWindowVisible(HWND hWnd) {
  QWidget* widget = LiveWidget(hWnd);
  return widget != nullptr && widget->isVisible();
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void* lpTimerFunc) {
  CWnd* wnd = CWnd::FromWidget(LiveWidget(hWnd));
  return wnd == nullptr ? 0 : wnd->SetTimer(nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  CWnd* wnd = CWnd::FromWidget(LiveWidget(hWnd));
  return wnd != nullptr && wnd->KillTimer(uIDEvent);
}

void PostQuitMessage(int nExitCode) { QCoreApplication::exit(nExitCode); }
