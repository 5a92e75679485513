// The built program on data folders as a user meets them: a folder it cannot use at all stops it
// at start with a box and an exit code that is not zero, and no file of the folder changes; a
// new folder gives rows whose types have French names; a disk that fills while it runs is told
// once and keeps what was stored before; a page of the store that goes bad while the program runs
// is told once, and the next start reads the whole store; a store left by a kill just after its log
// began anew opens at the next start.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InstalledProgram.h"
#include "NewActivityPace.h"
#include "PrivateMount.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "ScreenTest.h"
#include "support/DamagedPages.h"
#include "support/KilledAtLogRestart.h"
#include "support/ReadJobs.h"
#include "support/TempDataFolder.h"
#include "wince/SoundFileMark.h"
#include "wince/Time.h"

namespace {

namespace fs = std::filesystem;
using qel::test::CloseAndWait;
using qel::test::InstalledProgram;
using qel::test::PrivateMount;
using qel::test::TempDataFolder;
using qel::test::WaitUntil;
using qel::test::WaitForErrorOutput;

constexpr int kRefused = 1;  // the program's exit code for a data folder it cannot use
constexpr char kNothingChanged[] = "Rien n'a été modifié. Quellorax va se fermer.";

// Every file and folder below the path (or the file itself): a file with its bytes, a folder,
// a link with its target, each with its mode and owner. The lock folder is no exception.
std::map<std::string, std::string> Files(const fs::path& path) {
  std::map<std::string, std::string> files;
  auto record = [&files](const fs::path& entry, const std::string& name) {
    struct stat status {};
    ::lstat(entry.c_str(), &status);
    std::string& text = files[name];
    text = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " ";
    if (S_ISREG(status.st_mode)) {
      std::ifstream in(entry, std::ios::binary);
      text += std::string(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISLNK(status.st_mode)) {
      text += "-> " + fs::read_symlink(entry).string();
    }
  };
  if (!fs::is_directory(fs::symlink_status(path))) {
    record(path, path.filename().string());
    return files;
  }
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) {
    record(it->path(), fs::relative(it->path(), path).string());
  }
  return files;
}

void Sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Starts the program on the data folder and expects the refusal: the box's text on standard
// error, the box waiting for its answer, and the exit code once a close request answers it.
void ExpectRefusal(const InstalledProgram& program, const fs::path& dataFolder, const std::string& reason) {
  InstalledProgram::Launch launch;
  launch.environment.insert(QStringLiteral("QUELLORAX_HOME"), QString::fromStdString(dataFolder.string()));
  launch.keepErrors = true;
  auto running = program.Start(launch);
  const QByteArray errors = WaitForErrorOutput(*running, kNothingChanged);
  const std::string text = errors.toStdString();
  EXPECT_NE(text.find("Quellorax ne peut pas utiliser son dossier de données « " + dataFolder.string() + " »."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  EXPECT_EQ(running->state(), QProcess::Running) << "the box waits for the user";
  EXPECT_EQ(CloseAndWait(*running), kRefused);
}

// Starts the program on the current data folder and closes it once its window is up.
void RunOnce(const InstalledProgram& program) {
  auto running = program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());
  ASSERT_EQ(CloseAndWait(*running), 0);
}

struct BadFolderCase {
  const char* what;
  std::function<fs::path(const fs::path& device)> make;  // answers the data folder to start on
  const char* reason;
};

TEST(DataFolder, AFolderOrFileThatCannotBeUsedStopsTheStartAndStaysAsItWas) {
  const std::vector<BadFolderCase> cases = {
      {"a file in the data folder's place",
       [](const fs::path& device) {
         std::ofstream(device / "Quellorax") << "my notes";
         return device / "Quellorax";
       },
       "Un fichier porte déjà ce nom."},
      {"a store of random bytes",
       [](const fs::path& device) {
         std::string noise(8192, '\0');
         for (size_t i = 0; i < noise.size(); ++i) {
           noise[i] = static_cast<char>((i * 2654435761u) >> 11);
         }
         std::ofstream(device / "objectstore.sqlite3", std::ios::binary) << noise;
         return device;
       },
       "Le fichier « objectstore.sqlite3 » est endommagé ou n'est pas une base de données."},
      {"another program's SQLite file as registry",
       [](const fs::path& device) {
         Sql(device / "registry.sqlite3", "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('la');");
         return device;
       },
       "Le fichier « registry.sqlite3 » appartient à un autre programme."},
      {"a file in the lock folder's place",
       [](const fs::path& device) {
         std::ofstream(device / "locks") << "my notes";
         return device;
       },
       "« locks » n'est pas un dossier."},
      {"a lock file planted as a link to the user's file",
       [](const fs::path& device) {
         std::ofstream(device / "notes.txt") << "my notes";
         fs::create_directories(device / "locks");
         fs::permissions(device / "locks", fs::perms::owner_all);
         fs::create_symlink(device / "notes.txt", device / "locks" / "QelDevDoc.lock");
         return device;
       },
       "« locks/QelDevDoc.lock » n'est pas un fichier."},
      {"a registry with wrong column types",
       [](const fs::path& device) {
         Sql(device / "registry.sqlite3",
             "CREATE TABLE registry_keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB NOT NULL,"
             " folded BLOB NOT NULL);"
             "CREATE TABLE registry_values(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
             " type TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY(key, folded)) WITHOUT ROWID;"
             "PRAGMA user_version=1;");
         return device;
       },
       "Le fichier « registry.sqlite3 » n'a pas la structure attendue par Quellorax.\nRien n'a été modifié."},
  };
  InstalledProgram program;
  for (const BadFolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder device;
    const fs::path dataFolder = c.make(device.Path());
    const auto before = Files(dataFolder);
    ExpectRefusal(program, dataFolder, c.reason);
    EXPECT_EQ(Files(dataFolder), before) << "every file byte for byte as it was";
  }
}

TEST(DataFolder, ALockFolderOfAnotherAccountStopsTheStartAndStaysAsItWas) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can give a folder to another account";
  }
  InstalledProgram program;
  TempDataFolder device;
  fs::create_directories(device.Path() / "locks");
  fs::permissions(device.Path() / "locks", fs::perms::owner_all);
  ASSERT_EQ(::chown((device.Path() / "locks").c_str(), 65534, 65534), 0);
  const auto before = Files(device.Path());
  ExpectRefusal(program, device.Path(), "« locks » appartient à un autre utilisateur.");
  EXPECT_EQ(Files(device.Path()), before);
}

