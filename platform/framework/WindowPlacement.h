#pragma once
// A top-level window's place on the desktop, kept between runs as a text ("left,top,width,height"
// of its normal geometry) and put back where the screens of the new run can show it: a window
// whose title strip no screen shows any more (a screen was removed or the resolution shrank)
// comes back in the middle of the primary screen, no larger than that screen.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace qel {

class WindowPlacement {
 public:
  // The window's normal geometry as stored text.
  static QString Save(const QWidget& window);
  // Gives the window the stored place, moved onto the screens of this run; false (the window
  // untouched) when the text is not a placement.
  static bool Restore(QWidget& window, const QString& text);

  static QString ToText(const QRect& geometry);
  // A placement with a positive size; nothing for any other text.
  static std::optional<QRect> FromText(const QString& text);
  // The stored geometry where the screens (their available areas; the primary one given
  // apart) can show it.
  static QRect OnScreens(const QRect& stored, const QList<QRect>& screens, const QRect& primary);
};

}  // namespace qel
