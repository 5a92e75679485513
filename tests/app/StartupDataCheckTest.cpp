// The start-up refuses a data folder it cannot use before anything touches it: a box that names
// the folder and the file, says what is wrong and that nothing was changed, and an exit code
// that is not zero. A usable folder, new or not, starts as before.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <functional>
#include <iterator>

#include <QTemporaryDir>

#include "WidgetTestSupport.h"
#include "app/QelDevApp.h"
#include "app/StartupDataCheck.h"
#include "framework/WindowDirectory.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedVariable.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/SoundFileMark.h"

namespace {

using qel::test::ScopedVariable;

namespace fs = std::filesystem;

std::string Utf8(const CString& text) { return text.ToQString().toStdString(); }

void Outside(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A store of this program with records.
void SoundStore(const fs::path& file) {
  const qel::SqliteFileFormat format = qel::ObjectStoreConnection::FileFormat();
  std::string sql = std::string(format.schema) + "PRAGMA application_id=" + std::to_string(format.applicationId) +
                    "; PRAGMA user_version=" + std::to_string(format.userVersion) + ";";
  for (int record = 0; record < 200; ++record) {
    sql += "INSERT INTO records(db, props) VALUES (1, zeroblob(100));";
  }
  Outside(file, sql.c_str());
}

// Noise on one of the store's pages past the first (where the schema lies): its layout reads as
// sound, its records do not.
void DamagePage(const fs::path& file) {
  std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
  damage.seekp(static_cast<std::streamoff>(fs::file_size(file) - 2 * 4096 + 8));
  damage << std::string(64, '\x5A');
}

// A sound store whose writer ended without copying its log back into it, then the store emptied:
// its writes are in the log alone.
void EmptiedStoreWithWritesInItsLog(const fs::path& file) {
  SoundStore(file);
  const pid_t writer = fork();
  if (writer == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO records(db, props) VALUES (1, zeroblob(100));", nullptr,
                 nullptr, nullptr);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  fs::resize_file(file, 0);
}

void StoreWithADamagedPage(const fs::path& file) {
  SoundStore(file);
  DamagePage(file);
}

struct ProblemCase {
  const char* what;
  std::function<fs::path(const fs::path& device)> make;  // answers the folder to check
  const char* reason;                                     // the line between the folder and the end
};

TEST(StartupDataCheck, NamesTheFolderTheFileAndWhatIsWrong) {
  const std::vector<ProblemCase> cases = {
      {"a file in the folder's place",
       [](const fs::path& device) {
         std::ofstream(device / "Quellorax") << "notes";
         return device / "Quellorax";
       },
       "Un fichier porte déjà ce nom."},
      {"open to other users",
       [](const fs::path& device) {
         fs::permissions(device, fs::perms::owner_all | fs::perms::others_all);
         return device;
       },
       "D'autres utilisateurs peuvent écrire dans ce dossier ; retirez-leur ce droit (chmod go-w)."},
      {"a store of random bytes",
       [](const fs::path& device) {
         std::ofstream(device / "objectstore.sqlite3", std::ios::binary) << std::string(3000, '\x93');
         return device;
       },
       "Le fichier « objectstore.sqlite3 » est endommagé ou n'est pas une base de données."},
      {"a store with a damaged page",
       [](const fs::path& device) {
         StoreWithADamagedPage(device / "objectstore.sqlite3");
         return device;
       },
       "Le fichier « objectstore.sqlite3 » est endommagé ou n'est pas une base de données."},
      {"an empty store beside a log with writes",
       [](const fs::path& device) {
         EmptiedStoreWithWritesInItsLog(device / "objectstore.sqlite3");
         return device;
       },
       "Le fichier « objectstore.sqlite3 » est vide, mais son journal « objectstore.sqlite3-wal » contient des "
       "écritures qui n'y ont jamais été recopiées."},
      {"another program's file as registry",
       [](const fs::path& device) {
         Outside(device / "registry.sqlite3", "CREATE TABLE songs(title)");
         return device;
       },
       "Le fichier « registry.sqlite3 » appartient à un autre programme."},
      {"a file in the lock folder's place",
       [](const fs::path& device) {
         std::ofstream(device / "locks") << "notes";
         return device;
       },
       "« locks » n'est pas un dossier."},
      {"a link among the lock files",
       [](const fs::path& device) {
         fs::create_directory(device / "locks");
         fs::permissions(device / "locks", fs::perms::owner_all);
         fs::create_symlink(device / "notes", device / "locks" / "QelDevDoc.lock");
         return device;
       },
       "« locks/QelDevDoc.lock » n'est pas un fichier."},
      {"a lock folder others may write in",
       [](const fs::path& device) {
         fs::create_directory(device / "locks");
         fs::permissions(device / "locks", fs::perms::owner_all | fs::perms::others_all);
         return device;
       },
       "D'autres utilisateurs peuvent écrire dans « locks » ; retirez-leur ce droit (chmod go-w)."},
      {"a folder in the store's place",
       [](const fs::path& device) {
         fs::create_directory(device / "objectstore.sqlite3");
         return device;
       },
       "« objectstore.sqlite3 » n'est pas un fichier."},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    const fs::path folder = c.make(device.Path());
    const std::optional<CString> problem = StartupDataCheck::Problem(folder);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(Utf8(*problem), "Quellorax ne peut pas utiliser son dossier de données « " + folder.string() + " ».\n" +
                                  c.reason + "\nRien n'a été modifié. Quellorax va se fermer.");
  }
  qel::test::TempDataFolder usable;
  EXPECT_FALSE(StartupDataCheck::Problem(usable.Path()).has_value());
  EXPECT_FALSE(StartupDataCheck::Problem(usable.Path() / "new").has_value()) << "a new folder is made";
  EXPECT_TRUE(Utf8(*StartupDataCheck::Problem({})).starts_with("Aucun dossier personnel"));
}

// The check made while the window system starts reads no page of the store: it answers only when
// the store is as it was last found sound, or when something before the store is wrong.
TEST(StartupDataCheck, WithoutReadingThePagesOnlyAStoreKnownSoundIsDecided) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& device)> make;
    bool decided;
    const char* reason;  // null: no problem
  };
  const Case cases[] = {
      {"a store not known sound", [](const fs::path& device) { SoundStore(device / "objectstore.sqlite3"); }, false,
       nullptr},
      {"a damaged store not known sound",
       [](const fs::path& device) { StoreWithADamagedPage(device / "objectstore.sqlite3"); }, false, nullptr},
      {"a store known sound",
       [](const fs::path& device) {
         SoundStore(device / "objectstore.sqlite3");
         qel::SoundFileMark::Make(device / "objectstore.sqlite3");
       },
       true, nullptr},
      {"another program's file as registry",
       [](const fs::path& device) {
         SoundStore(device / "objectstore.sqlite3");
         Outside(device / "registry.sqlite3", "CREATE TABLE songs(title)");
       },
       true, "Le fichier « registry.sqlite3 » appartient à un autre programme."},
      {"a folder open to other users",
       [](const fs::path& device) { fs::permissions(device, fs::perms::owner_all | fs::perms::others_all); }, true,
       "D'autres utilisateurs peuvent écrire dans ce dossier ; retirez-leur ce droit (chmod go-w)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    c.make(device.Path());
    const bool markedBefore = qel::SoundFileMark::Holds(device.Path() / "objectstore.sqlite3");
    const StartupDataCheck::Answer answer = StartupDataCheck::ProblemWithoutReadingThePages(device.Path());
    EXPECT_EQ(answer.decided, c.decided);
    EXPECT_EQ(answer.problem.has_value(), c.reason != nullptr);
    if (answer.problem && c.reason) {
      EXPECT_NE(Utf8(*answer.problem).find(c.reason), std::string::npos) << Utf8(*answer.problem);
    }
    EXPECT_EQ(qel::SoundFileMark::Holds(device.Path() / "objectstore.sqlite3"), markedBefore)
        << "a store not read page by page is not marked sound";
  }
}

