#pragma once
// The day view's test fixture: the program started on a test device with a real store and
// registry, its day view's rows and cells as text, the commands as the menus send them, and
// reference data and column choices stored before the program starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "ListColumnsTestSupport.h"
#include "ProgramTestKit.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "WidgetTestSupport.h"
#include "app/DayRowTexts.h"
#include "app/DayViewDialogCommands.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/controls/ListColumnArray.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevSettings.h"
#include "app/QelDevView.h"
#include "framework/CommandBar.h"
#include "framework/ListView.h"
#include "framework/Menu.h"
#include "framework/WidgetMessageBox.h"
#include "framework/core/CmdUI.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Time.h"
#include "support/Patience.h"

namespace day_view_test {

using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Narrow;
using document_test::Store;
using qel::test::MakeSystemTime;
using qel::test::FindAction;
using qel::test::RunLoopPastPostedEvents;
using qel::test::RunLoopUntil;
using qel::test::WhenPopup;
using Rows = std::vector<std::string>;

inline constexpr FILETIME kRunning{};

inline std::string Utf8(const CString& text) { return QString::fromUtf16(text.GetString()).toStdString(); }

// "HH:MM" of a stored time, "" for a running end.
inline std::string Clock(const FILETIME& utc) {
  const std::string text = qel::test::LocalClock(utc);
  return text == "running" ? std::string() : text.substr(6, 5);
}

inline std::string Flags(const CJobLean& job) {
  std::string flags;
  if (job.GetFlag(0)) {
    flags += " F1";
  }
  if (job.GetFlag(1)) {
    flags += " F2";
  }
  return flags;
}

inline void StoreType(int kind, const WCHAR* id, const WCHAR* name, bool billable = true) {
  std::unique_ptr<CQelTypeLean> item;
  switch (kind) {
    case CQelTypeLean::kKindWorkType: {
      auto type = std::make_unique<CWorkTypeLean>(true);
      type->SetBillable(billable);
      item = std::move(type);
      break;
    }
    case CQelTypeLean::kKindProject: item = std::make_unique<CProjectLean>(true); break;
    case CQelTypeLean::kKindPerson: item = std::make_unique<CPersonLean>(true); break;
    default: item = std::make_unique<CCollaborationTypeLean>(true); break;
  }
  item->SetId(CStringLean(id));
  item->SetName(CStringLean(name));
  CQelTypeDatabase database(u"QelDevTypes");
  ASSERT_TRUE(database.OpenIfClosed(true));
  ASSERT_NE(database.AddQelType(item.get(), true), 0u);
}

inline void StoreSubProject(const WCHAR* id, const WCHAR* name, const WCHAR* parent) {
  CProjectLean project(true);
  project.SetId(CStringLean(id));
  project.SetName(CStringLean(name));
  project.SetParentId(CStringLean(parent));
  CQelTypeDatabase database(u"QelDevTypes");
  ASSERT_TRUE(database.OpenIfClosed(true));
  ASSERT_NE(database.AddQelType(&project, true), 0u);
}

inline void ShowColumns(LPCWSTR names) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, true, false);
  ASSERT_TRUE(key.IsOpen());
  key.WriteString(u"ActiveColumns", names);
}

class DayViewTest : public ::testing::Test {
 protected:
  // Tuesday 12 March 2024; the clock stands at 10:00 in Paris.
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  static FILETIME Day(WORD day) { return LocalDay(2024, 3, day); }
  static FILETIME At(WORD hour, WORD minute = 0, WORD day = 12) { return LocalTime(2024, 3, day, hour, minute); }

  void SetUp() override {
    qel::test::WidgetApplication();
    NewDevice();
  }

  void TearDown() override {
    Close();
    store_.reset();
    device_.reset();
  }

  // A fresh device with an empty store and registry (for the cases of a table). Its own folder
  // is the installation folder, where no logging library is found: the tests write no log.
  void NewDevice() {
    TearDown();
    device_ = std::make_unique<qel::test::TempDataFolder>();
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
    key.WriteString(u"InstallPath", CStringLean((qel::ToDevicePath(device_->Path()) + u"\\").c_str()));
    store_ = std::make_unique<Store>();
    qel::ClearJobBuffer();
  }

  // A usual day: three activities, the last one still running.
  void StoreUsualDay() {
    store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Add(u"Réunion", Today(), At(9), At(9, 30));
    store_->Add(u"Code", Today(), At(9, 30), kRunning);
  }

