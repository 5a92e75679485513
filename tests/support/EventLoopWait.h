#pragma once
// Waiting in a real event loop, for the window tests of the framework and of the application:
// until a condition holds, or until a widget is shown to act on it once. Header only: the
// programs that include it link Qt Widgets, the shared test library does not.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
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

// Runs a real event loop until a timer of the interval given, started now, has fired. A thread's
// timers fire in the order in which they fall due, so every timer due before it (one of a
// shorter interval started earlier) has fired by then, however late a busy machine runs the
// loop: shows that such a timer was stopped, or never started.
inline bool RunLoopPast(int intervalMs) {
  QTimer due;
  due.setSingleShot(true);
  due.setTimerType(Qt::PreciseTimer);
  due.start(intervalMs);
  return RunLoopUntil([&due] { return !due.isActive(); });
}

// Runs a real event loop until the events posted so far (window messages, queued calls) have
// been delivered: a thread's posted events arrive in the order they were posted, so a call
// queued now comes after them. Shows that a message was not posted.
inline bool RunLoopPastPostedEvents() {
  bool reached = false;
  QObject marker;
  QMetaObject::invokeMethod(&marker, [&reached] { reached = true; }, Qt::QueuedConnection);
  return RunLoopUntil([&reached] { return reached; });
}

// Runs a real event loop until it has gone idle once (it was about to wait for events): what is
// bound to that moment before (a frame's update of its commands) has run by then.
inline bool RunLoopUntilIdle() {
  bool idle = false;
  QObject listener;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &listener,
                   [&idle] { idle = true; });
  return RunLoopUntil([&idle] { return idle; });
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
