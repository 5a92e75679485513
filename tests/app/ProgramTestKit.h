#pragma once
// The whole program for window tests: a device of its own (data folder, store, registry), the
// program started as the framework starts it, with its main window, day view and document,
// and the user's ways in: commands as the menus send them, toolbar buttons clicked, rows of
// the day view and of a dialog's list tapped. Reference items and favourites are written into
// the store before the start, as another process would.

#include <QApplication>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "QelCommon/Job.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevView.h"
#include "framework/CommandBar.h"
#include "framework/ListView.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "support/Patience.h"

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
  // A reference item of that kind with its id, name and parent.
  template <class Item>
  static void StoreNamed(const char16_t* id, const char16_t* name, const char16_t* parent = u"") {
    Item item(false);
    item.SetId(CStringLean(id));
    item.SetName(CStringLean(name));
    item.SetParentId(CStringLean(parent));
    StoreItem(item);
  }
  static void StorePerson(const char16_t* id, const char16_t* first, const char16_t* last) {
    CPersonLean person(false);
    person.SetId(CStringLean(id));
    person.SetFirstName(CStringLean(first));
    person.SetLastName(CStringLean(last));
    StoreItem(person);
  }
  // A favourite of the default activity type.
  static void StoreFavorite(const char16_t* title) {
    CJobDatabase favorites(u"QelDevFavJobs");
    ASSERT_TRUE(favorites.OpenIfClosed(true));
    CJob favorite(true);
    favorite.SetTitle(title);
    favorite.SetWorkTypeId(CStringLean(u"0"));
    ASSERT_NE(favorites.AddJob(&favorite, true), 0u);
  }

 private:
  qel::test::TempDataFolder m_folder;

 public:
  std::unique_ptr<document_test::Store> store;
};

// A tap on a row of one of the program's lists, as the user makes it.
inline QPoint RowPoint(CListCtrl& list, int row) {
  RECT label{};
  list.GetItemRect(row, &label, LVIR_LABEL);
  return QPoint(label.left + 20, (label.top + label.bottom) / 2) - list.GetListView()->ViewportOffset();
}
inline void TapRow(CListCtrl& list, int row) {
  QTest::mouseClick(list.GetListView()->viewport(), Qt::LeftButton, {}, RowPoint(list, row));
}

// The texts of the boxes shown so far, once the event loop let those put off until it turns show.
inline std::vector<std::string> BoxTexts(const qel::MessageBoxSeam& boxes) {
  QApplication::processEvents();
  std::vector<std::string> texts;
  for (const qel::MessageBoxSeam::Call& call : boxes.Calls()) {
    texts.push_back(QString::fromStdU16String(call.text).toStdString());
  }
  return texts;
}

// The framework's end of the program: the windows and the document, then the exit.
inline void EndProgram(CQelDevApp& app) {
  app.CloseAllDocuments(FALSE);
  app.ExitInstance();
}

// The running program, started on the device that the test made before.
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
      [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(frame->GetWidget(), qel::test::kPatienceMs);
    }
  }
  ~Program() { EndProgram(*m_app); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // A command as the menu bar sends it: a disabled command does not run.
  void Command(UINT id) const { frame->SendMessage(WM_COMMAND, id, 0); }

  // A click on the toolbar's button once the idle loop gave the buttons their states; false
  // when the toolbar shows no such button.
  bool ClickButton(UINT id) const {
    frame->OnIdleUpdateCmdUI();
    QToolBar* bar = frame->GetToolbar()->GetToolBar();
    for (QAction* action : bar->actions()) {
      QWidget* button = action->isSeparator() ? nullptr : bar->widgetForAction(action);
      if (button != nullptr && action->data().toUInt() == id && button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    }
    return false;
  }

  CQelDevListCtrl& List() const { return view->GetListCtrl(); }
  QWidget* Surface() const { return List().GetListView()->viewport(); }
  void TapRow(int row) const { program_test::TapRow(List(), row); }
  void DoubleTapRow(int row) const { QTest::mouseDClick(Surface(), Qt::LeftButton, {}, RowPoint(List(), row)); }

  BOOL started = FALSE;
  CQelDevMainWnd* frame = nullptr;
  CQelDevView* view = nullptr;
  CQelDevDoc* doc = nullptr;
  CQelDevSettings* settings = nullptr;

 private:
  std::unique_ptr<CQelDevApp> m_app;
};

}  // namespace program_test
