// The favourites dialog on the running program, with real events against a real store: a new
// activity picked from a favourite in one tap, the tabs and the current project, the favourites
// managed as undo steps, and a new activity opened in its sheet.

#include <gtest/gtest.h>

#include "FavoritesDialogTestSupport.h"

namespace {

using namespace favorites_dialog_test;

// --- Picking ---

TEST_F(FavoritesDialogTest, OneTapOnAFavouriteStartsANewActivityFromIt) {
  StoreThreeTabs();
  // Leaves an activity running since 08:00, so picking a favourite must first end it at the new
  // activity's start.
  Store().Add(u"Mail", Today(), At(8), kRunning);
  Start();
  Rows tabs, defaultRows, alphaRows;
  bool tabsShown = false;
  std::string header;
  // The steps are registered before the button is clicked, so they run once the modal dialog is
  // shown and before the click returns.
  WhenModal([&](QWidget* window) {
    tabs = TabNames(window);
    tabsShown = Tabs(window)->isVisible();
    defaultRows = ListedRows(window);
    ClickTab(window, 1);
    alphaRows = ListedRows(window);
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/FavoritesPick.png"));
    // Picking "Revue <Year>" closes the dialog; the placeholder is already expanded to "Revue
    // 2024" in the listed row.
    TapRow(FavoriteList(window), 0);
  });
  ASSERT_TRUE(program_->ClickButton(CQelDevDoc::kIdNewFavoriteActivity));

  EXPECT_EQ(tabs, (Rows{"Activités favorites", "alpha", "Zeta"}));
  EXPECT_TRUE(tabsShown);
  EXPECT_EQ(defaultRows, (Rows{"Courrier"}));
  EXPECT_EQ(alphaRows, (Rows{"Revue 2024", "Pause"})) << "no separator to pick";
  // Two rows: the ended "Mail" and the new activity.
  ASSERT_EQ(Day().GetCount(), 2);
  const CJobLean& added = Last();
  EXPECT_EQ(Narrow(added.GetTitle().GetBuffer()), "Revue 2024");
  EXPECT_EQ(added.GetWorkTypeId(), kWorkType);
  EXPECT_EQ(added.GetProjectId(), kProjectA);
  EXPECT_EQ(added.GetPersonsText(), kPerson);
  EXPECT_TRUE(added.IsRunning());
  // The clock starts at 10:00:00 local and Start advances it one second, which gives 10:00:01.
  EXPECT_EQ(qel::test::LocalClock(added.GetStart()), "03-12 10:00:01");
  EXPECT_EQ(qel::test::LocalClock(Day().GetAt(0)->GetEnd()), "03-12 10:00:01") << "the running one ended";
  EXPECT_EQ(Store().Rows(Today()).size(), 2u);
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5) << "the favourite stays";
  // Row 0 is "Mail", so the new activity at index 1 is the selected row.
  EXPECT_EQ(program_->List().GetNextItem(-1, LVNI_SELECTED), 1) << "the new activity is the selected row";
}

