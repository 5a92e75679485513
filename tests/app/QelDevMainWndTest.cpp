// The application's start-up and its main window on real widgets, with a real store and
// registry: the window as the start-up shows it (menu bar on top, toolbar at the bottom with
// its states), the program's own single-instance test, the toolbar rebuilt for the hour-
// adjustment mode, and the three change messages of other processes reaching the day view,
// the document and the open dialogs as posted messages, also through the window's local
// server.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <future>
#include <set>
#include <thread>

#include "DialogTestSupport.h"
#include "DocumentTestKit.h"
#include "ProgramTestKit.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevSettings.h"
#include "app/QelDevView.h"
#include "framework/CommandBar.h"
#include "framework/ListCtrl.h"
#include "framework/ListView.h"
#include "framework/RemoteWindow.h"
#include "framework/WindowClass.h"
#include "framework/WindowFunctions.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "support/Patience.h"

namespace {

using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Store;
using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::MakeSystemTime;
using qel::test::RunLoopPastPostedEvents;
using qel::test::RunLoopUntil;
using qel::test::WhenModal;

// Zero end time used for the activity that has not ended yet; the screenshot test's expected total
// counts it up to the current time of the test clock.
constexpr FILETIME kRunning{};

// A window of this process that another window may own, counting the favourites messages.
class OwnedWindow : public CWnd {
 public:
  // A dialog given an owner is parented to the owner's widget, so it acts as a window of the main
  // window; a null owner leaves it top-level, which the favourites test uses as another program's
  // window.
  explicit OwnedWindow(CWnd* owner) {
    Attach(new QDialog(owner != nullptr ? owner->GetWidget() : nullptr));  // owned by this wrapper
    // Counts each kMsgFavoritesChanged that reaches this window, so the favourites test can check
    // which dialog was told and how often.
    OnMessage(CQelDevMainWnd::kMsgFavoritesChanged, [this](WPARAM, LPARAM) {
      ++favoritesMessages;
      return 0;
    });
  }
  // Destroying the window here closes both dialogs at the end of each loop case, so no window of
  // one case can become active in the next.
  ~OwnedWindow() override { DestroyWindow(); }

  void Activate() {
    GetWidget()->show();
    QApplication::setActiveWindow(GetWidget());
    // The result is ignored on purpose; the favourites test decides through its own assertions
    // whether the message reached this window.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(GetWidget(), qel::test::kPatienceMs);
  }

