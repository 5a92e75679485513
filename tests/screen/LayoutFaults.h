#pragma once
// Layout faults of a window on the screen, read from its widgets: a cut text (labels, buttons,
// check boxes, group titles, tabs, column headers, the bold title line of our dialogs), a bar
// that hides entries behind arrows, the keyboard focus away from the top-left input, and a Tab
// key that does not walk the inputs top to bottom and left to right with OK and Annuler last.
// Each answer lists the faults in words, empty when there is none.

#include <QString>
#include <QStringList>

class QWidget;

namespace qel::test {

// Texts cut or hidden behind scroll arrows anywhere in the window, column headers aside.
QStringList CutTexts(QWidget* window);
// Column headers whose caption (with its sort mark) is cut: the widths fitted to the texts
// leave none cut.
QStringList CutColumnHeaders(QWidget* window);

// The fields of the window that the Tab key reaches, in the order the window shows them: every
// visible, enabled widget that takes the focus by Tab, the tab bars excepted (they are the
// sheet's, not a field). A shown-order sort by rows: a widget lies before another when it ends
// above the other's top, or when the two share a row and it starts further left.
QList<QWidget*> FieldsInShownOrder(QWidget* window);

// Empty when the focus is on the window's first field: the first that is no push button (for a
// group of radio buttons, the group's checked button counts), else the default button; else
// what has the focus and what should.
QString FocusFault(QWidget* window);

// Presses Tab from the first field until the focus comes back; empty when every field was
// reached once, in shown order. Leaves the focus on the first field.
QString TabOrderFault(QWidget* window);

}  // namespace qel::test
