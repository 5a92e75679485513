#include "wince/SqliteFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace qel {

namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// A failure of a query while the file is checked.
struct QueryFailure {
  int code;
  std::string message;
};

class Query {
 public:
  Query(sqlite3* db, const std::string& sql) : db_(db) {
    if (int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr); rc != SQLITE_OK) {
      Fail(rc);
    }
  }
  ~Query() { sqlite3_finalize(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
      return true;
    }
    if (rc != SQLITE_DONE) {
      Fail(rc);
    }
    return false;
  }
  std::int64_t Int64(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? text : "";
  }

 private:
  [[noreturn]] void Fail(int rc) const { throw QueryFailure{rc, sqlite3_errmsg(db_)}; }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

std::int64_t Pragma(sqlite3* db, const char* name) {
  Query query(db, std::string("PRAGMA ") + name);
  return query.Step() ? query.Int64(0) : 0;
}

// A column as the file declares it: what must match between the format and the file.
struct Column {
  std::string name;
  std::string type;
  bool notNull;
  std::int64_t keyPosition;
  bool operator==(const Column&) const = default;
};

std::vector<Column> Columns(sqlite3* db, const std::string& table) {
  Query query(db, "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
  query.Bind(1, table);
  std::vector<Column> columns;
  while (query.Step()) {
    columns.push_back({query.Text(0), query.Text(1), query.Int64(2) != 0, query.Int64(3)});
  }
  return columns;
}

std::vector<std::string> Tables(sqlite3* db) {
  Query query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  std::vector<std::string> names;
  while (query.Step()) {
    names.push_back(query.Text(0));
  }
  return names;
}

std::string Describe(const std::vector<Column>& columns) {
  std::string text;
  for (const Column& column : columns) {
    text += (text.empty() ? "" : ", ") + column.name + " " + column.type + (column.notNull ? " NOT NULL" : "") +
            (column.keyPosition ? " KEY" : "");
  }
  return text;
}

// The tables of the format with their columns, learnt from its schema in a database in memory.
std::map<std::string, std::vector<Column>> ExpectedTables(const SqliteFileFormat& format) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection memory(raw);
  if (sqlite3_exec(memory.get(), format.schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw QueryFailure{SQLITE_INTERNAL, "the program's own schema does not compile"};
  }
  std::map<std::string, std::vector<Column>> tables;
  for (const std::string& table : Tables(memory.get())) {
    tables[table] = Columns(memory.get(), table);
  }
  return tables;
}

using State = SqliteFileVerdict::State;

bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

std::string FileUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// The size of the write-ahead log's header: a log no larger holds no write.
constexpr std::uintmax_t kLogHeaderBytes = 32;

// The log beside the file holds at least one write (it may hold only stale ones): the file alone
// is not what its users read.
bool LogHoldsFrames(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file.string() + "-wal", error);
  return !error && size > kLogHeaderBytes;
}

// The file as a URI for a connection that reads only and changes nothing beside the file either.
// Without a write in a write-ahead log beside it, what its users read is the file alone, and it
// is read as immutable: SQLite then makes no journal or shared-memory file beside it (which even a
// reading connection makes for a file in WAL mode), and reads no log. (A log of its header alone,
// as a process killed just after it began the log anew leaves it, cannot be read through a
// shared-memory file opened read-only: SQLite retries it for seconds, then gives up.) With writes
// in the log (a process uses the file, or one ended without closing it) the log is read through
// the shared-memory file opened read-only: a stale index left by a crash is rebuilt in this
// process's memory, never in the file.
std::string ReadOnlyUri(const std::filesystem::path& file) {
  return FileUri(file) + (LogHoldsFrames(file) ? "?mode=ro&readonly_shm=1" : "?mode=ro&immutable=1");
}

// A private folder of the process's own, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "quellorax-check.XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, error);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

