#pragma once
// The whole program for window tests: a device of its own (data folder, store, registry), the
// program started as the framework starts it, with its main window, day view and document,
// and the user's gestures on the day view's rows. Reference items are written into the store
// before the start, as another process would.

#include <QApplication>
#include <QTest>

#include <memory>

#include "DocumentTestKit.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevView.h"
#include "framework/ListView.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"

namespace program_test {

// A fresh device: its own folder is the installation folder, where no logging library is
// found, so the tests write no log.
class Device {
 public:
  Device() {
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
    key.WriteString(u"InstallPath", CStringLean((qel::ToDevicePath(m_folder.Path()) + u"\\").c_str()));
    store = std::make_unique<document_test::Store>();
  }

  // Writes the reference item (made by the caller, its id and names set) into the store.
  static void StoreItem(const CQelTypeLean& item) {
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    ASSERT_NE(database.AddQelType(const_cast<CQelTypeLean*>(&item), true), 0u);
  }

 private:
  qel::test::TempDataFolder m_folder;

 public:
  std::unique_ptr<document_test::Store> store;
};

// The running program.
class Program {
 public:
  Program() {
    qel::test::WidgetApplication();
    m_app = std::make_unique<CQelDevApp>();
    started = m_app->InitInstance();
    frame = dynamic_cast<CQelDevMainWnd*>(m_app->m_pMainWnd);
    if (started && frame != nullptr) {
      view = dynamic_cast<CQelDevView*>(frame->GetActiveView());
      doc = dynamic_cast<CQelDevDoc*>(frame->GetActiveDocument());
      settings = m_app->GetSettings();
      QApplication::setActiveWindow(frame->GetWidget());
      [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(frame->GetWidget());
    }
  }
  // The framework's end of the program: the windows and the document, then the exit.
  ~Program() {
    m_app->CloseAllDocuments(FALSE);
    m_app->ExitInstance();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // A command as the menu bar and the toolbar send it: a disabled command does not run.
  void Command(UINT id) const { frame->SendMessage(WM_COMMAND, id, 0); }

  CQelDevListCtrl& List() const { return view->GetListCtrl(); }
  QWidget* Surface() const { return List().GetListView()->viewport(); }
  QPoint RowPoint(int row) const {
    RECT label{};
    List().GetItemRect(row, &label, LVIR_LABEL);
    return QPoint(label.left + 20, (label.top + label.bottom) / 2) - List().GetListView()->ViewportOffset();
  }
  void TapRow(int row) const { QTest::mouseClick(Surface(), Qt::LeftButton, {}, RowPoint(row)); }
  void DoubleTapRow(int row) const { QTest::mouseDClick(Surface(), Qt::LeftButton, {}, RowPoint(row)); }

  BOOL started = FALSE;
  CQelDevMainWnd* frame = nullptr;
  CQelDevView* view = nullptr;
  CQelDevDoc* doc = nullptr;
  CQelDevSettings* settings = nullptr;

 private:
  std::unique_ptr<CQelDevApp> m_app;
};

}  // namespace program_test
