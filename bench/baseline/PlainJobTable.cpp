#include "PlainJobTable.h"

#include <stdexcept>

#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/RecordReader.h"

namespace bench {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS jobs(
  id TEXT NOT NULL,
  spare_number INTEGER NOT NULL,
  last_modified INTEGER NOT NULL,
  title TEXT NOT NULL,
  comment TEXT NOT NULL,
  old_work_type INTEGER NOT NULL,
  old_project INTEGER NOT NULL,
  old_collaboration_type INTEGER NOT NULL,
  start INTEGER NOT NULL,
  end INTEGER NOT NULL,
  persons TEXT NOT NULL,
  flags TEXT NOT NULL,
  flag1 INTEGER NOT NULL,
  flag2 INTEGER NOT NULL,
  unused INTEGER NOT NULL,
  flag3 INTEGER NOT NULL,
  spare_number2 INTEGER NOT NULL,
  category TEXT NOT NULL,
  local_day INTEGER NOT NULL,
  work_type TEXT NOT NULL,
  project TEXT NOT NULL,
  collaboration_type TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS jobs_day_start ON jobs(local_day, start);
)sql";

constexpr const char* kColumns =
    "id, spare_number, last_modified, title, comment, old_work_type, old_project, old_collaboration_type, "
    "start, end, persons, flags, flag1, flag2, unused, flag3, spare_number2, category, local_day, work_type, "
    "project, collaboration_type";

enum Which { kReadDay, kPrevious, kNext, kInsert, kUpdate, kDelete, kCount, kStatementCount };

std::string Sql(Which which) {
  const std::string columns = kColumns;
  switch (which) {
    case kReadDay:
      return "SELECT " + columns + " FROM jobs WHERE local_day = ?1 ORDER BY start";
    case kPrevious:
      return "SELECT rowid, local_day FROM jobs WHERE local_day = "
             "(SELECT max(local_day) FROM jobs WHERE local_day < ?1) ORDER BY start LIMIT 1";
    case kNext:
      return "SELECT rowid, local_day FROM jobs WHERE local_day > ?1 ORDER BY local_day, start LIMIT 1";
    case kInsert:
      return "INSERT INTO jobs(" + columns +
             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
             "?20, ?21, ?22)";
    case kUpdate:
      return "UPDATE jobs SET spare_number = ?2, last_modified = ?3, title = ?4, comment = ?5, old_work_type = ?6, "
             "old_project = ?7, old_collaboration_type = ?8, start = ?9, end = ?10, persons = ?11, flags = ?12, "
             "flag1 = ?13, flag2 = ?14, unused = ?15, flag3 = ?16, spare_number2 = ?17, category = ?18, "
             "work_type = ?20, project = ?21, collaboration_type = ?22 WHERE local_day = ?19 AND id = ?1";
    case kDelete:
      return "DELETE FROM jobs WHERE local_day = ?1 AND id = ?2";
    case kCount:
      return "SELECT count(*) FROM jobs";
    default:
      return "";
  }
}

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

std::u16string Text(const CEPROPVAL& value) { return value.val.lpwstr ? value.val.lpwstr : u""; }

std::u16string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  const int bytes = sqlite3_column_bytes16(statement, column);
  return text ? std::u16string(text, static_cast<size_t>(bytes) / 2) : std::u16string();
}

// One use of a prepared statement: reset with its parameters cleared at the end.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* operator*() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

}  // namespace

// A prepared statement, finalised with the table.
struct PlainJobTable::Statement {
  sqlite3_stmt* statement = nullptr;
  ~Statement() { sqlite3_finalize(statement); }
};

PlainJobTable::PlainJobTable(const std::filesystem::path& file) {
  // Texts are kept in UTF-16, as the records hold them: no conversion on either side.
  const bool exists = std::filesystem::exists(file);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail("open");
  }
  sqlite3_busy_timeout(db_, 10000);
  if (!exists) {
    Execute("PRAGMA encoding = 'UTF-16le'");
  }
  Execute("PRAGMA journal_mode = WAL");
  Execute("PRAGMA synchronous = FULL");
  // The object store's connection keeps as many pages.
  Execute("PRAGMA cache_size = -32768");
  Execute(kSchema);
  for (int i = 0; i < kStatementCount; ++i) {
    auto statement = std::make_unique<Statement>();
    const std::string sql = Sql(static_cast<Which>(i));
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement->statement, nullptr) !=
        SQLITE_OK) {
      Fail("prepare");
    }
    statements_.push_back(std::move(statement));
  }
}