TEST_F(FavoritesDialogTest, ATabsCurrentProjectReplacesTheProjectOfItsFavouritesAndTheBoxShowsIt) {
  StoreThreeTabs();
  // Neither id is a project from StoreReference; only kHidden is stored below, and kGone is never
  // stored.
  constexpr char16_t kHidden[] = u"CE-1d9a2b-4c3d2e10-4-3ec";
  constexpr char16_t kGone[] = u"CE-1d9a2b-4c3d2e10-5-3ed";
  {
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    CProjectLean hidden(true);
    hidden.SetId(CStringLean(kHidden));
    hidden.SetName(CStringLean(u"Client caché"));
    // The project is stored but marked not visible, so the dialog's project list leaves it out.
    hidden.SetVisible(false);
    database.AddQelType(&hidden, true);
  }
  Start();
  CQelDevSettings& settings = Settings();
  // "{A1}" is the prefix of kZeta's category, so the Zeta tab shows its current project and tab 2
  // has a project box.
  settings.SetShowCurrentProject(CStringLean(u"{A1}"), TRUE);
  // Alpha ("{B2}") gets a current project but no ShowCurrentProject, so the last case expects
  // alpha's own kProjectA to stay.
  settings.SetCurrentProjectId(CStringLean(u"{B2}"), CStringLean(kProjectB));

  struct Case {
    int tab;
    const char16_t* current;  // the Zeta tab's current project
    bool projectRow;
    const char* shownProject;
    const char16_t* project;
    const char* title;
  };
  const Case cases[] = {
      {2, kProjectB, true, "Client B", kProjectB, "Appel Client B"},
      // What the new activity gets is what the box shows, also for a project the list leaves out.
      {2, kHidden, true, "Client caché", kHidden, "Appel Client caché"},
      {2, kGone, true, "<inconnu>", kGone, nullptr},
      {1, kProjectB, false, "", kProjectA, "Revue 2024"},  // ShowCurrentProject 0: the stored id is not used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.current));
    // Sets Zeta's current project for this case before the dialog opens, so the box shows it.
    settings.SetCurrentProjectId(CStringLean(u"{A1}"), CStringLean(c.current));
    // Moves past the one-second guard on repeated picks, so each case's dialog opens.
    clock_.Advance(1000);
    bool projectRow = false;
    std::string shown;
    RunDialog(CQelDevDoc::kIdNewFavoriteActivity, [&](QWidget* window) {
      ClickTab(window, c.tab);
      auto* combo = FindControl<QComboBox>(window, CDlgSelFavAct::kProjectList);
      projectRow = combo->isVisible();
      shown = projectRow ? combo->currentText().toStdString() : "";
      // Row 0 is "Appel <ProjectName>" on Zeta or "Revue <Year>" on alpha; the title's placeholder
      // follows the chosen project.
      TapRow(FavoriteList(window), 0);
    });
    EXPECT_EQ(projectRow, c.projectRow);
    EXPECT_EQ(shown, c.shownProject);
    EXPECT_EQ(Last().GetProjectId(), c.project);
    // For an unknown project the title is not checked, only the stored id.
    if (c.title != nullptr) {
      EXPECT_EQ(Narrow(Last().GetTitle().GetBuffer()), c.title);
    }
  }
}

