#include "framework/WidgetMessageBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>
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

// The buttons a window manager may put on a frame beside its title: the window's icon,
// minimise, maximise and close.
constexpr int kFrameButtons = 4;

// The width the window manager needs on the frame for the caption: the caption in the title
// font, bold as window managers draw titles, and the frame's buttons beside it, each as wide
// as the title bar is high; never wider than the screen.
int TitleWidth(const QWidget& box, const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const int buttons = kFrameButtons * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int width = QFontMetrics(font).horizontalAdvance(caption) + buttons;
  const QScreen* screen = box.screen();
  return screen != nullptr ? std::min(width, screen->availableGeometry().width()) : width;
}

// The box is at least that wide: the window manager draws the title on its frame and cuts a
// title wider than the frame. The box sizes itself from its layout's minimum width when shown.
void MakeRoomForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) {
    return;
  }
  auto* room = new QSpacerItem(TitleWidth(box, box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());  // owned by the layout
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
  MakeRoomForTitle(box);
  box.exec();
  const auto it = answers.find(box.clickedButton());
  return it != answers.end() ? it->second : (escapeAnswer != 0 ? escapeAnswer : defaultAnswer);
}
