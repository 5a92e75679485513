// The check that a SQLite file is the program's own before it is written: files of other
// programs, damaged files, unknown versions and the right tables with other columns are told
// apart, and the check itself changes no byte and leaves no journal file behind. The registry
// refuses such a file without switching it to the write-ahead log or adding its tables.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/Registry.h"
#include "wince/RegistryDatabase.h"
#include "wince/SqliteFileCheck.h"

namespace {

namespace fs = std::filesystem;
using State = qel::SqliteFileVerdict::State;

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

constexpr const char* kNotesSchema = "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                                     "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);";
const qel::SqliteFileFormat kNotes{kNotesSchema, 0x4E4F5445, 3};

struct FileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  State state;
};

TEST(CheckSqliteFile, TellsTheProgramsOwnFileFromEveryOtherAndChangesNothing) {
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
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a column of another type",
       [](const fs::path& file) {
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text INTEGER NOT NULL);"
                       "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a column that may be null",
       [](const fs::path& file) {
         Outside(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                       "CREATE TABLE tags(note INTEGER NOT NULL, tag BLOB);"
                       "PRAGMA application_id=1313821765; PRAGMA user_version=3;");
       },
       State::kWrongLayout},
      {"a directory", [](const fs::path& file) { fs::create_directory(file); }, State::kUnreadable},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder folder;
    const fs::path file = folder.Path() / "notes.sqlite3";
    c.make(file);
    const bool existed = fs::exists(file);
    const std::string bytes = existed && fs::is_regular_file(file) ? FileBytes(file) : std::string();
    std::vector<fs::path> before;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
      before.push_back(entry.path());
    }

    const qel::SqliteFileVerdict verdict = qel::CheckSqliteFile(file, kNotes);
    EXPECT_EQ(verdict.state, c.state) << verdict.detail;
    EXPECT_EQ(verdict.Usable(), c.state == State::kNew || c.state == State::kOwn);
    EXPECT_EQ(fs::exists(file), existed);
    if (existed && fs::is_regular_file(file)) {
      EXPECT_EQ(FileBytes(file), bytes) << "not a byte changed";
    }
    std::vector<fs::path> after;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
      after.push_back(entry.path());
    }
    EXPECT_EQ(after.size(), before.size()) << "no journal or shared-memory file left behind";
  }
}

TEST(CheckSqliteFile, TheProgramsOwnFormatsKnowTheirOwnFiles) {
  qel::test::TempDataFolder device;
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Test", 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(qel::CheckSqliteFile(device.Path() / qel::RegistryDatabase::kFileName,
                                 qel::RegistryDatabase::FileFormat())
                .state,
            State::kOwn);
  EXPECT_EQ(qel::CheckSqliteFile(device.Path() / qel::RegistryDatabase::kFileName,
                                 qel::ObjectStoreConnection::FileFormat())
                .state,
            State::kForeign)
      << "a registry is no object store";
}

TEST(RegistryFile, AFileThatIsNoRegistryOfThisProgramIsNeverWritten) {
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
    const std::string bytes = FileBytes(file);

    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Anything", 0, nullptr, 0, 0, nullptr, &key, &disposition),
              ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(FileBytes(file), bytes) << "neither switched to the write-ahead log nor given tables";
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

}  // namespace
