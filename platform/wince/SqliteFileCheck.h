#pragma once
// The check that a SQLite file in the data folder is this program's own before it is opened for
// writing: the registry and the object store are refused, never changed, when the file is
// damaged, belongs to another program, has a format this program does not know, or holds the
// right tables with other columns or column types. The check reads through a read-only connection
// of its own, so a file that fails it has been neither written nor switched to another journal.
//
// Also: problems reported once per file on standard error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qel {

// What a SQLite file of the program must be.
struct SqliteFileFormat {
  // The CREATE statements of the tables (and what else the schema holds); the file must hold
  // each of these tables with the same columns, declared types, NOT NULL and key columns.
  const char* schema = nullptr;
  // PRAGMA application_id of the program's files; 0 when the format sets none.
  std::int64_t applicationId = 0;
  // PRAGMA user_version of the format.
  std::int64_t userVersion = 0;
};

struct SqliteFileVerdict {
  enum class State {
    kNew,           // no file, an empty file (with no writes in a log), or a database that holds nothing yet
    kOwn,           // the program's own file in its known format
    kDamaged,       // not a database, or damaged
    kForeign,       // a database of another program
    kUnknownFormat, // the program's file, of a format version this program does not know
    kWrongLayout,   // the program's tables, with other columns or column types
    kUnreadable,    // the file cannot be opened or read
    // An empty file beside a write-ahead log that holds writes: SQLite reads such a file as a new
    // database and drops its log, which may hold all that was stored.
    kEmptyWithLog,
  };
  State state = State::kNew;
  std::string detail;  // English, for the log: what is wrong

  bool Usable() const { return state == State::kNew || state == State::kOwn; }
};

enum class SqliteFileCheck {
  kLayout,          // what the file is: its marks, its tables and their columns
  kLayoutAndPages,  // and every page of it read (PRAGMA quick_check): slower, for the start
};

// The pages read of all the pages of the file, while every page is read; the end (done == total)
// is told when the reading ends.
using SqliteCheckProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Changes nothing in the folder, not even the files SQLite keeps beside the file.
SqliteFileVerdict CheckSqliteFile(const std::filesystem::path& file, const SqliteFileFormat& format,
                                  SqliteFileCheck depth = SqliteFileCheck::kLayout,
                                  const SqliteCheckProgress& progress = {});

// True the first time this process meets the problem for that file: a problem found at every
// open is reported once.
bool IsFirstReport(const std::filesystem::path& file, const std::string& problem);
// Writes "Quellorax: <file>: <problem>" on standard error, the first time only.
void ReportFileProblemOnce(const std::filesystem::path& file, const std::string& problem);

}  // namespace qel
