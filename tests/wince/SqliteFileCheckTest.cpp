// The check that a SQLite file is the program's own before it is written: files of other
// programs, damaged files, unknown versions and the right tables with other columns are told
// apart, and the check itself changes no byte and leaves no journal file behind. The registry
// refuses such a file without switching it to the write-ahead log or adding its tables.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/KilledAtLogRestart.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/Registry.h"
#include "wince/RegistryDatabase.h"
#include "wince/SqliteFileCheck.h"

namespace {

namespace fs = std::filesystem;
using State = qel::SqliteFileVerdict::State;

// A missing file gives an empty string, because the failed stream makes the iterator equal its end
// at once.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs SQL on the file as another program would.
void Outside(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Runs SQL on the file in WAL mode in a process that then ends without closing it, as a crash
// leaves it: the log and the shared-memory file stay beside the file.
void LeftByACrash(const fs::path& file, const std::string& sql) {
  // The child ends with _exit without sqlite3_close, so SQLite neither checkpoints nor deletes its
  // log and shared-memory file. The parent then confirms the child succeeded (exit status 0) and
  // that both side files exist.
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const int rc = sqlite3_exec(db, ("PRAGMA journal_mode=WAL;" + sql).c_str(), nullptr, nullptr, nullptr);
    _exit(rc == SQLITE_OK ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(file.string() + "-wal") && fs::exists(file.string() + "-shm"));
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Keyed by file name: a file added, removed or changed makes two snapshots differ. A directory
  // entry is stored as "<folder>" instead of being read.
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = entry.is_regular_file() ? FileBytes(entry.path()) : "<folder>";
  }
  return files;
}

constexpr const char* kNotesSchema = "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                                     "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);";
const qel::SqliteFileFormat kNotes{kNotesSchema, 0x4E4F5445, 3};
// The same tables in a format that marks its files with no application id (as the registry).
const qel::SqliteFileFormat kUnmarkedNotes{kNotesSchema, 0, 3};

struct FileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  State state;
  // A reference with a default bound to a global that outlives the cases; only the last two cases
  // pass kUnmarkedNotes.
  const qel::SqliteFileFormat& format = kNotes;
};