SqliteFileVerdict JudgeLayout(sqlite3* db, const SqliteFileFormat& format) {
  const std::int64_t applicationId = Pragma(db, "application_id");
  const std::int64_t version = Pragma(db, "user_version");
  const std::vector<std::string> present = Tables(db);
  if (applicationId == 0 && version == 0 && present.empty()) {
    Query objects(db, "SELECT count(*) FROM sqlite_schema");
    if (objects.Step() && objects.Int64(0) == 0) {
      return {State::kNew, {}};
    }
  }
  if (format.applicationId != 0 && applicationId != format.applicationId) {
    return {State::kForeign, "is a database of another program"};
  }
  const std::map<std::string, std::vector<Column>> expected = ExpectedTables(format);
  std::vector<std::string> missing;
  for (const auto& [table, columns] : expected) {
    if (Columns(db, table).empty()) {
      missing.push_back(table);
    }
  }
  if (missing.size() == expected.size() && format.applicationId == 0) {
    return {State::kForeign, "is a database of another program"};
  }
  if (version != format.userVersion) {
    // Another version of the program's file carries its mark, or (for a format without one)
    // all its tables; another program's file that shares a table name is no such thing.
    if (format.applicationId == 0 && !missing.empty()) {
      return {State::kForeign, "is a database of another program (version " + std::to_string(version) + ")"};
    }
    return {State::kUnknownFormat,
            "has a format this program does not know (version " + std::to_string(version) + ")"};
  }
  if (!missing.empty()) {
    return {State::kWrongLayout, "lacks the table " + missing.front()};
  }
  for (const auto& [table, columns] : expected) {
    const std::vector<Column> found = Columns(db, table);
    if (found != columns) {
      return {State::kWrongLayout,
              "has other columns in the table " + table + " (" + Describe(found) + "; expected " + Describe(columns) + ")"};
    }
  }
  return {State::kOwn, {}};
}

// What a check is asked to do.
struct Request {
  SqliteFileCheck depth;
  const SqliteCheckProgress& progress;
};

// Tells the progress of reading every page while the connection reads them: the pages SQLite
// fetched so far (its cache misses: a check reads each page about once) against the pages of the
// file, every few thousand steps of SQLite's program. The end is told when the object goes.
class PageProgress {
 public:
  PageProgress(sqlite3* db, const SqliteCheckProgress& progress) : db_(db), progress_(progress) {
    if (!progress_) {
      return;
    }
    total_ = std::max<std::int64_t>(Pragma(db, "page_count"), 1);
    firstMisses_ = Misses();
    sqlite3_progress_handler(db_, kStepsBetweenReports, &PageProgress::OnSteps, this);
  }
  ~PageProgress() {
    if (progress_) {
      sqlite3_progress_handler(db_, 0, nullptr, nullptr);
      progress_(total_, total_);
    }
  }
  PageProgress(const PageProgress&) = delete;
  PageProgress& operator=(const PageProgress&) = delete;

 private:
  static constexpr int kStepsBetweenReports = 1000;

  std::int64_t Misses() const {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
    return current;
  }
  static int OnSteps(void* self) {
    auto* progress = static_cast<PageProgress*>(self);
    // Pages read twice may take it past the count: the end is told once the check ends.
    progress->progress_(std::min(progress->Misses() - progress->firstMisses_, progress->total_ - 1), progress->total_);
    return 0;  // go on
  }

  sqlite3* db_;
  const SqliteCheckProgress& progress_;
  std::int64_t total_ = 1;
  std::int64_t firstMisses_ = 0;
};

// The pages of every table and index hold together (what reading the schema alone never sees).
bool PagesAreSound(sqlite3* db, const SqliteCheckProgress& progress) {
  const PageProgress told(db, progress);
  Query check(db, "PRAGMA quick_check");
  return check.Step() && check.Text(0) == "ok";
}

// The whole judgement reads one snapshot of the file: a process that writes it meanwhile (a new
// file's tables and version in one transaction) is seen before or after, never halfway.
SqliteFileVerdict Judge(sqlite3* db, const SqliteFileFormat& format, const Request& request) {
  Query begin(db, "BEGIN");
  begin.Step();
  SqliteFileVerdict verdict = JudgeLayout(db, format);
  if (verdict.state == State::kOwn && request.depth == SqliteFileCheck::kLayoutAndPages &&
      !PagesAreSound(db, request.progress)) {
    verdict = {State::kDamaged, "has damaged pages (PRAGMA quick_check)"};
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return verdict;
}

// `failureCode`, when given, receives SQLite's code of a failure that left the file unjudged.
SqliteFileVerdict CheckOpenedFile(const std::string& uri, const SqliteFileFormat& format, const Request& request,
                                  int* failureCode = nullptr) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    if (failureCode) {
      *failureCode = rc;
    }
    return {State::kUnreadable, std::string("cannot be opened: ") + sqlite3_errstr(rc)};
  }
  sqlite3_busy_timeout(db.get(), 10000);
  try {
    return Judge(db.get(), format, request);
  } catch (const QueryFailure& failure) {
    if (failureCode) {
      *failureCode = failure.code;
    }
    const int primary = failure.code & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      return {State::kDamaged, "is not a valid database (" + failure.message + ")"};
    }
    return {State::kUnreadable, "cannot be read (" + failure.message + ")"};
  }
}

