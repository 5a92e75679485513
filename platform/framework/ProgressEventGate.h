#pragma once
// Lets a progress window be painted while the work it shows holds the store (its mutex, its
// locks, a transaction): each Pump handles the window system's events and the posted events that
// paint, and nothing that runs the program's own handlers. User input, timers and local sockets
// (the messages of other processes, close requests) are left to the event loop by Qt's own
// flags; window messages posted to the program's windows (PostMessage, the change messages) are
// held by the gate and posted again, in their order, when the gate goes. Queued calls of Qt
// (QMetaObject::invokeMethod) cannot be held by Qt's means and do run: the program makes none that
// reaches the store.

#include <QObject>
#include <QPointer>

#include <vector>

#include "framework/core/WinUser.h"

namespace qel {

class ProgressEventGate : public QObject {
 public:
  ProgressEventGate() = default;
  ~ProgressEventGate() override;
  ProgressEventGate(const ProgressEventGate&) = delete;
  ProgressEventGate& operator=(const ProgressEventGate&) = delete;

  // Handles the events that are waiting, as said above, and returns.
  void Pump();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct HeldMessage {
    QPointer<QObject> receiver;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<HeldMessage> held_;
};

}  // namespace qel
