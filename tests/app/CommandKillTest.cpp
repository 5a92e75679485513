// A kill at any write of every command that writes, each given as the user gives it in the
// running program, and the start that follows: the start shows no box, at most one activity
// runs, and the three databases hold the command whole or not at all.
//
// The work is done in child processes of this test program, started afresh with the filter of
// the child test CommandKillChild.Role (a process that already runs Qt is never forked). The
// variables QEL_KILL_ROLE, QEL_KILL_COMMAND, QEL_KILL_STOP and QEL_KILL_RESULT tell a child what
// to do, and QUELLORAX_HOME names its data folder:
//   seed   makes a device with the command's day, favourites and reference data;
//   run    starts the program (the program kit), readies the command (selects its row, copies
//          an activity), then gives it as the user does, stopping itself before the store's
//          n-th write from the command's beginning (QEL_KILL_STOP; 0 never) for this process to
//          kill it there; a run that ends writes the number of writes the command made and dies
//          at once, as a kill after its last write would leave the device;
//   start  starts the program as its entry point does (the check of the data folder and its
//          files, the settings, the document, the main window, the message loop) and closes it;
//          it writes the boxes shown, whether the window showed the stored day, the number of
//          running activities and every record of the store.
// Per command: a seed; a start on a copy of it gives the state before; a run to the end on
// another copy counts the command's writes W, and the start after it gives the state after;
// then, for each chosen position n of 1..W, a run on a new copy killed at its n-th write and the
// next start on that folder. The records are compared with the ids that the command made
// replaced by one mark, since a new record's id differs from run to run.
//
// The positions are the first, the last and four evenly between, so the test never fails by
// chance. For a longer campaign, QEL_KILL_CAMPAIGN=<seed>:<count> (a seed of 0 takes one from
// the clock) chooses <count> random positions per command instead, and prints the seed and the
// counts:
//   QEL_KILL_CAMPAIGN=0:20 ctest -R CommandKill --output-on-failure -V

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandKillTestSupport.h"
#include "DocumentTestKit.h"
#include "ProgramTestKit.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/DayViewDialogCommands.h"
#include "app/QelDevApp.h"
#include "app/commands/FavoriteCommands.h"
#include "app/dialogs/DlgSelFavAct.h"
#include "app/dialogs/PropJobComment.h"
#include "app/dialogs/PropJobTimes.h"
#include "app/referencedata/DlgHourlyRate.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "app/referencedata/DlgModProj.h"
#include "app/referencedata/DlgModWorkType.h"
#include "app/referencedata/PropProjectName.h"
#include "framework/CloseRequests.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "support/StopAtWrite.h"
#include "wince/DataFolder.h"
#include "wince/DevicePath.h"
#include "wince/ObjectStore.h"

