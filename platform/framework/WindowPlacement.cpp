/*
 * Turns a window's normal geometry into "x,y,width,height" text and back. On restore it keeps the
 * stored rectangle when any screen shows enough of its title strip, else centres it on the primary
 * screen. Restore parses first, gathers each screen's available area and then calls OnScreens;
 * without a primary screen the stored rectangle is used unchanged.
 */
#include "framework/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

// How much of the window's top strip (where its title bar is) a screen must show for the
// user to take the window and move it.
constexpr int kGripHeight = 24;
constexpr int kGripWidth = 64;

// Shown means a screen covers at least 64 pixels of the strip's width (or all of a narrower
// window) and 12 of its 24 rows; a window at y=-20 on a screen starting at y=0 shows 4 rows and
// fails.
bool ShowsTitleStrip(const QRect& window, const QRect& screen) {
  const QRect strip(window.left(), window.top(), window.width(), kGripHeight);
  const QRect shown = strip.intersected(screen);
  return shown.width() >= std::min(kGripWidth, window.width()) && shown.height() >= kGripHeight / 2;
}

}  // namespace

QString qel::WindowPlacement::ToText(const QRect& geometry) {
  return QStringLiteral("%1,%2,%3,%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
}

std::optional<QRect> qel::WindowPlacement::FromText(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) {
    return std::nullopt;
  }
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) {
      return std::nullopt;
    }
  }
  // Zero or negative sizes are refused, so "10,10,0,50" gives nothing.
  if (values[2] <= 0 || values[3] <= 0) {
    return std::nullopt;
  }
  return QRect(values[0], values[1], values[2], values[3]);
}

QRect qel::WindowPlacement::OnScreens(const QRect& stored, const QList<QRect>& screens, const QRect& primary) {
  for (const QRect& screen : screens) {
    if (ShowsTitleStrip(stored, screen)) {
      return stored;
    }
  }
  // Each dimension is clipped to the primary screen: 1600x900 on a 1280x1024 primary becomes
  // 1280x900, then centred.
  QRect placed(QPoint(0, 0), stored.size().boundedTo(primary.size()));
  placed.moveCenter(primary.center());
  return placed;
}

QString qel::WindowPlacement::Save(const QWidget& window) { return ToText(window.normalGeometry()); }

bool qel::WindowPlacement::Restore(QWidget& window, const QString& text) {
  const std::optional<QRect> stored = FromText(text);
  if (!stored) {
    return false;
  }
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back(screen->availableGeometry());
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  window.setGeometry(primary != nullptr ? OnScreens(*stored, screens, primary->availableGeometry()) : *stored);
  return true;
}
