#pragma once
// An icon of the desktop's icon theme that is looked up in the theme when it is first drawn,
// measured or asked whether it exists, not when it is made: a lookup walks the theme's folders,
// and the menus' icons, made with the main window, are drawn only when a menu opens. Once looked
// up it is the icon QIcon::fromTheme gives, a null one when the theme lacks it.

#include <QIcon>
#include <QIconEngine>
#include <optional>
#include <utility>

namespace qel {

class ThemeIconOnFirstUse : public QIconEngine {
 public:
  explicit ThemeIconOnFirstUse(QString name) : name_(std::move(name)) {}

  // The icon of that name, looked up on its first use.
  static QIcon Make(const QString& name);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString key() const override;
  QString iconName() override;
  bool isNull() override;
  QIconEngine* clone() const override;

 private:
  QIcon& Looked();

  QString name_;
  std::optional<QIcon> icon_;
};

}  // namespace qel
