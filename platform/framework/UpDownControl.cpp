/*
 * Builds the up-down control from two auto-repeating arrow buttons stacked with no gap. Each
 * click, repeats included, calls Step, which asks the parent through UDN_DELTAPOS before the
 * position moves. Clamped keeps the position between the two range ends, whichever end is larger.
 */
#include "framework/UpDownControl.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/ControlNotify.h"
#include "framework/SpinButtonCtrl.h"

namespace {

constexpr int kAutoRepeatDelayMs = 400;
constexpr int kAutoRepeatIntervalMs = 100;

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);  // owned by parent
  button->setArrowType(arrow);
  button->setAutoRepeat(true);  // held down, the arrow keeps stepping, as on the device
  button->setAutoRepeatDelay(kAutoRepeatDelayMs);
  button->setAutoRepeatInterval(kAutoRepeatIntervalMs);
  button->setFocusPolicy(Qt::NoFocus);  // the list beside it keeps its selection and focus
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  return button;
}

}  // namespace

qel::UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(MakeArrow(this, Qt::UpArrow)), m_down(MakeArrow(this, Qt::DownArrow)) {
  auto* layout = new QVBoxLayout(this);  // owned by this widget
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_up);
  layout->addWidget(m_down);
  connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void qel::UpDownControl::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  m_position = Clamped(m_position);
}

void qel::UpDownControl::SetPosition(int position) { m_position = Clamped(position); }

int qel::UpDownControl::Clamped(int position) const {
  // The range may be reversed, as the default 100 to 0 is, so the ends are ordered first;
  // std::clamp needs its low bound not above its high one.
  return std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void qel::UpDownControl::Step(int direction) {
  NMUPDOWN change;
  change.hdr.code = UDN_DELTAPOS;
  change.iPos = m_position;
  // In a reversed range the sign flips: with 100..0 the up arrow's delta is -1, so 50 becomes 49,
  // toward the upper end 0.
  change.iDelta = m_upper >= m_lower ? direction : -direction;
  if (SendNotifyToParent(this, change.hdr) != 0) {
    return;  // the parent refused the change
  }
  m_position = Clamped(m_position + change.iDelta);
}

QSize qel::UpDownControl::sizeHint() const {
  const QSize arrow = m_up->sizeHint();
  // The two arrows stack, each at its natural size.
  return {arrow.width(), arrow.height() * 2};
}
