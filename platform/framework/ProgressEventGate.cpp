/*
 * Holds back window messages and gated calls while a gate is alive: gates nest per thread through
 * outer_, with t_innermost the newest. Pump filters the application's events only during its
 * processEvents, turning each window message into a closure that posts it again; the destructor
 * pops the gate and replays its closures in arrival order.
 */
#include "framework/ProgressEventGate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include "framework/WindowMessageEvent.h"

namespace qel {

namespace {

// The gate alive on this thread, the last one made when they nest.
thread_local ProgressEventGate* t_innermost = nullptr;

}  // namespace

ProgressEventGate::ProgressEventGate() : outer_(t_innermost) { t_innermost = this; }

ProgressEventGate::~ProgressEventGate() {
  // The outer gate is restored before the replay, so a call replayed through PostOutsideGates is
  // held again if that gate is still up.
  t_innermost = outer_;
  for (const std::function<void()>& postAgain : held_) {
    postAgain();
  }
}

void ProgressEventGate::Pump() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    return;
  }
  application->installEventFilter(this);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                  QEventLoop::X11ExcludeTimers);
  application->removeEventFilter(this);
}

void ProgressEventGate::PostOutsideGates(QObject* context, std::function<void()> call) {
  QMetaObject::invokeMethod(
      context,
      [context, call = std::move(call)]() mutable {
        // Runs on the context's thread, whose gates are the ones that count.
        if (ProgressEventGate* gate = t_innermost) {
          gate->held_.push_back([context = QPointer<QObject>(context), call = std::move(call)]() mutable {
            if (context) {
              PostOutsideGates(context, std::move(call));
            }
          });
          return;
        }
        call();
      },
      Qt::QueuedConnection);
}

bool ProgressEventGate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != WindowMessageEvent::EventType()) {
    return false;
  }
  const auto* message = static_cast<const WindowMessageEvent*>(event);
  // Only the message's type and parameters are kept; the new event goes to the receiver only if it
  // still exists.
  held_.push_back([receiver = QPointer<QObject>(watched), type = message->Message(), wParam = message->WParam(),
                   lParam = message->LParam()] {
    if (receiver) {
      QCoreApplication::postEvent(receiver, new WindowMessageEvent(type, wParam, lParam));
    }
  });
  return true;
}

}  // namespace qel
