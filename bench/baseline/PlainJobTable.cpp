/*
 * Mirrors activity records in one SQLite table of its own file, with one column per record
 * property. kColumns pairs each column name with the Job field that holds it, and that one table
 * drives the column list, the INSERT parameters, binding and Update's diff. The constructor
 * prepares one statement per Which value into statements_. Each method wraps its statement in a
 * StatementUse, so the statement is reset and its bindings cleared when the method leaves.
 * CopyFrom turns each property-database record into a Job through FromRecord and inserts it.
 * Update caches one prepared UPDATE per set of changed columns.
 */
#include "PlainJobTable.h"

#include <array>
#include <stdexcept>
#include <variant>

#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/RecordReader.h"
#include "wince/WideUtf8.h"

namespace bench {

namespace {

// IF NOT EXISTS lets an existing file keep its rows. The (local_day, start) index serves ReadDay's
// filter and order and both day lookups.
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

using Job = PlainJobTable::Job;
using Member = std::variant<std::string Job::*, std::int64_t Job::*, std::int32_t Job::*, bool Job::*>;

// The variant lets one std::visit handle string, 64-bit, 32-bit and bool fields alike.
struct Column {
  const char* name;
  Member member;
};

// The columns in the record's order: parameter i + 1 of an INSERT is column i.
const std::array<Column, CJobDatabase::kPropertyCount> kColumns = {{
    {"id", &Job::id},
    {"spare_number", &Job::spareNumber},
    {"last_modified", &Job::lastModified},
    {"title", &Job::title},
    {"comment", &Job::comment},
    {"old_work_type", &Job::oldWorkType},
    {"old_project", &Job::oldProject},
    {"old_collaboration_type", &Job::oldCollaborationType},
    {"start", &Job::start},
    {"end", &Job::end},
    {"persons", &Job::persons},
    {"flags", &Job::flags},
    {"flag1", &Job::flag1},
    {"flag2", &Job::flag2},
    {"unused", &Job::unused},
    {"flag3", &Job::flag3},
    {"spare_number2", &Job::spareNumber2},
    {"category", &Job::category},
    {"local_day", &Job::localDay},
    {"work_type", &Job::workType},
    {"project", &Job::project},
    {"collaboration_type", &Job::collaborationType},
}};

// Gives "id, spare_number, ..." in kColumns order; the first name gets no separator because the
// list is still empty. ReadDay's SELECT puts rowid first, so its result column i + 1 is
// kColumns[i].
std::string ColumnList() {
  std::string list;
  for (const Column& column : kColumns) {
    list += list.empty() ? "" : ", ";
    list += column.name;
  }
  return list;
}

// The constructor prepares one statement per enumerator below kStatementCount, in this order, so
// Prepared(kX) finds kX's statement; kStatementCount itself is only the count.
enum Which { kReadDay, kPrevious, kNext, kInsert, kDelete, kCount, kLastRow, kConvert, kStatementCount };

// The text of a numeric reference of the older format.
std::string ReferenceText(const char* number) {
  // Names a column rather than binding a value, so the CASE is evaluated for every row the UPDATE
  // visits.
  return std::string("CASE WHEN ") + number + " IN (-1, -2) THEN '' ELSE CAST(" + number + " AS TEXT) END";
}

// The empty default is never reached from the constructor, whose loop stops before
// kStatementCount.
std::string Sql(Which which) {
  switch (which) {
    case kReadDay:
      return "SELECT rowid, " + ColumnList() + " FROM jobs WHERE local_day = ?1 ORDER BY start";
    case kPrevious:
      // With no earlier day, max() is NULL and the comparison matches nothing, so the step ends
      // without a row and FirstOfPreviousDay gives nullopt.
      return "SELECT rowid, local_day FROM jobs WHERE local_day = "
             "(SELECT max(local_day) FROM jobs WHERE local_day < ?1) ORDER BY start LIMIT 1";
    case kNext:
      // The first row above ?1 in (local_day, start) order is the earliest start of the nearest
      // later day, so one ordered scan suffices.
      return "SELECT rowid, local_day FROM jobs WHERE local_day > ?1 ORDER BY local_day, start LIMIT 1";
    case kInsert: {
      std::string values;
      // Builds "?1, ?2, ..., ?22", matching Bind's parameter i + 1 for column i.
      for (size_t i = 1; i <= kColumns.size(); ++i) {
        values += (i > 1 ? ", ?" : "?") + std::to_string(i);
      }
      return "INSERT INTO jobs(" + ColumnList() + ") VALUES (" + values + ")";
    }
    case kDelete:
      return "DELETE FROM jobs WHERE rowid = ?1";
    case kCount:
      return "SELECT count(*) FROM jobs";
    case kLastRow:
      return "SELECT max(rowid) FROM jobs";
    case kConvert: {
      const std::string texts =
          "(" + ReferenceText("old_work_type") + ", " + ReferenceText("old_project") + ", " +
          ReferenceText("old_collaboration_type") + ")";
      // The IS NOT guard skips rows whose texts already match, so sqlite3_changes counts only rows
      // really rewritten. With ?1 = 0 and ?2 = 1000, rows 1 to 1000 are covered.
      return "UPDATE jobs SET (work_type, project, collaboration_type) = " + texts +
             " WHERE rowid > ?1 AND rowid <= ?2 AND (work_type, project, collaboration_type) IS NOT " + texts;
    }
    default:
      return "";
  }
}

// Joins the two 32-bit halves: high 1 and low 5 give 4294967301. The shift is done unsigned before
// the cast.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// A null text becomes the empty string, as the NOT NULL text columns need.
std::string Text(const CEPROPVAL& value) {
  return value.val.lpwstr ? qel::EncodeWideAsUtf8(value.val.lpwstr) : std::string();
}

// Copies exactly the reported byte count; a NULL column yields the empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// SQLITE_STATIC binds the string without a copy, so `job` must outlive the step; each caller steps
// before returning. Bools bind as 0 or 1.
void BindValue(sqlite3_stmt* statement, int index, const Job& job, const Member& member) {
  std::visit(
      [&](auto field) {
        const auto& value = job.*field;
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        } else {
          sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(value));
        }
      },
      member);
}