TEST(DataFolder, AFolderOthersMayReadIsMadePrivateAtStart) {
  InstalledProgram program;
  TempDataFolder device;
  RunOnce(program);
  fs::permissions(device.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  const std::vector<fs::path> files = {device.Path() / "registry.sqlite3", device.Path() / "objectstore.sqlite3",
                                       device.Path() / "locks" / "QelDevDoc.lock"};
  for (const fs::path& file : files) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  }
  RunOnce(program);
  EXPECT_EQ(fs::status(device.Path()).permissions(), fs::perms::owner_all);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST(DataFolder, AReadOnlyFolderHoldingAStoreStopsTheStart) {
  InstalledProgram program;
  TempDataFolder device;
  RunOnce(program);
  ASSERT_TRUE(fs::exists(device.Path() / "objectstore.sqlite3"));
  const auto before = Files(device.Path());

  // The superuser writes through permission bits: a read-only mount stands in for them.
  std::unique_ptr<PrivateMount> readOnly;
  if (geteuid() == 0) {
    readOnly = std::make_unique<PrivateMount>(PrivateMount::ReadOnly(device.Path()));
    if (!readOnly->Error().empty()) {
      GTEST_SKIP() << "the superuser needs a read-only mount here, and this process " << readOnly->Error();
    }
  } else {
    fs::permissions(device.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  ExpectRefusal(program, device.Path(), geteuid() == 0 ? "Ce dossier se trouve sur un support en lecture seule."
                                                       : "ne peut pas être modifié (accès refusé).");
  readOnly.reset();
  fs::permissions(device.Path(), fs::perms::owner_all);
  EXPECT_EQ(Files(device.Path()), before);
}

TEST(DataFolder, AFullDiskAtStartStopsTheStart) {
  InstalledProgram program;
  TempDataFolder device;
  PrivateMount disk = PrivateMount::Tmpfs(device.Path(), 4 << 20);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "a small disk cannot be made here: " << disk.Error();
  }
  RunOnce(program);
  qel::test::FillUp(device.Path() / "filler");
  auto before = Files(device.Path());
  ExpectRefusal(program, device.Path(), "Le disque est plein : aucune modification ne pourrait y être enregistrée. Ce qui est déjà enregistré est conservé");
  EXPECT_EQ(Files(device.Path()), before);
}

// ---- As a user: keys and menus on a screen of the test's own ----

// The stored activities in start order, each as its type's name (or the lookup's failure).
std::vector<std::string> StoredTypeNames() {
  CQelTypeDatabase types(u"QelDevTypes");
  CQelTypeListLean references(true, 100);
  if (types.OpenIfClosed(false)) {
    types.Read(&references, true);
  }
  CJobDatabase jobs(u"QelDevJobs");
  CJobListLean list(true, 100);
  if (jobs.OpenIfClosed(false)) {
    jobs.Read(&list, true);
  }
  list.SortByTime();
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CJobLean* job = list.GetAt(i);
    const CQelTypeLean* type = references.FindById(NormalizeWorkTypeId(job->GetWorkTypeId()));
    names.push_back(type != nullptr ? QString::fromUtf16(type->GetName().GetBuffer()).toStdString()
                                    : "<inconnu> " + QString::fromUtf16(job->GetWorkTypeId().GetBuffer()).toStdString());
  }
  // Taken off the list (which lets go of them as their listener) before they are deleted.
  qel::test::DeleteListedJobs(list);
  return names;
}

int StoredActivities() { return static_cast<int>(StoredTypeNames().size()); }

// The program on a virtual screen, driven with keys and clicks.
class OnScreen : public qel::test::ScreenTest {
 protected:
  void Start(const fs::path& dataFolder) {
    InstalledProgram::Launch launch;
    launch.environment = screen_->Environment();
    launch.environment.insert(QStringLiteral("QUELLORAX_HOME"), QString::fromStdString(dataFolder.string()));
    running_ = program_.Start(launch);
    window_ = screen_->WaitForWindow(QStringLiteral("Quellorax"));
    ASSERT_NE(window_, 0u);
    pace_.Started();
  }

  // A command of the menu bar's popup, reached with the arrow keys (the n-th enabled item).
  void Menu(int downs) {
    const int windows = screen_->CountWindows();
    ASSERT_TRUE(screen_->OpenMenu(window_, 20, 8));
    QStringList keys;
    for (int i = 0; i < downs; ++i) {
      keys << QStringLiteral("Down");
    }
    keys << QStringLiteral("Return");
    ASSERT_TRUE(screen_->Type(keys));
    ASSERT_TRUE(WaitUntil([&] { return screen_->CountWindows() == windows; }));
  }

  InstalledProgram program_;
  std::unique_ptr<QProcess> running_;
  qulonglong window_ = 0;
  qel::test::NewActivityPace pace_{program_};
};

constexpr int kResume = 3;  // "Reprendre": the third item of the menu bar's popup

// An activity of today that ended a minute ago, of the type of a new activity, as another
// process (the synchronisation) would have stored it.
void StoreEndedActivity() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME nowUtc{};
  SystemTimeToFileTime(&now, &nowUtc);
  auto minutesAgo = [&nowUtc](ULONGLONG minutes) {
    const ULONGLONG ticks = ((ULONGLONG{nowUtc.dwHighDateTime} << 32) | nowUtc.dwLowDateTime) - minutes * 600000000ULL;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  };
  SYSTEMTIME midnight{};
  GetLocalTime(&midnight);
  midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
  FILETIME localDay{};
  SystemTimeToFileTime(&midnight, &localDay);
  CJobLean job(true);
  job.SetTitle(u"Courrier");
  job.SetWorkTypeId(CStringLean(u"0"));
  job.SetLocalDayAsFileTime(localDay);
  job.SetStart(minutesAgo(2));
  job.SetEnd(minutesAgo(1));
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(true));
  ASSERT_NE(jobs.AddJob(&job, true), 0u);
}