TEST_F(FavoritesDialogTest, ARightClickOrATapAndHoldInPickModeOpensTheMenuWithoutPicking) {
  StoreThreeTabs();
  Start();
  bool openAfterRightClick = false;
  bool openAfterHold = false;
  bool held = false;
  RunDialog(CQelDevDoc::kIdNewFavoriteActivity, [&](QWidget* window) {
    ClickTab(window, 1);  // alpha: "Revue 2024" and "Pause"
    CListCtrl& list = FavoriteList(window);
    QWidget* surface = list.GetListView()->viewport();
    // "Supprimer" from the menu of a right click deletes, and nothing is picked.
    WhenPopup([](QMenu* menu) {
      QAction* remove = qel::test::FindAction(menu, CDlgSelFavAct::kCmdDelete);
      ASSERT_NE(remove, nullptr);
      menu->setActiveAction(remove);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    // Row 0 of alpha in pick mode is "Revue 2024", since the separator is not listed, so
    // "Supprimer" removes that favourite.
    QTest::mouseClick(surface, Qt::RightButton, {}, program_test::RowPoint(list, 0));
    openAfterRightClick = window->isVisible();
    EXPECT_EQ(ListedRows(window), (Rows{"Pause"}));
    // A press held still opens the menu too; closing it picks nothing.
    WhenPopup([&held](QMenu* menu) {
      held = true;
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    // The press is held until the popup handler sets held, and only then released, so this tests
    // the hold and not a tap.
    QTest::mousePress(surface, Qt::LeftButton, {}, program_test::RowPoint(list, 0));
    RunLoopUntil([&held] { return held; });
    QTest::mouseRelease(surface, Qt::LeftButton, {}, program_test::RowPoint(list, 0));
    openAfterHold = window->isVisible();
    PressCancel(window);
  });
  EXPECT_TRUE(openAfterRightClick);
  EXPECT_TRUE(held);
  EXPECT_TRUE(openAfterHold);
  EXPECT_EQ(Day().GetCount(), 0) << "no activity started";
  // Five stored favourites minus the one deleted from the menu.
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 4);
  // The stored positions are renumbered after the deletion: the separator moves from 1 to 0 and
  // "Pause" from 2 to 1.
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 " + Narrow(kSeparatorJobTitle), "1 Pause"}));
}

TEST_F(FavoritesDialogTest, PickingTwiceWithinOneSecondAddsOneActivity) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  Start();
  int dialogs = 0;
  const auto pick = [&dialogs](QWidget* window) {
    ++dialogs;
    TapRow(FavoriteList(window), 0);
  };
  WhenModal(pick);
  program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
  // The first pick adds one activity.
  ASSERT_EQ(Day().GetCount(), 1);

  WhenModal(pick);  // left waiting: the second attempt opens nothing
  program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
  // The command comes in the same second as the first pick, so no dialog opens and the handler
  // from the previous line stays waiting.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Day().GetCount(), 1);

  clock_.Advance(1000);
  // One second later the command opens the dialog, and the handler that was left waiting runs now.
  program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(Day().GetCount(), 2);
}

TEST_F(FavoritesDialogTest, OneCategoryHidesTheTabsAndARememberedTabBeyondThemOpensTheFirst) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  // A favourite with an empty category is listed on the default tab, so only one category exists.
  StoreFavorite({u"Appel", u"", 1});
  // The remembered tab index 7 lies beyond the single tab.
  CRegistryKey(HKEY_LOCAL_MACHINE, CDlgSelFavAct::kKeyPath, true, false).WriteDword(u"DefaultTabIndex", 7);
  Start();
  bool tabsShown = true;
  Rows rows;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    tabsShown = Tabs(window)->isVisible();
    rows = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_FALSE(tabsShown);
  EXPECT_EQ(rows, (Rows{"Courrier", "Appel"})) << "a favourite without category is on the default tab";
  // The default of 9 tells a missing value apart from 0; closing the dialog stores the first tab,
  // 0.
  EXPECT_EQ(CRegistryKey(HKEY_LOCAL_MACHINE, CDlgSelFavAct::kKeyPath, false, true).ReadDword(u"DefaultTabIndex", 9),
            0u);
}

// --- Managing ---

TEST_F(FavoritesDialogTest, ManagingShowsSeparatorsAndDeletesAndCopiesAsUndoSteps) {
  StoreThreeTabs();
  Start();
  Rows rows, afterDelete;
  bool propertiesOnSeparator = true;
  bool deleteWithOneRow = true;
  int lastTab = -1;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    ClickTab(window, 1);
    // In managing mode the separator is listed, as "LIGNE DE SÉPARATION".
    rows = ListedRows(window);
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/FavoritesManage.png"));
    // Row 1 is the separator; its Properties button must be disabled.
    TapRow(FavoriteList(window), 1);
    propertiesOnSeparator = ToolbarButton(window, CDlgSelFavAct::kCmdProperties)->isEnabled();
    TapRow(FavoriteList(window), 0);
    // Deletes row 0, "Revue 2024", with the toolbar button.
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdDelete), Qt::LeftButton);
    afterDelete = ListedRows(window);
    // The last row is copied from the context menu.
    WhenPopup([](QMenu* menu) {
      QAction* copy = qel::test::FindAction(menu, CDlgSelFavAct::kCmdCopy);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    });
    CListCtrl& list = FavoriteList(window);
    RECT label{};
    list.GetItemRect(1, &label, LVIR_LABEL);
    // After the deletion, row 1 is "Pause". The point lies 20 px into its label, at the label's
    // vertical middle, shifted by the viewport offset into the viewport's own coordinates.
    const QPoint point = QPoint(label.left + 20, (label.top + label.bottom) / 2) - list.GetListView()->ViewportOffset();
    QTest::mouseClick(list.GetListView()->viewport(), Qt::RightButton, {}, point);
    ClickTab(window, 2);
    TapRow(FavoriteList(window), 0);
    // Zeta has only one favourite, and the last favourite of a tab cannot be deleted.
    deleteWithOneRow = ToolbarButton(window, CDlgSelFavAct::kCmdDelete)->isEnabled();
    // The tab open when OK is pressed is the one the registry must remember.
    lastTab = 2;
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, (Rows{"Revue 2024", "LIGNE DE SÉPARATION", "Pause"}));
  EXPECT_FALSE(propertiesOnSeparator);
  EXPECT_EQ(afterDelete, (Rows{"LIGNE DE SÉPARATION", "Pause"}));
  EXPECT_FALSE(deleteWithOneRow) << "the last favourite of a tab stays";
  EXPECT_EQ(CRegistryKey(HKEY_LOCAL_MACHINE, CDlgSelFavAct::kKeyPath, false, true).ReadDword(u"DefaultTabIndex", 9),
            static_cast<DWORD>(lastTab));

  CJobListLean stored(true, 100);
  favorites_.Read(&stored, true);
  EXPECT_EQ(stored.GetCount(), 4);
  for (const auto& record : document_test::TakeRecords(stored)) {
    if (Narrow(record->GetTitle().GetBuffer()) == "Pause") {
      // StoredTab's encoding: start minute 01 means position 1, moved up from 2 by the deletion.
      EXPECT_EQ(qel::test::LocalClock(record->GetStart()), "01-01 00:01:00") << "moved up one row";
    }
  }

  // Undo from the main window's menu takes the deletion back as one step.
  program_->Command(CQelDevDoc::kIdUndo);
  // One undo brings back the deleted favourite, in the document and in the store.
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5);
  favorites_.Read(&stored, true);
  EXPECT_EQ(stored.GetCount(), 5);
  // Takes the records out of the list and drops them at once, which empties the list.
  document_test::TakeRecords(stored);

  // The copied favourite is pasted into the day.
  program_->Command(CQelDevView::kIdPasteActivity);
  // The favourite copied from the context menu becomes the only activity of the day.
  ASSERT_EQ(Day().GetCount(), 1);
  EXPECT_EQ(Narrow(Last().GetTitle().GetBuffer()), "Pause");
}