bool SameValue(const Job& a, const Job& b, const Member& member) {
  return std::visit([&](auto field) { return a.*field == b.*field; }, member);
}

// One use of a prepared statement: reset with its parameters cleared at the end.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  // Resetting lets the next use step from the start and releases any read it held. Clearing drops
  // the borrowed string pointers. Both run during unwinding too, when Fail throws mid-use.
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
  // sqlite3_finalize accepts a null statement, so a slot whose preparation failed is harmless.
  ~Statement() { sqlite3_finalize(statement); }
};

PlainJobTable::PlainJobTable(const std::filesystem::path& file) {
  // From here on every failure throws through Fail.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail("open");
  }
  // A locked database is retried for up to 10 seconds before SQLite reports it busy.
  sqlite3_busy_timeout(db_, 10000);
  Execute("PRAGMA journal_mode = WAL");
  Execute("PRAGMA synchronous = FULL");
  // The object store's connection keeps as many pages.
  Execute("PRAGMA cache_size = -32768");
  // The schema must exist before the statements below are prepared, since preparing checks the
  // table and its columns.
  Execute(kSchema);
  for (int i = 0; i < kStatementCount; ++i) {
    statements_.emplace_back();
    Prepare(statements_.back(), Sql(static_cast<Which>(i)));
  }
}

PlainJobTable::~PlainJobTable() {
  // The statements are finalised while the connection is still open.
  statements_.clear();
  updates_.clear();
  sqlite3_close_v2(db_);
}

void PlainJobTable::Fail(const char* what) {
  // `what` is a step's name or, from Execute, the SQL text itself, followed by SQLite's latest
  // message.
  throw std::runtime_error(std::string("plain table: ") + what + ": " + sqlite3_errmsg(db_));
}

void PlainJobTable::Execute(const char* sql) {
  // sqlite3_exec runs every statement in the text, which is how kSchema's CREATE TABLE and CREATE
  // INDEX run in one call.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(sql);
  }
}

