#pragma once
// Helpers of the framework's tests: the one QApplication of the test process (offscreen),
// and actions run on the next modal window or popup menu once the event loop shows it.

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>

namespace qel::test {

// The test process's application, made on first use (offscreen unless told otherwise) and
// ended by the test environment once every test has run, before static destruction.
inline std::unique_ptr<QApplication>& ApplicationHolder() {
  static std::unique_ptr<QApplication> app;
  return app;
}

inline QApplication& Application() {
  std::unique_ptr<QApplication>& app = ApplicationHolder();
  if (app == nullptr) {
    static int argc = 1;
    static char name[] = "test_framework";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  return *app;
}

// Runs a real event loop, which waits (and so goes idle) between events, until done()
// holds or the time is up; answers done().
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

// Polls the event loop until find() yields a widget, then runs action on it once.
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(&Application());  // owned by the application until it fires
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, find = std::move(find), action = std::move(action)] {
    if (QWidget* widget = find()) {
      timer->stop();
      timer->deleteLater();
      action(widget);
    }
  });
  timer->start();
}

// The next modal dialog or message box.
inline void WhenModal(std::function<void(QWidget*)> action) {
  WhenShown([] { return QApplication::activeModalWidget(); }, std::move(action));
}

// The next popup menu.
inline void WhenPopup(std::function<void(QMenu*)> action) {
  WhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [action = std::move(action)](QWidget* widget) { action(static_cast<QMenu*>(widget)); });
}

}  // namespace qel::test
