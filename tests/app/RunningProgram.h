#pragma once
// The program as the framework starts it inside the test process, on the device of the test
// (a TempDataFolder that the test keeps): the application's start-up, the main window made
// active, then a second on the test clock so that the first add is not within a second of the
// document's birth. The user's ways in: commands as the menus send them, toolbar buttons
// clicked, rows of a list tapped.

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QToolBar>

#include <memory>

#include "QelCommon/RegistryKey.h"
#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevView.h"
#include "app/controls/QelDevListCtrl.h"
#include "framework/CommandBar.h"
#include "framework/ListView.h"
#include "support/ScopedTestClock.h"
#include "wince/DevicePath.h"

namespace qel::test {

class RunningProgram {
 public:
  // The device's own folder is the installation folder: no logging library is found there.
  explicit RunningProgram(const std::filesystem::path& device) {
    WidgetApplication();
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
    key.WriteString(u"InstallPath", CStringLean((ToDevicePath(device) + u"\\").c_str()));
  }
  ~RunningProgram() { Stop(); }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Start(ScopedTestClock& clock) {
    m_app = std::make_unique<CQelDevApp>();
    if (!m_app->InitInstance()) {
      return false;
    }
    m_frame = dynamic_cast<CQelDevMainWnd*>(m_app->m_pMainWnd);
    if (m_frame == nullptr) {
      return false;
    }
    QApplication::setActiveWindow(m_frame->GetWidget());
    const bool active = QTest::qWaitForWindowActive(m_frame->GetWidget());
    clock.Advance(1000);
    return active;
  }

  // The framework's end of the program: windows and document, then the exit.
  void Stop() {
    if (m_app == nullptr) {
      return;
    }
    m_app->CloseAllDocuments(FALSE);
    m_app->ExitInstance();
    m_app.reset();
    m_frame = nullptr;
  }

  CQelDevApp& App() { return *m_app; }
  CQelDevMainWnd& Frame() { return *m_frame; }
  CQelDevView& View() { return *dynamic_cast<CQelDevView*>(m_frame->GetActiveView()); }
  CQelDevDoc& Doc() { return *dynamic_cast<CQelDevDoc*>(m_frame->GetActiveDocument()); }
  CQelDevSettings& Settings() { return *m_app->GetSettings(); }

  // A command as the menu bar sends it: its state is asked first.
  void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }

  // A click on the toolbar's button once the idle loop gave the buttons their states; false
  // when the toolbar shows no such button.
  bool ClickButton(UINT id) {
    m_frame->OnIdleUpdateCmdUI();
    QToolBar* bar = m_frame->GetToolbar()->GetToolBar();
    for (QAction* action : bar->actions()) {
      QWidget* button = action->isSeparator() ? nullptr : bar->widgetForAction(action);
      if (button != nullptr && action->data().toUInt() == id && button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    }
    return false;
  }

 private:
  std::unique_ptr<CQelDevApp> m_app;
  CQelDevMainWnd* m_frame = nullptr;
};

// A tap on a row of one of the program's lists, as the user makes it.
inline void TapRow(CListCtrl& list, int row) {
  RECT label{};
  list.GetItemRect(row, &label, LVIR_LABEL);
  ListView* view = list.GetListView();
  const QPoint point = QPoint(label.left + 20, (label.top + label.bottom) / 2) - view->ViewportOffset();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

}  // namespace qel::test