PlainJobTable::Statement& PlainJobTable::Prepare(std::unique_ptr<Statement>& slot, const std::string& sql) {
  // Any statement already in the slot is finalised when it is replaced.
  slot = std::make_unique<Statement>();
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &slot->statement, nullptr) !=
      SQLITE_OK) {
    Fail("prepare");
  }
  return *slot;
}

// `which` must be a Which below kStatementCount; there is no bounds check.
PlainJobTable::Statement& PlainJobTable::Prepared(int which) { return *statements_[static_cast<size_t>(which)]; }

std::int64_t PlainJobTable::RowCount() {
  StatementUse use(Prepared(kCount).statement);
  // Answers 0 when count(*) yields no row.
  return sqlite3_step(*use) == SQLITE_ROW ? sqlite3_column_int64(*use, 0) : 0;
}

void PlainJobTable::ForgetCache() { sqlite3_db_release_memory(db_); }

bool PlainJobTable::FromRecord(const CEPROPVAL* values, WORD count, Job& job) {
  const bool current = qel::HoldsLayout(values, count, CJobDatabase::kLayout, CJobDatabase::kPropertyCount);
  // The older shape has exactly kVersion0PropertyCount values, checked against the leading entries
  // of the same layout.
  if (!current && (count != CJobDatabase::kVersion0PropertyCount ||
                   !qel::HoldsLayout(values, count, CJobDatabase::kLayout, count))) {
    return false;
  }
  // The Job is reused across records in CopyFrom, so every field is assigned, `row` included.
  job.row = 0;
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
  // Properties 19 to 21 exist only in the current shape; older records get empty texts.
  job.workType = current ? Text(values[19]) : std::string();
  job.project = current ? Text(values[20]) : std::string();
  job.collaborationType = current ? Text(values[21]) : std::string();
  return true;
}

void PlainJobTable::ForgetReferences() {
  Execute("UPDATE jobs SET work_type = '', project = '', collaboration_type = ''");
}

std::int64_t PlainJobTable::ConvertReferences(std::int64_t group) {
  Statement& convert = Prepared(kConvert);
  std::int64_t last = 0;
  {
    StatementUse use(Prepared(kLastRow).statement);
    last = sqlite3_step(*use) == SQLITE_ROW ? sqlite3_column_int64(*use, 0) : 0;
  }
  std::int64_t written = 0;
  // `group` must be above zero for the loop to advance. With last = 2500 and group = 1000, the
  // windows (0,1000], (1000,2000] and (2000,3000] make three transactions.
  for (std::int64_t after = 0; after < last; after += group) {
    // IMMEDIATE takes the write lock at BEGIN, before the UPDATE runs.
    Execute("BEGIN IMMEDIATE");
    StatementUse use(convert.statement);
    sqlite3_bind_int64(*use, 1, after);
    sqlite3_bind_int64(*use, 2, after + group);
    if (sqlite3_step(*use) != SQLITE_DONE) {
      Fail("convert");
    }
    written += sqlite3_changes(db_);
    Execute("COMMIT");
  }
  return written;
}

void PlainJobTable::Bind(Statement& statement, const Job& job) {
  for (size_t i = 0; i < kColumns.size(); ++i) {
    BindValue(statement.statement, static_cast<int>(i + 1), job, kColumns[i].member);
  }
}

std::int64_t PlainJobTable::CopyFrom(HANDLE database) {
  constexpr std::int64_t kBatch = 50000;
  // Runs in autocommit, before the batched transactions.
  Execute("DELETE FROM jobs");
  // Starts the reader at the first record.
  CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
  qel::RecordReader reader(database);
  Job job;
  std::int64_t written = 0;
  Execute("BEGIN");
  while (reader.Read()) {
    if (!FromRecord(reader.Values(), reader.Count(), job)) {
      continue;
    }
    Insert(job);
    // Only inserted rows count. 120000 of them commit at 50000, at 100000 and at the final COMMIT.
    if (++written % kBatch == 0) {
      Execute("COMMIT");
      Execute("BEGIN");
    }
  }
  Execute("COMMIT");
  return written;
}

