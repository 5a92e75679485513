#pragma once
// Helpers of the dialog tests: a modal run with the test's actions done on the shown dialog,
// controls found by their control ids, and clicks as real mouse events.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "GuiTestApplication.h"
#include "framework/Dialog.h"
#include "framework/WindowResources.h"
#include "support/Patience.h"

namespace qel::test {

// The control of the window with that control id; null when there is none.
template <class T = QWidget>
T* FindControl(QWidget* window, int id) {
  if (window == nullptr) {
    return nullptr;
  }
  for (T* control : window->findChildren<T*>()) {
    if (ControlId(control) == id) {
      return control;
    }
  }
  return nullptr;
}

inline std::string TextOf(const QLabel* label) { return label != nullptr ? label->text().toStdString() : "<none>"; }

// A left click as the user makes it: on the box of a check box or radio button (its label
// may be narrower than the control), in the middle of any other button.
inline void Click(QAbstractButton* button) {
  if (button == nullptr) {
    return;
  }
  QStyleOptionButton option;
  option.initFrom(button);
  const bool boxed = qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
  const QRect indicator = button->style()->subElementRect(
      qobject_cast<QCheckBox*>(button) != nullptr ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
      &option, button);
  QTest::mouseClick(button, Qt::LeftButton, {}, boxed ? indicator.center() : button->rect().center());
}

inline void ClickControl(QWidget* window, int id) { Click(FindControl<QAbstractButton>(window, id)); }

// Runs the dialog modally; once it is shown, action runs on its window. A dialog still open
// the tests' patience after action has run is cancelled (the test has failed by then), so a broken
// test never hangs. A dialog that ends before it is shown never sees the action.
inline INT_PTR RunModal(CDialog& dialog, std::function<void(QWidget* window)> action) {
  EnsureGuiApplication();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, &dialog, action = std::move(action)] {
    QWidget* window = dialog.GetWidget();
    if (window == nullptr || !window->isVisible() || QApplication::activeModalWidget() != window) {
      return;
    }
    poll.stop();
    QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });
    action(window);
  });
  poll.start();
  return dialog.DoModal();
}

// The folder for the screenshots the tests make: build/screenshots beside build/bin.
inline QString ScreenshotFolder() {
  QDir folder(QCoreApplication::applicationDirPath());
  folder.cdUp();
  folder.mkpath(QStringLiteral("screenshots"));
  return folder.absoluteFilePath(QStringLiteral("screenshots"));
}

}  // namespace qel::test