// A kill just after the store (or the registry) began its write-ahead log anew leaves the log
// with its header alone and the dead process's shared memory: the next start opens the store
// with no box, and nothing stored is lost.
TEST(DataFolder, AStoreLeftByAKillJustAfterItsLogBeganAnewOpensAtTheNextStart) {
  InstalledProgram program;
  TempDataFolder device;
  RunOnce(program);
  StoreEndedActivity();
  {
    TempDataFolder elsewhere;  // this process lets go of the store and the registry
    StoredActivities();
  }
  for (const char* file : {"objectstore.sqlite3", "registry.sqlite3"}) {
    qel::test::LeaveKilledAtLogRestart(device.Path() / file, "", "CREATE TABLE never_made(x)");
  }

  InstalledProgram::Launch launch;
  launch.keepErrors = true;
  auto running = program.Start(launch);
  ASSERT_TRUE(program.WaitForMainWindow()) << running->readAllStandardError().toStdString();
  EXPECT_EQ(CloseAndWait(*running), 0);
  EXPECT_EQ(StoredActivities(), 1);
}

TEST_F(OnScreen, ANewDataFolderGivesRowsWithFrenchTypeNames) {
  TempDataFolder device;
  program_.RecordInstallPath();
  {
    CRegistryKey settings(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", true, false);
    settings.WriteDword(u"ReverseAutoUpdateActivities", 1);  // resuming fills the pause
  }
  program_.LogEverything();
  StoreEndedActivity();
  ASSERT_FALSE(CQelTypeDatabase(u"QelDevTypes").OpenIfClosed(false)) << "no reference data yet";
  Start(device.Path());
  // The day's only row, ended: "Reprendre" without a selection resumes it after a pause (two
  // attempts to add: the pause, then the resumed activity).
  ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(0));
  Menu(kResume);
  ASSERT_TRUE(WaitUntil([] { return StoredActivities() == 3; })) << testing::PrintToString(StoredTypeNames());
  for (int added = 4; added <= 5; ++added) {
    ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(added - 2));
    ASSERT_TRUE(screen_->Type({QStringLiteral("ctrl+n")}, window_));  // "Nouvelle activité"
    ASSERT_TRUE(WaitUntil([added] { return StoredActivities() == added; }));
  }
  EXPECT_EQ(CloseAndWait(*running_), 0);

  EXPECT_EQ(StoredTypeNames(),
            (std::vector<std::string>{"Non classée", "Pause", "Non classée", "Non classée", "Non classée"}));
}