namespace {

using namespace command_kill;

using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Narrow;
using program_test::Program;
using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::ManagedRows;
using qel::test::PressOK;
using qel::test::TypeInto;
using qel::test::WhenNestedModal;

constexpr FILETIME kRunning{};
constexpr char16_t kConseilId[] = u"CE-7-0-0-1";
constexpr char16_t kFormationId[] = u"CE-7-0-0-2";
constexpr char16_t kAlphaId[] = u"CE-7-0-0-3";
constexpr char16_t kBravoId[] = u"CE-7-0-0-4";
constexpr char16_t kStandardRateId[] = u"CE-7-0-0-5";

// Tuesday 12 March 2024, 10:00 in Paris, in every process of a case.
SYSTEMTIME Now() { return qel::test::MakeSystemTime(2024, 3, 12, 9); }
FILETIME Today() { return LocalDay(2024, 3, 12); }
FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

// --- The commands, as the user gives them ---

// Mail 08:00-09:00, Réunion 09:00-09:30, Code since 09:30 and running.
void SeedDay() {
  document_test::Store store;
  store.Add(u"Mail", Today(), At(8), At(9));
  store.Add(u"Réunion", Today(), At(9), At(9, 30));
  store.Add(u"Code", Today(), At(9, 30), kRunning);
}

// Three favourites of the default tab.
void SeedFavorites() {
  CDocJobDatabase favorites(u"QelDevFavJobs");
  ASSERT_TRUE(favorites.OpenIfClosed(true));
  const std::u16string category = std::u16string(kDefaultFavoriteCategoryId) + u" Activités favorites";
  int position = 0;
  for (const char16_t* title : {u"Courrier", u"Appel", u"Pause"}) {
    CJob favorite(true);
    favorite.SetTitle(title);
    favorite.SetCategory(category.c_str());
    qel::SetFavoritePosition(favorite, position++);
    ASSERT_NE(favorites.AddJob(&favorite, true), 0u);
  }
}

// Two activity types, two projects and a rate of two exceptions that nothing names.
void SeedReferenceData() {
  for (const auto& [id, name] : {std::pair{kConseilId, u"Conseil"}, std::pair{kFormationId, u"Formation"}}) {
    CWorkTypeLean type(true);
    type.SetId(CStringLean(id));
    type.SetName(CStringLean(name));
    program_test::Device::StoreItem(type);
  }
  for (const auto& [id, name] : {std::pair{kAlphaId, u"Alpha"}, std::pair{kBravoId, u"Bravo"}}) {
    CProjectLean project(true);
    project.SetId(CStringLean(id));
    project.SetName(CStringLean(name));
    program_test::Device::StoreItem(project);
  }
  CHourlyRateLean rate(true);
  rate.SetId(CStringLean(kStandardRateId));
  rate.SetName(CStringLean(u"Standard"));
  rate.SetRate(45);
  rate.SetUnit(CStringLean(u"EUR"));
  for (LONG weekday : {0, 5}) {
    auto* exception = new CHourlyRateExceptionLean(true);
    exception->SetWeekdayFrom(weekday);
    exception->SetWeekdayTo(weekday);
    exception->SetRate(60);
    exception->SetOwner(&rate);
    rate.GetExceptions()->AddType(exception);  // the rate's list owns it
  }
  program_test::Device::StoreItem(rate);
}

// Runs the dialog command; once the dialog is shown, action runs on it.
void RunDialog(const Program& program, UINT command, std::function<void(QWidget*)> action) {
  qel::test::WhenModal([action = std::move(action)](QWidget* window) {
    QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });  // a failure never hangs
    action(window);
  });
  program.Command(command);
}

template <class Dialog>
Dialog& DialogOf(QWidget* window) {
  return *dynamic_cast<Dialog*>(CWnd::FromWidget(window));
}

CListCtrl& FavoriteList(QWidget* window) {
  return *dynamic_cast<CListCtrl*>(CWnd::FromWidget(FindControl(window, CDlgSelFavAct::kList)));
}

struct KillCommand {
  const char* name;
  std::function<void()> seed;                  // the device it starts from, beside the day
  std::function<void(Program&)> ready;         // what comes before the command, not counted
  std::function<void(Program&)> give;          // the command as the user gives it
};

void Nothing(Program&) {}

