#pragma once
// The toolbar bitmaps by resource id: each is an image strip (icon files of the program's
// resources, in image order) drawn at one size in one style. The icons are one-coloured
// drawings; a style paints them dark for a light bar, light for a dark bar, and faded for
// disabled buttons. Drawing needs the QApplication.

#include <QIcon>
#include <QString>

#include <vector>

#include "wince/WinCETypes.h"

class QColor;
class QPixmap;
class QToolBar;

namespace qel {

enum class ToolbarImageStyle { kNormal, kDisabled, kDark, kDarkDisabled };

struct ToolbarBitmap {
  std::vector<QString> imageFiles;  // resource paths, e.g. ":/qel/icons/go-next-symbolic.svg"
  int imageSize = 16;
  ToolbarImageStyle style = ToolbarImageStyle::kNormal;
};

class ToolbarBitmaps {
 public:
  static void Register(UINT id, ToolbarBitmap bitmap);
  // Null for an id never registered.
  static const ToolbarBitmap* Find(UINT id);
  // The bitmap's images in order, each image size by image size; empty for an unknown id. An
  // image whose file cannot be drawn stays in its place as a null icon.
  static std::vector<QIcon> Load(UINT id);

  // One icon file drawn at that size in that style; a null pixmap when it cannot be read.
  static QPixmap Render(const QString& file, int size, ToolbarImageStyle style);
  static QColor ColorOf(ToolbarImageStyle style);

  // The dark images are light drawings: the device drew such a bar in its dark caption colour.
  // Here the bar is painted dark itself (its texts light), so they stand out whatever the
  // desktop's colours. Nothing for a bitmap of a light style or one never registered.
  static void PaintBarFor(UINT id, QToolBar* bar);
};

}  // namespace qel
