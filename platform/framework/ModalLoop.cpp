#include "framework/ModalLoop.h"

#include <QDialog>

#include "framework/Wnd.h"

void qel::RunModalLoop(CWnd& window, const bool& ended, int& modalResult) {
  auto* dialog = qobject_cast<QDialog*>(window.GetWidget());
  dialog->setWindowModality(Qt::ApplicationModal);
  window.SendMessage(WM_INITDIALOG);
  if (!ended && qobject_cast<QDialog*>(window.GetWidget()) != nullptr) {
    const int result = dialog->exec();
    if (!ended) {
      modalResult = result;
    }
  }
}
