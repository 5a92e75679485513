// Every dialog and every page of every sheet of the program, opened as the user opens them from
// the running main window on a virtual X server with a window manager: each one shows its texts
// whole (no tabs behind arrows), opens with the focus on its first field and takes Tab through
// its fields in the order it shows them. A sheet that remembers its page is opened once on each
// page. Every state shown is photographed into build/screenshots/desktop/<window>. Each window
// the main window opens is a test of its own: on a busy machine, where the window manager takes
// seconds to show a window, a test stays far within its time, and the tests run side by side.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LayoutFaults.h"
#include "ProgramTestKit.h"
#include "ScreenEnvironment.h"
#include "SheetTestSupport.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/QelDevApp.h"
#include "app/QelDevDoc.h"
#include "app/QelDevView.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "framework/PropertySheet.h"
#include "framework/TreeCtrl.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/DevicePath.h"

namespace {

using program_test::Device;
using program_test::Program;

// The menu commands of the main window and of the dialogs that open another window.
constexpr UINT kIdManageWorkTypes = 32853;
constexpr UINT kIdManageProjects = 32851;
constexpr UINT kIdManagePersons = 32852;
constexpr UINT kIdManageHourlyRates = 32900;
constexpr UINT kIdChooseColumns = 32800;
constexpr UINT kIdListAdd = 32817;
constexpr UINT kIdListColumns = 32831;
constexpr UINT kIdListFitColumns = 32854;
constexpr UINT kIdSeparator = 32879;
constexpr UINT kIdFavoriteAdd = 32854;
// Buttons on pages that open a dialog.
constexpr int kWorkTypeButton = 1081;
constexpr int kProjectButton = 1083;
constexpr int kPersonsButton = 1086;
constexpr int kDateFormatButton = 1055;
constexpr int kTimeFormatButton = 1056;
constexpr int kDurationFormatButton = 1057;
constexpr int kLogModuleCheck = 1021;
constexpr int kLogOptionsButton = 1023;

// One window the user opens, what opens it from the window below, and the windows it opens in
// turn (from the given page of a sheet).
struct Visit {
  std::string name;
  std::function<void(QWidget* below)> open;
  std::vector<Visit> inner = {};
  int page = -1;               // the page of the sheet below that opens it
  bool eachStartPage = false;  // a sheet opened once on each of its pages
  UINT fitColumns = 0;         // the command that fits its list's columns to their texts
};

// The command as its menu item sends it to the window.
std::function<void(QWidget*)> Command(UINT id) {
  return [id](QWidget* below) { CWnd::FromWidget(below)->SendMessage(WM_COMMAND, id, 0); };
}

std::function<void(QWidget*)> Button(int id) {
  return [id](QWidget* below) { qel::test::ClickControl(below, id); };
}

QString FileName(const std::string& name) {
  QString file = QString::fromStdString(name);
  for (QChar& ch : file) {
    if (!ch.isLetterOrNumber() && ch != QLatin1Char('-')) {
      ch = QLatin1Char('_');
    }
  }
  return file;
}

// The logging page offers its options where the installation folder holds the logging library.
void InstallLoggingLibrary(const QString& installFolder) {
  const QString folder = QDir(installFolder).absoluteFilePath(QStringLiteral("installed"));
  QDir().mkpath(folder);
  QFile library(folder + QStringLiteral("/QelDevLog.dll"));
  ASSERT_TRUE(library.open(QIODevice::WriteOnly));
  CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false)
      .WriteString(u"InstallPath", CStringLean((qel::ToDevicePath(folder.toStdString()) + u"\\").c_str()));
}

// What the visits act on while a test runs: the program, the test's clock and a folder to
// install into.
struct Running {
  Program* program = nullptr;
  qel::test::ScopedTestClock* clock = nullptr;
  QString installFolder;
};

class EveryDialogTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (const QString reason = qel::test::ScreenUnavailable(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    qel::test::EnsureGuiApplication();
  }

  // The pictures of one window and the windows it opens go to a folder of their own, emptied
  // first: tests that run side by side never take each other's pictures away.
  void StartPictures(const std::string& window) {
    folder_ = QDir(qel::test::ScreenshotFolder())
                  .absoluteFilePath(QStringLiteral("desktop/") + QString::fromStdString(window));
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_);
  }

  // Reference items, a day with an activity and a favourite, as another process stores them.
  void StoreData() {
    Device::StoreNamed<CWorkTypeLean>(u"CE-13-0-0-0", u"Développement");
    Device::StoreNamed<CProjectLean>(u"CE-10-0-0-0", u"Client");
    Device::StoreNamed<CHourlyRateLean>(u"CE-12-0-0-0", u"Standard");
    Device::StorePerson(u"CE-11-0-0-0", u"Anne", u"Martin");
    const FILETIME today = qel::test::LocalDay(2026, 12, 16);
    device_.store->Add(u"Revue de code", today, qel::test::LocalTime(2026, 12, 16, 8, 30),
                       qel::test::LocalTime(2026, 12, 16, 9, 10));
    Device::StoreFavorite(u"Courrier");
  }

  // Opens the window from the one below, looks at it (each page of a sheet), walks the windows it
  // opens, and cancels it.
  void Walk(QWidget* below, const Visit& visit) {
    SCOPED_TRACE(visit.name);
    bool opened = false;
    int runs = 1;
    for (int run = 0; run < runs; ++run) {
      opened = false;
      qel::test::WhenOpened(below, [&](QWidget* window) {
        opened = true;
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window));
        if (sheet != nullptr && visit.eachStartPage) {
          runs = sheet->GetPageCount();
        }
        LookAt(window, visit.name);
        if (visit.fitColumns != 0) {
          FitColumns(window, visit.fitColumns, visit.name);
        }
        for (const Visit& inner : visit.inner) {
          if (sheet != nullptr && inner.page >= 0) {
            ShowPage(window, *sheet, inner.page);
          }
          Walk(window, inner);
        }
        if (sheet != nullptr && visit.eachStartPage) {
          ShowPage(window, *sheet, (run + 1) % sheet->GetPageCount());  // where the next run starts
        }
        qobject_cast<QDialog*>(window)->reject();
      });
      visit.open(below);
      ASSERT_TRUE(opened) << visit.name << " did not open";
    }
  }

  static void ShowPage(QWidget* window, CPropertySheet& sheet, int page) {
    if (sheet.GetActiveIndex() != page) {
      qel::test::ClickTab(window, page);
      qel::test::RunLoopUntil([&] { return sheet.GetActiveIndex() == page; });
    }
  }

  // Each page of a sheet from the one it opened on, or the dialog.
  void LookAt(QWidget* window, const std::string& name) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window));
    if (sheet == nullptr) {
      Check(window, name);
      return;
    }
    const int start = sheet->GetActiveIndex();
    const int count = sheet->GetPageCount();
    for (int step = 0; step < count; ++step) {
      const int page = (start + step) % count;
      ShowPage(window, *sheet, page);
      const QString tab = window->findChild<QTabWidget*>()->tabText(page);
      Check(window, name + "-" + std::to_string(start) + "-" + std::to_string(page) + " " + tab.toStdString());
    }
  }

  // "Ajuster la largeur des colonnes" makes every column as wide as its caption or cells.
  void FitColumns(QWidget* window, UINT command, const std::string& name) {
    SCOPED_TRACE(name + " columns fitted");
    Command(command)(window);
    QApplication::processEvents();
    const QStringList cut = qel::test::CutColumnHeaders(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    Photograph(window, name + "-columns");
  }

  void Photograph(QWidget* window, const std::string& name) {
    qel::test::Photograph(window, folder_ + QLatin1Char('/') + FileName(name) + QStringLiteral(".png"));
  }

  void Check(QWidget* window, const std::string& name) {
    SCOPED_TRACE(name);
    QApplication::processEvents();
    EXPECT_EQ(qel::test::FocusFault(window).toStdString(), "");
    const QStringList cut = qel::test::CutTexts(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(qel::test::TabOrderFault(window).toStdString(), "");
    Photograph(window, name);
  }

  Device device_;
  QTemporaryDir installFolder_;
  QString folder_;
};

// The windows the main window opens, each with the windows it opens in turn.
std::vector<Visit> MainWindowVisits(Running* running) {
  const auto selectFirstRow = [running](QWidget* below) {
    running->program->TapRow(0);
    Command(CQelDevView::kIdProperties)(below);
  };
  const auto selectRate = [](QWidget* below) {
    auto* tree = dynamic_cast<CTreeCtrl*>(
        CWnd::FromWidget(qel::test::FindControl(below, CDlgModHourlyRate::kTree)));
    ASSERT_NE(tree, nullptr);
    tree->SelectItem(tree->GetRootItem());
    Command(CDlgModHourlyRate::kCmdAddException)(below);
  };
  return {
      {"activity-sheet", selectFirstRow,
       {{"work-type-picker", Button(kWorkTypeButton), {}, 1},
        {"project-picker", Button(kProjectButton), {}, 1},
        {"person-picker", Button(kPersonsButton), {}, 1}},
       -1, true},
      {"favourite-choice",
       [running](QWidget* below) {
         running->clock->Advance(2000);  // a second after the last activity added
         Command(CQelDevDoc::kIdNewFavoriteActivity)(below);
       }},
      {"favourites", Command(CQelDevDoc::kIdManageFavorites), {{"favourite-sheet", Command(kIdFavoriteAdd)}}},
      {"new-day", Command(CQelDevDoc::kIdNewDay)},
      {"work-types", Command(kIdManageWorkTypes),
       {{"work-type-sheet", Command(kIdListAdd)}, {"work-type-columns", Command(kIdListColumns)}}, -1, false,
       kIdListFitColumns},
      {"projects", Command(kIdManageProjects),
       {{"project-sheet", Command(kIdListAdd)},
        {"separator", Command(kIdSeparator)},
        {"project-columns", Command(kIdListColumns)}},
       -1, false, kIdListFitColumns},
      {"persons", Command(kIdManagePersons), {{"person-sheet", Command(kIdListAdd)}}},
      {"hourly-rates", Command(kIdManageHourlyRates),
       {{"hourly-rate", Command(kIdListAdd)}, {"exception-sheet", selectRate, {}, -1, true}}},
      {"columns", Command(kIdChooseColumns)},
      {"toolbar", Command(CQelDevMainWnd::kIdCustomizeToolbar)},
      {"options", Command(CQelDevDoc::kIdOptions),
       {{"date-format", Button(kDateFormatButton), {}, 0},
        {"time-format", Button(kTimeFormatButton), {}, 0},
        {"duration-format", Button(kDurationFormatButton), {}, 0}},
       -1, true},
      {"diagnostics",
       [running](QWidget* below) {
         InstallLoggingLibrary(running->installFolder);
         Command(CQelDevDoc::kIdDiagnostics)(below);
       }, {{"log-options",
                                                               [](QWidget* below) {
                                                                 qel::test::ClickControl(below, kLogModuleCheck);
                                                                 Button(kLogOptionsButton)(below);
                                                               },
                                                               {},
                                                               2}}, -1,
       true},
      {"about", Command(CQelDevApp::kIdAppAbout)},
  };
}

constexpr char kMainWindow[] = "main-window";  // the main window's own columns, fitted

// One test for each window the main window opens, and one for the main window itself.
std::vector<std::string> WindowNames() {
  std::vector<std::string> names;
  for (const Visit& visit : MainWindowVisits(nullptr)) {
    names.push_back(visit.name);
  }
  names.emplace_back(kMainWindow);
  return names;
}

TEST_P(EveryDialogTest, ShowsItsTextsWholeAndOpensOnItsFirstFieldWithTabInShownOrder) {
  StartPictures(GetParam());
  StoreData();
  qel::test::ScopedTestClock clock(qel::test::MakeSystemTime(2026, 12, 16, 10, 0, 0));
  Program program;
  ASSERT_TRUE(program.started);
  if (GetParam() == kMainWindow) {
    FitColumns(program.frame->GetWidget(), CQelDevView::kIdFitColumnWidths, kMainWindow);
    return;
  }
  Running running{&program, &clock, installFolder_.path()};
  const std::vector<Visit> visits = MainWindowVisits(&running);
  const auto visit = std::find_if(visits.begin(), visits.end(), [](const Visit& v) { return v.name == GetParam(); });
  ASSERT_NE(visit, visits.end()) << "no window named " << GetParam();
  Walk(program.frame->GetWidget(), *visit);
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryDialogTest, ::testing::ValuesIn(WindowNames()),
                         qel::test::TestNameOf);

}  // namespace
