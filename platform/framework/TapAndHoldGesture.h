#pragma once
// The shell's tap-and-hold recognition (SHRecognizeGesture): a press held still for about half
// a second is a tap-and-hold (GN_CONTEXTMENU); a press released earlier, or one that moves
// away from where it began, is a plain tap. The device answered while the stylus was still
// down; here a control begins the gesture at the press, feeds it the moves and the release,
// and hears the outcome once: at the release, at the move, or when the half second is up.
// A right click is a tap-and-hold at once and needs no gesture.

#include <QPoint>

#include <functional>
#include <memory>

#include "framework/core/WinUser.h"

class QTimer;

#define GN_CONTEXTMENU 1000

namespace qel {

class TapAndHoldGesture {
 public:
  enum class Outcome { Tap, Hold };
  using Handler = std::function<void(Outcome outcome)>;

  static constexpr int kHoldMilliseconds = 500;

  TapAndHoldGesture();
  ~TapAndHoldGesture();
  TapAndHoldGesture(const TapAndHoldGesture&) = delete;
  TapAndHoldGesture& operator=(const TapAndHoldGesture&) = delete;

  // Starts watching a press at point (client coordinates); a gesture still open is dropped
  // without an outcome.
  void Begin(POINT point, Handler onOutcome);
  // A move farther than the platform's drag distance ends the gesture as a tap.
  void Move(POINT point);
  // The release ends the gesture as a tap.
  void End();
  // Drops the gesture without an outcome.
  void Cancel();
  bool IsOpen() const { return m_handler != nullptr; }

 private:
  void Finish(Outcome outcome);

  std::unique_ptr<QTimer> m_timer;
  QPoint m_start;
  Handler m_handler;
};

}  // namespace qel
