// The activity sheet as the user reaches it from the day view of the running program, against a
// real store: a double tap or "Propriétés..." opens it on the row, OK turns a change into one
// modify (whose neighbours follow by the hour-adjustment mode) and anything else into nothing,
// the comment page keeps its lines, the sheet remembers its page; and the day view's column
// chooser.

#include <gtest/gtest.h>

#include "ActivitySheetTestSupport.h"

namespace {

using namespace activity_sheet_test;

// --- Opening ---

TEST_F(ActivitySheetTest, ADoubleTapOpensTheSheetOnTheRowWithItsThreePages) {
  StoreUsualDay();
  Start();
  std::string caption;
  Texts tabs;
  std::string start;
  std::string end;
  // The handler is registered before the double tap opens the sheet; it reads the caption, the
  // page titles and both times while the sheet is open, then cancels, and the values are checked
  // once DoubleTapRow has returned.
  WhenNestedModal(nullptr, [&](QWidget* window) {
    caption = Utf8(window->windowTitle());
    const QTabWidget* tabWidget = window->findChild<QTabWidget*>();
    for (int index = 0; tabWidget != nullptr && index < tabWidget->count(); ++index) {
      tabs.push_back(Utf8(tabWidget->tabText(index)));
    }
    start = TextOf(window, CPropJobTimes::kStartEdit);
    end = TextOf(window, CPropJobTimes::kEndEdit);
    PressCancel(window);
  });
  // Row 1 is Réunion, stored 09:00-09:30 by StoreUsualDay.
  program_->DoubleTapRow(1);
  EXPECT_EQ(caption, "Modifier une activité");
  EXPECT_EQ(tabs, (Texts{"Heures", "Types", "Commentaire"}));
  EXPECT_EQ(start, "09:00");
  EXPECT_EQ(end, "09:30");
  // Cancel leaves the undo history empty.
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivitySheetTest, TheSpinButtonsStepTheFieldUnderTheCaret) {
  StoreUsualDay();
  Start();
  Texts steps;
  EditRow(1, [&steps](QWidget* window) {
    constexpr int kStart = CPropJobTimes::kStartEdit;
    constexpr int kSpin = CPropJobTimes::kStartSpin;
    steps.push_back(PressSpin(window, kStart, kSpin, 4, false));  // in the minutes
    steps.push_back(PressSpin(window, kStart, kSpin, 0, true));   // in the hour
    TypeInto(window, kStart, QStringLiteral("915"));
    steps.push_back(PressSpin(window, kStart, kSpin, 3, true));  // tidies only
    PressCancel(window);
  });
  // Traced: 09:00 stepped down in the minutes wraps to 09:59 with the hour kept, then up in the
  // hour gives 10:59, while the typed "915" comes back as 09:15, only reformatted and not stepped.
  EXPECT_EQ(steps, (Texts{"09:59", "10:59", "09:15"}));
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivitySheetTest, AnEndBeyondAnyDateFromAnotherProgramShowsNothingAndStaysUntilATimeIsTyped) {
  constexpr FILETIME kBeyondAnyDate{0, 0xFFFFFFFF};  // 0xFFFFFFFF00000000
  Store().Add(u"Mail", Today(), At(8), At(9));
  Store().Add(u"Appel", Today(), At(9), kBeyondAnyDate);
  // A refused time would close the sheet with the times as they were.
  boxes_.SetResponder([](const qel::MessageBoxSeam::Call&) { return IDCANCEL; });
  Start();
  EXPECT_EQ(Narrow(program_->List().GetItemText(1, 0).GetString()), "09:00");
  // An end past any date shows as an empty cell, not as a time.
  EXPECT_EQ(Narrow(program_->List().GetItemText(1, 1).GetString()), "") << "the end";
  Texts shown;
  EditRow(1, [&shown](QWidget* window) {
    shown.push_back(TextOf(window, CPropJobTimes::kEndEdit));
    // Neither spin direction gives the empty end a value.
    for (const bool up : {true, false}) {
      shown.push_back(PressSpin(window, CPropJobTimes::kEndEdit, CPropJobTimes::kEndSpin, 0, up));
    }
    // OK with the end still empty must store nothing and show no box; the exact ticks of the
    // stored end are compared, not a rounded time.
    PressOK(window);
  });
  EXPECT_EQ(shown, (Texts{"", "", ""}));
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(qel::FileTimeToTicks(StoredJob("Appel")->GetEnd()), qel::FileTimeToTicks(kBeyondAnyDate));
  EXPECT_TRUE(boxes_.Calls().empty());

  // Only a typed time replaces that end, giving Appel 09:00-09:30.
  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("0930"));
    PressOK(window);
  });
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:30 Appel"}));
}

