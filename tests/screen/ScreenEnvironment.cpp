#include "ScreenEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "GuiTestApplication.h"
#include "VirtualDisplay.h"
#include "support/EventLoopWait.h"

namespace qel::test {

namespace {

constexpr int kPictureWaitMs = 10000;  // for a window to be shown before its picture is taken
constexpr int kStayOpenMs = 60000;     // a window a test forgot is closed after this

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

std::string TestNameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void WhenOpened(QWidget* below, std::function<void(QWidget*)> action) {
  WhenShown(
      [below]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == below || !modal->isVisible()) {
          return nullptr;
        }
        if (!modal->isActiveWindow()) {
          // As the user clicks a window the window manager left inactive (a busy one now and
          // then does): asked again at each poll until it is the active one.
          modal->activateWindow();
          return nullptr;
        }
        return modal;
      },
      [action = std::move(action)](QWidget* window) {
        QTimer::singleShot(kStayOpenMs, window, [window] { window->close(); });
        action(window);
      });
}

void Photograph(QWidget* window, const QString& file) {
  // The checks of a test read the widgets, not the screen: a window the window manager has not
  // shown yet (now and then on a busy machine) costs only its picture.
  if (!QTest::qWaitForWindowExposed(window, kPictureWaitMs)) {
    std::fprintf(stderr, "%s: not shown on the screen in time; no picture taken\n", qPrintable(file));
    return;
  }
  // The frame as the window manager drew it, asked of the native window: the widget keeps the
  // frame it was first told of, none when that came before the window manager framed it (now and
  // then on a busy machine), and never asks again. A frame that does not come in time costs only
  // the frame in the picture, never the wait of the whole test.
  QWindow* native = window->windowHandle();
  RunLoopUntil([native] { return !native->frameMargins().isNull(); }, kPictureWaitMs);
  const QRect frame = native->frameGeometry();
  const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  EXPECT_TRUE(shot.save(file));
}

}  // namespace qel::test