// A log without its shared-memory file cannot be read in place without making that file: the
// file and its log are judged as copies.
SqliteFileVerdict CheckCopy(const std::filesystem::path& file, const SqliteFileFormat& format, const Request& request) {
  const ScratchFolder scratch;
  std::error_code error;
  const std::filesystem::path copy = scratch.Path() / "copy.sqlite3";
  if (scratch.Path().empty() || !std::filesystem::copy_file(file, copy, error) ||
      !std::filesystem::copy_file(file.string() + "-wal", copy.string() + "-wal", error)) {
    return {State::kUnreadable, "cannot be copied to be checked" + (error ? ": " + error.message() : std::string())};
  }
  return CheckOpenedFile(FileUri(copy) + "?mode=ro", format, request);
}

struct Reports {
  std::mutex lock;
  std::set<std::pair<std::string, std::string>> seen;
};

Reports& SeenReports() {
  static Reports reports;
  return reports;
}

// What the file system tells of the file and its log: a read outside SQLite's locking (of a file
// without a log, or of copies) sees a consistent file only when this stays the same meanwhile.
struct FileStates {
  struct One {
    bool exists = false;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    ino_t inode = 0;
    bool operator==(const One&) const = default;
  };
  One file, log, sharedMemory;
  bool operator==(const FileStates&) const = default;

  static One OfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      return {};
    }
    return {true, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, info.st_ino};
  }
  static FileStates Of(const std::string& file) {
    return {OfPath(file), OfPath(file + "-wal"), OfPath(file + "-shm")};
  }
};

// Another process that opens the file meanwhile makes its log and copies it back into the file
// (tries to the log's first check-point): a few tries find the file settled, in use, and read as
// its users read it.
constexpr int kTriesWhileWritten = 5;

SqliteFileVerdict CheckOnce(const std::filesystem::path& file, const SqliteFileFormat& format, const Request& request);

}  // namespace

SqliteFileVerdict CheckSqliteFile(const std::filesystem::path& file, const SqliteFileFormat& format,
                                  SqliteFileCheck depth, const SqliteCheckProgress& progress) {
  const Request request{depth, progress};
  for (int tried = 1;; ++tried) {
    const FileStates before = FileStates::Of(file.string());
    SqliteFileVerdict verdict = CheckOnce(file, format, request);
    // Damage seen in a file that changed while it was read may be only the change.
    if (verdict.state != SqliteFileVerdict::State::kDamaged || tried == kTriesWhileWritten ||
        FileStates::Of(file.string()) == before) {
      return verdict;
    }
  }
}

namespace {

SqliteFileVerdict CheckOnce(const std::filesystem::path& file, const SqliteFileFormat& format, const Request& request) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) {
    return {State::kNew, {}};
  }
  if (!std::filesystem::is_regular_file(file, error)) {
    return {State::kUnreadable, "is not a file"};
  }
  const bool logged = LogHoldsFrames(file);
  if (std::filesystem::file_size(file, error) == 0 && !error) {
    if (logged) {
      // Whatever opens it drops the log (SQLite does, even to read): it is left for the user.
      return {State::kEmptyWithLog, "is empty, and its write-ahead log holds writes that were never copied into it"};
    }
    return {State::kNew, {}};
  }
  if (logged && !Exists(file.string() + "-shm")) {
    return CheckCopy(file, format, request);
  }
  int failure = SQLITE_OK;
  const SqliteFileVerdict verdict = CheckOpenedFile(ReadOnlyUri(file), format, request, &failure);
  const int primary = failure & 0xFF;
  if (logged && verdict.state == State::kUnreadable && (primary == SQLITE_READONLY || primary == SQLITE_BUSY)) {
    // A reader that may not write the shared-memory file can find no snapshot to read while
    // other processes write the log: the file is in use, and is read as its users read it.
    return CheckOpenedFile(FileUri(file) + "?mode=ro", format, request);
  }
  return verdict;
}

}  // namespace

bool IsFirstReport(const std::filesystem::path& file, const std::string& problem) {
  Reports& reports = SeenReports();
  std::lock_guard guard(reports.lock);
  return reports.seen.emplace(file.string(), problem).second;
}

void ReportFileProblemOnce(const std::filesystem::path& file, const std::string& problem) {
  if (IsFirstReport(file, problem)) {
    std::fprintf(stderr, "Quellorax: %s: %s\n", file.c_str(), problem.c_str());
  }
}

}  // namespace qel
