#include "framework/ProgressEventGate.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "framework/WindowMessageEvent.h"

namespace qel {

ProgressEventGate::~ProgressEventGate() {
  for (const HeldMessage& held : held_) {
    if (held.receiver) {
      QCoreApplication::postEvent(held.receiver, new WindowMessageEvent(held.message, held.wParam, held.lParam));
    }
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

bool ProgressEventGate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != WindowMessageEvent::EventType()) {
    return false;
  }
  const auto* message = static_cast<const WindowMessageEvent*>(event);
  held_.push_back({watched, message->Message(), message->WParam(), message->LParam()});
  return true;
}

}  // namespace qel