TEST_F(FavoritesDialogTest, AddingAndEditingFavouritesInTheSheetAreUndoSteps) {
  StoreThreeTabs();
  Start();
  Rows pages, afterAdd, afterEdit, afterCancel;
  // Builds a sheet step: open the "Commentaire" page, type the title, press OK.
  const auto typeTitle = [](const QString& title) {
    return [title](QWidget* sheet) {
      qel::test::ClickTab(sheet, 1);  // "Commentaire"
      TypeInto(sheet, CPropJobComment::kTitleEdit, title);
      PressOK(sheet);
    };
  };
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    ClickTab(window, 1);  // alpha: "Revue <Year>", a separator, "Pause"
    // Selecting "Pause" makes the add insert the new favourite before it.
    TapRow(FavoriteList(window), 2);
    WhenSheetShown([&pages, typeTitle](QWidget* sheet) {
      // A favourite's sheet has no times page, so only two pages are expected.
      pages = SheetTabs(sheet);
      typeTitle(QStringLiteral("Réunion"))(sheet);
    });
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
    afterAdd = ListedRows(window);

    // Row 0, "Revue 2024", is edited to a new title.
    TapRow(FavoriteList(window), 0);
    WhenSheetShown(typeTitle(QStringLiteral("Revue annuelle")));
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdProperties), Qt::LeftButton);
    afterEdit = ListedRows(window);

    // A sheet cancelled on add must leave the list and the undo history unchanged.
    WhenSheetShown([](QWidget* sheet) { PressCancel(sheet); });
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
    afterCancel = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(pages, (Rows{"Types", "Commentaire"})) << "no times for a favourite";
  EXPECT_EQ(afterAdd, (Rows{"Revue 2024", "LIGNE DE SÉPARATION", "Réunion", "Pause"}));
  EXPECT_EQ(afterEdit, (Rows{"Revue annuelle", "LIGNE DE SÉPARATION", "Réunion", "Pause"}));
  EXPECT_EQ(afterCancel, afterEdit) << "a cancelled add adds nothing";
  // The stored positions 0 to 3 follow the list order after the insertion.
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue annuelle", "1 " + Narrow(kSeparatorJobTitle), "2 Réunion", "3 Pause"}));
  // Two steps, the add and the edit; the cancelled add adds none.
  EXPECT_EQ(Doc().GetHistory().GetUndoCount(), 2);

  program_->Command(CQelDevDoc::kIdUndo);
  // Undoing the edit restores the stored title with its placeholder, not the expanded "Revue
  // 2024".
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue <Year>", "1 " + Narrow(kSeparatorJobTitle), "2 Réunion", "3 Pause"}));
  program_->Command(CQelDevDoc::kIdUndo);
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue <Year>", "1 " + Narrow(kSeparatorJobTitle), "2 Pause"}));
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5);
  // Redo applies the add again, with "Réunion" back at position 2.
  program_->Command(CQelDevDoc::kIdRedo);
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue <Year>", "1 " + Narrow(kSeparatorJobTitle), "2 Réunion", "3 Pause"}));
}