  // The program's start-up as the framework runs it: the settings, the document that loads
  // today, the main window with the day view; the window is made active and a second passes,
  // so that the first add is not within a second of the document's birth.
  void Open() {
    app_ = std::make_unique<CQelDevApp>();
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CQelDevMainWnd*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<CQelDevView*>(frame_->GetActiveView());
    doc_ = dynamic_cast<CQelDevDoc*>(frame_->GetActiveDocument());
    settings_ = app_->GetSettings();
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(doc_, nullptr);
    QApplication::setActiveWindow(frame_->GetWidget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
    clock_.Advance(1000);
  }

  void Close() {
    if (app_ == nullptr) {
      return;
    }
    program_test::EndProgram(*app_);
    app_.reset();
    frame_ = nullptr;
    view_ = nullptr;
    doc_ = nullptr;
    settings_ = nullptr;
  }

  CQelDevListCtrl& List() { return view_->GetListCtrl(); }

  std::string Cell(int row, int columnId) {
    const int column = view_->GetColumns().GetShownIndex(columnId);
    return column < 0 ? std::string("<hidden>") : Utf8(List().GetItemText(row, column));
  }

  // The rows as the list shows them: "start-end title", and the flags of the row's activity. An
  // end on the next day is shown without its mark.
  Rows Listed() {
    Rows rows;
    for (int row = 0; row < List().GetItemCount(); ++row) {
      const auto* job = reinterpret_cast<const CJobLean*>(List().GetItemData(row));
      std::string end = Cell(row, CDayRowTexts::kColEnd);
      if (end.size() > 2 && end.substr(end.size() - 2) == " !") {
        end.resize(end.size() - 2);
      }
      rows.push_back(Cell(row, CDayRowTexts::kColStart) + "-" + end + " " +
                     Cell(row, CDayRowTexts::kColTitle) + (job != nullptr ? Flags(*job) : " <no activity>"));
    }
    return rows;
  }

  // The same of the stored day, as another process reads it.
  Rows Stored(const FILETIME& day) {
    Rows rows;
    for (const auto& job : store_->ReadDay(day)) {
      rows.push_back(Clock(job->GetStart()) + "-" + Clock(job->GetEnd()) + " " + Narrow(job->GetTitle().GetBuffer()) +
                     Flags(*job));
    }
    return rows;
  }

  // A command as the menu bar, the toolbar and the context menu send it: its state is asked
  // first, and a disabled command does not run.
  void Command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }

  bool Enabled(UINT id) {
    CCmdUI ui(id);
    ui.DoUpdate(frame_, TRUE);
    return ui.IsEnabled() != FALSE;
  }

  // A click on the toolbar's button, once the idle loop has given the buttons their states.
  void ClickButton(UINT id) {
    frame_->OnIdleUpdateCmdUI();
    QToolBar* bar = frame_->GetToolbar()->GetToolBar();
    for (QAction* action : bar->actions()) {
      if (!action->isSeparator() && action->data().toUInt() == id) {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    FAIL() << "no toolbar button " << id;
  }

  // The hour-adjustment buttons are hidden by default.
  static void ShowAdjustmentButtons() {
    CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar\\Visibility", true, false);
    ASSERT_TRUE(key.IsOpen());
    for (const WCHAR* id : {u"1095", u"1096", u"1097"}) {
      key.WriteDword(id, 1);
    }
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(frame_->GetWidget(), key, modifiers);
  }

  QWidget* Surface() { return List().GetListView()->viewport(); }
  QPoint RowPoint(int row) {
    RECT label{};
    List().GetItemRect(row, &label, LVIR_LABEL);
    return QPoint(label.left + 20, (label.top + label.bottom) / 2) - List().GetListView()->ViewportOffset();
  }
  void TapRow(int row) { QTest::mouseClick(Surface(), Qt::LeftButton, {}, RowPoint(row)); }

  std::string TotalLine() {
    CString text;
    view_->GetDlgItem(CQelDevView::kIdTotalLine)->GetWindowText(text);
    return Utf8(text);
  }
  void Tick() { view_->SendMessage(WM_TIMER, CQelDevView::kTimerId); }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  std::unique_ptr<qel::test::TempDataFolder> device_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<CQelDevApp> app_;
  CQelDevMainWnd* frame_ = nullptr;
  CQelDevView* view_ = nullptr;
  CQelDevDoc* doc_ = nullptr;
  CQelDevSettings* settings_ = nullptr;
};

}  // namespace day_view_test