TEST_F(OnScreen, ADiskThatFillsWhileTheProgramRunsIsToldForEachRefusedChangeAndKeepsWhatWasStored) {
  TempDataFolder device;
  PrivateMount disk = PrivateMount::Tmpfs(device.Path(), 4 << 20);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "a small disk cannot be made here: " << disk.Error();
  }
  program_.RecordInstallPath();
  program_.LogEverything();
  Start(device.Path());
  ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(0));
  ASSERT_TRUE(screen_->Type({QStringLiteral("ctrl+n")}, window_));
  ASSERT_TRUE(WaitUntil([] { return StoredActivities() == 1; }));

  qel::test::FillUp(device.Path() / "filler");
  const QString caption = QStringLiteral("Quellorax - Avertissement");
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(1 + attempt));
    ASSERT_TRUE(screen_->Type({QStringLiteral("ctrl+n")}, window_));
    // Not one box a run: each change the disk refused is told, and none of it is stored.
    const qulonglong box = screen_->WaitForWindow(caption);
    ASSERT_NE(box, 0u) << "the refused change is told";
    ASSERT_TRUE(screen_->Type({QStringLiteral("Return")}, box));
    ASSERT_TRUE(WaitUntil([&] { return !screen_->IsShown(caption); }));
    EXPECT_EQ(StoredActivities(), 1);
  }
  EXPECT_EQ(CloseAndWait(*running_), 0);
  fs::remove(device.Path() / "filler");
  EXPECT_EQ(StoredTypeNames(), std::vector<std::string>{"Non classée"}) << "the activity stored before stays";
}

