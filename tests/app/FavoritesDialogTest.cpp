// The favourites dialog and the document's other dialog commands on the running program, with
// real events against a real store: a new activity picked from a favourite in one tap, the
// favourites managed as undo steps, the tabs and the current project, the favourites read again
// after they changed outside, the new-day calendar, and the options sheet's effects on the
// window.

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "SheetTestSupport.h"
#include "DocumentTestKit.h"
#include "ProgramTestKit.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/QelDevSettings.h"
#include "app/commands/FavoriteCommands.h"
#include "app/dialogs/DlgSelFavAct.h"
#include "app/dialogs/PropJobComment.h"
#include "app/dialogs/PropJobTimes.h"
#include "framework/ListCtrl.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"
#include "support/Patience.h"

namespace {

using document_test::HintRecorder;
using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Narrow;
using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::RunLoopUntil;
using qel::test::WhenModal;
using qel::test::WhenPopup;
using program_test::TapRow;
using qel::test::PressCancel;
using qel::test::PressOK;
using qel::test::TypeInto;
using qel::test::WhenSheetShown;
using Rows = std::vector<std::string>;

constexpr char16_t kDefaultCategory[] = u"{8B3D5F27-1C6A-4E90-B4D2-7A95E0C3F618} Activités favorites";
constexpr char16_t kAlpha[] = u"{B2} alpha";
constexpr char16_t kZeta[] = u"{A1} Zeta";
constexpr FILETIME kRunning{};
// Ids as the device makes them.
constexpr char16_t kWorkType[] = u"CE-1d9a2b-4c3d2e10-0-3e8";
constexpr char16_t kProjectA[] = u"CE-1d9a2b-4c3d2e10-1-3e9";
constexpr char16_t kProjectB[] = u"CE-1d9a2b-4c3d2e10-2-3ea";
constexpr char16_t kPerson[] = u"CE-1d9a2b-4c3d2e10-3-3eb";

std::string Utf8(const CString& text) { return QString::fromUtf16(text.GetString()).toStdString(); }

// The dialog's list of favourites and what it shows.
CListCtrl& FavoriteList(QWidget* window) {
  return *dynamic_cast<CListCtrl*>(CWnd::FromWidget(FindControl(window, CDlgSelFavAct::kList)));
}

Rows ListedRows(QWidget* window) {
  Rows rows;
  CListCtrl& list = FavoriteList(window);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    rows.push_back(Utf8(list.GetItemText(row, 0)));
  }
  return rows;
}

QTabBar* Tabs(QWidget* window) { return FindControl<QTabBar>(window, CDlgSelFavAct::kTabs); }

Rows TabNames(QWidget* window) {
  Rows names;
  QTabBar* tabs = Tabs(window);
  for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
    names.push_back(tabs->tabText(tab).toStdString());
  }
  return names;
}

void ClickTab(QWidget* window, int tab) {
  QTabBar* tabs = Tabs(window);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
}

std::string EditText(QWidget* window, int id) {
  const auto* edit = FindControl<QLineEdit>(window, id);
  return edit != nullptr ? edit->text().toStdString() : "<none>";
}

Rows SheetTabs(QWidget* sheet) {
  Rows names;
  const QTabWidget* tabs = sheet->findChild<QTabWidget*>();
  for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
    names.push_back(tabs->tabText(tab).toStdString());
  }
  return names;
}

// The button of the dialog's toolbar.
QWidget* ToolbarButton(QWidget* window, UINT id) {
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (!action->isSeparator() && action->data().toUInt() == id) {
        return bar->widgetForAction(action);
      }
    }
  }
  return nullptr;
}

class FavoritesDialogTest : public ::testing::Test {
 protected:
  // Tuesday 12 March 2024; the clock stands at 10:00 in Paris.
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  static FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

  void TearDown() override { program_.reset(); }

