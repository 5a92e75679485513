#pragma once
// The keyboard's way through a dialog, as a desktop user expects it: Tab goes through the fields
// in the order the dialog shows them (the order of its layouts: top to bottom, left to right),
// with OK and Cancel last, and the dialog (or a sheet's page) opens with the focus in its first
// field. A multi-line text field passes Tab on instead of taking it as a character.

class QWidget;

namespace qel {

class TabStops {
 public:
  // Puts the fields of the window in their shown order, OK and Cancel last.
  static void Order(QWidget* window);
  // Gives the focus to the first field of the area (a dialog window, or a sheet's page): tab
  // bars and push buttons are no fields (a focused push button would take Enter from OK); the
  // checked button stands for a group of radio buttons. Without a field, the default button
  // when the area holds it; else nothing, and false.
  static bool FocusFirstField(QWidget* area);
};

}  // namespace qel
