#pragma once
// The modal run that dialogs and property sheets share once their window is created.

class CWnd;
class QWidget;

namespace qel {

// Makes the window's QDialog application-modal, sends it WM_INITDIALOG and, unless it was
// ended meanwhile (ended) or is gone, prepares its keyboard and runs its modal loop. The loop's result goes to
// modalResult only when nothing ended the window through its own EndDialog (which set
// modalResult itself).
void RunModalLoop(CWnd& window, const bool& ended, int& modalResult);

// Once a dialog's controls are initialised: Tab in the order the fields are shown, and, unless
// the dialog placed the focus itself, the focus in its first field.
void PrepareKeyboard(QWidget* window, bool focusFirstField);

}  // namespace qel
