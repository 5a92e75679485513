#pragma once
// Helpers of the application's window tests: the test process's one QApplication (offscreen
// unless told otherwise), a host window for controls, and a real event loop that runs until a
// condition holds.

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "framework/Wnd.h"

namespace qel::test {

// Made on first use; the test environment ends it after the last test, before static
// destruction (ending it then crashes inside Qt).
inline std::unique_ptr<QApplication>& WidgetApplicationHolder() {
  static std::unique_ptr<QApplication> app;
  return app;
}

inline QApplication& WidgetApplication() {
  std::unique_ptr<QApplication>& app = WidgetApplicationHolder();
  if (app == nullptr) {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  return *app;
}

// Runs a real event loop until done() holds or the time is up; answers done().
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
  if (done()) {
    return true;
  }
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
    }
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return done();
}

// A shown, active top-level window whose wrapper is the parent of the controls under test.
class HostWindow : public CWnd {
 public:
  explicit HostWindow(int width = 320, int height = 240) {
    WidgetApplication();
    Create(nullptr, u"Hôte", WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0);
    GetWidget()->show();
    QApplication::setActiveWindow(GetWidget());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(GetWidget());
  }
  ~HostWindow() override { DestroyWindow(); }
};

}  // namespace qel::test
