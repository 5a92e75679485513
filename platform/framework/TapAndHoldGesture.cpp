/*
 * A single-shot timer and a stored handler make up the gesture. The gesture counts as open while a
 * handler is held. Finish clears the handler before calling it, so each Begin gets at most one
 * outcome. Cancel clears the handler without calling it.
 */
#include "framework/TapAndHoldGesture.h"

#include <QApplication>
#include <QTimer>

namespace qel {

TapAndHoldGesture::TapAndHoldGesture() : m_timer(std::make_unique<QTimer>()) {
  m_timer->setSingleShot(true);
  m_timer->setInterval(kHoldMilliseconds);
  // The timer is owned by the gesture, so its timeout cannot outlive the object that handles it.
  QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Finish(Outcome::Hold); });
}

TapAndHoldGesture::~TapAndHoldGesture() = default;

void TapAndHoldGesture::Begin(POINT point, Handler onOutcome) {
  // A gesture still open is dropped silently rather than given an outcome.
  Cancel();
  m_start = QPoint(point.x, point.y);
  m_handler = std::move(onOutcome);
  m_timer->start();
}

void TapAndHoldGesture::Move(POINT point) {
  // With a drag distance of 10, a move from (10,10) to (14,15) measures 4 + 5 = 9 and keeps the
  // gesture open.
  if (IsOpen() && (QPoint(point.x, point.y) - m_start).manhattanLength() > QApplication::startDragDistance()) {
    Finish(Outcome::Tap);
  }
}

void TapAndHoldGesture::End() {
  if (IsOpen()) {
    Finish(Outcome::Tap);
  }
}

void TapAndHoldGesture::Cancel() {
  m_timer->stop();
  m_handler = nullptr;
}

void TapAndHoldGesture::Finish(Outcome outcome) {
  m_timer->stop();
  // Taken first: the handler may begin the next gesture, or end this one's owner.
  const Handler handler = std::move(m_handler);
  // A moved-from std::function has no guaranteed state, so it is cleared explicitly to make IsOpen
  // false before the handler runs.
  m_handler = nullptr;
  if (handler) {
    handler(outcome);
  }
}

}  // namespace qel
