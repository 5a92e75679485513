/*
 * Runs a created dialog window modally: WM_INITDIALOG, then tab order and focus, then
 * QDialog::exec.
 */
#include "framework/ModalLoop.h"

#include <QDialog>

#include "framework/TabStops.h"
#include "framework/Wnd.h"

void qel::RunModalLoop(CWnd& window, const bool& ended, int& modalResult) {
  auto* dialog = qobject_cast<QDialog*>(window.GetWidget());
  dialog->setWindowModality(Qt::ApplicationModal);
  // OnInitDialog answers FALSE when it gave the focus to a control itself.
  const bool focusFirstField = window.SendMessage(WM_INITDIALOG) != FALSE;
  // Checked again after WM_INITDIALOG, whose handler can end the window; exec runs only on a
  // widget that is still a dialog.
  if (!ended && qobject_cast<QDialog*>(window.GetWidget()) != nullptr) {
    PrepareKeyboard(dialog, focusFirstField);
    const int result = dialog->exec();
    if (!ended) {
      modalResult = result;
    }
  }
}

void qel::PrepareKeyboard(QWidget* window, bool focusFirstField) {
  TabStops::Order(window);
  if (focusFirstField) {
    TabStops::FocusFirstField(window);
  }
}
