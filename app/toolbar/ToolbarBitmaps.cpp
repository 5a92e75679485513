#include "app/toolbar/ToolbarBitmaps.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolBar>

#include <map>

namespace {

// The icon theme's own ink, and its light counterpart for dark bars.
constexpr QRgb kDarkInk = 0x2e3436;
constexpr QRgb kLightInk = 0xeeeeec;
constexpr int kDisabledAlpha = 90;

std::map<UINT, qel::ToolbarBitmap>& Table() {
  static std::map<UINT, qel::ToolbarBitmap> table;
  return table;
}

// The images drawn so far, by bitmap id: every window that shows a toolbar loads its strips,
// and drawing them from their files each time is most of a toolbar's cost. The cache belongs
// to the application object, so that its pixmaps go while the application still stands.
class DrawnImages : public QObject {
 public:
  explicit DrawnImages(QObject* application) : QObject(application) {}
  std::map<UINT, std::vector<QIcon>> images;
};

DrawnImages* Drawn() {
  static QPointer<DrawnImages> drawn;
  if (drawn == nullptr && QCoreApplication::instance() != nullptr) {
    drawn = new DrawnImages(QCoreApplication::instance());  // owned by the application
  }
  return drawn;
}

}  // namespace

void qel::ToolbarBitmaps::Register(UINT id, ToolbarBitmap bitmap) {
  Table()[id] = std::move(bitmap);
  if (DrawnImages* drawn = Drawn()) {
    drawn->images.erase(id);
  }
}

const qel::ToolbarBitmap* qel::ToolbarBitmaps::Find(UINT id) {
  const auto it = Table().find(id);
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<QIcon> qel::ToolbarBitmaps::Load(UINT id) {
  std::vector<QIcon> images;
  const ToolbarBitmap* bitmap = Find(id);
  if (bitmap == nullptr) {
    return images;
  }
  DrawnImages* drawn = Drawn();
  if (drawn != nullptr) {
    const auto known = drawn->images.find(id);
    if (known != drawn->images.end()) {
      return known->second;
    }
  }
  for (const QString& file : bitmap->imageFiles) {
    const QPixmap pixmap = Render(file, bitmap->imageSize, bitmap->style);
    images.push_back(pixmap.isNull() ? QIcon() : QIcon(pixmap));
  }
  if (drawn != nullptr) {
    drawn->images[id] = images;
  }
  return images;
}

QColor qel::ToolbarBitmaps::ColorOf(ToolbarImageStyle style) {
  switch (style) {
    case ToolbarImageStyle::kNormal:
      return QColor(kDarkInk);
    case ToolbarImageStyle::kDisabled: {
      QColor faded(kDarkInk);
      faded.setAlpha(kDisabledAlpha);
      return faded;
    }
    case ToolbarImageStyle::kDark:
      return QColor(kLightInk);
    case ToolbarImageStyle::kDarkDisabled: {
      QColor faded(kLightInk);
      faded.setAlpha(kDisabledAlpha);
      return faded;
    }
  }
  return QColor(kDarkInk);
}

QPixmap qel::ToolbarBitmaps::Render(const QString& file, int size, ToolbarImageStyle style) {
  QSvgRenderer renderer(file);
  if (!renderer.isValid() || size <= 0) {
    return {};
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // The drawing's coverage, painted over in the style's colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), ColorOf(style));
  painter.end();
  return QPixmap::fromImage(image);
}

void qel::ToolbarBitmaps::PaintBarFor(UINT id, QToolBar* bar) {
  const ToolbarBitmap* bitmap = Find(id);
  if (bar == nullptr || bitmap == nullptr ||
      (bitmap->style != ToolbarImageStyle::kDark && bitmap->style != ToolbarImageStyle::kDarkDisabled)) {
    return;
  }
  static const QColor kDarkBar(0x30, 0x30, 0x30);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, kDarkBar);
  palette.setColor(QPalette::Button, kDarkBar);
  palette.setColor(QPalette::WindowText, ColorOf(ToolbarImageStyle::kDark));
  palette.setColor(QPalette::ButtonText, ColorOf(ToolbarImageStyle::kDark));
  bar->setPalette(palette);
  bar->setAutoFillBackground(true);
}
