#pragma once
// Helpers of the framework's tests: the one QApplication of the test process (offscreen),
// and actions run on the next modal window or popup menu once the event loop shows it.

#include <QApplication>
#include <QMenu>

#include <functional>
#include <memory>

#include "support/EventLoopWait.h"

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

// The next modal dialog or message box.
inline void WhenModal(std::function<void(QWidget*)> action) {
  Application();
  WhenShown([] { return QApplication::activeModalWidget(); }, std::move(action));
}

// The next popup menu.
inline void WhenPopup(std::function<void(QMenu*)> action) {
  Application();
  WhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [action = std::move(action)](QWidget* widget) { action(static_cast<QMenu*>(widget)); });
}

}  // namespace qel::test
