#pragma once
// The title the window manager shows on a window's frame, as it tells it (_NET_WM_VISIBLE_NAME):
// once it names a title the window set, the window manager has drawn the frame for that title
// (it writes the property just before it draws the title bar), which a picture of the screen then
// shows.

#include <QString>

class QWidget;

namespace qel::test {

// The window manager's name of the window's title; empty when it gave none (yet).
QString TitleShownByWindowManager(QWidget* window);

}  // namespace qel::test
