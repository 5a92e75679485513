/*
 * A fixture for the favourites dialog tests. It sets a Paris time zone and a clock fixed at 09:00
 * UTC (10:00 local), then opens the favourites database in SetUp, so tests can store favourites
 * before Start launches the program. Start advances the clock one second. RunDialog registers the
 * test's steps with WhenModal, runs a document command, and closes the dialog after the patience
 * delay. The free helpers read the dialog's list, tabs and toolbar through their control ids, so
 * the tests compare what the user sees. StoredTab reads the store back directly and gives each
 * favourite's position, which is kept in its start minute.
 */
#pragma once
// The favourites dialog's test fixture: the running program on a test device with a real store
// and favourites database, favourites stored as the synchronisation stores them (three tabs
// with reference data), the dialog's list, tabs and toolbar read as the user sees them, and the
// document's dialog commands run with the test's steps.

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

namespace favorites_dialog_test {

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

// The default tab's category string, as the synchronisation stores it.
inline constexpr char16_t kDefaultCategory[] = u"{8B3D5F27-1C6A-4E90-B4D2-7A95E0C3F618} Activités favorites";
// The braced prefix is the key the settings use for a tab's current project, as the project test
// does with "{A1}" and "{B2}".
inline constexpr char16_t kAlpha[] = u"{B2} alpha";
inline constexpr char16_t kZeta[] = u"{A1} Zeta";
// A zero FILETIME; Store::Add takes a zero end as a running activity.
inline constexpr FILETIME kRunning{};
// Ids as the device makes them.
inline constexpr char16_t kWorkType[] = u"CE-1d9a2b-4c3d2e10-0-3e8";
inline constexpr char16_t kProjectA[] = u"CE-1d9a2b-4c3d2e10-1-3e9";
inline constexpr char16_t kProjectB[] = u"CE-1d9a2b-4c3d2e10-2-3ea";
inline constexpr char16_t kPerson[] = u"CE-1d9a2b-4c3d2e10-3-3eb";

inline std::string Utf8(const CString& text) { return QString::fromUtf16(text.GetString()).toStdString(); }

// The dialog's list of favourites and what it shows.
inline CListCtrl& FavoriteList(QWidget* window) {
  // Finds the list widget by its control id and maps it back to its CListCtrl.
  return *dynamic_cast<CListCtrl*>(CWnd::FromWidget(FindControl(window, CDlgSelFavAct::kList)));
}

// Reads column 0 of each row in display order, which is what the dialog shows, placeholders
// included.
inline Rows ListedRows(QWidget* window) {
  Rows rows;
  CListCtrl& list = FavoriteList(window);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    rows.push_back(Utf8(list.GetItemText(row, 0)));
  }
  return rows;
}

inline QTabBar* Tabs(QWidget* window) { return FindControl<QTabBar>(window, CDlgSelFavAct::kTabs); }

inline Rows TabNames(QWidget* window) {
  Rows names;
  QTabBar* tabs = Tabs(window);
  // Without a tab bar the result is empty.
  for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
    names.push_back(tabs->tabText(tab).toStdString());
  }
  return names;
}

inline void ClickTab(QWidget* window, int tab) {
  QTabBar* tabs = Tabs(window);
  // Clicks the centre of the tab's rectangle, as a user would.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
}

inline std::string EditText(QWidget* window, int id) {
  const auto* edit = FindControl<QLineEdit>(window, id);
  return edit != nullptr ? edit->text().toStdString() : "<none>";
}

inline Rows SheetTabs(QWidget* sheet) {
  Rows names;
  const QTabWidget* tabs = sheet->findChild<QTabWidget*>();
  for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
    names.push_back(tabs->tabText(tab).toStdString());
  }
  return names;
}

// The button of the dialog's toolbar.
inline QWidget* ToolbarButton(QWidget* window, UINT id) {
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      // A toolbar action carries its command id in its data; a separator has none. Returns null
      // when no action matches.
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
  // Local time on the test day, in the fixture's Paris time zone.
  static FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

  // Ends the program before the fixture's clock, time zone, device and databases are torn down.
  void TearDown() override { program_.reset(); }

  struct Favorite {
    const char16_t* title;
    const char16_t* category;
    int position;
    // By default a favourite has work type "0", no project and no persons.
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
    // Stores the position in the favourite itself; StoredTab reads it back from the start minute.
    qel::SetFavoritePosition(favorite, f.position);
    // AddJob returns 0 when the favourite was not stored.
    ASSERT_NE(favorites_.AddJob(&favorite, true), 0u);
  }
  // Three tabs; alpha holds a separator and a favourite with placeholders and references.
  void StoreThreeTabs() {
    // Reference data comes first, so the ids used by "Revue <Year>" and "Appel <ProjectName>"
    // resolve to names.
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
    // Sorting by start puts the favourites in position order.
    stored.SortByTime();
    Rows rows;
    for (const auto& record : document_test::TakeRecords(stored)) {
      if (record->GetCategory() == category) {
        // "MM-DD HH:MM:SS" has its minute at offset 9. For example "01-01 00:01:00" gives "01",
        // which prints as position 1.
        const std::string minute = qel::test::LocalClock(record->GetStart()).substr(9, 2);
        rows.push_back(std::to_string(std::stoi(minute)) + " " + Narrow(record->GetTitle().GetBuffer()));
      }
    }
    return rows;
  }

  void Start() {
    program_ = std::make_unique<program_test::Program>();
    ASSERT_TRUE(program_->started);
    // Moves one second past the document's start, so the first add is not refused by the
    // one-second guard; for example 10:00:00 becomes 10:00:01.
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
      // Closes the dialog after the patience delay if the steps leave it open, so a failed test
      // does not hang.
      QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });  // a failed test never hangs
      action(window);
    });
    program_->Command(command);
    // The command returns without a dialog when the document refuses it, for example a second pick
    // within the same second.
    EXPECT_TRUE(ran) << "no dialog for command " << command;
  }

  // Declared before the program, so the program starts and runs in Paris time, where 09:00 UTC is
  // 10:00.
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  program_test::Device device_;
  CDocJobDatabase favorites_{u"QelDevFavJobs"};
  std::unique_ptr<program_test::Program> program_;

  // Opens the favourites database before any test stores favourites in it.
  void SetUp() override { ASSERT_TRUE(favorites_.OpenIfClosed(true)); }
};

}  // namespace favorites_dialog_test