// The view is built without a running program, so there is no document; each of the five commands
// must return without opening a modal.
TEST_F(ActivitySheetTest, WithoutADocumentTheDialogCommandsDoNothing) {
  CQelDevSettings settings;
  CQelDevView view(&settings);
  CDayViewDialogCommands commands(view);
  commands.OnProperties();
  commands.OnManageWorkTypes();
  commands.OnManageProjects();
  commands.OnManagePersons();
  commands.OnManageHourlyRates();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- OK ---

TEST_F(ActivitySheetTest, AChangedStartIsOneModifyWhoseNeighbourFollowsUnlessTheModeIsInactive) {
  struct Case {
    int mode;
    Texts after;
  };
  // Réunion's start moves to 08:45: in modes 0 and 1 Mail's end follows to 08:45, while in mode 2
  // Mail keeps 09:00 and overlaps.
  const std::vector<Case> cases = {
      {0, {"08:00-08:45 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
      {1, {"08:00-08:45 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
      {2, {"08:00-09:00 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case starts from a fresh device and program, so the previous mode's store and edits are
    // gone.
    NewDevice();
    StoreUsualDay();
    CQelDevSettings().SetAdjustMode(c.mode);
    Start();
    const Texts before = StoredRows();
    EditRow(1, [](QWidget* window) {
      TypeInto(window, CPropJobTimes::kStartEdit, QStringLiteral("0845"));
      PressOK(window);
    });
    EXPECT_EQ(StoredRows(), c.after);
    // The neighbour's change lies in the same single step, so one undo restores every row.
    EXPECT_EQ(UndoSteps(), 1);
    program_->Command(kIdUndo);
    EXPECT_EQ(StoredRows(), before);
  }
}

TEST_F(ActivitySheetTest, OkWithoutAChangeAddsNoUndoStepInEveryTimeFormatAndWithAnyLineBreaks) {
  // The sheet must give back the unchanged times in each of these time format values.
  for (const DWORD format : {DWORD{74}, DWORD{0x10}, DWORD{0x20 | 0x40}, DWORD{1}}) {
    SCOPED_TRACE(format);
    NewDevice();
    Store().Add(u"Matin", Today(), At(8), At(13));
    Store().Add(u"Après-midi", Today(), At(13), At(17, 45));
    // CRLF, lone CR, U+2028 and a trailing LF are all compared byte for byte below, so an
    // unchanged comment must not be normalised.
    ChangeStored("Après-midi", [](CJobLean& job) { job.SetComment(u"un\r\ndeux\rtrois\u2028quatre\n"); });
    // The last-modified stamp is taken before the sheet opens; an OK without a change must leave
    // it equal.
    const FILETIME stamp = StoredJob("Après-midi")->GetLastModified();
    CQelDevSettings().SetTimeFormat(format);
    Start();
    EditRow(1, [](QWidget* window) {
      // Visiting each page and returning to the times page must not count as a change.
      ClickTab(window, 1);
      ClickTab(window, 2);
      ClickTab(window, 0);
      // "Nouveau jour" ticked and unticked again: the end is as it was.
      ClickControl(window, CPropJobTimes::kNewDayCheck);
      ClickControl(window, CPropJobTimes::kNewDayCheck);
      PressOK(window);
    });
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(StoredRows(), (Texts{"08:00-13:00 Matin", "13:00-17:45 Après-midi"}));
    const auto stored = StoredJob("Après-midi");
    EXPECT_EQ(qel::FileTimeToTicks(stored->GetLastModified()), qel::FileTimeToTicks(stamp));
    EXPECT_EQ(Narrow(stored->GetComment().GetBuffer()), "un\r\ndeux\rtrois\u2028quatre\n");
  }
}

TEST_F(ActivitySheetTest, ARefusedTimeAnsweredWithCancelKeepsTheTimesAndTheOtherPagesStillCount) {
  StoreUsualDay();
  Start();
  // Only the start changed, and refused: nothing at all.
  boxes_.Answer(IDCANCEL);
  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kStartEdit, QStringLiteral("07:00"));
    PressOK(window);
  });
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].caption, u"Quellorax - Avertissement");
  EXPECT_EQ(boxes_.Calls()[0].text,
            u"L'heure de début est invalide. Cliquez sur Réessayer pour corriger l'heure de début.");
  // The warning offers Retry and Cancel only.
  EXPECT_EQ(boxes_.Calls()[0].type, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(UndoSteps(), 0);

  // A refused end with a new title: one modify of the title alone.
  boxes_.Answer(IDCANCEL);
  // The end is refused and cancelled, yet the title typed on the comment page is still stored, as
  // one modify.
  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("08:30"));
    ClickTab(window, 2);
    TypeInto(window, CPropJobComment::kTitleEdit, QStringLiteral("Point"));
    PressOK(window);
  });
  EXPECT_EQ(boxes_.Calls().back().text, u"L'heure de fin est invalide. Cliquez sur Réessayer pour corriger l'heure de fin.");
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:30 Point", "09:30-09:50 Code"}));

  // Retry keeps the sheet open on the times page; a valid end then goes through.
  boxes_.Answer(IDRETRY);
  bool stayedOpen = false;
  EditRow(1, [&stayedOpen](QWidget* window) {
    ClickTab(window, 2);
    ClickTab(window, 0);
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("08:30"));
    PressOK(window);
    stayedOpen = window->isVisible();
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("09:20"));
    PressOK(window);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(UndoSteps(), 2);
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:20 Point", "09:20-09:50 Code"}));
}