// The start's check of the data folder begins before the window system and is answered as before:
// the box when the folder cannot be used, the pages of a store not known sound read on the main
// thread, and a folder that changed meanwhile checked again.
TEST(StartupDataCheck, TheCheckBegunBeforeTheWindowSystemIsAnsweredAsBefore) {
  qel::test::WidgetApplication();
  struct Case {
    const char* what;
    std::function<void(const fs::path& device)> make;
    bool fromAnotherFolder;  // the check ahead looks at another folder, which is usable
    const char* boxed;       // what the box names; null: no box
  };
  const Case cases[] = {
      {"another program's registry",
       [](const fs::path& device) { Outside(device / "registry.sqlite3", "CREATE TABLE songs(title)"); }, false,
       "registry.sqlite3"},
      {"a damaged store not known sound",
       [](const fs::path& device) { StoreWithADamagedPage(device / "objectstore.sqlite3"); }, false,
       "objectstore.sqlite3"},
      {"a usable folder", [](const fs::path&) {}, false, nullptr},
      {"a folder that became another one",
       [](const fs::path& device) { Outside(device / "registry.sqlite3", "CREATE TABLE songs(title)"); }, true,
       "registry.sqlite3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    c.make(device.Path());
    qel::test::TempDataFolder other;  // usable, its store known sound: the check ahead decides
    SoundStore(other.Path() / "objectstore.sqlite3");
    qel::SoundFileMark::Make(other.Path() / "objectstore.sqlite3");
    qel::MessageBoxSeam boxes;
    CQelDevApp app;
    {
      const ScopedVariable checkedAhead("QUELLORAX_HOME", (c.fromAnotherFolder ? other : device).Path().c_str());
      app.BeforeWindowSystem();
    }
    const ScopedVariable home("QUELLORAX_HOME", device.Path().c_str());
    EXPECT_EQ(app.InitApplication(), c.boxed == nullptr);
    ASSERT_EQ(boxes.Calls().size(), c.boxed ? 1u : 0u);
    if (c.boxed) {
      EXPECT_NE(boxes.Calls()[0].text.find(CString(c.boxed).GetString()), std::u16string::npos);
      EXPECT_EQ(app.ExitInstance(), CQelDevApp::kExitDataFolderUnusable);
    }
  }
}

// A start reads every page of the store only when the store changed since it was last found
// sound: the page damage of a file changed since is found as before.
TEST(StartupDataCheck, AStoreFoundSoundIsMarkedAndDamageAfterwardsIsStillFound) {
  qel::test::TempDataFolder device;
  const fs::path store = device.Path() / "objectstore.sqlite3";
  SoundStore(store);
  EXPECT_FALSE(StartupDataCheck::Problem(device.Path()).has_value());
  EXPECT_TRUE(qel::SoundFileMark::Holds(store));
  EXPECT_FALSE(StartupDataCheck::Problem(device.Path()).has_value()) << "unchanged since";

  DamagePage(store);
  const std::optional<CString> problem = StartupDataCheck::Problem(device.Path());
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(Utf8(*problem).find("est endommagé"), std::string::npos) << Utf8(*problem);
  EXPECT_FALSE(qel::SoundFileMark::Holds(store));
}

TEST(StartupDataCheck, AnUnusableFolderEndsTheStartUpWithABoxAndAnExitCode) {
  qel::test::WidgetApplication();
  qel::test::TempDataFolder device;
  const fs::path store = device.Path() / "objectstore.sqlite3";
  std::ofstream(store, std::ios::binary) << std::string(3000, '\x93');
  qel::MessageBoxSeam boxes;

  CQelDevApp app;
  EXPECT_FALSE(app.InitApplication());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.GetSettings(), nullptr);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].caption, u"Quellorax - Erreur");
  EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_NE(boxes.Calls()[0].text.find(u"objectstore.sqlite3"), std::u16string::npos);
  EXPECT_EQ(app.ExitInstance(), CQelDevApp::kExitDataFolderUnusable);

  EXPECT_FALSE(fs::exists(device.Path() / "registry.sqlite3")) << "the registry is not even made";
  EXPECT_FALSE(fs::exists(device.Path() / "locks")) << "nor a lock";
  std::ifstream in(store, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(3000, '\x93'));
}