const std::vector<KillCommand>& Commands() {
  static const std::vector<KillCommand> commands = {
      {"create", [] {}, Nothing, [](Program& p) { p.Command(CQelDevDoc::kIdNewActivity); }},
      {"insert", [] {}, [](Program& p) { p.TapRow(1); },
       [](Program& p) { p.Command(CQelDevView::kIdInsertActivity); }},
      {"split", [] {}, [](Program& p) { p.TapRow(0); }, [](Program& p) { p.Command(CQelDevView::kIdSplitActivity); }},
      {"resume", [] {}, [](Program& p) { p.TapRow(0); },
       [](Program& p) { p.Command(CQelDevView::kIdResumeActivity); }},
      {"delete", [] {}, [](Program& p) { p.TapRow(1); },
       [](Program& p) { p.Command(CQelDevView::kIdDeleteActivity); }},
      {"paste", [] {},
       [](Program& p) {
         p.TapRow(0);
         p.Command(CQelDevView::kIdCopyActivity);
       },
       [](Program& p) { p.Command(CQelDevView::kIdPasteActivity); }},
      {"sheet", [] {}, [](Program& p) { p.TapRow(1); },
       [](Program& p) {
         WhenNestedModal(nullptr, [](QWidget* sheet) {
           TypeInto(sheet, CPropJobTimes::kStartEdit, QStringLiteral("0845"));
           PressOK(sheet);
         });
         p.Command(CQelDevView::kIdProperties);
       }},
      {"favourites", SeedFavorites, Nothing,
       [](Program& p) {
         RunDialog(p, CQelDevDoc::kIdManageFavorites, [](QWidget* window) {
           program_test::TapRow(FavoriteList(window), 0);
           qel::test::WhenSheetShown([](QWidget* sheet) {
             qel::test::ClickTab(sheet, 1);  // "Commentaire"
             TypeInto(sheet, CPropJobComment::kTitleEdit, QStringLiteral("Nouveau"));
             PressOK(sheet);
           });
           DialogOf<CDlgSelFavAct>(window).SendMessage(WM_COMMAND, CDlgSelFavAct::kCmdAdd, 0);
           ClickControl(window, IDOK);
         });
       }},
      {"projectRename", SeedReferenceData, Nothing,
       [](Program& p) {
         RunDialog(p, CDayViewDialogCommands::kIdManageProjects, [](QWidget* window) {
           auto& dialog = DialogOf<CDlgModProj>(window);
           dialog.SendMessage(WM_COMMAND, CDlgModTypeTree::kCmdListView, 0);
           ManagedRows rows{dialog, dialog.GetListCtrl()};
           rows.Select(rows.RowOf("Alpha", 0));
           WhenNestedModal(window, [](QWidget* sheet) {
             TypeInto(sheet, CPropProjectName::kNameEdit, QStringLiteral("Apex"));
             PressOK(sheet);
           });
           rows.Command(CDlgModTypeTree::kCmdProperties);
           dialog.EndDialog(IDOK);
         });
       }},
      {"typeDeleted", SeedReferenceData, Nothing,
       [](Program& p) {
         RunDialog(p, CDayViewDialogCommands::kIdManageWorkTypes, [](QWidget* window) {
           auto& dialog = DialogOf<CDlgModWorkType>(window);
           ManagedRows rows{dialog};
           rows.Select(rows.RowOf("Conseil", 0));
           rows.Command(CDlgModTypeList::kCmdDelete);
           dialog.EndDialog(IDOK);
         });
       }},
      {"rateChanged", SeedReferenceData, Nothing,
       [](Program& p) {
         RunDialog(p, CDayViewDialogCommands::kIdManageHourlyRates, [](QWidget* window) {
           auto& dialog = DialogOf<CDlgModHourlyRate>(window);
           dialog.GetTreeCtrl().SelectItem(dialog.FindRateItem(CStringLean(kStandardRateId)));
           WhenNestedModal(window, [](QWidget* editor) {
             TypeInto(editor, CDlgHourlyRate::kRateEdit, QStringLiteral("47.5"));
             ClickControl(editor, IDOK);
           });
           dialog.SendMessage(WM_COMMAND, CDlgModHourlyRate::kCmdProperties, 0);
           dialog.EndDialog(IDOK);
         });
       }},
  };
  return commands;
}

const KillCommand& CommandNamed(const std::string& name) {
  for (const KillCommand& command : Commands()) {
    if (name == command.name) {
      return command;
    }
  }
  throw std::invalid_argument("no command " + name);
}

// --- The store as text ---

// The text with its line breaks written as \n and \r, for a line of a child's result.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  return line;
}

std::string ValueText(const CEPROPVAL& value) {
  std::ostringstream text;
  switch (TypeFromPropID(value.propid)) {
    case CEVT_I2:
      text << value.val.iVal;
      break;
    case CEVT_UI2:
      text << value.val.uiVal;
      break;
    case CEVT_I4:
      text << value.val.lVal;
      break;
    case CEVT_UI4:
      text << value.val.ulVal;
      break;
    case CEVT_BOOL:
      text << value.val.boolVal;
      break;
    case CEVT_R8:
      text << std::setprecision(17) << value.val.dblVal;
      break;
    case CEVT_FILETIME:
      text << std::hex << value.val.filetime.dwHighDateTime << ':' << value.val.filetime.dwLowDateTime;
      break;
    case CEVT_LPWSTR:
      text << std::quoted(Narrow(value.val.lpwstr));
      break;
    case CEVT_BLOB:
      text << std::hex << std::setfill('0');
      for (DWORD index = 0; index < value.val.blob.dwCount; ++index) {
        text << std::setw(2) << static_cast<int>(value.val.blob.lpb[index]);
      }
      break;
    default:
      text << '?';
  }
  return OneLine(text.str());
}