// Column by column, as plain code reads its rows (the measured call): no table of fields between
// SQLite and the row.
std::vector<PlainJobTable::Job> PlainJobTable::ReadDay(std::int64_t localDay) {
  // Result columns sit one past kColumns because rowid is column 0.
  std::vector<Job> jobs;
  StatementUse use(Prepared(kReadDay).statement);
  sqlite3_stmt* s = *use;
  sqlite3_bind_int64(s, 1, localDay);
  while (sqlite3_step(s) == SQLITE_ROW) {
    Job& job = jobs.emplace_back();
    job.row = sqlite3_column_int64(s, 0);
    job.id = ColumnText(s, 1);
    job.spareNumber = sqlite3_column_int(s, 2);
    job.lastModified = sqlite3_column_int64(s, 3);
    job.title = ColumnText(s, 4);
    job.comment = ColumnText(s, 5);
    job.oldWorkType = sqlite3_column_int(s, 6);
    job.oldProject = sqlite3_column_int(s, 7);
    job.oldCollaborationType = sqlite3_column_int(s, 8);
    job.start = sqlite3_column_int64(s, 9);
    job.end = sqlite3_column_int64(s, 10);
    job.persons = ColumnText(s, 11);
    job.flags = ColumnText(s, 12);
    job.flag1 = sqlite3_column_int(s, 13) != 0;
    job.flag2 = sqlite3_column_int(s, 14) != 0;
    job.unused = sqlite3_column_int(s, 15) != 0;
    job.flag3 = sqlite3_column_int(s, 16) != 0;
    job.spareNumber2 = sqlite3_column_int(s, 17);
    job.category = ColumnText(s, 18);
    job.localDay = sqlite3_column_int64(s, 19);
    job.workType = ColumnText(s, 20);
    job.project = ColumnText(s, 21);
    job.collaborationType = ColumnText(s, 22);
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
  // Created before Bind, so the bindings are cleared even when the step fails and Fail throws.
  StatementUse use(Prepared(kInsert).statement);
  Bind(Prepared(kInsert), job);
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("insert");
  }
  return sqlite3_last_insert_rowid(db_);
}

bool PlainJobTable::Update(const Job& stored, const Job& changed) {
  // One bit per kColumns index; the 22 columns fit in 32 bits.
  std::uint32_t columns = 0;
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (!SameValue(stored, changed, kColumns[i].member)) {
      columns |= 1u << i;
    }
  }
  // Nothing differs, so this answers true without touching the database, even if no row has that
  // id.
  if (columns == 0) {
    return true;
  }
  // Suppose title (index 3) and end (index 9) differ: the mask is 8 | 512 = 520 and the SQL is
  // "UPDATE jobs SET title = ?5, end = ?11 WHERE rowid = ?1".
  std::unique_ptr<Statement>& update = updates_[columns];
  if (!update) {
    std::string sets;
    for (size_t i = 0; i < kColumns.size(); ++i) {
      if (columns & (1u << i)) {
        // Parameter i + 2 is kept whatever the set, so the binding loop below needs no
        // renumbering.
        sets += std::string(sets.empty() ? "" : ", ") + kColumns[i].name + " = ?" + std::to_string(i + 2);
      }
    }
    Prepare(update, "UPDATE jobs SET " + sets + " WHERE rowid = ?1");
  }
  StatementUse use(update->statement);
  sqlite3_bind_int64(*use, 1, stored.row);
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (columns & (1u << i)) {
      BindValue(*use, static_cast<int>(i + 2), changed, kColumns[i].member);
    }
  }
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("update");
  }
  // A change count of zero means no row had that id.
  return sqlite3_changes(db_) > 0;
}

// Counts rows written by every INSERT, UPDATE and DELETE on this connection, including CopyFrom's
// emptying and the conversions.
std::int64_t PlainJobTable::RowsWritten() const { return sqlite3_total_changes64(db_); }

void PlainJobTable::Delete(std::int64_t row) {
  StatementUse use(Prepared(kDelete).statement);
  sqlite3_bind_int64(*use, 1, row);
  // Deleting a row id that does not exist still succeeds.
  if (sqlite3_step(*use) != SQLITE_DONE) {
    Fail("delete");
  }
}

}  // namespace bench