  int favoritesMessages = 0;
};

// Runs the other process's part on a thread that reaches the window through its socket only,
// while this thread keeps the event loop going.
template <class Result>
Result AsOtherProcess(std::function<Result()> work) {
  // The packaged task sets the future when the work returns, and it also carries any exception the
  // work throws, which get() then throws again on this thread.
  std::packaged_task<Result()> task(std::move(work));
  std::future<Result> result = task.get_future();
  std::thread other(std::move(task));
  // Polls with a zero wait so this thread keeps running the event loop; the other thread's posted
  // messages are only handled while this loop turns, so a blocking wait would stall both threads.
  EXPECT_TRUE(RunLoopUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the other process's work did not end";
  // The join runs even when the loop gave up, so the thread never outlives the test.
  other.join();
  return result.get();
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Tuesday 12 March 2024, 10:00 in Paris.
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  // The day defaults to the same day as Today(), so At(9) is nine o'clock on the shown day; the
  // caption test passes the day before as the third argument.
  static FILETIME At(WORD hour, WORD minute = 0, WORD day = 12) { return LocalTime(2024, 3, day, hour, minute); }

  // The install path is written before the store is made, and it ends with a backslash so that
  // folders such as Logging land directly under the device folder.
  void SetUp() override {
    qel::test::WidgetApplication();
    // The device's own folder is the installation folder: the Logging folder lands there and no
    // logging library is found, so the test writes no log.
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
    // ToDevicePath turns the temporary folder into the path form the program reads, so the check
    // on the Logging folder in the first test looks at the same place.
    key.WriteString(u"InstallPath", CStringLean((qel::ToDevicePath(device_.Path()) + u"\\").c_str()));
    store_ = std::make_unique<Store>();
  }

  // Stop does nothing when no start happened, so tests that never start the application or already
  // stopped it tear down without a second end.
  void TearDown() override { Stop(); }

  // The application's start-up as the framework runs it; the main window is made active.
  BOOL Start() {
    app_ = std::make_unique<CQelDevApp>();
    // InitInstance returns FALSE when the start-up stops early, for example when another
    // instance's window is found; the view and document pointers are then left null.
    const BOOL started = app_->InitInstance();
    frame_ = dynamic_cast<CQelDevMainWnd*>(app_->m_pMainWnd);
    if (started && frame_ != nullptr) {
      view_ = dynamic_cast<CQelDevView*>(frame_->GetActiveView());
      doc_ = dynamic_cast<CQelDevDoc*>(frame_->GetActiveDocument());
      // The main window is made active before any test step, because the favourites test and the
      // menu test depend on which window is active.
      QApplication::setActiveWindow(frame_->GetWidget());
      EXPECT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
      clock_.Advance(1000);
    }
    return started;
  }

  void Stop() {
    if (app_ == nullptr) {
      return;
    }
    // EndProgram runs while the application object still exists; the raw pointers below point into
    // that application's windows and must not be used after the reset.
    program_test::EndProgram(*app_);
    app_.reset();
    frame_ = nullptr;
    view_ = nullptr;
    doc_ = nullptr;
  }

  QMainWindow* Window() { return frame_->GetMainWindow(); }
  CCommandBar* Toolbar() { return frame_->GetToolbar(); }

  // The toolbar's shown entries in order: command ids, 0 for a separator.
  std::vector<UINT> ShownEntries() {
    std::vector<UINT> shown;
    // Hidden actions are skipped, so the list shows only what the user sees, with each separator
    // given as 0 and each button as the command id held in its data.
    for (QAction* action : Toolbar()->GetToolBar()->actions()) {
      if (action->isVisible()) {
        shown.push_back(action->isSeparator() ? 0 : action->data().toUInt());
      }
    }
    return shown;
  }

  // The toolbar as the idle loop leaves it.
  bool ButtonEnabled(UINT id) {
    // Button states are only refreshed by the idle update, so it runs first; without it the state
    // would be whatever the last idle pass left.
    frame_->OnIdleUpdateCmdUI();
    return Toolbar()->IsButtonEnabled(id) != FALSE;
  }

  static void StoreWorkType(LPCWSTR id, LPCWSTR name, bool billable) {
    CWorkTypeLean type(true);
    type.SetId(CStringLean(id));
    type.SetName(CStringLean(name));
    type.SetBillable(billable);
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    // A zero return from AddQelType counts as a failed add; these ASSERTs end only this helper,
    // not the calling test.
    ASSERT_NE(database.AddQelType(&type, true), 0u);
  }

  int ListedRows() { return view_->GetListCtrl().GetItemCount(); }

  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<CQelDevApp> app_;
  CQelDevMainWnd* frame_ = nullptr;
  CQelDevView* view_ = nullptr;
  CQelDevDoc* doc_ = nullptr;
};

// --- Start-up ---

TEST_F(MainWindowTest, StartUpShowsTheDayInTheMainWindowWithTheMenuBarOnTopAndTheToolbarAtTheBottom) {
  // One activity on the current day, so the started view must list exactly one row.
  store_->Add(u"Mail", Today(), At(8), At(9));
  ASSERT_TRUE(Start());
  ASSERT_NE(frame_, nullptr);
  ASSERT_NE(view_, nullptr);
  ASSERT_NE(doc_, nullptr);
  EXPECT_NE(app_->GetSettings(), nullptr);
  CString className;
  app_->GetWindowClassName(className);
  EXPECT_EQ(className, u"QelDev");
  EXPECT_EQ(frame_->GetWindowClassName(), u"QelDev");

  EXPECT_TRUE(frame_->IsWindowVisible());
  EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Quellorax"));
  EXPECT_EQ(Window()->size(), QSize(480, 640));
  EXPECT_FALSE(Window()->windowIcon().isNull()) << "the window class's icon";
  EXPECT_EQ(ListedRows(), 1);

  const QList<QAction*> menus = Window()->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus.front()->text(), QStringLiteral("Menu"));
  EXPECT_EQ(Window()->menuBar()->geometry().top(), 0);

  ASSERT_NE(Toolbar(), nullptr);
  QToolBar* toolbar = Toolbar()->GetToolBar();
  EXPECT_TRUE(toolbar->isVisible());
  // The toolbar's bottom edge is mapped into window coordinates; for a toolbar docked at the
  // bottom this equals the window height, give or take one pixel.
  const int toolbarBottom = toolbar->mapTo(Window(), QPoint(0, toolbar->height())).y();
  EXPECT_NEAR(toolbarBottom, Window()->height(), 1) << "the toolbar lies on the window's bottom edge (the stack "
                                                      "lets bars reach one pixel beyond, as on the device)";
  EXPECT_EQ(toolbar->iconSize(), QSize(16, 16));
  EXPECT_EQ(frame_->GetBottomBarStack().GetBarCount(), 1);

  // The folder exists only because SetUp pointed the install path at the device folder.
  EXPECT_TRUE(std::filesystem::is_directory(device_.Path() / "Logging"));
}

TEST_F(MainWindowTest, TheWindowComesBackWhereItWasLeftOrOnThePrimaryScreenWhenThatIsGone) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(Start());
  // A place inside the primary screen's available area, so the window manager has no reason to
  // move it.
  const QRect moved(screen.left() + 30, screen.top() + 20, 400, 500);
  Window()->setGeometry(moved);
  Stop();
  ASSERT_TRUE(Start());
  EXPECT_EQ(Window()->geometry(), moved);
  Stop();