  struct Favorite {
    const char16_t* title;
    const char16_t* category;
    int position;
    const char16_t* workType = u"0";
    const char16_t* project = u"";
    const char16_t* persons = u"";
  };
  // Stores the favourite as the synchronisation would.
  void StoreFavorite(const Favorite& f) {
    CJob favorite(true);
    favorite.SetTitle(f.title);
    favorite.SetCategory(f.category);
    favorite.SetWorkTypeId(CStringLean(f.workType));
    favorite.SetProjectId(CStringLean(f.project));
    favorite.SetPersonsText(f.persons);
    qel::SetFavoritePosition(favorite, f.position);
    ASSERT_NE(favorites_.AddJob(&favorite, true), 0u);
  }
  // Three tabs; alpha holds a separator and a favourite with placeholders and references.
  void StoreThreeTabs() {
    StoreReference();
    StoreFavorite({u"Courrier", kDefaultCategory, 0});
    StoreFavorite({u"Revue <Year>", kAlpha, 0, kWorkType, kProjectA, kPerson});
    StoreFavorite({kSeparatorJobTitle, kAlpha, 1});
    StoreFavorite({u"Pause", kAlpha, 2});
    StoreFavorite({u"Appel <ProjectName>", kZeta, 0, u"0", kProjectA});
  }
  static void StoreReference() {
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    CWorkTypeLean type(true);
    type.SetId(CStringLean(kWorkType));
    type.SetName(CStringLean(u"Développement"));
    database.AddQelType(&type, true);
    for (const auto& [id, name] : {std::pair{kProjectA, u"Client A"}, std::pair{kProjectB, u"Client B"}}) {
      CProjectLean project(true);
      project.SetId(CStringLean(id));
      project.SetName(CStringLean(name));
      database.AddQelType(&project, true);
    }
    CPersonLean person(true);
    person.SetId(CStringLean(kPerson));
    person.SetFirstName(CStringLean(u"Marie"));
    person.SetLastName(CStringLean(u"Curie"));
    database.AddQelType(&person, true);
  }

  // The first add comes a second after the document's birth.
  // "position title" of the stored favourites of the category, in their order.
  Rows StoredTab(const char16_t* category) {
    CJobListLean stored(true, 100);
    favorites_.Read(&stored, true);
    stored.SortByTime();
    Rows rows;
    for (const auto& record : document_test::TakeRecords(stored)) {
      if (record->GetCategory() == category) {
        const std::string minute = qel::test::LocalClock(record->GetStart()).substr(9, 2);
        rows.push_back(std::to_string(std::stoi(minute)) + " " + Narrow(record->GetTitle().GetBuffer()));
      }
    }
    return rows;
  }

  void Start() {
    program_ = std::make_unique<program_test::Program>();
    ASSERT_TRUE(program_->started);
    clock_.Advance(1000);
  }
  CQelDevDoc& Doc() { return *program_->doc; }
  CJobListLean& Day() { return *Doc().GetJobList(); }
  document_test::Store& Store() { return *device_.store; }
  CQelDevSettings& Settings() { return *program_->settings; }
  const CJobLean& Last() { return *Day().GetLast(); }

  // Runs the dialog command; action runs on the dialog once it is shown.
  void RunDialog(UINT command, std::function<void(QWidget*)> action) {
    bool ran = false;
    WhenModal([&ran, action = std::move(action)](QWidget* window) {
      ran = true;
      QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });  // a failed test never hangs
      action(window);
    });
    program_->Command(command);
    EXPECT_TRUE(ran) << "no dialog for command " << command;
  }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  program_test::Device device_;
  CDocJobDatabase favorites_{u"QelDevFavJobs"};
  std::unique_ptr<program_test::Program> program_;

  void SetUp() override { ASSERT_TRUE(favorites_.OpenIfClosed(true)); }
};

// --- Picking ---