// Every record of every database of the store, a line each, "database property=value ...", the
// records of a database in a fixed order and the properties in their stored order.
Lines StoreRecords() {
  Lines lines;
  HANDLE databases = CeFindFirstDatabaseEx(nullptr, 0);
  for (CEOID database = CeFindNextDatabase(databases); database != 0; database = CeFindNextDatabase(databases)) {
    CEOIDINFOEX info{};
    info.wVersion = CEOIDINFOEX_VERSION;
    CeOidGetInfoEx2(nullptr, database, &info);
    const std::string name = Narrow(info.infDatabase.szDbaseName);
    CEOID opened = database;
    HANDLE handle = CeOpenDatabaseEx2(nullptr, &opened, nullptr, nullptr, CEDB_AUTOINCREMENT, nullptr);
    Lines records;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    WORD count = 0;
    while (CeReadRecordPropsEx(handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size, nullptr) != 0) {
      std::string record = name;
      const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
      for (WORD index = 0; index < count; ++index) {
        std::ostringstream property;
        property << ' ' << std::hex << values[index].propid << '=';
        record += property.str() + ValueText(values[index]);
      }
      records.push_back(record);
    }
    LocalFree(buffer);
    CloseHandle(handle);
    std::sort(records.begin(), records.end());
    lines.insert(lines.end(), records.begin(), records.end());
  }
  CloseHandle(databases);
  return lines;
}

int RunningActivities() {
  CJobDatabase jobs(u"QelDevJobs");
  CJobListLean all(true, 100);
  if (!jobs.OpenIfClosed(false) || !jobs.Read(&all, true)) {
    return 0;
  }
  int running = 0;
  for (const auto& job : document_test::TakeRecords(all)) {
    running += job->IsRunning() ? 1 : 0;
  }
  return running;
}

// --- The children ---

// The installer's record of the program's folder: the folder of the seed's data folder, where no
// logging library is; the copies of the seed keep it.
void RecordInstallFolder() {
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
  const std::u16string folder = qel::ToDevicePath(qel::DataFolderLocation().parent_path()) + u"\\";
  key.WriteString(u"InstallPath", CStringLean(folder.c_str()));
}

void SeedDevice(const KillCommand& command) {
  RecordInstallFolder();
  { Program first; }  // a first start makes the databases and the predefined reference data
  SeedDay();
  command.seed();
}

// Gives the command; the process stops before write number stop of it.
void RunCommand(const KillCommand& command, int stop, std::ofstream& result, qel::test::ScopedTestClock& clock) {
  qel::test::StopAtWrite::Install(0);  // before the store is opened, counting nothing yet
  qel::MessageBoxSeam boxes;
  Program program;
  ASSERT_TRUE(program.started);
  clock.Advance(1000);  // a second after the start: a new activity is allowed
  command.ready(program);
  qel::test::StopAtWrite::Install(stop);
  command.give(program);
  result << "writes " << qel::test::StopAtWrite::Writes() << "\nboxes " << boxes.Calls().size() << "\n";
  result.close();
  // Dies at once, as a kill after the command's last write leaves the device.
  std::fflush(nullptr);
  _exit(0);
}

// A window's title and texts, on one line.
std::string TitleAndTexts(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      texts << label->text();
    }
  }
  return OneLine(texts.join(QStringLiteral(" | ")).toStdString());
}