PlainJobTable::~PlainJobTable() {
  statements_.clear();
  sqlite3_close_v2(db_);
}

void PlainJobTable::Fail(const char* what) {
  throw std::runtime_error(std::string("plain table: ") + what + ": " + sqlite3_errmsg(db_));
}

void PlainJobTable::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(sql);
  }
}

PlainJobTable::Statement& PlainJobTable::Prepared(int which) { return *statements_[static_cast<size_t>(which)]; }

std::int64_t PlainJobTable::RowCount() {
  StatementUse use(Prepared(kCount).statement);
  return sqlite3_step(*use) == SQLITE_ROW ? sqlite3_column_int64(*use, 0) : 0;
}

bool PlainJobTable::FromRecord(const CEPROPVAL* values, WORD count, Job& job) {
  if (!qel::HoldsLayout(values, count, CJobDatabase::kLayout, CJobDatabase::kPropertyCount)) {
    return false;
  }
  job.id = Text(values[0]);
  job.spareNumber = values[1].val.lVal;
  job.lastModified = Ticks(values[2].val.filetime);
  job.title = Text(values[3]);
  job.comment = Text(values[4]);
  job.oldWorkType = values[5].val.lVal;
  job.oldProject = values[6].val.lVal;
  job.oldCollaborationType = values[7].val.lVal;
  job.start = Ticks(values[8].val.filetime);
  job.end = Ticks(values[9].val.filetime);
  job.persons = Text(values[10]);
  job.flags = Text(values[11]);
  job.flag1 = values[12].val.boolVal != 0;
  job.flag2 = values[13].val.boolVal != 0;
  job.unused = values[14].val.boolVal != 0;
  job.flag3 = values[15].val.boolVal != 0;
  job.spareNumber2 = values[16].val.lVal;
  job.category = Text(values[17]);
  job.localDay = Ticks(values[18].val.filetime);
  job.workType = Text(values[19]);
  job.project = Text(values[20]);
  job.collaborationType = Text(values[21]);
  return true;
}

// Field by field, as plain code binds and reads its columns (the measured calls): no table of
// fields between the row and SQLite.
void PlainJobTable::Bind(Statement& statement, const Job& job) {
  sqlite3_stmt* s = statement.statement;
  auto text = [&](int index, const std::u16string& value) {
    sqlite3_bind_text16(s, index, value.data(), static_cast<int>(value.size() * 2), SQLITE_STATIC);
  };
  text(1, job.id);
  sqlite3_bind_int(s, 2, job.spareNumber);
  sqlite3_bind_int64(s, 3, job.lastModified);
  text(4, job.title);
  text(5, job.comment);
  sqlite3_bind_int(s, 6, job.oldWorkType);
  sqlite3_bind_int(s, 7, job.oldProject);
  sqlite3_bind_int(s, 8, job.oldCollaborationType);
  sqlite3_bind_int64(s, 9, job.start);
  sqlite3_bind_int64(s, 10, job.end);
  text(11, job.persons);
  text(12, job.flags);
  sqlite3_bind_int(s, 13, job.flag1);
  sqlite3_bind_int(s, 14, job.flag2);
  sqlite3_bind_int(s, 15, job.unused);
  sqlite3_bind_int(s, 16, job.flag3);
  sqlite3_bind_int(s, 17, job.spareNumber2);
  text(18, job.category);
  sqlite3_bind_int64(s, 19, job.localDay);
  text(20, job.workType);
  text(21, job.project);
  text(22, job.collaborationType);
}

