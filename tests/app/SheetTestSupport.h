#pragma once
// Helpers of the property-sheet tests: a modal run of a sheet with the test's actions done on
// the shown sheet, a sheet that a command opens handled once it shows, tabs clicked and text
// typed as the user does, OK and Cancel by key, and the next modal window (a dialog opened from
// a page) handled while the page waits for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DialogTestSupport.h"
#include "framework/PropertySheet.h"
#include "framework/WindowResources.h"
#include "support/EventLoopWait.h"
#include "support/Patience.h"

namespace qel::test {

// Runs the sheet modally; once it is shown, action runs on its window. A sheet still open the
// tests' patience after action has run is cancelled (the test has failed by then).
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
    QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });
    action(window);
  });
  poll.start();
  return sheet.DoModal();
}

// Runs action on the next modal window other than `current` once it is shown (a dialog that a
// page opens). A window still open after the tests' patience is closed.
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
    QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });
    action(window);
  });
  timer->start();
}

// Types the text at the widget's cursor, as the user does. Each character is a key event that
// carries its text (QTest's own typing knows ASCII only).
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// Types the text into the edit over what it held.
inline void TypeInto(QWidget* window, int id, const QString& text) {
  auto* edit = FindControl<QLineEdit>(window, id);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  TypeText(edit, text);
}

// Runs action on the next property sheet once it is the active modal window (a sheet that a
// command or a dialog opens). A sheet still open after the tests' patience is closed.
inline void WhenSheetShown(std::function<void(QWidget* window)> action) {
  WhenShown(
      [] {
        QWidget* window = QApplication::activeModalWidget();
        return window != nullptr && window->isVisible() && dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window))
                   ? window
                   : nullptr;
      },
      [action = std::move(action)](QWidget* window) {
        QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });
        action(window);
      });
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
