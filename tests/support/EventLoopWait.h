#pragma once
// Waiting in a real event loop, for the window tests of the framework and of the application:
// until a condition holds, or until a widget is shown to act on it once. Header only: the
// programs that include it link Qt Widgets, the shared test library does not.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "support/Patience.h"

namespace qel::test {

// Runs a real event loop, which waits (and so goes idle) between events, until done()
// holds or the time is up; answers done(). A short time given shows that something does not
// happen within it.
inline bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = kPatienceMs) {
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

// The name of the polls that WhenShown leaves with the application until they fire.
inline constexpr char kPendingWaiterName[] = "qel-test-pending-waiter";

// Polls the event loop until find() yields a widget, then runs action on it once. The poll
// belongs to the application, which must exist, until it fires or the test ends
// (CancelPendingWaiters).
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(QCoreApplication::instance());  // owned by the application until it fires
  timer->setObjectName(QLatin1String(kPendingWaiterName));
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, find = std::move(find), action = std::move(action)] {
    if (QWidget* widget = find()) {
      timer->stop();
      timer->setObjectName(QString());
      timer->deleteLater();
      action(widget);
    }
  });
  timer->start();
}

// Stops the polls of WhenShown that never found their widget (a test that expected no window,
// or one that failed): left running, one would act on a window of the next test. Answers how
// many there were.
inline int CancelPendingWaiters() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return 0;
  }
  const QList<QTimer*> pending =
      app->findChildren<QTimer*>(QLatin1String(kPendingWaiterName), Qt::FindDirectChildrenOnly);
  for (QTimer* timer : pending) {
    timer->stop();
    timer->setObjectName(QString());
    timer->deleteLater();
  }
  return static_cast<int>(pending.size());
}

}  // namespace qel::test
