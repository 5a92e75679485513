#pragma once
// Helpers of the property-sheet tests: a modal run of a sheet with the test's actions done on
// the shown sheet, tabs clicked as the user clicks them, OK and Cancel by key, and the next
// modal window (a dialog opened from a page) handled while the page waits for it.

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DialogTestSupport.h"
#include "framework/PropertySheet.h"
#include "framework/WindowResources.h"

namespace qel::test {

// Runs the sheet modally; once it is shown, action runs on its window. A sheet still open two
// seconds after action has run is cancelled (the test has failed by then).
inline INT_PTR RunSheet(CPropertySheet& sheet, std::function<void(QWidget* window)> action) {
  EnsureGuiApplication();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, &sheet, action = std::move(action)] {
    QWidget* window = sheet.GetWidget();
    if (window == nullptr || !window->isVisible() || QApplication::activeModalWidget() != window) {
      return;
    }
    poll.stop();
    QTimer::singleShot(2000, window, [window] { window->close(); });
    action(window);
  });
  poll.start();
  return sheet.DoModal();
}

// Runs action on the next modal window other than `current` once it is shown (a dialog that a
// page opens). A window still open two seconds later is closed.
inline void WhenNextModal(QWidget* current, std::function<void(QWidget* window)> action) {
  auto* timer = new QTimer(current);  // owned by the current window
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, current, action = std::move(action)] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || window == current || !window->isVisible()) {
      return;
    }
    timer->stop();
    timer->deleteLater();
    QTimer::singleShot(2000, window, [window] { window->close(); });
    action(window);
  });
  timer->start();
}

inline void ClickTab(QWidget* sheet, int index) {
  QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

inline void PressOK(QWidget* window) { QTest::keyClick(window, Qt::Key_Return); }
inline void PressCancel(QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }

inline bool IsChecked(QWidget* window, int id) {
  const auto* button = FindControl<QAbstractButton>(window, id);
  return button != nullptr && button->isChecked();
}

inline bool IsEnabled(QWidget* window, int id) {
  const QWidget* control = FindControl(window, id);
  return control != nullptr && control->isEnabled();
}

}  // namespace qel::test
