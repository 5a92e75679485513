#pragma once
// The parameters of a mouse message made from a Qt mouse event: what the list and the tree
// send their wrappers when they are pressed, moved over or released.

#include <QPoint>

#include "framework/core/WinUser.h"

class QMouseEvent;

namespace qel {

// wParam of a mouse message: the MK_* buttons and keys held while the event happened.
WPARAM MouseKeysOf(const QMouseEvent* event);

// lParam of a mouse message: the point in client coordinates, each as a signed 16-bit word.
LPARAM MousePointParam(const QPoint& client);

}  // namespace qel
