/*
 * Feeds the device layer from the running application. The primary screen's logical resolution is
 * rounded to whole pixels per inch. Fourteen palette colours are then passed together in one
 * SetSysColors call.
 */
#include "framework/DeviceScreen.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>

#include <vector>

#include "framework/core/WinUser.h"
#include "wince/Display.h"

namespace {

COLORREF ToColorRef(const QColor& color) {
  // Only the red, green and blue channels are kept; alpha is dropped.
  return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()), static_cast<BYTE>(color.blue()));
}

}  // namespace

void qel::DeviceScreen::Apply() {
  // Without a primary screen the resolution stays as it was, but the colours are still set.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Adding 0.5 before truncating rounds the value, so 95.9 logical dots become 96.
    SetScreenPixelsPerInch(static_cast<int>(screen->logicalDotsPerInchX() + 0.5),
                           static_cast<int>(screen->logicalDotsPerInchY() + 0.5));
  }
  const QPalette palette = QApplication::palette();
  // Lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
  const bool darkDesktop = palette.color(QPalette::Window).lightness() < 128;
  const QColor caption = darkDesktop ? QColor(0xC0, 0xC0, 0xC0) : palette.color(QPalette::Highlight);
  const std::vector<std::pair<int, QColor>> colours = {
      {COLOR_BACKGROUND, palette.color(QPalette::Window)},
      {COLOR_ACTIVECAPTION, caption},
      {COLOR_MENU, palette.color(QPalette::Window)},
      {COLOR_WINDOW, palette.color(QPalette::Base)},
      {COLOR_MENUTEXT, palette.color(QPalette::WindowText)},
      {COLOR_WINDOWTEXT, palette.color(QPalette::Text)},
      {COLOR_CAPTIONTEXT, palette.color(QPalette::HighlightedText)},
      {COLOR_HIGHLIGHT, palette.color(QPalette::Highlight)},
      {COLOR_HIGHLIGHTTEXT, palette.color(QPalette::HighlightedText)},
      {COLOR_BTNFACE, palette.color(QPalette::Button)},
      {COLOR_BTNSHADOW, palette.color(QPalette::Dark)},
      {COLOR_GRAYTEXT, palette.color(QPalette::Disabled, QPalette::Text)},
      {COLOR_BTNTEXT, palette.color(QPalette::ButtonText)},
      {COLOR_BTNHIGHLIGHT, palette.color(QPalette::Light)},
  };
  // The pairs are split into two parallel arrays because SetSysColors takes element ids and
  // colours as separate arrays of equal length.
  std::vector<int> elements;
  std::vector<COLORREF> values;
  for (const auto& [element, colour] : colours) {
    elements.push_back(element);
    values.push_back(ToColorRef(colour));
  }
  SetSysColors(static_cast<int>(elements.size()), elements.data(), values.data());
}