TEST(CheckSqliteFile, TellsTheProgramsOwnFileFromEveryOtherAndChangesNothing) {
  // The schema, id and version that kNotes expects: the file every kOwn case starts from.
  const std::string ownFile = std::string(kNotesSchema) + "PRAGMA application_id=1313821765; PRAGMA user_version=3;";
  const std::vector<FileCase> cases = {
      {"no file", [](const fs::path&) {}, State::kNew},
      {"an empty file", [](const fs::path& file) { std::ofstream(file).flush(); }, State::kNew},
      {"the program's own", [&](const fs::path& file) { Outside(file, ownFile); }, State::kOwn},
      {"the program's own in WAL mode",
       [&](const fs::path& file) { Outside(file, "PRAGMA journal_mode=WAL;" + ownFile); }, State::kOwn},
      {"text", [](const fs::path& file) { std::ofstream(file) << "my notes, not a database\n"; }, State::kDamaged},
      {"a database header over noise",
       [](const fs::path& file) {
         // The length 16 keeps the trailing NUL of SQLite's 16-byte header string, which the
         // constructor from a plain literal would drop; everything after it is noise.
         std::ofstream(file, std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(4000, '\x5A');
       },
       State::kDamaged},
      {"another program's database",
       [](const fs::path& file) { Outside(file, "CREATE TABLE songs(title); INSERT INTO songs VALUES ('la');"); },
       State::kForeign},
      {"another program's database in WAL mode",
       [](const fs::path& file) { Outside(file, "PRAGMA journal_mode=WAL; CREATE TABLE songs(title);"); },
       State::kForeign},
      {"the tables under another program's id",
       [](const fs::path& file) { Outside(file, std::string(kNotesSchema) + "PRAGMA user_version=3;"); },
       State::kForeign},
      {"a newer version",
       [&](const fs::path& file) { Outside(file, ownFile + "PRAGMA user_version=4;"); }, State::kUnknownFormat},
      {"a table missing",
       [](const fs::path& file) {
         // The id and version are right, but the tags table is absent.
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a column of another type",
       [](const fs::path& file) {
         // Differs from kNotesSchema only in the type of notes.text, INTEGER for TEXT.
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text INTEGER NOT NULL);"
                       "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a column that may be null",
       [](const fs::path& file) {
         // Differs from kNotesSchema only in the missing NOT NULL on notes.text.
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                       "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a directory", [](const fs::path& file) { fs::create_directory(file); }, State::kUnreadable},
      {"the program's own, left by a crash with its log",
       [&](const fs::path& file) { LeftByACrash(file, ownFile + "INSERT INTO notes(text) VALUES ('x');"); },
       State::kOwn},
      {"another program's database, left by a crash with its log",
       [](const fs::path& file) { LeftByACrash(file, "CREATE TABLE songs(title);"); }, State::kForeign},
      {"a log without its shared-memory file",
       [&](const fs::path& file) {
         LeftByACrash(file, ownFile + "INSERT INTO notes(text) VALUES ('x');");
         // With the shared-memory file gone only the log is left, and the file still counts as the
         // program's own.
         fs::remove(file.string() + "-shm");
       },
       State::kOwn},
      {"the program's own, left by a kill just after its log began anew (the log holds its header alone)",
       [&](const fs::path& file) {
         qel::test::LeaveKilledAtLogRestart(file, ownFile + "INSERT INTO notes(text) VALUES ('kept');",
                                            "INSERT INTO notes(text) VALUES ('never written');");
       },
       State::kOwn},
      {"an empty file beside a log of its header alone",
       [&](const fs::path& file) {
         qel::test::LeaveKilledAtLogRestart(file, ownFile, "INSERT INTO notes(text) VALUES ('never written');");
         // Truncating the main file leaves a log with no writes in it, which counts as new; at 155
         // the log still holds writes, so the empty file is kEmptyWithLog and not usable.
         fs::resize_file(file, 0);
       },
       State::kNew},
      {"an empty file beside a log that holds writes",
       [&](const fs::path& file) {
         LeftByACrash(file, ownFile + "INSERT INTO notes(text) VALUES ('x');");
         fs::resize_file(file, 0);
       },
       State::kEmptyWithLog},
      {"another program's database sharing a table name, unmarked format",
       [](const fs::path& file) {
         // With no application id to go by, a shared table name with tags missing is foreign; the
         // next case has every table and only the version differs, so it is kUnknownFormat.
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL); PRAGMA user_version=7;");
       },
       State::kForeign, kUnmarkedNotes},
      {"all the tables of an unknown version, unmarked format",
       [](const fs::path& file) { Outside(file, std::string(kNotesSchema) + "PRAGMA user_version=7;"); },
       State::kUnknownFormat, kUnmarkedNotes},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case keeps one case's log or shared-memory file away from the next.
    qel::test::TempDataFolder folder;
    const fs::path file = folder.Path() / "notes.sqlite3";
    c.make(file);
    // Snapshot taken after the file is made and before any check, so it holds whatever side files
    // the case left.
    const auto before = FolderFiles(folder.Path());

    // Both depths must give the same state and leave the folder exactly as the snapshot.
    for (const qel::SqliteFileCheck depth : {qel::SqliteFileCheck::kLayout, qel::SqliteFileCheck::kLayoutAndPages}) {
      const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(file, c.format, depth);
      EXPECT_EQ(verdict.state, c.state) << verdict.detail;
      // Usable holds for kNew and kOwn alone, kEmptyWithLog included among the refused.
      EXPECT_EQ(verdict.Usable(), c.state == State::kNew || c.state == State::kOwn);
      EXPECT_EQ(FolderFiles(folder.Path()), before)
          << "not a byte changed, no journal or shared-memory file made or rewritten";
    }
  }
}

// Another process writes the file (its log grows and is check-pointed) while it is checked: the
// check reads a whole snapshot each time and finds the program's own file.
TEST(CheckSqliteFile, AFileThatAnotherProcessWritesMeanwhileIsTheProgramsOwn) {
  qel::test::TempDataFolder folder;
  const fs::path file = folder.Path() / "notes.sqlite3";
  // The WAL mode stays set in the file, so the writer child works through the log too.
  Outside(file, "PRAGMA journal_mode=WAL;" + std::string(kNotesSchema) +
                    "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
  int stop[2];
  // The pipe stops the writer. Its loop polls the read end with zero timeout, and poll returns 0
  // while the write end is open and empty. Closing stop[1] at 212 makes poll report an event,
  // which ends the loop. The child closes its own copy of stop[1] first, so the parent's close is
  // the last one.
  ASSERT_EQ(pipe(stop), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(stop[1]);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Lets the writer wait up to 10 s for locks held during a check instead of failing the insert.
    sqlite3_busy_timeout(db, 10000);
    // Checkpoint once the log reaches 20 pages, so during the 100 checks the log both grows and is
    // copied back into the file.
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=20", nullptr, nullptr, nullptr);
    pollfd until{stop[0], POLLIN, 0};
    while (poll(&until, 1, 0) == 0) {
      sqlite3_exec(db, "INSERT INTO notes(text) VALUES (hex(randomblob(300)))", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    _exit(0);
  }
  close(stop[0]);
  for (int check = 0; check < 100; ++check) {
    const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(file, kNotes, qel::SqliteFileCheck::kLayoutAndPages);
    ASSERT_EQ(verdict.state, State::kOwn) << check << ": " << verdict.detail;
  }
  close(stop[1]);
  int status = -1;
  // Reaps the writer; its exit status is not checked.
  waitpid(writer, &status, 0);
}

TEST(CheckSqliteFile, DamagedPagesAreFoundWhenEveryPageIsRead) {
  qel::test::TempDataFolder folder;
  const fs::path file = folder.Path() / "notes.sqlite3";
  std::string sql = std::string(kNotesSchema) + "PRAGMA application_id=1313821765; PRAGMA user_version=3;";
  // 200 rows of 100 letters, about 20,000 bytes of text, spread over several pages of the notes
  // table.
  for (int note = 0; note < 200; ++note) {
    sql += "INSERT INTO notes(text) VALUES ('" + std::string(100, static_cast<char>('a' + note % 26)) + "');";
  }
  Outside(file, sql);
  // More than 16,384 bytes means the fourth page, at offset 12,288 with SQLite's default 4096-byte
  // pages, exists.
  ASSERT_GT(fs::file_size(file), 4u * 4096);
  {
    // The schema on page 1 stays whole; a page of the notes' table gets noise.
    std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
    // 64 noise bytes from offset 12,296, 8 bytes into the fourth page; page 1 with the schema
    // stays untouched.
    damage.seekp(3 * 4096 + 8);
    damage << std::string(64, '\x5A');
  }
  // Called without a depth, the check reads no table page and still finds the file to be the
  // program's own.
  EXPECT_EQ(qel::CheckSqliteFile(file, kNotes).state, State::kOwn) << "the layout alone is sound";
  const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(file, kNotes, qel::SqliteFileCheck::kLayoutAndPages);
  EXPECT_EQ(verdict.state, State::kDamaged) << verdict.detail;
}

// Reading every page tells how far it got, in pages of the file, up to its end; the layout alone
// tells nothing.
TEST(CheckSqliteFile, ReadingEveryPageTellsItsProgress) {
  qel::test::TempDataFolder folder;
  const fs::path file = folder.Path() / "notes.sqlite3";
  // A recursive query inserts 3000 rows of 300 'n' characters, about 900,000 bytes, so the file
  // has hundreds of pages and progress is reported several times.
  Outside(file, std::string(kNotesSchema) + "PRAGMA application_id=1313821765; PRAGMA user_version=3;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                " INSERT INTO notes(text) SELECT printf('%.300c', 'n') FROM n;");
  // The expected total, in 4096-byte pages; a file of 1,228,800 bytes gives 300.
  const std::int64_t pages = static_cast<std::int64_t>(fs::file_size(file) / 4096);
  std::vector<std::pair<std::int64_t, std::int64_t>> told;
  const qel::SqliteCheckProgress progress = [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); };

  ASSERT_EQ(qel::CheckSqliteFile(file, kNotes, qel::SqliteFileCheck::kLayout, progress).state, State::kOwn);
  // The layout-only check reads no pages and so calls progress never.
  EXPECT_TRUE(told.empty());
  ASSERT_EQ(qel::CheckSqliteFile(file, kNotes, qel::SqliteFileCheck::kLayoutAndPages, progress).state, State::kOwn);
  ASSERT_GE(told.size(), 3u);
  // Every earlier report has done below pages, so this end report comes exactly once.
  EXPECT_EQ(told.back(), std::make_pair(pages, pages)) << "the end, once";
  for (size_t i = 0; i + 1 < told.size(); ++i) {
    EXPECT_EQ(told[i].second, pages);
    EXPECT_LT(told[i].first, pages);
    // The first report is compared with 0; after it, done never goes back.
    EXPECT_LE(i == 0 ? 0 : told[i - 1].first, told[i].first) << "never back";
  }
  // The last report before the end is past half the file, so progress is reported while the pages
  // are read.
  EXPECT_GT(told[told.size() - 2].first, pages / 2) << "the pages read before the end";
}

TEST(CheckSqliteFile, TheProgramsOwnFormatsKnowTheirOwnFiles) {
  qel::test::TempDataFolder device;
  // Creating a key makes the registry write its database; the checks below expect it at
  // device.Path() / kFileName.
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Test", 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(qel::CheckSqliteFile(device.Path() / qel::RegistryDatabase::kFileName,
                                 qel::RegistryDatabase::FileFormat())
                .state,
            State::kOwn);
  // The same file checked against the object store's format must be foreign.
  EXPECT_EQ(qel::CheckSqliteFile(device.Path() / qel::RegistryDatabase::kFileName,
                                 qel::ObjectStoreConnection::FileFormat())
                .state,
            State::kForeign)
      << "a registry is no object store";
}

TEST(RegistryFile, AFileThatIsNoRegistryOfThisProgramIsNeverWritten) {
  // The second case has the registry's table names, no application id and user_version 1, but
  // column types that differ from the registry's, as its name says.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"another program's database", "CREATE TABLE songs(title); INSERT INTO songs VALUES ('la');"},
      {"the registry's tables with other column types",
       "CREATE TABLE registry_keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB NOT NULL, folded TEXT NOT NULL);"
       "CREATE TABLE registry_values(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
       " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, folded)) WITHOUT ROWID;"
       "PRAGMA user_version=1;"},
  };
  for (const auto& [what, sql] : cases) {
    SCOPED_TRACE(what);
    qel::test::TempDataFolder device;
    const fs::path file = device.Path() / "registry.sqlite3";
    Outside(file, sql);
    // Bytes taken before the registry first opens the file.
    const std::string bytes = FileBytes(file);

    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opening must fail with ERROR_BADDB and leave key null instead of handing out a handle.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Anything", 0, nullptr, 0, 0, nullptr, &key, &disposition),
              ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(FileBytes(file), bytes) << "neither switched to the write-ahead log nor given tables";
    // No log beside the file either: the registry never switched it to WAL mode.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

}  // namespace