// Starts the program as its entry point does, and closes it once its main window is up. A
// modal window still up when the patience has run out is written down and closed, for the
// start to go on.
void StartProgram(std::ofstream& result) {
  qel::test::EnsureGuiApplication();
  qel::MessageBoxSeam boxes;
  CQelDevApp app;
  bool windowShown = false;
  bool dayAsStored = false;
  const QDeadlineTimer patience(qel::test::kPatienceMs);
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (patience.hasExpired()) {
        result << "modal " << TitleAndTexts(modal) << "\n";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
          dialog->reject();
        } else {
          modal->close();
        }
      }
      return;
    }
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    if (!app.IsRunning() || frame == nullptr) {
      return;
    }
    poll.stop();
    windowShown = frame->GetWidget()->isVisible();
    if (auto* document = dynamic_cast<CQelDevDoc*>(frame->GetActiveDocument())) {
      document_test::Store stored;
      dayAsStored = document_test::Sorted(document_test::RowsOf(*document->GetJobList())) ==
                    document_test::Sorted(stored.Rows(Today()));
    }
    qel::CloseRequests::Request();
  });
  poll.start();
  char name[] = "QelDev";
  char* argv[] = {name, nullptr};
  const int exitCode = AfxWinMain(1, argv);
  result << "exit " << exitCode << "\nwindow " << windowShown << "\nday " << dayAsStored << "\nrunning "
         << RunningActivities() << "\n";
  for (const auto& box : boxes.Calls()) {
    result << "box " << OneLine(Narrow(box.text.c_str())) << "\n";
  }
  for (const std::string& record : StoreRecords()) {
    result << "record " << record << "\n";
  }
}

TEST(CommandKillChild, Role) {
  const std::string role = Variable(kRoleVariable);
  if (role.empty()) {
    GTEST_SKIP() << "a child of CommandKillTest only";
  }
  qel::test::ScopedTestTimeZone zone{"Europe/Paris"};
  qel::test::ScopedTestClock clock{Now()};
  const KillCommand& command = CommandNamed(Variable(kCommandVariable));
  std::ofstream result(Variable(kResultVariable));
  if (role == "seed") {
    SeedDevice(command);
  } else if (role == "run") {
    RunCommand(command, std::stoi(Variable(kStopVariable)), result, clock);
  } else if (role == "start") {
    StartProgram(result);
  } else {
    FAIL() << "no role " << role;
  }
}

// --- The parent ---

class CommandKillTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qelkill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!HasFailure()) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    } else {
      std::cout << "The children's folders and output are kept in " << root_ << "\n";
    }
  }

  fs::path Folder(const std::string& name) const { return root_ / name; }

  // Runs a child to its end (or its stop, which kills it); answers whether it was killed at its
  // stop. A child that hangs is killed and fails the test fatally: every later child would wait
  // as long.
  bool RunChild(const std::string& role, const std::string& folder, int stop = 0) {
    Child child(role, GetParam(), stop, Folder(folder), Folder(folder) / (role + ".txt"), root_ / "children.log");
    switch (child.EndOrKill(kChildPatienceMs)) {
      case Child::End::kStopped:
        return true;
      case Child::End::kHung:
        Hung(role, folder);
        return false;
      case Child::End::kEnded:
        EXPECT_EQ(child.ExitCode(), 0) << role << " in " << folder << " failed; see " << root_ / "children.log";
        return false;
    }
    return false;
  }
  void Hung(const std::string& role, const std::string& folder) {
    FAIL() << role << " in " << folder << " neither ended nor stopped within " << kChildPatienceMs / 1000
           << " s and was killed; see " << root_ / "children.log";
  }
  void StayedUp(const std::string& folder, const Lines& windows) {
    FAIL() << "at the start in " << folder << ", a modal window stayed up for " << qel::test::kPatienceMs / 1000
           << " s and was closed: " << ::testing::PrintToString(windows);
  }
  Result ResultOf(const std::string& role, const std::string& folder) const {
    return Result::Read(Folder(folder) / (role + ".txt"));
  }

  // A copy of the seeded data folder, without the locks of the processes that used it.
  void CopySeed(const std::string& folder) const {
    const fs::path to = Folder(folder) / "data";
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder("seed") / "data")) {
      if (entry.path().filename() != "locks") {
        fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive);
      }
    }
  }

  // The next start on the folder: no box, the window up with the stored day, at most one running
  // activity; answers its records.
  Lines StartAndCheck(const std::string& folder) {
    RunChild("start", folder);
    if (HasFatalFailure()) {
      return {};
    }
    const Result start = ResultOf("start", folder);
    if (!start.All("modal").empty()) {
      // Fatal: every other start would wait as long for its window.
      StayedUp(folder, start.All("modal"));
      return {};
    }
    EXPECT_EQ(start.All("box"), Lines{}) << "a box at the start in " << folder;
    EXPECT_EQ(start.One("exit"), "0") << folder;
    EXPECT_EQ(start.One("window"), "1") << folder;
    EXPECT_EQ(start.One("day"), "1") << "the day shown is not the day stored, in " << folder;
    EXPECT_TRUE(start.One("running") == "0" || start.One("running") == "1") << start.One("running") << " running in " << folder;
    if (!start.All("box").empty()) {
      ++startsWithABox_;
    }
    return start.All("record");
  }

  fs::path root_;
  int startsWithABox_ = 0;
};

