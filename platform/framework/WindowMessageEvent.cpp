/*
 * Registers one custom Qt event type on first use, then reuses it.
 */
#include "framework/WindowMessageEvent.h"

QEvent::Type qel::WindowMessageEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
