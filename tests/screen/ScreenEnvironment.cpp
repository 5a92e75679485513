#include "ScreenEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "GuiTestApplication.h"
#include "VirtualDisplay.h"

namespace qel::test {

namespace {

struct Screen {
  QTemporaryDir runtime;  // the program's runtime folder (its window-class server)
  std::unique_ptr<VirtualDisplay> display;
  QString unavailable = QStringLiteral("the screen was not started");
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

class ScreenEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Screen& screen = TheScreen();
    screen.unavailable = VirtualDisplay::Unavailable();
    if (!screen.unavailable.isEmpty()) {
      return;
    }
    screen.display = std::make_unique<VirtualDisplay>();
    if (!screen.display->Running()) {
      screen.unavailable = QStringLiteral("the virtual screen or its window manager did not start");
      return;
    }
    QFile::setPermissions(screen.runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(screen.runtime.path()));
    qputenv("DISPLAY", screen.display->Name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
  }

  // The application goes before its screen.
  void TearDown() override {
    GuiApplicationHolder().reset();
    TheScreen().display.reset();
  }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);  // gtest owns it

}  // namespace

QString ScreenUnavailable() { return TheScreen().unavailable; }

}  // namespace qel::test
