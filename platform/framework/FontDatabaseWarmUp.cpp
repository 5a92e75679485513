#include "framework/FontDatabaseWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

namespace qel {

FontDatabaseWarmUp::FontDatabaseWarmUp()
    : worker_([] {
        // Reads the font configuration and every font's description once for all threads.
        (void)QFontDatabase::families();
        // Finds the font file of the application's font.
        (void)QFontMetrics(QGuiApplication::font()).height();
      }) {}

}  // namespace qel