// --- Comment and remembered page ---

TEST_F(ActivitySheetTest, ACommentTypedOverThreeLinesIsStoredWithLineFeedsAndShownAgain) {
  StoreUsualDay();
  Start();
  // Return in the comment field adds a line instead of pressing OK; the lines are stored with bare
  // line feeds.
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 2);
    auto* comment = FindControl<QPlainTextEdit>(window, CPropJobComment::kCommentEdit);
    ASSERT_NE(comment, nullptr);
    comment->setFocus();
    QTest::keyClicks(comment, QStringLiteral("un"));
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClicks(comment, QStringLiteral("deux"));
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClicks(comment, QStringLiteral("trois"));
    PressOK(window);
  });
  EXPECT_EQ(Narrow(StoredJob("Réunion")->GetComment().GetBuffer()), "un\ndeux\ntrois");
  int lines = 0;
  // The sheet reopens on the comment page because it was the last shown; OK without a change keeps
  // the single step of the first edit.
  EditRow(1, [&lines](QWidget* window) {
    EXPECT_EQ(ActiveTab(window), "Commentaire") << "the last page shown";
    lines = FindControl<QPlainTextEdit>(window, CPropJobComment::kCommentEdit)->blockCount();
    PressOK(window);
  });
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ActivitySheetTest, ATextLongerThanARecordTakesIsRefusedWithItsLimitAndTheSheetStaysOpen) {
  StoreUsualDay();
  Start();
  // The limit is 32000 characters, as the expected messages quote.
  const int limit = CJobDatabase::kMaxTextLength;
  // Pasted at once, as a long text arrives.
  const auto paste = [](QWidget* window, int id, const QString& text) {
    if (auto* line = FindControl<QLineEdit>(window, id)) {
      line->selectAll();
      line->insert(text);
    } else if (auto* lines = FindControl<QPlainTextEdit>(window, id)) {
      lines->selectAll();
      lines->insertPlainText(text);
    }
  };
  struct Case {
    const char* what;
    int editId;
    std::u16string message;
  };
  const Case cases[] = {
      {"title", CPropJobComment::kTitleEdit, u"Le titre ne peut pas dépasser 32000 caractères ; celui-ci en compte 32001."},
      {"comment", CPropJobComment::kCommentEdit,
       u"Le commentaire ne peut pas dépasser 32000 caractères ; celui-ci en compte 32001."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t boxesBefore = boxes_.Calls().size();
    bool stayedOpen = false;
    std::size_t kept = 0;
    EditRow(1, [&](QWidget* window) {
      ClickTab(window, 2);
      // limit + 1 is 32001 characters: the box quotes both numbers, the sheet stays open with the
      // text as pasted, and exactly 32000 is then accepted.
      paste(window, c.editId, QString(limit + 1, QLatin1Char('x')));
      PressOK(window);
      stayedOpen = window->isVisible();
      kept = TextOf(window, c.editId).size();
      paste(window, c.editId, QString(limit, QLatin1Char('y')));
      PressOK(window);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, static_cast<std::size_t>(limit + 1)) << "the text stays as typed";
    ASSERT_EQ(boxes_.Calls().size(), boxesBefore + 1);
    // Only the start of the message is compared, so the box text may go on after it.
    EXPECT_EQ(boxes_.Calls().back().text.substr(0, c.message.size()), c.message);
  }
  // Both at their longest fit one record.
  const auto stored = Store().ReadDay(Today());
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1]->GetTitle().GetLength(), limit);
  EXPECT_EQ(stored[1]->GetComment().GetLength(), limit);
  // One undo step for each case.
  EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(ActivitySheetTest, TheRememberedPageCountsThePagesPresent) {
  StoreUsualDay();
  Start();
  EditRow(0, [](QWidget* window) {
    ClickTab(window, 1);
    PressCancel(window);
  });
  // Even on Cancel the last page index is written as DefaultTabIndex under the sheet's key.
  CRegistryKey key(HKEY_LOCAL_MACHINE, CPropSheetJob::kKeyPath, false, true);
  EXPECT_EQ(key.ReadDword(u"DefaultTabIndex", 0), 1u);
  EditRow(0, [](QWidget* window) {
    EXPECT_EQ(ActiveTab(window), "Types");
    PressCancel(window);
  });

  // The favourites' sheet has no times page: the same index is its comment page.
  CJob favourite(true);
  // Run directly on a new favourite, outside the day view.
  CPropSheetJob sheet(program_->doc, TRUE, &favourite, nullptr, -1, program_->settings, 65126, nullptr, 0);
  std::string tab;
  int pages = 0;
  // The remembered index 1 lands on the second of two pages, the comment page, and an OK without a
  // change leaves the favourite unmodified.
  qel::test::RunSheet(sheet, [&](QWidget* window) {
    tab = ActiveTab(window);
    pages = SheetOf(window)->GetPageCount();
    PressOK(window);
  });
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(tab, "Commentaire");
  EXPECT_FALSE(favourite.IsModified());
}

// --- The view's other dialog commands ---

TEST_F(ActivitySheetTest, TheColumnChoosersOkRebuildsTheColumnsAndItsCancelChangesNothing) {
  StoreUsualDay();
  Start();
  // The handler is registered before the command; it checks the dialog is the column chooser,
  // ticks the Durée row and closes with OK or Cancel.
  const auto chooseDuration = [this](bool ok) {
    WhenNestedModal(nullptr, [ok](QWidget* window) {
      ASSERT_NE(dynamic_cast<CDlgChooseColumns*>(CWnd::FromWidget(window)), nullptr);
      auto* rows = dynamic_cast<CListCtrl*>(CWnd::FromWidget(FindControl<qel::ListView>(window, kChooserList)));
      ASSERT_NE(rows, nullptr);
      for (int row = 0; row < rows->GetItemCount(); ++row) {
        if (Narrow(rows->GetItemText(row, 0).GetString()) == "Durée") {
          rows->SetCheck(row, TRUE);
        }
      }
      ClickControl(window, ok ? IDOK : IDCANCEL);
    });
    program_->Command(CDayViewDialogCommands::kIdChooseColumns);
  };
  chooseDuration(false);
  // After Cancel the duration column stays hidden, its shown index below 0, and no columns key has
  // been written.
  EXPECT_LT(program_->view->GetColumns().GetShownIndex(CDayRowTexts::kColDuration), 0);
  EXPECT_FALSE(CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true).IsOpen());

  chooseDuration(true);
  const int shown = program_->view->GetColumns().GetShownIndex(CDayRowTexts::kColDuration);
  ASSERT_GE(shown, 0);
  // Mail runs 08:00-09:00, so its duration cell reads 1:00.
  EXPECT_EQ(Narrow(program_->List().GetItemText(0, shown).GetString()), "1:00");
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  // OK saves the shown columns as a semicolon-separated list under ActiveColumns.
  EXPECT_EQ(Narrow(key.ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col02;Col10");
}

}  // namespace