  // Left on a screen that this run does not have.
  CRegistryKey(HKEY_CURRENT_USER, CQelDevMainWnd::kPlacementKey, true, false)
      .WriteString(CQelDevMainWnd::kPlacementValue, CStringLean(u"9000,-3000,400,500"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(Window()->size(), QSize(400, 500));
  EXPECT_TRUE(screen.contains(Window()->geometry())) << Window()->geometry().x() << "," << Window()->geometry().y();
}

TEST_F(MainWindowTest, TheToolbarShowsTheDefaultButtonsWithTheirStatesAndTheAdjustmentMode) {
  ASSERT_TRUE(Start());
  // Expected shown entries in toolbar order, with 0 for each visible separator.
  const std::vector<UINT> shown{32788, 0, 32777, 32778, 32779, 0, 32783, 0, 32780, 32781, 0, 32801, 32794};
  EXPECT_EQ(ShownEntries(), shown);
  // The shown list above has four separators, which give the + 4 in this count of 23 entries.
  EXPECT_EQ(Toolbar()->GetButtonCount(), 24 - 5 + 4) << "every button, hidden ones too, and the shown separators";
  EXPECT_TRUE(Toolbar()->IsButtonChecked(CQelDevMainWnd::kIdAdjustPrevious));
  EXPECT_EQ(Toolbar()->GetToolBar()->actions().at(0)->toolTip(), QStringLiteral("Nouvelle activité favorite"));

  // A fresh device: nothing before today, nothing to undo.
  EXPECT_FALSE(ButtonEnabled(CQelDevDoc::kIdPreviousDay));
  EXPECT_FALSE(ButtonEnabled(CQelDevDoc::kIdToday));
  EXPECT_FALSE(ButtonEnabled(CQelDevDoc::kIdUndo));
  // SendMessage runs the command before it returns, so the new row and the now possible undo can
  // be checked at once; redo stays off because nothing has been undone.
  frame_->SendMessage(WM_COMMAND, CQelDevDoc::kIdNewActivity);
  EXPECT_EQ(ListedRows(), 1);
  EXPECT_TRUE(ButtonEnabled(CQelDevDoc::kIdUndo));
  EXPECT_FALSE(ButtonEnabled(CQelDevDoc::kIdRedo));
}

TEST_F(MainWindowTest, TheMenuBarsPopupShowsTheCommandStatesWhenItOpens) {
  ASSERT_TRUE(Start());
  frame_->SendMessage(WM_COMMAND, CQelDevDoc::kIdNewActivity);
  QMenuBar* bar = Window()->menuBar();
  QAction* menu = bar->actions().front();
  // Clicks the centre of the single menu bar entry; the popup opens asynchronously, so the loop
  // waits until Qt reports an active popup.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
  ASSERT_TRUE(RunLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  // Searches the popup's items and one level of submenus for the command id; "missing" keeps a
  // failure readable when an id is not in the menu.
  const auto stateOf = [menu](UINT id) -> std::string {
    for (QAction* action : menu->menu()->actions()) {
      const QList<QAction*> inner = action->menu() != nullptr ? action->menu()->actions() : QList<QAction*>{action};
      for (QAction* item : inner) {
        if (!item->isSeparator() && item->data().toUInt() == id) {
          return item->isEnabled() ? "enabled" : "greyed";
        }
      }
    }
    return "missing";
  };
  EXPECT_EQ(stateOf(CQelDevDoc::kIdUndo), "enabled");
  EXPECT_EQ(stateOf(CQelDevDoc::kIdRedo), "greyed");
  EXPECT_EQ(stateOf(ID_APP_EXIT), "enabled");
  EXPECT_EQ(stateOf(CQelDevMainWnd::kIdHelpTopics), "enabled");
  EXPECT_EQ(stateOf(CQelDevMainWnd::kIdCustomizeToolbar), "enabled");
  // The popup is closed so that its input grab does not carry over into later tests.
  QApplication::activePopupWidget()->close();
}

TEST_F(MainWindowTest, TheRebuiltToolbarChecksTheButtonOfTheHourAdjustmentMode) {
  ASSERT_TRUE(Start());
  // Indexed by mode: mode 0 checks kIdAdjustPrevious, which is also the button checked after a
  // fresh start.
  const UINT buttons[] = {CQelDevMainWnd::kIdAdjustPrevious, CQelDevMainWnd::kIdAdjustNext,
                          CQelDevMainWnd::kIdAdjustNone};
  // Modes run from 2 down to 0, so each rebuild has to move the check away from the button of the
  // previous pass.
  for (int mode : {2, 1, 0}) {
    SCOPED_TRACE(mode);
    app_->GetSettings()->SetAdjustMode(mode);
    frame_->RebuildToolbar(TRUE);
    // A rebuild that added a second bar instead of replacing the first would raise this count to
    // 2.
    EXPECT_EQ(frame_->GetBottomBarStack().GetBarCount(), 1) << "the old toolbar left the stack";
    for (int button = 0; button < 3; ++button) {
      EXPECT_EQ(Toolbar()->IsButtonChecked(buttons[button]) != FALSE, button == mode) << buttons[button];
    }
  }
}

TEST(MainWindowToolbarBitmaps, FollowTheScreenTheIconSizeAndTheDarkStyle) {
  struct Case {
    bool highDpi;
    bool largeIcons;
    bool dark;
    UINT normal;
    UINT disabled;
    COLORREF mask;
    int size;
  };
  // In every row the dark style gives mask 0 and the light style 0xC0C0C0, and large icons change
  // the size only on a high-DPI screen (48 against 32); without high DPI they keep the plain
  // 16-pixel bitmaps.
  const Case cases[] = {
      {false, false, false, 2060, 2061, 0xC0C0C0, 16}, {false, true, false, 2060, 2061, 0xC0C0C0, 16},
      {false, false, true, 2062, 2063, 0, 16},         {true, false, false, 2064, 2065, 0xC0C0C0, 32},
      {true, false, true, 2066, 2067, 0, 32},          {true, true, false, 2068, 2069, 0xC0C0C0, 48},
      {true, true, true, 2070, 2071, 0, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.highDpi << c.largeIcons << c.dark);
    const CQelDevMainWnd::ToolbarBitmaps chosen = CQelDevMainWnd::ChooseToolbarBitmaps(c.highDpi, c.largeIcons, c.dark);
    // Every case keeps the same toolbar resource; only the bitmaps, the mask and the image size
    // vary.
    EXPECT_EQ(chosen.toolbarId, 2060u);
    EXPECT_EQ(chosen.normalBitmap, c.normal);
    EXPECT_EQ(chosen.disabledBitmap, c.disabled);
    EXPECT_EQ(chosen.maskColor, c.mask);
    EXPECT_EQ(chosen.imageSize, c.size);
  }
}

TEST_F(MainWindowTest, TheCaptionStaysTheProductName) {
  // The only activity lies on the day before, so one listed row after the previous-day command
  // proves that the view really changed day.
  store_->Add(u"Hier", LocalDay(2024, 3, 11), At(8, 0, 11), At(9, 0, 11));
  ASSERT_TRUE(Start());
  // Gives the document its own title and asks for a title update; the main window must still show
  // the product name.
  doc_->SetTitle(u"Lundi");
  frame_->OnUpdateFrameTitle(TRUE);
  frame_->SendMessage(WM_COMMAND, CQelDevDoc::kIdPreviousDay);
  ASSERT_EQ(ListedRows(), 1);
  EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Quellorax"));
}

TEST_F(MainWindowTest, HelpTopicsNameTheProgramForLinuxAndItsKeys) {
  ASSERT_TRUE(Start());
  frame_->SendMessage(WM_COMMAND, CQelDevMainWnd::kIdHelpTopics);
  // The message box seam records each box instead of showing it, so caption, text, style and owner
  // can be checked.
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].caption, u"Quellorax");
  const std::u16string& text = boxes_.Calls()[0].text;
  EXPECT_TRUE(text.starts_with(u"Quellorax pour Linux ")) << QString::fromStdU16String(text).toStdString();
  for (const std::u16string_view part : {u"Ctrl+N", u"Suppr", u"Ctrl+C", u"Ctrl+V", u"Entrée"}) {
    EXPECT_NE(text.find(part), std::u16string::npos) << QString::fromStdU16String(std::u16string(part)).toStdString();
  }
  // The help text must not name the older platforms.
  for (const std::u16string_view part : {u"Pocket PC", u"Windows"}) {
    EXPECT_EQ(text.find(part), std::u16string::npos);
  }
  EXPECT_EQ(boxes_.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(boxes_.Calls()[0].owner, frame_->GetSafeHwnd());
}

TEST_F(MainWindowTest, AnotherInstancesWindowStopsTheStartUpInFrenchWithAnExitCode) {
  // Only the window procedure and the class name are set; registering the application's class name
  // here makes the start-up see a window that seems to belong to a running instance.
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = CQelDevApp::kWindowClassName;
  ASSERT_TRUE(AfxRegisterClass(&windowClass));
  CWnd runningWindow;
  ASSERT_TRUE(runningWindow.Create(u"QelDev", u"Quellorax", 0, RECT{0, 0, 100, 100}, nullptr, 0));

  // The start must stop after one French message box and without making a main window of its own.
  EXPECT_FALSE(Start());
  EXPECT_EQ(app_->m_pMainWnd, nullptr) << "no window of this instance";
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, u"Quellorax est déjà en cours d'exécution.");
  // The settings already exist when the start stops, so the exit below must still delete them.
  EXPECT_NE(app_->GetSettings(), nullptr);
  // The documents are closed before ExitInstance, as the framework's shutdown would do.
  app_->CloseAllDocuments(FALSE);
  EXPECT_EQ(app_->ExitInstance(), CQelDevApp::kExitAlreadyRunning) << "a start that did not happen is no success";
  EXPECT_EQ(app_->GetSettings(), nullptr) << "the exit deletes the settings again";
  app_.reset();
  runningWindow.DestroyWindow();
}

// --- Commands of the main window ---

TEST_F(MainWindowTest, FormatCommandsStoreTheChosenCodeInTheSettings) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* name;
    UINT command;
    int click;
    std::function<DWORD(const CQelDevSettings&)> stored;
    DWORD expected;
  };
  const Case cases[] = {
      {"date: short date", CQelDevMainWnd::kIdDateFormat, 1044, &CQelDevSettings::GetDateFormat, 0},
      {"time: the system's format", CQelDevMainWnd::kIdTimeFormat, 1045, &CQelDevSettings::GetTimeFormat, 1},
      {"duration: with seconds", CQelDevMainWnd::kIdDurationFormat, 1048, &CQelDevSettings::GetDurationFormat, 590},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // WhenModal arms a callback for the next modal dialog; it must be set before SendMessage,
    // which does not return until that dialog has closed.
    WhenModal([&](QWidget* window) {
      ClickControl(window, c.click);
      ClickControl(window, IDOK);
    });
    frame_->SendMessage(WM_COMMAND, c.command);
    // The first check reads the application's settings; the second reads a new settings object,
    // which shows that the value was already stored and not only held in memory.
    EXPECT_EQ(c.stored(*app_->GetSettings()), c.expected);
    EXPECT_EQ(c.stored(CQelDevSettings()), c.expected) << "written at once";
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Quellorax"));
  }
}