TEST_F(FavoritesDialogTest, OneTapOnAFavouriteStartsANewActivityFromIt) {
  StoreThreeTabs();
  Store().Add(u"Mail", Today(), At(8), kRunning);
  Start();
  Rows tabs, defaultRows, alphaRows;
  bool tabsShown = false;
  std::string header;
  WhenModal([&](QWidget* window) {
    tabs = TabNames(window);
    tabsShown = Tabs(window)->isVisible();
    defaultRows = ListedRows(window);
    ClickTab(window, 1);
    alphaRows = ListedRows(window);
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/FavoritesPick.png"));
    TapRow(FavoriteList(window), 0);
  });
  ASSERT_TRUE(program_->ClickButton(CQelDevDoc::kIdNewFavoriteActivity));

  EXPECT_EQ(tabs, (Rows{"Activités favorites", "alpha", "Zeta"}));
  EXPECT_TRUE(tabsShown);
  EXPECT_EQ(defaultRows, (Rows{"Courrier"}));
  EXPECT_EQ(alphaRows, (Rows{"Revue 2024", "Pause"})) << "no separator to pick";
  ASSERT_EQ(Day().GetCount(), 2);
  const CJobLean& added = Last();
  EXPECT_EQ(Narrow(added.GetTitle().GetBuffer()), "Revue 2024");
  EXPECT_EQ(added.GetWorkTypeId(), kWorkType);
  EXPECT_EQ(added.GetProjectId(), kProjectA);
  EXPECT_EQ(added.GetPersonsText(), kPerson);
  EXPECT_TRUE(added.IsRunning());
  EXPECT_EQ(qel::test::LocalClock(added.GetStart()), "03-12 10:00:01");
  EXPECT_EQ(qel::test::LocalClock(Day().GetAt(0)->GetEnd()), "03-12 10:00:01") << "the running one ended";
  EXPECT_EQ(Store().Rows(Today()).size(), 2u);
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5) << "the favourite stays";
  EXPECT_EQ(program_->List().GetNextItem(-1, LVNI_SELECTED), 1) << "the new activity is the selected row";
}

TEST_F(FavoritesDialogTest, ATabsCurrentProjectReplacesTheProjectOfItsFavouritesAndTheBoxShowsIt) {
  StoreThreeTabs();
  constexpr char16_t kHidden[] = u"CE-1d9a2b-4c3d2e10-4-3ec";
  constexpr char16_t kGone[] = u"CE-1d9a2b-4c3d2e10-5-3ed";
  {
    CQelTypeDatabase database(u"QelDevTypes");
    ASSERT_TRUE(database.OpenIfClosed(true));
    CProjectLean hidden(true);
    hidden.SetId(CStringLean(kHidden));
    hidden.SetName(CStringLean(u"Client caché"));
    hidden.SetVisible(false);
    database.AddQelType(&hidden, true);
  }
  Start();
  CQelDevSettings& settings = Settings();
  settings.SetShowCurrentProject(CStringLean(u"{A1}"), TRUE);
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
    settings.SetCurrentProjectId(CStringLean(u"{A1}"), CStringLean(c.current));
    clock_.Advance(1000);
    bool projectRow = false;
    std::string shown;
    RunDialog(CQelDevDoc::kIdNewFavoriteActivity, [&](QWidget* window) {
      ClickTab(window, c.tab);
      auto* combo = FindControl<QComboBox>(window, CDlgSelFavAct::kProjectList);
      projectRow = combo->isVisible();
      shown = projectRow ? combo->currentText().toStdString() : "";
      TapRow(FavoriteList(window), 0);
    });
    EXPECT_EQ(projectRow, c.projectRow);
    EXPECT_EQ(shown, c.shownProject);
    EXPECT_EQ(Last().GetProjectId(), c.project);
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
    QTest::mouseClick(surface, Qt::RightButton, {}, program_test::RowPoint(list, 0));
    openAfterRightClick = window->isVisible();
    EXPECT_EQ(ListedRows(window), (Rows{"Pause"}));
    // A press held still opens the menu too; closing it picks nothing.
    WhenPopup([&held](QMenu* menu) {
      held = true;
      QTest::keyClick(menu, Qt::Key_Escape);
    });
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
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 4);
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
  ASSERT_EQ(Day().GetCount(), 1);

  WhenModal(pick);  // left waiting: the second attempt opens nothing
  program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Day().GetCount(), 1);

  clock_.Advance(1000);
  program_->Command(CQelDevDoc::kIdNewFavoriteActivity);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(Day().GetCount(), 2);
}