// The added favourite is the one selected row, its commands enabled at once, wherever it went.
TEST_F(FavoritesDialogTest, AnAddedFavouriteIsTheSelectedRow) {
  struct Case {
    const char* what;
    int tappedRow;  // -1: none
    Rows rows;
  };
  const Case cases[] = {
      {"before the selected row", 2, {"Revue 2024", "LIGNE DE SÉPARATION", "Réunion", "Pause"}},
      {"at the end without a selection", -1, {"Revue 2024", "LIGNE DE SÉPARATION", "Pause", "Réunion"}},
  };
  StoreThreeTabs();
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows;
    Rows selected;
    bool properties = false;
    bool deletable = false;
    RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
      ClickTab(window, 1);  // alpha: "Revue <Year>", a separator, "Pause"
      if (c.tappedRow >= 0) {
        TapRow(FavoriteList(window), c.tappedRow);
      }
      WhenSheetShown([](QWidget* sheet) {
        qel::test::ClickTab(sheet, 1);  // "Commentaire"
        TypeInto(sheet, CPropJobComment::kTitleEdit, QStringLiteral("Réunion"));
        PressOK(sheet);
      });
      QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
      rows = ListedRows(window);
      CListCtrl& list = FavoriteList(window);
      // Collects every selected row, so a second selection would show up in the check.
      for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        selected.push_back(Utf8(list.GetItemText(row, 0)));
      }
      properties = ToolbarButton(window, CDlgSelFavAct::kCmdProperties)->isEnabled();
      deletable = ToolbarButton(window, CDlgSelFavAct::kCmdDelete)->isEnabled();
      ClickControl(window, IDCANCEL);
    });
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, Rows{"Réunion"});
    EXPECT_TRUE(properties);
    EXPECT_TRUE(deletable);
    // Undoes the add that Cancel kept, so the next case starts again from alpha's three rows.
    program_->Command(CQelDevDoc::kIdUndo);
  }
}

TEST_F(FavoritesDialogTest, AddingToAFullTabIsRefusedWithAMessage) {
  // Fills the default tab with 60 favourites at positions 0 to 59, which is the limit the message
  // names.
  for (int position = 0; position < 60; ++position) {
    StoreFavorite({u"F", kDefaultCategory, position});
  }
  Start();
  std::size_t rows = 0;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
    rows = ListedRows(window).size();
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, 60u);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].caption, u"Quellorax - Avertissement");
  // Only the first 43 characters of the message are compared.
  EXPECT_EQ(boxes_.Calls()[0].text.substr(0, 43), u"Cet onglet contient déjà 60 activités favor");
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 60);
  // The refused add leaves no undo step.
  EXPECT_FALSE(Doc().GetHistory().CanUndo());
}

// As in the day list: a double click on a row opens its sheet, Del deletes the selected row.
TEST_F(FavoritesDialogTest, ManagingADoubleClickOpensTheRowsSheetAndDelDeletesTheRow) {
  StoreThreeTabs();
  Start();
  std::string sheetCaption = "<no sheet>";
  Rows afterDelete;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    ClickTab(window, 1);
    CListCtrl& list = FavoriteList(window);
    WhenSheetShown([&sheetCaption](QWidget* sheet) {
      sheetCaption = sheet->windowTitle().toStdString();
      PressCancel(sheet);
    });
    // A double click on row 0 opens its sheet, which is cancelled at once.
    QTest::mouseDClick(list.GetListView()->viewport(), Qt::LeftButton, {}, program_test::RowPoint(list, 0));
    // The dialog is the active window again once the sheet has gone: the keys are its own.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, qel::test::kPatienceMs));
    TapRow(list, 0);
    // Del deletes the selected row 0, "Revue 2024", leaving the separator and "Pause".
    QTest::keyClick(list.GetListView(), Qt::Key_Delete);
    afterDelete = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_NE(sheetCaption, "<no sheet>");
  EXPECT_EQ(afterDelete, (Rows{"LIGNE DE SÉPARATION", "Pause"}));
}