TEST_F(MainWindowTest, TheToolbarChooserShowsTheTickedButtonsAndStoresTheirVisibility) {
  ASSERT_TRUE(Start());
  WhenModal([](QWidget* window) {
    // Finds the chooser's list by control id and gets the CListCtrl that wraps it, so the tick
    // boxes can be set the way a user would set them.
    auto* view = FindControl<qel::ListView>(window, 1035);
    auto* list = view != nullptr ? dynamic_cast<CListCtrl*>(CWnd::FromWidget(view)) : nullptr;
    ASSERT_NE(list, nullptr);
    list->SetCheck(6, TRUE);   // "Copier" on
    list->SetCheck(0, FALSE);  // "Nouvelle activité favorite" off
    ClickControl(window, IDOK);
  });
  frame_->SendMessage(WM_COMMAND, CQelDevMainWnd::kIdCustomizeToolbar);

  // Compared with the default list, the first entry 32788 is gone and 32868 now appears before
  // 32783, after the first middle separator.
  const std::vector<UINT> shown{0, 32777, 32778, 32779, 0, 32868, 32783, 0, 32780, 32781, 0, 32801, 32794};
  EXPECT_EQ(ShownEntries(), shown);
  CRegistryKey visibility(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar\\Visibility", false, true);
  ASSERT_TRUE(visibility.IsOpen());
  // The default of 7 passed to ReadDword is neither 0 nor 1, so a value that was never written
  // cannot pass these checks.
  EXPECT_EQ(visibility.ReadDword(u"32868", 7), 1u);
  EXPECT_EQ(visibility.ReadDword(u"32788", 7), 0u);
  EXPECT_EQ(visibility.ReadDword(u"32869", 7), 0u);

  // A restart reads the visibility back from the registry, so the choice must survive the stop.
  Stop();
  ASSERT_TRUE(Start());
  EXPECT_EQ(ShownEntries(), shown) << "the next start shows the stored choice";
}

TEST_F(MainWindowTest, TheAboutCommandRunsTheAboutBoxUntilTheUserClosesIt) {
  ASSERT_TRUE(Start());
  QString caption;
  WhenModal([&](QWidget* window) {
    // The caption is captured inside the callback, while the modal dialog is still open.
    caption = window->windowTitle();
    ClickControl(window, IDOK);
  });
  frame_->SendMessage(WM_COMMAND, CQelDevApp::kIdAppAbout);
  EXPECT_EQ(caption, QStringLiteral("À propos de Quellorax"));
}

// --- A day on screen ---

TEST_F(MainWindowTest, ScreenshotsOfADayWithARunningANonBillableAndAnUnknownTypeActivity) {
  StoreWorkType(u"CE-1-2-3-4", u"Pause", false);
  StoreWorkType(u"CE-5-6-7-8", u"Développement", true);
  // Chooses the view's columns before the start, so both screenshots show the same column set.
  CRegistryKey columns(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, true, false);
  columns.WriteString(u"ActiveColumns", u"Col00;Col01;Col02;Col03;Col10");
  const auto withType = [this](const std::string& id, LPCWSTR type) {
    store_->Change(Today(), id, [type](CJobLean& job) { job.SetWorkTypeId(CStringLean(type)); });
  };
  withType(store_->Add(u"Courrier", Today(), At(7, 45), At(8, 30)), u"CE-5-6-7-8");
  withType(store_->Add(u"Revue de code", Today(), At(8, 30), At(9, 10)), u"CE-5-6-7-8");
  withType(store_->Add(u"Pause café", Today(), At(9, 10), At(9, 25)), u"CE-1-2-3-4");
  // The type id "12" was never stored as a work type; the row must still be listed and counted in
  // the total.
  withType(store_->Add(u"Réunion client", Today(), At(9, 25), At(9, 45)), u"12");
  withType(store_->Add(u"Correctifs", Today(), At(9, 45), kRunning), u"CE-5-6-7-8");

  struct Case {
    DWORD useDarkToolbar;  // 1 always, 2 never
    const char* file;
  };
  // Each case writes its toolbar setting and then starts and stops the application, because the
  // setting is read at start-up.
  for (const Case& c : {Case{2, "MainWindow.png"}, Case{1, "MainWindow-dark-toolbar.png"}}) {
    SCOPED_TRACE(c.file);
    CRegistryKey settings(HKEY_LOCAL_MACHINE, CQelDevSettings::kSettingsKey, true, false);
    settings.WriteDword(u"UseDarkToolbar", c.useDarkToolbar);
    ASSERT_TRUE(Start());
    ASSERT_EQ(ListedRows(), 5);
    // Selecting a row makes the properties button usable for the screenshot.
    view_->GetListCtrl().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The timer message brings the running activity's duration up to date before the total is
    // read.
    view_->SendMessage(WM_TIMER, CQelDevView::kTimerId);
    frame_->OnIdleUpdateCmdUI();
    QApplication::processEvents();

    const QString total = FindControl<QLabel>(view_->GetWidget(), CQelDevView::kIdTotalLine)->text();
    // 45 minutes of mail, 40 of code review, 20 of the meeting and 15 of the running fix up to
    // 10:00 make 120 minutes; the 15-minute coffee break is left out.
    EXPECT_EQ(total, QStringLiteral("Total: 2:00")) << "the pause does not count; the running one does, to 10:00";
    EXPECT_TRUE(Toolbar()->IsButtonEnabled(32794)) << "properties of the selected row";
    const QPixmap shot = Window()->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(qel::test::ScreenshotFolder() + QLatin1Char('/') + QString::fromLatin1(c.file)));
    Stop();
  }
}