TEST_F(FavoritesDialogTest, OneCategoryHidesTheTabsAndARememberedTabBeyondThemOpensTheFirst) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  StoreFavorite({u"Appel", u"", 1});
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
    rows = ListedRows(window);
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/FavoritesManage.png"));
    TapRow(FavoriteList(window), 1);
    propertiesOnSeparator = ToolbarButton(window, CDlgSelFavAct::kCmdProperties)->isEnabled();
    TapRow(FavoriteList(window), 0);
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
    const QPoint point = QPoint(label.left + 20, (label.top + label.bottom) / 2) - list.GetListView()->ViewportOffset();
    QTest::mouseClick(list.GetListView()->viewport(), Qt::RightButton, {}, point);
    ClickTab(window, 2);
    TapRow(FavoriteList(window), 0);
    deleteWithOneRow = ToolbarButton(window, CDlgSelFavAct::kCmdDelete)->isEnabled();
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
      EXPECT_EQ(qel::test::LocalClock(record->GetStart()), "01-01 00:01:00") << "moved up one row";
    }
  }

  // Undo from the main window's menu takes the deletion back as one step.
  program_->Command(CQelDevDoc::kIdUndo);
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5);
  favorites_.Read(&stored, true);
  EXPECT_EQ(stored.GetCount(), 5);
  document_test::TakeRecords(stored);

  // The copied favourite is pasted into the day.
  program_->Command(CQelDevView::kIdPasteActivity);
  ASSERT_EQ(Day().GetCount(), 1);
  EXPECT_EQ(Narrow(Last().GetTitle().GetBuffer()), "Pause");
}

TEST_F(FavoritesDialogTest, AddingAndEditingFavouritesInTheSheetAreUndoSteps) {
  StoreThreeTabs();
  Start();
  Rows pages, afterAdd, afterEdit, afterCancel;
  const auto typeTitle = [](const QString& title) {
    return [title](QWidget* sheet) {
      qel::test::ClickTab(sheet, 1);  // "Commentaire"
      TypeInto(sheet, CPropJobComment::kTitleEdit, title);
      PressOK(sheet);
    };
  };
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    ClickTab(window, 1);  // alpha: "Revue <Year>", a separator, "Pause"
    TapRow(FavoriteList(window), 2);
    WhenSheetShown([&pages, typeTitle](QWidget* sheet) {
      pages = SheetTabs(sheet);
      typeTitle(QStringLiteral("Réunion"))(sheet);
    });
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
    afterAdd = ListedRows(window);

    TapRow(FavoriteList(window), 0);
    WhenSheetShown(typeTitle(QStringLiteral("Revue annuelle")));
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdProperties), Qt::LeftButton);
    afterEdit = ListedRows(window);

    WhenSheetShown([](QWidget* sheet) { PressCancel(sheet); });
    QTest::mouseClick(ToolbarButton(window, CDlgSelFavAct::kCmdAdd), Qt::LeftButton);
    afterCancel = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(pages, (Rows{"Types", "Commentaire"})) << "no times for a favourite";
  EXPECT_EQ(afterAdd, (Rows{"Revue 2024", "LIGNE DE SÉPARATION", "Réunion", "Pause"}));
  EXPECT_EQ(afterEdit, (Rows{"Revue annuelle", "LIGNE DE SÉPARATION", "Réunion", "Pause"}));
  EXPECT_EQ(afterCancel, afterEdit) << "a cancelled add adds nothing";
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue annuelle", "1 " + Narrow(kSeparatorJobTitle), "2 Réunion", "3 Pause"}));
  EXPECT_EQ(Doc().GetHistory().GetUndoCount(), 2);

  program_->Command(CQelDevDoc::kIdUndo);
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue <Year>", "1 " + Narrow(kSeparatorJobTitle), "2 Réunion", "3 Pause"}));
  program_->Command(CQelDevDoc::kIdUndo);
  EXPECT_EQ(StoredTab(kAlpha), (Rows{"0 Revue <Year>", "1 " + Narrow(kSeparatorJobTitle), "2 Pause"}));
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 5);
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
    program_->Command(CQelDevDoc::kIdUndo);
  }
}

