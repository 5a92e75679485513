// The day view on real widgets with a real store and registry: the rows follow the day list, the
// commands of the day change the rows and the store and are taken back and forth by undo and
// redo, the total line grows while an activity runs, the view moves between stored days, the
// context menu opens on tap-and-hold, and changes made by another process are merged.

#include <gtest/gtest.h>

#include "DayViewTestSupport.h"

namespace {

using namespace day_view_test;

// --- Rows ---

TEST_F(DayViewTest, ShowsTheStoredDayInStartOrderWithItsTotal) {
  // Stored out of order and with a row on day 11: the view sorts by start, shows only today, and
  // totals 60 + 30 minutes as 1:30.
  store_->Add(u"Réunion", Today(), At(9), At(9, 30));
  store_->Add(u"Mail", Today(), At(8), At(9));
  store_->Add(u"Hier", Day(11), At(8, 0, 11), At(17, 0, 11));
  Open();
  EXPECT_EQ(Listed(), (Rows{"08:00-09:00 Mail", "09:00-09:30 Réunion"}));
  EXPECT_EQ(TotalLine(), "Total: 1:30");
}

TEST_F(DayViewTest, TitlesBeginningWithAByteOrderMarkCharacterAreShownAsStored) {
  // Titles beginning with U+FEFF or U+FFFE are compared unit by unit with the list cell, so
  // nothing may be stripped or swapped on the way.
  const std::vector<std::u16string> titles = {u"\uFEFFMail", u"\uFFFE\u4100b"};
  store_->Add(titles[0].c_str(), Today(), At(8), At(9));
  store_->Add(titles[1].c_str(), Today(), At(9), At(10));
  Open();
  // GetShownIndex maps the title column to its place among the shown columns; a negative index
  // means it is hidden.
  const int column = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  ASSERT_GE(column, 0);
  ASSERT_EQ(List().GetItemCount(), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(std::u16string(List().GetItemText(row, column).GetString()), titles[static_cast<size_t>(row)]);
  }
}

// --- "Nouvelle activité" ---

TEST_F(DayViewTest, ANewActivityRunsFromNowAndEndsTheRunningOneOncePerSecond) {
  StoreUsualDay();
  Open();
  Key(Qt::Key_N);  // "Nouvelle activité"
  // The running Code ends at the current 10:00 and the new untitled row starts there; the store
  // holds the same rows.
  const Rows afterOne{"08:00-09:00 Mail", "09:00-09:30 Réunion", "09:30-10:00 Code", "10:00- "};
  EXPECT_EQ(Listed(), afterOne);
  EXPECT_EQ(Stored(Today()), afterOne);
  EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3) << "the new activity is the selected row";

  // 999 ms later the clock is still within the same second, so the second tap is ignored.
  clock_.Advance(999);
  Key(Qt::Key_N);
  EXPECT_EQ(Listed(), afterOne) << "a second tap within the same second adds nothing";

