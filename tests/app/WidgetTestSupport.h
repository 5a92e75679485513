#pragma once
// Helpers of the application's window tests: the test process's one QApplication, a host
// window for controls, and a real event loop that runs until a condition holds.

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "GuiTestApplication.h"
#include "framework/Wnd.h"

namespace qel::test {

// The test process's QApplication (GuiTestApplication.h), made on first use.
inline QApplication& WidgetApplication() {
  EnsureGuiApplication();
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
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

// Polls the event loop until the next modal window is shown, then runs action on it once.
inline void WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(&WidgetApplication());  // owned by the application until it fires
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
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