TEST_F(FavoritesDialogTest, AddingToAFullTabIsRefusedWithAMessage) {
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
  EXPECT_EQ(boxes_.Calls()[0].text.substr(0, 43), u"Cet onglet contient déjà 60 activités favor");
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 60);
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
    QTest::mouseDClick(list.GetListView()->viewport(), Qt::LeftButton, {}, program_test::RowPoint(list, 0));
    // The dialog is the active window again once the sheet has gone: the keys are its own.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, qel::test::kPatienceMs));
    TapRow(list, 0);
    QTest::keyClick(list.GetListView(), Qt::Key_Delete);
    afterDelete = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_NE(sheetCaption, "<no sheet>");
  EXPECT_EQ(afterDelete, (Rows{"LIGNE DE SÉPARATION", "Pause"}));
}

// --- A new activity in its sheet ---

TEST_F(FavoritesDialogTest, WithAutoEditEveryNewActivityOpensInTheSheetWhereCancelKeepsItAsAdded) {
  Store().Add(u"Mail", Today(), At(8), At(9));
  Store().Add(u"Code", Today(), At(9), At(9, 30));
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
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
    clock_.Advance(1000);
    const int steps = Doc().GetHistory().GetUndoCount();
    std::string start = "<no sheet>", title = "<no sheet>";
    WhenSheetShown([&](QWidget* sheet) {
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
    EXPECT_EQ(stored, c.typed != nullptr ? c.typed : c.title);
    EXPECT_EQ(Store().Rows(Today()).size(), static_cast<std::size_t>(c.rows));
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
  EXPECT_EQ(Day().GetCount(), 3);
  EXPECT_FALSE(sheet);
}

// --- Favourites changed outside ---

TEST_F(FavoritesDialogTest, EmptyingTheFavouritesInTheDiagnosticsMakesTheDialogReadThemAgain) {
  StoreThreeTabs();
  Start();
  boxes_.Answer(IDYES);
  RunDialog(CQelDevDoc::kIdDiagnostics, [](QWidget* window) {
    ClickControl(window, 1013);  // "Effacer..." of the favourites
    // OK by its button: Enter goes to the button that has the focus, which may be "Effacer...".
    ClickControl(window, IDOK);
  });
  EXPECT_TRUE(Doc().m_favoritesStale);
  Rows rows{"<not shown>"};
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    rows = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, Rows{});
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 0);
  EXPECT_FALSE(Doc().m_favoritesStale);
}

TEST_F(FavoritesDialogTest, ThePostToolMakesTheNextOpeningReadTheFavouritesAgain) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  Start();
  StoreFavorite({u"Appel", kDefaultCategory, 1});
  QProcess post;
  post.start(QStringLiteral(QEL_POST_TOOL), {QStringLiteral("favourites")});
  ASSERT_TRUE(RunLoopUntil([&] { return post.state() == QProcess::NotRunning; }));
  EXPECT_EQ(post.exitCode(), 0);
  ASSERT_TRUE(RunLoopUntil([&] { return Doc().m_favoritesStale != FALSE; }));

  Rows rows;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    rows = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, (Rows{"Courrier", "Appel"}));
}

TEST_F(FavoritesDialogTest, AChangeWhileTheDialogIsOpenIsReadAtOnce) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  Start();
  Rows before, after;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, qel::test::kPatienceMs));
    before = ListedRows(window);
    StoreFavorite({u"Appel", kDefaultCategory, 1});
    program_->frame->SendMessage(CQelDevMainWnd::kMsgFavoritesChanged);
    RunLoopUntil([&] { return ListedRows(window).size() == 2; });
    after = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(before, (Rows{"Courrier"}));
  EXPECT_EQ(after, (Rows{"Courrier", "Appel"}));
}