TEST_F(MainWindowTest, TheLastErrorIsShownWithTheSystemsText) {
  // The application is not started: ShowLastErrorBox only needs the error code set just before it.
  CQelDevApp app;
  SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  app.ShowLastErrorBox();
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  // The text is the system's message for the code, with its closing line break, shown with an
  // empty caption.
  EXPECT_EQ(boxes_.Calls()[0].text, u"La classe existe déjà.\r\n");
  EXPECT_EQ(boxes_.Calls()[0].caption, u"");
  EXPECT_EQ(boxes_.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

// --- Messages from other processes ---

TEST_F(MainWindowTest, ActivitiesChangedReachTheDayViewAsAPostedMessage) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(ListedRows(), 0);
  store_->Add(u"Appel", Today(), At(9), At(9, 15));

  // The activity was stored after the start, so the view can only learn of it through this
  // message.
  frame_->SendMessage(CQelDevMainWnd::kMsgActivitiesChanged);
  // The handler only posts the reload, so nothing has changed when SendMessage returns; the loop
  // then has to run the posted message.
  EXPECT_EQ(ListedRows(), 0) << "the reload runs after the sender's message returned";
  EXPECT_TRUE(RunLoopUntil([&] { return ListedRows() == 1; }));
  EXPECT_TRUE(doc_->GetHistory().CanUndo()) << "the merge is an undo step";
}

TEST_F(MainWindowTest, ReferenceDataChangedReachTheSettingsThroughTheDayView) {
  ASSERT_TRUE(Start());
  const int typesBefore = app_->GetSettings()->GetWorkTypes()->GetCount();
  StoreWorkType(u"CE-1-2-3-4", u"Pause", false);

  // The type was stored after the start, so only this message can bring the settings' list up to
  // date, and the update too runs only after a posted message.
  frame_->SendMessage(CQelDevMainWnd::kMsgTypesChanged);
  EXPECT_EQ(app_->GetSettings()->GetWorkTypes()->GetCount(), typesBefore);
  EXPECT_TRUE(RunLoopUntil([&] { return app_->GetSettings()->GetWorkTypes()->GetCount() == typesBefore + 1; }));
}

TEST_F(MainWindowTest, FavouritesChangedAreMarkedStaleWhateverIsActiveAndReachTheActiveDialog) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* active;
    bool stale;
    int dialogMessages;
  };
  const Case cases[] = {
      {"main window", true, 0},
      {"a dialog of the main window", true, 1},
      {"another program's window", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    // The stale flag is reset and both dialogs are made again in each case, so each case sees only
    // its own message.
    doc_->m_favoritesStale = FALSE;
    OwnedWindow dialog(frame_);
    OwnedWindow other(nullptr);
    if (std::string(c.active) == "a dialog of the main window") {
      dialog.Activate();
    } else if (std::string(c.active) == "another program's window") {
      other.Activate();
    } else {
      QApplication::setActiveWindow(frame_->GetWidget());
      ASSERT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
    }
    frame_->SendMessage(CQelDevMainWnd::kMsgFavoritesChanged);
    // Runs the loop until the messages the main window posted have been handled, so the counts
    // below are final.
    ASSERT_TRUE(RunLoopPastPostedEvents());  // what the main window posted on has come
    // In every case the document is marked stale; only a dialog owned by the main window and
    // active at the time gets the message passed on.
    EXPECT_EQ(doc_->m_favoritesStale != FALSE, c.stale);
    EXPECT_EQ(dialog.favoritesMessages, c.dialogMessages);
    EXPECT_EQ(other.favoritesMessages, 0);
  }
}

