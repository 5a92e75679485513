// The day view on real widgets with a real store and registry: the rows follow the day list, the
// commands of the day change the rows and the store and are taken back and forth by undo and
// redo, the total line grows while an activity runs, the view moves between stored days, the
// context menu opens on tap-and-hold, and changes made by another process are merged.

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

namespace {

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

constexpr FILETIME kRunning{};

std::string Utf8(const CString& text) { return QString::fromUtf16(text.GetString()).toStdString(); }

// "HH:MM" of a stored time, "" for a running end.
std::string Clock(const FILETIME& utc) {
  const std::string text = qel::test::LocalClock(utc);
  return text == "running" ? std::string() : text.substr(6, 5);
}

std::string Flags(const CJobLean& job) {
  std::string flags;
  if (job.GetFlag(0)) {
    flags += " F1";
  }
  if (job.GetFlag(1)) {
    flags += " F2";
  }
  return flags;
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

  // The framework's end of the program: the windows and the document, then the exit.
  void Close() {
    if (app_ == nullptr) {
      return;
    }
    app_->CloseAllDocuments(FALSE);
    app_->ExitInstance();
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

// --- Rows ---

TEST_F(DayViewTest, ShowsTheStoredDayInStartOrderWithItsTotal) {
  store_->Add(u"Réunion", Today(), At(9), At(9, 30));
  store_->Add(u"Mail", Today(), At(8), At(9));
  store_->Add(u"Hier", Day(11), At(8, 0, 11), At(17, 0, 11));
  Open();
  EXPECT_EQ(Listed(), (Rows{"08:00-09:00 Mail", "09:00-09:30 Réunion"}));
  EXPECT_EQ(TotalLine(), "Total: 1:30");
}

TEST_F(DayViewTest, TitlesBeginningWithAByteOrderMarkCharacterAreShownAsStored) {
  const std::vector<std::u16string> titles = {u"\uFEFFMail", u"\uFFFE\u4100b"};
  store_->Add(titles[0].c_str(), Today(), At(8), At(9));
  store_->Add(titles[1].c_str(), Today(), At(9), At(10));
  Open();
  const int column = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  ASSERT_GE(column, 0);
  ASSERT_EQ(List().GetItemCount(), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(std::u16string(List().GetItemText(row, column).GetString()), titles[static_cast<size_t>(row)]);
  }
}

TEST_F(DayViewTest, AnEmptyDayShowsAZeroTotalAndSavesNoColumnLayout) {
  Open();
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(TotalLine(), "Total: 0:00");
  Close();
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  EXPECT_FALSE(key.IsOpen());
}

TEST_F(DayViewTest, TheColumnLayoutIsSavedWhenTheViewClosesOnADayWithRows) {
  StoreUsualDay();
  Open();
  List().SetColumnWidth(2, 150);
  Close();
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  ASSERT_TRUE(key.IsOpen());
  EXPECT_EQ(key.ReadDword(u"Col10", 0), 150u);
  EXPECT_EQ(Narrow(key.ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col10");
}

// The lists' row height follows the program's settings while its day view lives, and no list
// made after the program closed reads the settings that went with it.
TEST_F(DayViewTest, TheListsRowHeightSourceGoesWithTheView) {
  Open();
  EXPECT_EQ(CQelDevListCtrl::GetRowHeightSource(), settings_);
  Close();
  EXPECT_EQ(CQelDevListCtrl::GetRowHeightSource(), nullptr);
}

// --- "Nouvelle activité" ---

TEST_F(DayViewTest, ANewActivityRunsFromNowAndEndsTheRunningOneOncePerSecond) {
  StoreUsualDay();
  Open();
  Key(Qt::Key_N);  // "Nouvelle activité"
  const Rows afterOne{"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- "};
  EXPECT_EQ(Listed(), afterOne);
  EXPECT_EQ(Stored(Today()), afterOne);
  EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3) << "the new activity is the selected row";

  clock_.Advance(999);
  Key(Qt::Key_N);
  EXPECT_EQ(Listed(), afterOne) << "a second tap within the same second adds nothing";

  clock_.Advance(1);
  Key(Qt::Key_N);
  EXPECT_EQ(Listed().size(), 5u);
  EXPECT_EQ(Stored(Today()), Listed());
}

TEST_F(DayViewTest, TheAdjustmentButtonsDecideWhereANewActivityStarts) {
  struct Case {
    UINT button;
    int mode;
    Rows after;
  };
  const std::vector<Case> cases = {
      {CQelDevView::kIdAdjustNext, 1, {"08:00-09:00 Mail", "09:00- "}},
      {CQelDevView::kIdAdjustNone, 2, {"08:00-09:00 Mail", "10:00- "}},
      {CQelDevView::kIdAdjustPrevious, 0, {"08:00-10:00 Mail", "10:00- "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    NewDevice();
    ShowAdjustmentButtons();
    CQelDevSettings().SetAdjustMode(c.mode == 0 ? 2 : 0);
    store_->Add(u"Mail", Today(), At(8), At(9));
    Open();
    ClickButton(c.button);
    EXPECT_EQ(settings_->GetAdjustMode(), c.mode);
    EXPECT_EQ(CQelDevSettings().GetAdjustMode(), c.mode) << "written at once";
    for (UINT button = CQelDevView::kIdAdjustPrevious; button <= CQelDevView::kIdAdjustNone; ++button) {
      EXPECT_EQ(frame_->GetToolbar()->IsButtonChecked(button) != FALSE, button == c.button) << button;
    }
    Key(Qt::Key_N);  // "Nouvelle activité"
    EXPECT_EQ(Listed(), c.after);
    EXPECT_EQ(Stored(Today()), c.after);
  }
}

// --- The day's commands, undone and redone ---

struct CommandCase {
  const char* name;
  int mode;
  // Before opening: today's stored activities besides the usual "Mail", "Réunion" and "Code".
  bool codeFinished;
  // Each step: a row to tap first (-1: none), then the command.
  std::vector<std::pair<int, UINT>> steps;
  Rows after;
  int selectedAfter;  // -2: not looked at
};

TEST_F(DayViewTest, CommandsChangeTheRowsAndTheStoreAndUndoAndRedoTakeThemBackAndForth) {
  const std::vector<CommandCase> cases = {
      {"insert before the selected row", 0, true, {{1, CQelDevView::kIdInsertActivity}},
       {"08:00-09:00 Mail", "09:00-09:00 ", "09:00-09:30 Réunion", "09:30-09:50 Code"}, 1},
      {"insert before the first row", 0, true, {{0, CQelDevView::kIdInsertActivity}},
       {"08:00-08:00 ", "08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code"}, 0},
      {"split a finished activity", 0, true, {{0, CQelDevView::kIdSplitActivity}},
       {"08:00-08:30 Mail", "08:30-08:30 ", "08:30-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code"}, 1},
      {"split the last finished activity", 0, true, {{2, CQelDevView::kIdSplitActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:40 Code", "09:40-09:40 ", "09:40-09:50 Code"}, 3},
      {"resume an earlier row appends a copy", 0, false, {{0, CQelDevView::kIdResumeActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- Mail"}, 3},
      {"resume the last row in mode 0 runs it again", 0, true, {{2, CQelDevView::kIdResumeActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30- Code"}, -2},
      {"resume the last row in mode 1 fills the pause", 1, true, {{2, CQelDevView::kIdResumeActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code", "09:50-10:00 ", "10:00- Code"}, 4},
      {"resume the last row in mode 2 appends a copy", 2, true, {{2, CQelDevView::kIdResumeActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code", "10:00- Code"}, 3},
      {"resume without a selection takes the row before the last", 0, false, {{-1, CQelDevView::kIdResumeActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- Réunion"}, 3},
      {"delete in mode 0 lengthens the previous row", 0, true, {{1, CQelDevView::kIdDeleteActivity}},
       {"08:00-09:30 Mail", "09:30-09:50 Code"}, -2},
      {"delete in mode 1 moves the next row's start", 1, true, {{1, CQelDevView::kIdDeleteActivity}},
       {"08:00-09:00 Mail", "09:00-09:50 Code"}, -2},
      {"copy and paste", 0, true, {{0, CQelDevView::kIdCopyActivity}, {-1, CQelDevView::kIdPasteActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- Mail"}, 0},
      {"new activity while another row is selected", 0, true, {{0, CQelDevDoc::kIdNewActivity}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- "}, 3},
      {"replace keeps the selected row's times",
       0,
       true,
       {{2, CQelDevView::kIdCopyActivity}, {0, CQelDevView::kIdReplaceActivity}},
       {"08:00-09:00 Code", "09:00-09:30 Réunion", "09:30-09:50 Code"},
       -2},
      {"update the end of the last row", 0, true, {{2, CQelDevView::kIdUpdateEndTime}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code"}, -2},
      {"update the end ends a running row", 0, false, {{2, CQelDevView::kIdUpdateEndTime}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code"}, -2},
      {"flag 1", 0, true, {{1, CQelDevView::kIdFlag1}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion F1", "09:30-09:50 Code"}, -2},
      {"flag 2 twice", 0, true, {{1, CQelDevView::kIdFlag2}, {1, CQelDevView::kIdFlag2}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code"}, -2},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewDevice();
    store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Add(u"Réunion", Today(), At(9), At(9, 30));
    store_->Add(u"Code", Today(), At(9, 30), c.codeFinished ? At(9, 50) : kRunning);
    Open();
    Command(CQelDevView::kIdAdjustPrevious + static_cast<UINT>(c.mode));
    const Rows before = Listed();
    ASSERT_EQ(Stored(Today()), before);

    for (const auto& [row, command] : c.steps) {
      if (row >= 0) {
        TapRow(row);
        ASSERT_EQ(List().GetNextItem(-1, LVNI_SELECTED), row);
      }
      ASSERT_TRUE(Enabled(command)) << command;
      Command(command);
    }
    EXPECT_EQ(Listed(), c.after);
    EXPECT_EQ(Stored(Today()), c.after);
    if (c.selectedAfter != -2) {
      EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), c.selectedAfter);
      EXPECT_EQ(List().GetSelectedCount(), 1u) << "the new activity alone";
    }

    int undos = 0;
    for (; Enabled(CQelDevDoc::kIdUndo) && undos < 5; ++undos) {
      Key(Qt::Key_Z);  // "Annuler"
    }
    EXPECT_GT(undos, 0);
    EXPECT_EQ(Listed(), before) << "undone";
    EXPECT_EQ(Stored(Today()), before) << "undone";
    for (int redos = 0; redos < undos; ++redos) {
      Key(Qt::Key_Y);  // "Répéter"
    }
    EXPECT_EQ(Listed(), c.after) << "redone";
    EXPECT_EQ(Stored(Today()), c.after) << "redone";
  }
}

// --- Desktop keys ---

struct KeyCase {
  const char* name;
  int row;  // tapped first; -1: no selection
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  Rows after;
};

TEST_F(DayViewTest, DesktopKeysRunTheRowCommandsUnderTheirOwnRules) {
  const Rows usualDay = {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-09:50 Code"};
  const std::vector<KeyCase> cases = {
      {"Delete deletes the selected row", 1, {{Qt::Key_Delete, Qt::NoModifier}},
       {"08:00-09:30 Mail", "09:30-09:50 Code"}},
      {"Delete without a selection does nothing", -1, {{Qt::Key_Delete, Qt::NoModifier}}, usualDay},
      {"Ctrl+C and Ctrl+V copy and paste", 0, {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}},
       {"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- Mail"}},
      {"Ctrl+V with nothing copied does nothing", 0, {{Qt::Key_V, Qt::ControlModifier}}, usualDay},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewDevice();
    store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Add(u"Réunion", Today(), At(9), At(9, 30));
    store_->Add(u"Code", Today(), At(9, 30), At(9, 50));
    Open();
    if (c.row >= 0) {
      TapRow(c.row);
    }
    for (const auto& [key, modifiers] : c.keys) {
      QTest::keyClick(List().GetListView(), key, modifiers);
    }
    EXPECT_EQ(Listed(), c.after);
    EXPECT_EQ(Stored(Today()), c.after);
    EXPECT_TRUE(boxes_.Calls().empty()) << "no question is asked";
  }
}

TEST_F(DayViewTest, EnterOpensThePropertiesOfTheSelectedRow) {
  store_->Add(u"Mail", Today(), At(8), At(9));
  Open();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    // The main window is active again once the sheet has gone: the keys are the window's.
    QApplication::setActiveWindow(frame_->GetWidget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
    TapRow(0);
    QString shown;
    qel::test::WhenModal([&shown](QWidget* sheet) {
      shown = sheet->windowTitle();
      QTest::keyClick(sheet, Qt::Key_Escape);
    });
    QTest::keyClick(List().GetListView(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_FALSE(shown.isEmpty()) << "the activity's property sheet";
  }
  // Without a selection the command is disabled: nothing opens.
  QApplication::setActiveWindow(frame_->GetWidget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
  List().SetItemState(0, 0, LVIS_SELECTED);
  ASSERT_EQ(List().GetNextItem(-1, LVNI_SELECTED), -1);
  bool opened = false;
  qel::test::WhenModal([&opened](QWidget* sheet) {
    opened = true;
    QTest::keyClick(sheet, Qt::Key_Escape);
  });
  QTest::keyClick(List().GetListView(), Qt::Key_Return);
  ASSERT_TRUE(RunLoopPastPostedEvents());  // a sheet opens within the key, as above, or not at all
  EXPECT_FALSE(opened);
}

TEST_F(DayViewTest, EscapeAnswersNoToTheQuestionBeforeAddingToAnotherDay) {
  store_->Add(u"Hier", Day(11), At(8, 0, 11), At(9, 0, 11));
  Open();
  Command(CQelDevDoc::kIdPreviousDay);
  ASSERT_EQ(Listed(), Rows({"08:00-09:00 Hier"}));
  clock_.Advance(2000);
  // The real box, answered by the key.
  boxes_.SetResponder([](const qel::MessageBoxSeam::Call& call) {
    return qel::WidgetMessageBox::Show(call.owner, CString(call.text), CString(call.caption), call.type);
  });
  qel::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  Key(Qt::Key_N);  // "Nouvelle activité"
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes_.Calls()[0].answer, IDNO);
  EXPECT_EQ(Listed(), Rows({"08:00-09:00 Hier"})) << "nothing added";
}

}  // namespace

// --- Total line ---

namespace {

void StoreType(int kind, const WCHAR* id, const WCHAR* name, bool billable = true) {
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

void StoreSubProject(const WCHAR* id, const WCHAR* name, const WCHAR* parent) {
  CProjectLean project(true);
  project.SetId(CStringLean(id));
  project.SetName(CStringLean(name));
  project.SetParentId(CStringLean(parent));
  CQelTypeDatabase database(u"QelDevTypes");
  ASSERT_TRUE(database.OpenIfClosed(true));
  ASSERT_NE(database.AddQelType(&project, true), 0u);
}

void ShowColumns(LPCWSTR names) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, true, false);
  ASSERT_TRUE(key.IsOpen());
  key.WriteString(u"ActiveColumns", names);
}

}  // namespace

TEST_F(DayViewTest, TheTotalGrowsEverySecondWhileAnActivityRunsAndSkipsTypesNotBillable) {
  StoreType(CQelTypeLean::kKindWorkType, u"CE-1-2-3-4", u"Pause", false);
  store_->Add(u"Mail", Today(), At(8), At(9));
  const std::string pause = store_->Add(u"Pause", Today(), At(9), At(9, 30));
  store_->Change(Today(), pause, [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"CE-1-2-3-4")); });
  store_->Add(u"Code", Today(), At(9, 30), kRunning);
  CQelDevSettings().SetDurationFormat(590);  // with seconds
  Open();  // 10:00:01

  EXPECT_EQ(TotalLine(), "Total: 1:30:00") << "as the view was filled, a second ago";
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:01");
  clock_.Advance(1000);
  EXPECT_EQ(TotalLine(), "Total: 1:30:01") << "the line changes with the tick";
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:02");
  clock_.Advance(5000);
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:07");

  // The view's own timer ticks every second.
  const UINT ticks = view_->GetTimerTicks();
  EXPECT_TRUE(RunLoopUntil([&] { return view_->GetTimerTicks() > ticks; }));
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kTickMs);

  // Ending the running activity stops the growth.
  TapRow(2);
  Command(CQelDevView::kIdUpdateEndTime);
  clock_.Advance(3000);
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:07") << "Mail and Code until 10:00:07, without the pause";

  // A type that becomes billable counts at once.
  auto* pauseType = dynamic_cast<CWorkTypeLean*>(settings_->GetWorkTypes()->FindById(CStringLean(u"CE-1-2-3-4")));
  ASSERT_NE(pauseType, nullptr);
  pauseType->SetBillable(true);
  EXPECT_EQ(TotalLine(), "Total: 2:00:07");
}

// --- Days ---

TEST_F(DayViewTest, PreviousTodayAndNextMoveBetweenStoredDays) {
  store_->Add(u"Vendredi", Day(8), At(8, 0, 8), At(9, 0, 8));
  store_->Add(u"Lundi", Day(11), At(10, 0, 11), At(11, 0, 11));
  store_->Add(u"Mail", Today(), At(8), At(9));
  Open();
  const Rows today{"08:00-09:00 Mail"};
  EXPECT_EQ(Listed(), today);
  EXPECT_TRUE(Enabled(CQelDevDoc::kIdPreviousDay));
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdToday));
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdNextDay));

  ClickButton(CQelDevDoc::kIdPreviousDay);
  EXPECT_EQ(Listed(), Rows{"10:00-11:00 Lundi"});
  const FILETIME monday = Day(11);
  const FILETIME shown = doc_->GetLocalDay();
  EXPECT_EQ(CompareFileTime(&monday, &shown), 0);
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kSlowTickMs) << "the first tick after a day change waits";
  Tick();
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kTickMs);

  ClickButton(CQelDevDoc::kIdPreviousDay);
  EXPECT_EQ(Listed(), Rows{"08:00-09:00 Vendredi"});
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdPreviousDay));
  ClickButton(CQelDevDoc::kIdNextDay);
  EXPECT_EQ(Listed(), Rows{"10:00-11:00 Lundi"});
  ClickButton(CQelDevDoc::kIdToday);
  EXPECT_EQ(Listed(), today);
  EXPECT_TRUE(view_->IsListReady());
}

TEST_F(DayViewTest, ResumingOnAnotherDayAppendsTheCopyToToday) {
  store_->Add(u"Lundi", Day(11), At(10, 0, 11), At(11, 0, 11));
  store_->Add(u"Mail", Today(), At(8), At(9));
  Open();
  Command(CQelDevDoc::kIdPreviousDay);
  EXPECT_FALSE(Enabled(CQelDevView::kIdResumeActivity)) << "no selection on another day";
  TapRow(0);
  Command(CQelDevView::kIdResumeActivity);
  const Rows today{"08:00-10:00 Mail", "10:00- Lundi"};
  EXPECT_EQ(Listed(), today);
  EXPECT_EQ(Stored(Today()), today);
  EXPECT_EQ(Stored(Day(11)), Rows{"10:00-11:00 Lundi"});
  EXPECT_TRUE(boxes_.Calls().empty()) << "no question: the copy goes to today";
}

// --- Context menu ---

TEST_F(DayViewTest, TheContextMenuOpensOnTapAndHoldWithTheRowsCommands) {
  StoreUsualDay();
  Open();
  struct Item {
    std::string text;
    bool enabled;
  };
  std::vector<Item> items;
  std::string flagText;
  WhenPopup([&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) {
        items.push_back({action->text().toStdString(), action->isEnabled()});
      }
    }
    if (QAction* flag = FindAction(menu, CQelDevView::kIdFlag1)) {
      flagText = flag->text().toStdString();
    }
    QAction* remove = FindAction(menu, CQelDevView::kIdDeleteActivity);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
  });
  QTest::mousePress(Surface(), Qt::LeftButton, {}, RowPoint(1));
  EXPECT_TRUE(RunLoopUntil([&] { return List().GetItemCount() == 2; }));
  QTest::mouseRelease(Surface(), Qt::LeftButton, {}, RowPoint(1));

  const std::vector<std::pair<std::string, bool>> expected = {
      {"Insérer une activité", true},  {"Fractionner && insérer une activité", true},
      {"Reprendre", true},             {"Supprimer", true},
      {"Copier", true},                {"Coller", false},
      {"Remplacer", false},            {"Mettre à jour l'heure de fin", false},
      {"Ajouter un indicateur", true}, {"Propriétés...", true},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(QString::fromStdString(items[i].text).remove(u'&').toStdString(),
              QString::fromStdString(expected[i].first).remove(u'&').toStdString());
    EXPECT_EQ(items[i].enabled, expected[i].second);
  }
  CString flagName;
  settings_->GetFlagName(flagName, 0);
  EXPECT_EQ(flagText, Utf8(flagName));
  const Rows after{"08:00-09:30 Mail", "09:30- Code"};
  EXPECT_EQ(Listed(), after) << "\"Supprimer\" chosen in the menu";
  EXPECT_EQ(Stored(Today()), after);
}

TEST_F(DayViewTest, CommandStatesFollowTheSelection) {
  StoreUsualDay();
  Open();
  struct Case {
    int row;
    UINT command;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {-1, CQelDevView::kIdInsertActivity, false}, {-1, CQelDevView::kIdUpdateEndTime, false},
      {-1, CQelDevView::kIdResumeActivity, true},  {-1, CQelDevView::kIdDeleteActivity, false},
      {2, CQelDevView::kIdSplitActivity, false},   {2, CQelDevView::kIdUpdateEndTime, true},
      {1, CQelDevView::kIdSplitActivity, true},    {1, CQelDevView::kIdUpdateEndTime, false},
      {1, CQelDevView::kIdPasteActivity, false},   {1, CQelDevView::kIdFlag2, true},
      {1, CQelDevView::kIdFitColumnWidths, true},  {1, CQelDevView::kIdAdjustNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.command));
    if (c.row >= 0) {
      TapRow(c.row);
    } else {
      List().SetItemState(-1, 0, LVIS_SELECTED);
    }
    EXPECT_EQ(Enabled(c.command), c.enabled);
  }
}

// --- Changes made by other processes ---

TEST_F(DayViewTest, ActivitiesChangedElsewhereAreMergedIntoTheRows) {
  const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
  const std::string meeting = store_->Add(u"Réunion", Today(), At(9), At(9, 30));
  store_->Add(u"Code", Today(), At(9, 30), kRunning);
  Open();
  ASSERT_TRUE(store_->Change(Today(), meeting, [](CJobLean& job) { job.SetTitle(u"Point d'équipe"); }));
  ASSERT_TRUE(store_->Delete(Today(), mail));
  store_->Add(u"Appel", Today(), At(11), At(11, 15));

  view_->PostMessage(CQelDevView::kMsgActivitiesChanged);
  const Rows merged{"09:00-09:30 Point d'équipe", "09:30- Code", "11:00-11:15 Appel"};
  EXPECT_TRUE(RunLoopUntil([&] { return Listed() == merged; }));
  EXPECT_EQ(Listed(), merged);
  EXPECT_EQ(Stored(Today()), merged);
}

// Each merged change refreshes the total; the columns are fitted once the merge is done, not
// at each of its changes.
TEST_F(DayViewTest, AReloadOfManyChangesFitsTheColumnsOnceItIsDone) {
  std::vector<std::string> ids;
  for (WORD hour = 8; hour < 14; ++hour) {
    ids.push_back(store_->Add(u"Mail", Today(), At(hour), At(hour, 30)));
  }
  Open();
  const int title = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  const int before = List().GetColumnWidth(title);
  for (const std::string& id : ids) {
    ASSERT_TRUE(store_->Change(Today(), id, [](CJobLean& job) {
      job.SetTitle(u"Préparation de la réunion trimestrielle à Genève");
    }));
  }

  view_->SendMessage(CQelDevView::kMsgActivitiesChanged);
  EXPECT_EQ(Cell(5, CDayRowTexts::kColTitle), "Préparation de la réunion trimestrielle à Genève");
  EXPECT_EQ(List().GetColumnWidth(title), before) << "not fitted while the merge runs";
  EXPECT_TRUE(RunLoopUntil([&] { return List().GetColumnWidth(title) != before; }));
  EXPECT_EQ(qel::test::CutCells(List()), QStringList());
}

TEST_F(DayViewTest, ReferenceDataChangedElsewhereRefillsTheRows) {
  ShowColumns(u"Col00;Col01;Col03;Col10");
  const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
  store_->Change(Today(), mail, [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"12")); });
  Open();
  EXPECT_EQ(Cell(0, CDayRowTexts::kColWorkType), "<inconnu> (No. = '12')");

  StoreType(CQelTypeLean::kKindWorkType, u"WT12", u"Réunion");
  view_->PostMessage(CQelDevView::kMsgReferenceDataChanged);
  EXPECT_TRUE(RunLoopUntil([&] { return Cell(0, CDayRowTexts::kColWorkType) == "Réunion"; }));
}

TEST_F(DayViewTest, OnAFreshDeviceTheProgramsOwnRowsShowFrenchTypeNames) {
  ShowColumns(u"Col00;Col01;Col03;Col10");
  Open();
  Command(CQelDevView::kIdAdjustNext);
  Key(Qt::Key_N);  // "Nouvelle activité"
  clock_.Advance(60000);
  TapRow(0);
  Command(CQelDevView::kIdUpdateEndTime);
  clock_.Advance(60000);
  Command(CQelDevView::kIdResumeActivity);  // in mode 1: the pause, then the activity again
  ASSERT_EQ(List().GetItemCount(), 3);
  std::vector<std::string> types;
  for (int row = 0; row < 3; ++row) {
    types.push_back(Cell(row, CDayRowTexts::kColWorkType));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"Non classée", "Pause", "Non classée"}));
}

TEST_F(DayViewTest, RenamingAReferenceItemRefillsTheRowsThatUseIt) {
  struct Case {
    const char* name;
    int kind;
    const WCHAR* itemId;
    std::function<void(CJobLean&)> use;
    int column;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"legacy activity type", CQelTypeLean::kKindWorkType, u"WT12",
       [](CJobLean& j) { j.SetWorkTypeId(CStringLean(u"12")); }, CDayRowTexts::kColWorkType, "Avant", "Après"},
      {"legacy project", CQelTypeLean::kKindProject, u"PR7", [](CJobLean& j) { j.SetProjectId(CStringLean(u"7")); },
       CDayRowTexts::kColProject, "Avant", "Après"},
      {"legacy person", CQelTypeLean::kKindPerson, u"PE3", [](CJobLean& j) { j.SetPersonsText(u"3"); },
       CDayRowTexts::kColPersons, "Avant", "Après"},
      {"legacy collaboration type", CQelTypeLean::kKindCollaborationType, u"CT1",
       [](CJobLean& j) { j.SetCollaborationTypeId(CStringLean(u"1")); }, CDayRowTexts::kColCollaboration, "Avant",
       "Après"},
      {"collaboration type made on the device", CQelTypeLean::kKindCollaborationType, u"CE-1-2-3-4",
       [](CJobLean& j) { j.SetCollaborationTypeId(CStringLean(u"CE-1-2-3-4")); }, CDayRowTexts::kColCollaboration,
       "Avant", "Après"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDevice();
    ShowColumns(u"Col00;Col03;Col04;Col05;Col09;Col10");
    StoreType(c.kind, c.itemId, u"Avant");
    const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Change(Today(), mail, c.use);
    store_->Add(u"Autre", Today(), At(9), At(10));
    Open();
    EXPECT_EQ(Cell(0, c.column), c.before);
    const std::string other = Cell(1, c.column);

    CQelTypeLean* item = settings_->GetListOfKind(c.kind)->FindById(CStringLean(c.itemId));
    ASSERT_NE(item, nullptr);
    item->SetName(CStringLean(u"Après"));
    EXPECT_EQ(Cell(0, c.column), c.after);
    EXPECT_EQ(Cell(1, c.column), other);
  }
}

TEST_F(DayViewTest, RowsFollowReferenceCommandsTheirUndoAndTheManagementDialogs) {
  ShowColumns(u"Col00;Col03;Col04;Col14;Col16;Col10");
  StoreType(CQelTypeLean::kKindWorkType, u"WT12", u"Réunion");
  StoreType(CQelTypeLean::kKindProject, u"CE-1-1-1-1", u"Parent");
  StoreSubProject(u"CE-2-2-2-2", u"Enfant", u"CE-1-1-1-1");
  const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
  store_->Change(Today(), mail, [](CJobLean& job) {
    job.SetWorkTypeId(CStringLean(u"12"));
    job.SetProjectId(CStringLean(u"CE-2-2-2-2"));
  });
  Open();
  const auto shown = [&] {
    return Cell(0, CDayRowTexts::kColWorkType) + "|" + Cell(0, CDayRowTexts::kColProjectLongName) + "|" +
           Cell(0, CDayRowTexts::kColRootProject);
  };
  ASSERT_EQ(shown(), "Réunion|Parent.Enfant|Parent");
  // What the row shows once the change is done.
  const auto expectShown = [&](const std::string& expected) {
    RunLoopUntil([&] { return shown() == expected; });
    EXPECT_EQ(shown(), expected);
  };

  // The parent renamed as the projects dialog does it: the child's row follows.
  auto renamed = std::make_unique<CProjectLean>(true);
  renamed->SetId(CStringLean(u"CE-1-1-1-1"));
  renamed->SetName(CStringLean(u"Mère"));
  ASSERT_TRUE(doc_->ExecuteCommand(
      std::make_unique<CModifyQelTypeCommand>(65092, settings_->GetProjects(), nullptr, renamed.release(), TRUE, FALSE)));
  expectShown("Réunion|Mère.Enfant|Mère");
  // The type deleted, then back by undo; then the rename undone.
  ASSERT_TRUE(doc_->ExecuteCommand(
      std::make_unique<CDeleteQelTypeCommand>(65089, settings_->GetWorkTypes(), nullptr, CStringLean(u"WT12"), FALSE)));
  expectShown("<inconnu> (No. = '12')|Mère.Enfant|Mère");
  Command(CQelDevDoc::kIdUndo);
  expectShown("Réunion|Mère.Enfant|Mère");
  Command(CQelDevDoc::kIdUndo);
  expectShown("Réunion|Parent.Enfant|Parent");
  Command(CQelDevDoc::kIdRedo);
  expectShown("Réunion|Mère.Enfant|Mère");

  // A management dialog may change what no list tells: the projects' separator.
  qel::test::WhenModal([](QWidget* dialog) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj", true, false);
    key.WriteString(u"Separator", u"/");
    dialog->close();
  });
  Command(CDayViewDialogCommands::kIdManageProjects);
  expectShown("Réunion|Mère/Enfant|Mère");
}

TEST_F(DayViewTest, UpdatingTheEndTakesNowOnlyOnTheSameDayOrJustAfterMidnight) {
  struct Case {
    const char* name;
    FILETIME day;
    FILETIME firstStart;  // the day's first activity, "Début"
    FILETIME lastStart;   // the last one, "Fin"
    FILETIME lastEnd;
    std::string end;  // the end cell afterwards
  };
  const std::vector<Case> cases = {
      {"ended earlier today", Today(), At(7), At(8), At(9), "10:00"},
      {"ends later today", Today(), At(7), At(8), At(11), "11:00"},
      {"running today", Today(), At(7), At(8), kRunning, "10:00"},
      {"yesterday, a day begun yesterday", Day(11), At(7, 0, 11), At(22, 0, 11), At(23, 0, 11), "10:00 !"},
      {"yesterday, a day begun the day before", Day(11), At(23, 30, 10), At(22, 0, 11), At(23, 0, 11), "23:00"},
      {"two days back", Day(10), At(7, 0, 10), At(8, 0, 10), At(9, 0, 10), "09:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDevice();
    store_->Add(u"Début", c.day, c.firstStart, c.lastStart);
    store_->Add(u"Fin", c.day, c.lastStart, c.lastEnd);
    Open();
    doc_->LoadDay(c.day);
    TapRow(1);
    Command(CQelDevView::kIdUpdateEndTime);
    EXPECT_EQ(Cell(1, CDayRowTexts::kColEnd), c.end);
    EXPECT_EQ(Cell(0, CDayRowTexts::kColEnd).substr(0, 5), Clock(c.lastStart)) << "the neighbours never follow";
    EXPECT_EQ(Stored(c.day), Listed());
  }
}

TEST_F(DayViewTest, HintsRefillRelabelAndFitAsTheDocumentAsks) {
  StoreUsualDay();
  CQelDevSettings().SetAutoOptimizeColumnWidths(TRUE);
  ShowColumns(u"Col00;Col01;Col07;Col10");
  Open();
  const int flagColumn = view_->GetColumns().GetShownIndex(CDayRowTexts::kColFlag1);
  const auto caption = [&](int column) {
    WCHAR text[64] = {};
    LVCOLUMN info;
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 64;
    List().GetColumn(column, &info);
    return QString::fromUtf16(text).toStdString();
  };

  // 5: the flag names changed.
  settings_->SetFlagName(0, u"Vérifié");
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintFlagNamesChanged);
  EXPECT_EQ(caption(flagColumn), "Vérifié");
  EXPECT_EQ(Cell(0, CDayRowTexts::kColFlag1), "Non");

  // 2: a format changed.
  settings_->SetTimeFormat(74 | 4);  // with seconds
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
  EXPECT_EQ(Cell(0, CDayRowTexts::kColStart), "08:00:00");

  // 6 fits the widths; 7 stops fitting until 8.
  const int titleColumn = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  List().SetColumnWidth(titleColumn, 400);
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintOptimizeColumns);
  const int fitted = List().GetColumnWidth(titleColumn);
  EXPECT_LT(fitted, 400);
  EXPECT_TRUE(view_->IsListReady());
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintDayChangeBegin);
  EXPECT_FALSE(view_->IsListReady());
  List().SetColumnWidth(titleColumn, 400);
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintOptimizeColumns);
  EXPECT_EQ(List().GetColumnWidth(titleColumn), 400) << "no fitting during a day change";
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintDayChangeEnd);
  EXPECT_TRUE(view_->IsListReady());
  EXPECT_EQ(List().GetColumnWidth(titleColumn), fitted);
}

TEST_F(DayViewTest, FittingWhileTheDaysOnlyActivityRunsLeavesRoomForTheEndsAndDurationsToCome) {
  struct Case {
    const char* what;
    DWORD timeFormat;
    DWORD durationFormat;
    const char16_t* latestEnd;      // the widest end the format shows
    const char16_t* longestLength;  // and duration of a day
  };
  const std::vector<Case> cases = {
      {"hours and minutes", 74, 582, u"23:59 !", u"23:59"},
      {"with seconds", 74 | 4, 590, u"23:59:59 !", u"23:59:59"},
      {"unit names", 74, 622, u"23:59 !", u"23 h, 59 min, 59 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewDevice();
    store_->Add(u"Code", Today(), At(9, 30), kRunning);
    ShowColumns(u"Col00;Col01;Col02;Col10");  // Début, Fin, Durée, Titre
    {
      CQelDevSettings settings;
      settings.SetTimeFormat(c.timeFormat);
      settings.SetDurationFormat(c.durationFormat);
    }
    Open();
    Command(CQelDevView::kIdFitColumnWidths);  // "Ajuster la largeur des colonnes"
    const QFontMetrics metrics(List().GetFont());
    const auto shownWhole = [&](int columnId, const char16_t* text) {
      const int width = List().GetColumnDrawnWidth(view_->GetColumns().GetShownIndex(columnId));
      return CQelDevListCtrl::FitText(metrics, CString(text), width, CQelDevListCtrl::kColumnMargin) == CString(text);
    };
    EXPECT_TRUE(shownWhole(CDayRowTexts::kColEnd, c.latestEnd));
    EXPECT_TRUE(shownWhole(CDayRowTexts::kColDuration, c.longestLength));

    clock_.Advance(2 * 60 * 60 * 1000);
    TapRow(0);
    Command(CQelDevView::kIdUpdateEndTime);  // the activity ends at 12:00
    ASSERT_FALSE(Cell(0, CDayRowTexts::kColEnd).empty());
    EXPECT_EQ(qel::test::CutCells(List()), QStringList());
  }
}

TEST_F(DayViewTest, EverySixtiethTickLooksAtTheDayNavigationAgain) {
  store_->Add(u"Mail", Today(), At(8), At(9));
  Open();
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdPreviousDay));
  store_->Add(u"Lundi", Day(11), At(10, 0, 11), At(11, 0, 11));  // by another process
  for (UINT tick = view_->GetTimerTicks() + 1; tick % CQelDevView::kNavigationTicks != 0; ++tick) {
    Tick();
  }
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdPreviousDay));
  Tick();
  EXPECT_TRUE(Enabled(CQelDevDoc::kIdPreviousDay));
}

TEST_F(DayViewTest, TheTotalLineSitsBetweenTheListAndTheToolbar) {
  StoreUsualDay();
  Open();
  QWidget* viewWidget = view_->GetWidget();
  const QRect list = List().GetWidget()->geometry();
  const QRect total = view_->GetDlgItem(CQelDevView::kIdTotalLine)->GetWidget()->geometry();
  QWidget* toolbar = frame_->GetToolbar()->GetToolBar();
  const QRect bar(toolbar->mapTo(frame_->GetWidget(), QPoint(0, 0)) - viewWidget->mapTo(frame_->GetWidget(), QPoint(0, 0)),
                  toolbar->size());
  EXPECT_GT(list.top(), 0) << "the header strip above the list";
  EXPECT_GE(total.top(), list.bottom());
  EXPECT_LE(total.bottom(), bar.top());
  EXPECT_TRUE(view_->GetDlgItem(CQelDevView::kIdTotalLine)->GetWidget()->isVisible());
  if (const char* shot = std::getenv("QEL_DAYVIEW_SHOT")) {
    frame_->GetWidget()->grab().save(QString::fromUtf8(shot));
  }
}