std::int64_t PlainJobTable::CopyFrom(HANDLE database) {
  constexpr std::int64_t kBatch = 50000;
  Execute("DELETE FROM jobs");
  CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
  qel::RecordReader reader(database);
  Job job;
  std::int64_t written = 0;
  Execute("BEGIN");
  while (reader.Read()) {
    if (!FromRecord(reader.Values(), reader.Count(), job)) {
      continue;
    }
    StatementUse use(Prepared(kInsert).statement);
    Bind(Prepared(kInsert), job);
    if (sqlite3_step(*use) != SQLITE_DONE) {
      Fail("insert");
    }
    if (++written % kBatch == 0) {
      Execute("COMMIT");
      Execute("BEGIN");
    }
  }
  Execute("COMMIT");
  return written;
}

std::vector<PlainJobTable::Job> PlainJobTable::ReadDay(std::int64_t localDay) {
  std::vector<Job> jobs;
  StatementUse use(Prepared(kReadDay).statement);
  sqlite3_stmt* s = *use;
  sqlite3_bind_int64(s, 1, localDay);
  while (sqlite3_step(s) == SQLITE_ROW) {
    Job& job = jobs.emplace_back();
    job.id = ColumnText(s, 0);
    job.spareNumber = sqlite3_column_int(s, 1);
    job.lastModified = sqlite3_column_int64(s, 2);
    job.title = ColumnText(s, 3);
    job.comment = ColumnText(s, 4);
    job.oldWorkType = sqlite3_column_int(s, 5);
    job.oldProject = sqlite3_column_int(s, 6);
    job.oldCollaborationType = sqlite3_column_int(s, 7);
    job.start = sqlite3_column_int64(s, 8);
    job.end = sqlite3_column_int64(s, 9);
    job.persons = ColumnText(s, 10);
    job.flags = ColumnText(s, 11);
    job.flag1 = sqlite3_column_int(s, 12) != 0;
    job.flag2 = sqlite3_column_int(s, 13) != 0;
    job.unused = sqlite3_column_int(s, 14) != 0;
    job.flag3 = sqlite3_column_int(s, 15) != 0;
    job.spareNumber2 = sqlite3_column_int(s, 16);
    job.category = ColumnText(s, 17);
    job.localDay = sqlite3_column_int64(s, 18);
    job.workType = ColumnText(s, 19);
    job.project = ColumnText(s, 20);
    job.collaborationType = ColumnText(s, 21);
  }
  return jobs;
}

std::optional<PlainJobTable::DayStart> PlainJobTable::FirstOfPreviousDay(std::int64_t localDay) {
  StatementUse use(Prepared(kPrevious).statement);
  sqlite3_bind_int64(*use, 1, localDay);
  if (sqlite3_step(*use) != SQLITE_ROW) {
    return std::nullopt;
  }
  return DayStart{sqlite3_column_int64(*use, 0), sqlite3_column_int64(*use, 1)};
}

std::optional<PlainJobTable::DayStart> PlainJobTable::FirstOfNextDay(std::int64_t localDay) {
  StatementUse use(Prepared(kNext).statement);
  sqlite3_bind_int64(*use, 1, localDay);
  if (sqlite3_step(*use) != SQLITE_ROW) {
    return std::nullopt;
  }
  return DayStart{sqlite3_column_int64(*use, 0), sqlite3_column_int64(*use, 1)};
}

std::int64_t PlainJobTable::Insert(const Job& job) {
  StatementUse use(Prepared(kInsert).statement);
  Bind(Prepared(kInsert), job);
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("insert");
  }
  return sqlite3_last_insert_rowid(db_);
}

bool PlainJobTable::Update(const Job& job) {
  StatementUse use(Prepared(kUpdate).statement);
  Bind(Prepared(kUpdate), job);
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("update");
  }
  return sqlite3_changes(db_) > 0;
}

void PlainJobTable::Delete(std::int64_t localDay, const std::u16string& id) {
  StatementUse use(Prepared(kDelete).statement);
  sqlite3_bind_int64(*use, 1, localDay);
  sqlite3_bind_text16(*use, 2, id.data(), static_cast<int>(id.size() * 2), SQLITE_STATIC);
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("delete");
  }
}

}  // namespace bench
