#pragma once
// A window message carried through Qt's event queue: what PostMessage puts on the queue of
// the window's widget, and what the window wrapper hands to its WindowProc.

#include <QEvent>

#include "framework/core/WinUser.h"

namespace qel {

class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
      : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

  static QEvent::Type EventType();

  UINT Message() const { return m_message; }
  WPARAM WParam() const { return m_wParam; }
  LPARAM LParam() const { return m_lParam; }

 private:
  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
};

}  // namespace qel
