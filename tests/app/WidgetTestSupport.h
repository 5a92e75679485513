#pragma once
// Helpers of the application's window tests: the test process's one QApplication, a host
// window for controls, and a real event loop that runs until a condition holds.

#include <QAction>
#include <QApplication>
#include <QMenu>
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

// Clicks a field as the user does, once its window is the active one, until it holds the focus:
// a click gives the focus only to a window that is active, and on a busy machine a late
// activation of the window below can take that away between the wait and the click. Answers
// whether the field took the focus.
inline bool ClickIntoFocus(QWidget* field) {
  QWidget* window = field->window();
  return RunLoopUntil([field, window] {
    if (!window->isActiveWindow()) {
      QApplication::setActiveWindow(window);
      return false;
    }
    QTest::mouseClick(field, Qt::LeftButton);
    return field->hasFocus();
  });
}

// Polls the event loop until the next modal window is shown, then runs action on it once.
inline void WhenModal(std::function<void(QWidget*)> action) {
  WidgetApplication();
  WhenShown([] { return QApplication::activeModalWidget(); }, std::move(action));
}

// Runs action on the next popup menu once the event loop shows it (a tracked popup runs its
// own loop, so the test cannot wait for it in line).
inline void WhenPopup(std::function<void(QMenu*)> action) {
  WhenShown([] { return QApplication::activePopupWidget(); },
                       [action = std::move(action)](QWidget* popup) {
                         if (auto* menu = qobject_cast<QMenu*>(popup)) {
                           action(menu);
                         }
                       });
}

// The menu's item (in any of its popups) that sends the command, or null.
inline QAction* FindAction(QMenu* menu, UINT id) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      if (QAction* inner = FindAction(action->menu(), id)) {
        return inner;
      }
    } else if (!action->isSeparator() && action->data().toUInt() == id) {
      return action;
    }
  }
  return nullptr;
}

// A shown, active top-level window whose wrapper is the parent of the controls under test.
class HostWindow : public CWnd {
 public:
  explicit HostWindow(int width = 320, int height = 240) {
    WidgetApplication();
    Create(nullptr, u"Hôte", WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0);
    GetWidget()->show();
    QApplication::setActiveWindow(GetWidget());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(GetWidget(), qel::test::kPatienceMs);
  }
  ~HostWindow() override { DestroyWindow(); }
};

}  // namespace qel::test