  // One more millisecond reaches the next second, and the tap adds a fifth row.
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
  // With Mail 08:00-09:00 and now 10:00: Next starts the new row at 09:00, the end of the last
  // one; None starts it now and leaves the gap; Previous stretches Mail to 10:00.
  const std::vector<Case> cases = {
      {CQelDevView::kIdAdjustNext, 1, {"08:00-09:00 Mail", "09:00- "}},
      {CQelDevView::kIdAdjustNone, 2, {"08:00-09:00 Mail", "10:00- "}},
      {CQelDevView::kIdAdjustPrevious, 0, {"08:00-10:00 Mail", "10:00- "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    NewDevice();
    ShowAdjustmentButtons();
    // The stored mode is set to differ from the one the click will choose, so the checks below
    // prove that the click wrote it.
    CQelDevSettings().SetAdjustMode(c.mode == 0 ? 2 : 0);
    store_->Add(u"Mail", Today(), At(8), At(9));
    Open();
    ClickButton(c.button);
    EXPECT_EQ(settings_->GetAdjustMode(), c.mode);
    EXPECT_EQ(CQelDevSettings().GetAdjustMode(), c.mode) << "written at once";
    // Only the clicked button may be checked; the loop relies on kIdAdjustPrevious to
    // kIdAdjustNone being consecutive ids.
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
  // Chosen before the steps by the command kIdAdjustPrevious + mode, so 0, 1 and 2 stand for
  // Previous, Next and None.
  int mode;
  // Before opening: today's stored activities besides the usual "Mail", "Réunion" and "Code".
  bool codeFinished;
  // Each step: a row to tap first (-1: none), then the command.
  std::vector<std::pair<int, UINT>> steps;
  Rows after;
  int selectedAfter;  // -2: not looked at
};

TEST_F(DayViewTest, CommandsChangeTheRowsAndTheStoreAndUndoAndRedoTakeThemBackAndForth) {
  // Worked cases: a split cuts the row at its midpoint, Mail 08:00-09:00 at 08:30, with an empty
  // zero-length row between the halves; an insert puts an empty zero-length row at the selected
  // row's start; deleting Réunion gives its 30 minutes to Mail in mode 0 and to Code in mode 1.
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
  // Each case starts on a fresh device with the same three rows, Code finished at 09:50 or still
  // running.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewDevice();
    store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Add(u"Réunion", Today(), At(9), At(9, 30));
    store_->Add(u"Code", Today(), At(9, 30), c.codeFinished ? At(9, 50) : kRunning);
    Open();
    // Depends on the three adjustment ids being consecutive in mode order.
    Command(CQelDevView::kIdAdjustPrevious + static_cast<UINT>(c.mode));
    const Rows before = Listed();
    // The view and the store must agree before any step, so a later mismatch comes from the
    // commands.
    ASSERT_EQ(Stored(Today()), before);

    for (const auto& [row, command] : c.steps) {
      if (row >= 0) {
        TapRow(row);
        ASSERT_EQ(List().GetNextItem(-1, LVNI_SELECTED), row);
      }
      // A disabled command would be ignored, and the case would then compare unchanged rows.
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
    // Undo until it turns disabled, at most five times so that an undo that stays enabled cannot
    // hold the loop; two-step cases need two undos.
    for (; Enabled(CQelDevDoc::kIdUndo) && undos < 5; ++undos) {
      Key(Qt::Key_Z);  // "Annuler"
    }
    EXPECT_GT(undos, 0);
    EXPECT_EQ(Listed(), before) << "undone";
    EXPECT_EQ(Stored(Today()), before) << "undone";
    // The same number of redos must bring back exactly the rows after the commands.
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
  // Delete goes through the row command without a question, in mode 0 lengthening Mail to 09:30;
  // keys with nothing to act on change nothing.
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
      // Keys go to the list view itself, as on a desktop, not through the command ids.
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
    // WhenModal runs when the sheet is shown: it takes the title and closes the sheet with Escape,
    // so the key click returns.
    qel::test::WhenModal([&shown](QWidget* sheet) {
      shown = sheet->windowTitle();
      QTest::keyClick(sheet, Qt::Key_Escape);
    });
    // The keypad's Enter comes with KeypadModifier, the main Return without.
    QTest::keyClick(List().GetListView(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_FALSE(shown.isEmpty()) << "the activity's property sheet";
  }
  // Without a selection the command is disabled: nothing opens.
  QApplication::setActiveWindow(frame_->GetWidget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_->GetWidget(), qel::test::kPatienceMs));
  // Clears row 0's selection, leaving no selected row.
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
  // The previous stored day is shown, so a new activity would go to a day other than the one on
  // screen.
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
  // Escape on a Yes/No box counts as No, and No adds nothing.
  EXPECT_EQ(boxes_.Calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes_.Calls()[0].answer, IDNO);
  EXPECT_EQ(Listed(), Rows({"08:00-09:00 Hier"})) << "nothing added";
}

// --- Total line ---

TEST_F(DayViewTest, TheTotalGrowsEverySecondWhileAnActivityRunsAndSkipsTypesNotBillable) {
  // The last argument false makes the type not billable, and the Pause row is given that type
  // below.
  StoreType(CQelTypeLean::kKindWorkType, u"CE-1-2-3-4", u"Pause", false);
  store_->Add(u"Mail", Today(), At(8), At(9));
  const std::string pause = store_->Add(u"Pause", Today(), At(9), At(9, 30));
  store_->Change(Today(), pause, [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"CE-1-2-3-4")); });
  store_->Add(u"Code", Today(), At(9, 30), kRunning);
  CQelDevSettings().SetDurationFormat(590);  // with seconds
  Open();  // 10:00:01

  // Mail's 60 minutes and Code's 30 from 09:30 to 10:00 make 1:30:00; Pause's 30 minutes are left
  // out.
  EXPECT_EQ(TotalLine(), "Total: 1:30:00") << "as the view was filled, a second ago";
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:01");
  clock_.Advance(1000);
  EXPECT_EQ(TotalLine(), "Total: 1:30:01") << "the line changes with the tick";
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:02");
  clock_.Advance(5000);
  Tick();
  // Five more seconds and one tick give 10:00:07, so 1:30:07.
  EXPECT_EQ(TotalLine(), "Total: 1:30:07");

  // The view's own timer ticks every second.
  const UINT ticks = view_->GetTimerTicks();
  // The real timer is waited for once, to show that it runs and uses kTickMs.
  EXPECT_TRUE(RunLoopUntil([&] { return view_->GetTimerTicks() > ticks; }));
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kTickMs);

  // Ending the running activity stops the growth.
  TapRow(2);
  // Code now ends at 10:00:07, so later ticks no longer add time.
  Command(CQelDevView::kIdUpdateEndTime);
  clock_.Advance(3000);
  Tick();
  EXPECT_EQ(TotalLine(), "Total: 1:30:07") << "Mail and Code until 10:00:07, without the pause";

  // A type that becomes billable counts at once.
  auto* pauseType = dynamic_cast<CWorkTypeLean*>(settings_->GetWorkTypes()->FindById(CStringLean(u"CE-1-2-3-4")));
  ASSERT_NE(pauseType, nullptr);
  // Making the type billable adds Pause's 30 minutes without a tick: 1:30:07 becomes 2:00:07.
  pauseType->SetBillable(true);
  EXPECT_EQ(TotalLine(), "Total: 2:00:07");
}

// --- Days ---

TEST_F(DayViewTest, PreviousTodayAndNextMoveBetweenStoredDays) {
  // Days 8, 11 and today hold rows; Previous and Next skip the days between, which hold none.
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
  // The first tick after the day change uses kSlowTickMs; one tick brings back kTickMs.
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kSlowTickMs) << "the first tick after a day change waits";
  Tick();
  EXPECT_EQ(view_->GetTimerInterval(), CQelDevView::kTickMs);