TEST(StartupDataCheck, ARuntimeFolderMadeByAnotherAccountEndsTheStartUpWithABox) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can give a folder to another account";
  }
  qel::test::WidgetApplication();
  QTemporaryDir temporary;  // the shared temporary folder, where another user came first
  ASSERT_TRUE(temporary.isValid());
  qel::test::TempDataFolder device;
  ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedVariable tmp("TMPDIR", temporary.path().toStdString().c_str());
  const fs::path planted = qel::WindowDirectory::RuntimeFolder();
  ASSERT_EQ(planted.parent_path(), fs::path(temporary.path().toStdString()));
  fs::create_directory(planted);
  ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
  qel::MessageBoxSeam boxes;

  CQelDevApp app;
  EXPECT_FALSE(app.InitApplication());
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(Utf8(CString(boxes.Calls()[0].text.c_str())),
            "Quellorax ne peut pas utiliser le dossier « " + planted.string() +
                " », par lequel d'autres programmes trouvent ses fenêtres : ce doit être un dossier de cet "
                "utilisateur où aucun autre ne peut entrer.\nRien n'a été modifié. Quellorax va se fermer.");
  EXPECT_EQ(app.ExitInstance(), CQelDevApp::kExitDataFolderUnusable);
  EXPECT_TRUE(fs::is_empty(planted)) << "nothing put in the other account's folder";
  EXPECT_FALSE(fs::exists(device.Path() / "locks"));
}

}  // namespace