// Today's local midnight, as the program's activities keep their day.
FILETIME LocalToday() {
  SYSTEMTIME midnight{};
  GetLocalTime(&midnight);
  midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
  FILETIME localDay{};
  SystemTimeToFileTime(&midnight, &localDay);
  return localDay;
}

// Two activities of today whose pages go bad, each filling most of a page between two records
// of another day as large, so that no other record shares their pages: their title is
// `marker` followed by many letters.
void StoreTodayOnPagesOfItsOwn(const std::u16string& marker) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(true));
  const FILETIME today = LocalToday();
  const FILETIME longAgo{0, 0x01D00000};
  const std::u16string filler(1500, u'-');
  const std::u16string title = marker + std::u16string(1500, u'x');
  const std::vector<std::pair<const std::u16string*, FILETIME>> records = {
      {&filler, longAgo}, {&title, today}, {&title, today}, {&filler, longAgo}};
  for (const auto& [text, day] : records) {
    CJobLean job(true);
    job.SetTitle(text->c_str());
    job.SetWorkTypeId(CStringLean(u"0"));
    job.SetLocalDayAsFileTime(day);
    job.SetStart(day);
    job.SetEnd(day);
    ASSERT_NE(jobs.AddJob(&job, true), 0u);
  }
}

// The pages of today's activities went bad after the start last found the store sound, so the
// start does not read them: the program meets the damage when it shows today. One box tells it
// before the window shows the day as unreadable; a new activity is refused with a box that
// says why; the next start reads every page and refuses the damaged store.
TEST_F(OnScreen, APageThatWentBadIsToldOnceTheDayShownUnreadableAndTheNextStartChecksTheStore) {
  TempDataFolder device;
  program_.RecordInstallPath();
  Start(device.Path());  // a first start makes the reference data
  ASSERT_EQ(CloseAndWait(*running_), 0);
  const std::u16string marker = u"Page abîmée ";
  StoreTodayOnPagesOfItsOwn(marker);
  const fs::path store = device.Path() / "objectstore.sqlite3";
  ASSERT_GT(qel::test::DamagePagesHolding(store, marker), 0);
  qel::SoundFileMark::Make(store);

  InstalledProgram::Launch launch;
  launch.environment = PinnedLookEnvironment();
  launch.environment.insert(QStringLiteral("QUELLORAX_HOME"), QString::fromStdString(device.Path().string()));
  running_ = program_.Start(launch);
  const QString caption = QStringLiteral("Quellorax - Avertissement");
  const qulonglong damage = screen_->WaitForWindow(caption);
  ASSERT_NE(damage, 0u) << "the damage is told";
  screen_->Grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DamageTold.png"));
  EXPECT_FALSE(qel::SoundFileMark::Holds(store)) << "taken away as soon as the damage was met";
  ASSERT_TRUE(screen_->Type({QStringLiteral("Return")}, damage));
  window_ = screen_->WaitForWindow(QStringLiteral("Quellorax"));
  ASSERT_NE(window_, 0u);
  pace_.Started();
  EXPECT_FALSE(screen_->IsShown(caption)) << "told once";
  screen_->Grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DamagedDay.png"));

  ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(0));
  ASSERT_TRUE(screen_->Type({QStringLiteral("ctrl+n")}, window_));
  const qulonglong refused = screen_->WaitForWindow(caption);
  ASSERT_NE(refused, 0u) << "the refused activity is told";
  screen_->Grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DamagedDayRefusesANewActivity.png"));
  ASSERT_TRUE(screen_->Type({QStringLiteral("Return")}, refused));
  ASSERT_TRUE(WaitUntil([&] { return !screen_->IsShown(caption); }));
  EXPECT_EQ(CloseAndWait(*running_), 0);

  EXPECT_FALSE(qel::SoundFileMark::Holds(store));
  ExpectRefusal(program_, device.Path(), "Le fichier « objectstore.sqlite3 » est endommagé ou n'est pas une base de données.");
}

}  // namespace
