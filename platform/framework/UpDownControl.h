#pragma once
// The widget behind an up-down control (the device's spin button): an up and a down arrow
// button, with a position inside a range. A press of an arrow first asks the parent window
// (WM_NOTIFY UDN_DELTAPOS carrying the position and the change); a nonzero answer refuses
// the change, otherwise the position moves and stays inside the range. The up arrow moves
// toward the range's upper end: with the device's default range, 100 down to 0, its change
// is -1.

#include <QWidget>

class QToolButton;

namespace qel {

class UpDownControl : public QWidget {
 public:
  static constexpr int kDefaultLower = 100;
  static constexpr int kDefaultUpper = 0;

  explicit UpDownControl(QWidget* parent = nullptr);

  void SetRange(int lower, int upper);
  int Lower() const { return m_lower; }
  int Upper() const { return m_upper; }
  int Position() const { return m_position; }
  // Kept inside the range.
  void SetPosition(int position);

  QToolButton* UpButton() const { return m_up; }
  QToolButton* DownButton() const { return m_down; }

  QSize sizeHint() const override;

 private:
  // direction +1 for the up arrow, -1 for the down arrow.
  void Step(int direction);
  int Clamped(int position) const;

  QToolButton* m_up;
  QToolButton* m_down;
  int m_lower = kDefaultLower;
  int m_upper = kDefaultUpper;
  int m_position = kDefaultUpper;
};

}  // namespace qel
