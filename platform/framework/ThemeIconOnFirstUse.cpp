/*
 * Postpones the theme lookup until the icon is first used. The engine keeps only the name, and
 * every draw, size or null query goes through Looked. Looked runs QIcon::fromTheme once and
 * answers every later call from the cached result.
 */
#include "framework/ThemeIconOnFirstUse.h"

#include <QPainter>

namespace qel {

QIcon ThemeIconOnFirstUse::Make(const QString& name) {
  return QIcon(new ThemeIconOnFirstUse(name));  // the icon owns its engine
}

QIcon& ThemeIconOnFirstUse::Looked() {
  // A null result is cached as well, so a name the theme lacks is not looked up again.
  if (!icon_) {
    icon_ = QIcon::fromTheme(name_);
  }
  return *icon_;
}

void ThemeIconOnFirstUse::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
  Looked().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize ThemeIconOnFirstUse::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return Looked().actualSize(size, mode, state);
}

QPixmap ThemeIconOnFirstUse::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return Looked().pixmap(size, mode, state);
}

QPixmap ThemeIconOnFirstUse::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
  return Looked().pixmap(size, scale, mode, state);
}

QList<QSize> ThemeIconOnFirstUse::availableSizes(QIcon::Mode mode, QIcon::State state) {
  return Looked().availableSizes(mode, state);
}

QString ThemeIconOnFirstUse::key() const { return QStringLiteral("ThemeIconOnFirstUse"); }

QString ThemeIconOnFirstUse::iconName() { return name_; }

bool ThemeIconOnFirstUse::isNull() { return Looked().isNull(); }

// The copy carries the cached icon, if there is one, so a clone does not look it up again.
QIconEngine* ThemeIconOnFirstUse::clone() const { return new ThemeIconOnFirstUse(*this); }

}  // namespace qel