// --- The new-day calendar ---

TEST_F(FavoritesDialogTest, TheCalendarOpensTheTappedDay) {
  Store().Add(u"Mail", LocalDay(2024, 3, 18), LocalTime(2024, 3, 18, 8), LocalTime(2024, 3, 18, 9));
  Start();
  RunDialog(CQelDevDoc::kIdNewDay, [](QWidget* window) {
    auto* calendar = window->findChild<QCalendarWidget*>();
    auto* grid = calendar->findChild<QTableView*>();
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex index = model->index(row, column);
        if (model->data(index, Qt::DisplayRole).toString() == QStringLiteral("18")) {
          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
          return;
        }
      }
    }
  });
  const FILETIME day = Doc().GetLocalDay();
  const FILETIME expected = LocalDay(2024, 3, 18);
  EXPECT_EQ(CompareFileTime(&day, &expected), 0);
  EXPECT_EQ(Day().GetCount(), 1);
}

// --- The options sheet ---

class OptionsHintsTest : public FavoritesDialogTest {
 protected:
  void StartRecording() {
    Start();
    Doc().AddView(&hints_);
  }
  void TearDown() override {
    if (program_ != nullptr && program_->frame->GetSafeHwnd() != nullptr) {
      Doc().RemoveView(&hints_);
    }
    FavoritesDialogTest::TearDown();
  }
  bool ModeButtonChecked(UINT id) {
    return (program_->frame->GetToolbar()->GetState(id) & TBSTATE_CHECKED) != 0;
  }

  HintRecorder hints_;
};

TEST_F(OptionsHintsTest, OkAfterOnlyTheTimeFormatChangedSendsTheRefillHintAlone) {
  StartRecording();
  RunDialog(CQelDevDoc::kIdOptions, [](QWidget* window) {
    qel::test::WhenNextModal(window, [](QWidget* dialog) {
      ClickControl(dialog, 1047);  // seconds
      ClickControl(dialog, IDOK);
    });
    ClickControl(window, 1057);  // "Modifier..." of the time format
    QTest::keyClick(window, Qt::Key_Return);
  });
  EXPECT_EQ(Settings().GetTimeFormat(), 76u);
  EXPECT_EQ(hints_.hints, (std::vector<LPARAM>{CQelDevDoc::kHintFormatsChanged}));

  hints_.hints.clear();
  RunDialog(CQelDevDoc::kIdOptions, [](QWidget* window) { QTest::keyClick(window, Qt::Key_Return); });
  EXPECT_EQ(hints_.hints, std::vector<LPARAM>{}) << "nothing changed, nothing sent";
}

TEST_F(OptionsHintsTest, TheModeChosenInTheSheetChecksItsToolbarButtonAlsoAfterCancel) {
  StartRecording();
  ASSERT_TRUE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious));
  struct Case {
    const char* name;
    std::vector<Qt::Key> choice;
    int mode;
    Qt::Key close;
  };
  const Case cases[] = {{"OK", {Qt::Key_End}, 2, Qt::Key_Return},
                        {"Cancel", {Qt::Key_Home, Qt::Key_Down}, 1, Qt::Key_Escape}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hints_.hints.clear();
    RunDialog(CQelDevDoc::kIdOptions, [&c](QWidget* window) {
      QTabBar* bar = window->findChild<QTabWidget*>()->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
      auto* modes = FindControl<QComboBox>(window, 1098);
      modes->setFocus();
      for (Qt::Key key : c.choice) {
        QTest::keyClick(modes, key);
      }
      QTest::keyClick(window, c.close);
    });
    EXPECT_EQ(Settings().GetAdjustMode(), c.mode);
    EXPECT_EQ(hints_.hints, (std::vector<LPARAM>{CQelDevDoc::kHintAdjustModeChanged}));
    EXPECT_TRUE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious + static_cast<UINT>(c.mode)));
    EXPECT_FALSE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious));
  }
}

}  // namespace