namespace {

// Without XDG_RUNTIME_DIR the runtime folder lies in the temporary folder that all users share:
// a link planted there in its name (by another account), even to a folder of this user's, is
// never followed; the start ends with the box, and the link's target stays as it was.
TEST(StartupDataCheck, ARuntimeFolderThatIsALinkEndsTheStartUpAndItsTargetStaysAsItWas) {
  qel::test::WidgetApplication();
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  qel::test::TempDataFolder device;
  ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedVariable tmp("TMPDIR", temporary.path().toStdString().c_str());
  const fs::path target = fs::path(temporary.path().toStdString()) / "mine";
  fs::create_directory(target);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const fs::path planted = qel::WindowDirectory::RuntimeFolder();
  fs::create_directory_symlink(target, planted);
  if (geteuid() == 0) {
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);  // as another account leaves it
  }
  qel::MessageBoxSeam boxes;

  CQelDevApp app;
  EXPECT_FALSE(app.InitApplication());
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_NE(Utf8(CString(boxes.Calls()[0].text.c_str())).find("ne peut pas utiliser le dossier « " + planted.string()),
            std::string::npos);
  EXPECT_EQ(app.ExitInstance(), CQelDevApp::kExitDataFolderUnusable);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
  EXPECT_TRUE(fs::is_empty(target)) << "nothing put in the link's target";
}

}  // namespace

namespace {

// A start that reads every page of the store tells how far it got, to its end (the window that
// shows it is put up after a second); a store as it was last found sound is not read again and
// tells nothing.
TEST(StartupDataCheck, ReadingEveryPageOfTheStoreTellsItsProgress) {
  qel::test::TempDataFolder device;
  const fs::path store = device.Path() / "objectstore.sqlite3";
  SoundStore(store);
  std::vector<std::pair<std::int64_t, std::int64_t>> told;
  const auto progress = [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); };

  EXPECT_FALSE(StartupDataCheck::Problem(device.Path(), progress).has_value());
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.back().first, told.back().second) << "the end";
  EXPECT_LT(told.front().first, told.front().second);
  told.clear();
  EXPECT_FALSE(StartupDataCheck::Problem(device.Path(), progress).has_value());
  EXPECT_TRUE(told.empty()) << "marked sound: the layout alone is read";
}

}  // namespace