TEST_F(MainWindowTest, AnotherProcessReachesTheMainWindowThroughItsClassWithTheChangeMessagesOnly) {
  ASSERT_TRUE(Start());
  store_->Add(u"Appel", Today(), At(9), At(9, 15));
  struct Answers {
    BOOL activities;
    BOOL close;
    DWORD closeError;
  };
  const Answers answers = AsOtherProcess<Answers>([] {
    // The other thread finds the window by its class name alone, as a separate process would.
    const HWND window = qel::RemoteWindow::Find(CQelDevApp::kWindowClassName);
    Answers result{};
    result.activities = PostMessageW(window, CQelDevMainWnd::kMsgActivitiesChanged, 0, 0);
    result.close = PostMessageW(window, WM_CLOSE, 0, 0);
    // Read straight after the refused post, on the same thread, since the last error is kept per
    // thread.
    result.closeError = GetLastError();
    return result;
  });
  EXPECT_TRUE(answers.activities);
  // The activities message is accepted and WM_CLOSE is refused with an access error; the window
  // still being visible afterwards shows that the close never ran.
  EXPECT_FALSE(answers.close) << "only the three change messages are taken from other processes";
  EXPECT_EQ(answers.closeError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(RunLoopUntil([&] { return ListedRows() == 1; }));
  EXPECT_TRUE(frame_->IsWindowVisible());
}

}  // namespace
