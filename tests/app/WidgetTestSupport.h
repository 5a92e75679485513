#pragma once
// Helpers of the application's window tests: the test process's one QApplication, a host
// window for controls, and a real event loop that runs until a condition holds.

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

#include "GuiTestApplication.h"
#include "framework/Wnd.h"
#include "support/EventLoopWait.h"

namespace qel::test {

// The test process's QApplication (GuiTestApplication.h), made on first use.
inline QApplication& WidgetApplication() {
  EnsureGuiApplication();
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Polls the event loop until the next modal window is shown, then runs action on it once.
inline void WhenModal(std::function<void(QWidget*)> action) {
  WidgetApplication();
  WhenShown([] { return QApplication::activeModalWidget(); }, std::move(action));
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
