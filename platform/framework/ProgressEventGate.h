#pragma once
// Lets a progress window be painted while the work it shows holds the store (its mutex, its
// locks, a transaction): each Pump handles the window system's events and the posted events that
// paint, and runs nothing of the program's own. User input, timers and local sockets (the
// messages of other processes, close requests) are left to the event loop by Qt's own flags;
// window messages posted to the program's windows (PostMessage, the change messages) and the
// calls posted with PostOutsideGates are held by the gate and posted again, in their order, when
// the gate goes.
//
// A call queued by Qt's own means (QMetaObject::invokeMethod, QTimer::singleShot(0)) cannot be
// held: the event loop deletes its event once a filter has taken it, and Qt offers no copy of
// it. Such a call would run inside a Pump, so whatever the program may post while a gate is up
// goes through PostOutsideGates (the notice of a refused write); its other queued calls are made
// by the main window, which runs only after the start's work.

#include <QObject>

#include <functional>
#include <vector>

namespace qel {

class ProgressEventGate : public QObject {
 public:
  ProgressEventGate();
  ~ProgressEventGate() override;
  ProgressEventGate(const ProgressEventGate&) = delete;
  ProgressEventGate& operator=(const ProgressEventGate&) = delete;

  // Handles the events that are waiting, as said above, and returns.
  void Pump();

  // Runs `call` from the event loop of the context's thread, as a queued call does, but never
  // while a gate is alive on that thread: one that comes due then waits for the gate to go. The
  // call is dropped with the context. Safe from any thread.
  static void PostOutsideGates(QObject* context, std::function<void()> call);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgressEventGate* outer_;
  // What came while the gate was up, each posting its event or call again.
  std::vector<std::function<void()>> held_;
};

}  // namespace qel
