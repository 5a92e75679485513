#include "framework/WidgetMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>

#include "framework/WindowFunctions.h"
#include "framework/Wnd.h"
#include "framework/core/MessageBox.h"
#include "wince/WideQString.h"

namespace {

QMessageBox::Icon IconOf(UINT uType) {
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

void qel::WidgetMessageBox::Install() { SetMessageBoxPresenter(&WidgetMessageBox::Show); }

int qel::WidgetMessageBox::Show(HWND owner, const CString& text, const CString& caption, UINT uType) {
  QWidget* parent = WidgetFromHandle(owner);
  if (parent == nullptr || !parent->isVisible()) {
    parent = CWnd::GetSafeOwnerWidget();
  }
  QMessageBox box(parent);
  box.setWindowTitle(caption.ToQString());
  box.setText(text.ToQString());
  box.setIcon(IconOf(uType));
  const int defaultAnswer = MessageBoxDefaultAnswer(uType);
  const int escapeAnswer = MessageBoxEscapeAnswer(uType);
  std::map<const QAbstractButton*, int> answers;
  for (const MessageBoxButton& button : MessageBoxButtons(uType)) {
    // ActionRole for all: the buttons keep the device's order whatever the desktop's layout.
    QPushButton* pushButton = box.addButton(qel::WideToQString(button.text), QMessageBox::ActionRole);
    answers[pushButton] = button.id;
    if (button.id == defaultAnswer) {
      box.setDefaultButton(pushButton);
    }
    if (button.id == escapeAnswer) {
      box.setEscapeButton(pushButton);
    }
  }
  box.exec();
  const auto it = answers.find(box.clickedButton());
  return it != answers.end() ? it->second : (escapeAnswer != 0 ? escapeAnswer : defaultAnswer);
}