TEST_P(CommandKillTest, KilledAtAnyOfItsWritesTheNextStartShowsNoBoxAndFindsItWholeOrAbsent) {
  // A longer campaign of random positions, when asked.
  std::unique_ptr<std::mt19937> random;
  int campaignKills = 0;
  if (const std::string campaign = Variable(kCampaignVariable); !campaign.empty()) {
    unsigned seed = static_cast<unsigned>(std::stoul(campaign.substr(0, campaign.find(':'))));
    campaignKills = std::stoi(campaign.substr(campaign.find(':') + 1));
    if (seed == 0) {
      seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    std::cout << "Campaign for " << GetParam() << ": seed " << seed << ", " << campaignKills << " kills\n";
    // Each command its own positions from one seed.
    std::seed_seq seeds{seed, static_cast<unsigned>(std::hash<std::string>{}(GetParam()))};
    random = std::make_unique<std::mt19937>(seeds);
  }

  RunChild("seed", "seed");
  ASSERT_FALSE(HasFailure());
  CopySeed("before");
  const Lines seeded = StartAndCheck("before");
  ASSERT_FALSE(HasFatalFailure());  // a child hung, or a start's window stayed up
  const std::set<std::string> known = IdsIn(seeded);
  const Lines before = WithNewIdsMarked(seeded, known);
  CopySeed("whole");
  ASSERT_FALSE(RunChild("run", "whole")) << "a run that stops nowhere was stopped";
  ASSERT_FALSE(HasFatalFailure());
  const int writes = std::stoi(ResultOf("run", "whole").One("writes"));
  EXPECT_EQ(ResultOf("run", "whole").One("boxes"), "0");
  const Lines after = WithNewIdsMarked(StartAndCheck("whole"), known);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(after, before) << "the command changed nothing";
  ASSERT_GT(writes, 0);

  int kills = 0;
  int whole = 0;
  int absent = 0;
  for (const int position : Positions(writes, random.get(), campaignKills)) {
    const std::string folder = "kill-" + std::to_string(++kills);
    SCOPED_TRACE(folder + " at write " + std::to_string(position) + " of " + std::to_string(writes));
    CopySeed(folder);
    const bool stopped = RunChild("run", folder, position);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(stopped) << "the run was not stopped";
    const Lines found = WithNewIdsMarked(StartAndCheck(folder), known);
    ASSERT_FALSE(HasFatalFailure());
    whole += found == after ? 1 : 0;
    absent += found == before ? 1 : 0;
    EXPECT_TRUE(found == after || found == before) << "the command is stored in part";
    if (!HasFailure()) {
      fs::remove_all(Folder(folder));
    }
  }
  std::cout << GetParam() << ": " << writes << " writes, " << kills << " kills, " << whole << " whole, " << absent
            << " absent, " << startsWithABox_ << " starts with a box\n";
  EXPECT_EQ(startsWithABox_, 0);
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const KillCommand& command : Commands()) {
    names.push_back(command.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(EveryCommandThatWrites, CommandKillTest, ::testing::ValuesIn(CommandNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