// --- A new activity in its sheet ---

TEST_F(FavoritesDialogTest, WithAutoEditEveryNewActivityOpensInTheSheetWhereCancelKeepsItAsAdded) {
  // Two finished activities, 08:00–09:00 and 09:00–09:30, give known rows for insert and split.
  Store().Add(u"Mail", Today(), At(8), At(9));
  Store().Add(u"Code", Today(), At(9), At(9, 30));
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  // Set through a settings object of its own before Start, so the program starts with
  // AutoEditActivity on.
  CQelDevSettings().SetAutoEditActivity(TRUE);
  Start();
  struct Case {
    const char* name;
    std::function<void()> add;
    int row;             // of the new activity
    int rows;            // of the day afterwards
    const char* start;   // what the sheet shows
    const char* title;
    const char* typed;   // a title typed before OK, or null for Cancel
  };
  const Case cases[] = {
      {"\"Nouvelle activité\"", [this] { program_->Command(CQelDevDoc::kIdNewActivity); },
       2, 3, "10:00", "", nullptr},
      {"favourite",
       [this] {
         WhenModal([](QWidget* window) { TapRow(FavoriteList(window), 0); });
         program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
       },
       2, 3, "10:00", "Courrier", nullptr},
      {"insert before the first row",
       [this] {
         program_->TapRow(0);
         program_->Command(CQelDevView::kIdInsertActivity);
       },
       0, 3, "08:00", "", nullptr},
      {"split of the first row",
       [this] {
         program_->TapRow(0);
         program_->Command(CQelDevView::kIdSplitActivity);
       },
       1, 4, "08:30", "", nullptr},  // between the two halves
      {"favourite, then OK after a change",
       [this] {
         WhenModal([](QWidget* window) { TapRow(FavoriteList(window), 0); });
         program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
       },
       2, 3, "10:00", "Courrier", "Courrier urgent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case moves one second on, so a favourite pick is not refused by the one-second guard.
    clock_.Advance(1000);
    const int steps = Doc().GetHistory().GetUndoCount();
    std::string start = "<no sheet>", title = "<no sheet>";
    WhenSheetShown([&](QWidget* sheet) {
      // Page 0 holds the times and page 2 the title.
      qel::test::ClickTab(sheet, 0);
      start = EditText(sheet, CPropJobTimes::kStartEdit);
      qel::test::ClickTab(sheet, 2);
      title = EditText(sheet, CPropJobComment::kTitleEdit);
      if (c.typed != nullptr) {
        TypeInto(sheet, CPropJobComment::kTitleEdit, QString::fromUtf8(c.typed));
        PressOK(sheet);
      } else {
        PressCancel(sheet);
      }
    });
    c.add();
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(title, c.title);
    ASSERT_EQ(Day().GetCount(), c.rows);
    const std::string stored = Narrow(Day().GetAt(c.row)->GetTitle().GetBuffer());
    // Cancel keeps the activity as added, with its original title; OK keeps the typed one.
    EXPECT_EQ(stored, c.typed != nullptr ? c.typed : c.title);
    EXPECT_EQ(Store().Rows(Today()).size(), static_cast<std::size_t>(c.rows));
    // OK after a change adds a second step on top of the add.
    EXPECT_EQ(Doc().GetHistory().GetUndoCount(), steps + (c.typed != nullptr ? 2 : 1));
    // Back to the two rows for the next case.
    while (Doc().GetHistory().GetUndoCount() > steps) {
      program_->Command(CQelDevDoc::kIdUndo);
    }
    ASSERT_EQ(Day().GetCount(), 2);
  }

  // Without AutoEditActivity no sheet opens.
  Settings().SetAutoEditActivity(FALSE);
  clock_.Advance(1000);
  bool sheet = false;
  WhenSheetShown([&sheet](QWidget* window) {
    sheet = true;
    PressCancel(window);
  });
  program_->Command(CQelDevDoc::kIdNewActivity);
  // The activity is still added, just without a sheet.
  EXPECT_EQ(Day().GetCount(), 3);
  EXPECT_FALSE(sheet);
}

}  // namespace