  ClickButton(CQelDevDoc::kIdPreviousDay);
  EXPECT_EQ(Listed(), Rows{"08:00-09:00 Vendredi"});
  // Day 8 is the earliest stored day, so Previous is disabled there.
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
  // On today the same command is enabled with no selection, as the command-state test shows; on
  // another day a row must be chosen.
  EXPECT_FALSE(Enabled(CQelDevView::kIdResumeActivity)) << "no selection on another day";
  TapRow(0);
  Command(CQelDevView::kIdResumeActivity);
  // In mode 0 Mail is stretched to now, 10:00, and the copy runs from there; day 11 stays as it
  // was.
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
  // The handler runs when the menu is shown: it records the text and enabled state of each
  // non-separator item, keeps the flag item's text and chooses "Supprimer".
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
  // The press is held on row 1 until the delete chosen in the menu has left two rows; only then is
  // the button released.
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
    // Ampersands are removed on both sides, so "&&" in the expected text and a single "&" or a
    // mnemonic in the menu compare equal.
    EXPECT_EQ(QString::fromStdString(items[i].text).remove(u'&').toStdString(),
              QString::fromStdString(expected[i].first).remove(u'&').toStdString());
    EXPECT_EQ(items[i].enabled, expected[i].second);
  }
  CString flagName;
  settings_->GetFlagName(flagName, 0);
  // The flag item shows the first flag name from the settings.
  EXPECT_EQ(flagText, Utf8(flagName));
  // Réunion is deleted in mode 0: Mail takes its time up to 09:30, and Code still runs.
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
  // Row 2 is the running Code: it cannot be split but its end can be updated; row 1 is the
  // opposite; nothing has been copied, so Paste is off.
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
      // Index -1 applies the state change to every row, clearing the selection.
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

  // The view learns of the changes only from this posted message; the merge runs when the loop
  // delivers it.
  view_->PostMessage(CQelDevView::kMsgActivitiesChanged);
  const Rows merged{"09:00-09:30 Point d'équipe", "09:30- Code", "11:00-11:15 Appel"};
  // Waits until the rows match, then checks them and the store: Mail deleted, Réunion renamed,
  // Appel added after Code.
  EXPECT_TRUE(RunLoopUntil([&] { return Listed() == merged; }));
  EXPECT_EQ(Listed(), merged);
  EXPECT_EQ(Stored(Today()), merged);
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
  // Now is 10:00. On today the end becomes 10:00 unless it already lies later; on the day before,
  // for a day begun that day, 10:00 is taken and marked " !"; a day begun the day before that, or
  // a day two back, keeps its end.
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
    // The day is loaded directly so that row 1 is the case's last activity.
    doc_->LoadDay(c.day);
    TapRow(1);
    Command(CQelDevView::kIdUpdateEndTime);
    EXPECT_EQ(Cell(1, CDayRowTexts::kColEnd), c.end);
    EXPECT_EQ(Cell(0, CDayRowTexts::kColEnd).substr(0, 5), Clock(c.lastStart)) << "the neighbours never follow";
    EXPECT_EQ(Stored(c.day), Listed());
  }
}

TEST_F(DayViewTest, EverySixtiethTickLooksAtTheDayNavigationAgain) {
  store_->Add(u"Mail", Today(), At(8), At(9));
  Open();
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdPreviousDay));
  store_->Add(u"Lundi", Day(11), At(10, 0, 11), At(11, 0, 11));  // by another process
  // Ticks up to the last one before a multiple of kNavigationTicks, assuming each Tick raises the
  // counter by one; Previous must stay disabled until that multiple is reached.
  for (UINT tick = view_->GetTimerTicks() + 1; tick % CQelDevView::kNavigationTicks != 0; ++tick) {
    Tick();
  }
  EXPECT_FALSE(Enabled(CQelDevDoc::kIdPreviousDay));
  Tick();
  EXPECT_TRUE(Enabled(CQelDevDoc::kIdPreviousDay));
}

}  // namespace
