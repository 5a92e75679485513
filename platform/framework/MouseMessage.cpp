/*
 * Builds a mouse message's wParam from the event's buttons and modifiers, and its lParam from a
 * client point.
 */
#include "framework/MouseMessage.h"

#include <QMouseEvent>

#include "framework/CommonControls.h"

namespace qel {

WPARAM MouseKeysOf(const QMouseEvent* event) {
  WPARAM keys = 0;
  if (event->buttons() & Qt::LeftButton) {
    keys |= MK_LBUTTON;
  }
  if (event->buttons() & Qt::RightButton) {
    keys |= MK_RBUTTON;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    keys |= MK_SHIFT;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    keys |= MK_CONTROL;
  }
  return keys;
}

LPARAM MousePointParam(const QPoint& client) {
  // Each coordinate goes through short to keep its sign in 16 bits: x = -5 becomes 0xFFFB in the
  // low word.
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(client.x())), static_cast<WORD>(static_cast<short>(client.y())));
}

}  // namespace qel
