#include "wince/ObjectStoreConnection.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <utility>

#include "wince/DataFolder.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/ProcessId.h"
#include "wince/SoundFileMark.h"
#include "wince/SqliteFileCheck.h"
#include "wince/SqliteFileCreation.h"
#include "wince/WriteFailures.h"

namespace qel {

namespace {

// "QELO": marks the file as an object store of this program.
constexpr std::int64_t kApplicationId = 0x51454C4F;
constexpr std::int64_t kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
// Pages of the log after which a commit copies it back into the file: SQLite's default, and 16
// times as many (64 MiB) for bulk writes, whose copies, each flushed to the disk, cost more the
// more often they are made.
constexpr int kCheckpointPages = 1000;
// Room for the pages of many days' records and their index (32 MiB).
constexpr const char* kCacheSize = "PRAGMA cache_size=-32768";
// Room while every record of a database is read once: what a page of records and the index path
// to it need, with room to spare.
constexpr const char* kOnePassCacheSize = "PRAGMA cache_size=-1024";
constexpr int kBulkCheckpointPages = 16 * kCheckpointPages;
// The first CEOID given out; 0 never is one.
constexpr std::int64_t kFirstOid = 0x10001;
constexpr std::int64_t kLastOid = 0xFFFFFFFF;

// Every database has at least one sort order row (position 0); a database created without sort
// orders gets an empty key there, so its records keep the order in which they were added. Each
// sort order's key of a record is kept in the record's column k<position>, with a partial index
// (db, key) whose implicit last column, the oid, orders records of one key.
constexpr const char* kSchema = R"sql(
CREATE TABLE store(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  next_oid INTEGER NOT NULL
);
CREATE TABLE databases(
  oid INTEGER PRIMARY KEY,
  name BLOB NOT NULL,
  name_key BLOB NOT NULL UNIQUE,
  type INTEGER NOT NULL,
  db_flags INTEGER NOT NULL,
  sort_count INTEGER NOT NULL,
  record_count INTEGER NOT NULL DEFAULT 0,
  size INTEGER NOT NULL DEFAULT 0,
  modified INTEGER NOT NULL
);
CREATE INDEX databases_type ON databases(type);
CREATE TABLE sort_orders(
  db INTEGER NOT NULL,
  position INTEGER NOT NULL,
  version INTEGER NOT NULL,
  key_flags INTEGER NOT NULL,
  prop_count INTEGER NOT NULL,
  prop1 INTEGER NOT NULL, flags1 INTEGER NOT NULL,
  prop2 INTEGER NOT NULL, flags2 INTEGER NOT NULL,
  prop3 INTEGER NOT NULL, flags3 INTEGER NOT NULL,
  PRIMARY KEY(db, position)
) WITHOUT ROWID;
CREATE TABLE records(
  oid INTEGER PRIMARY KEY,
  db INTEGER NOT NULL,
  props BLOB NOT NULL,
  k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB
);
CREATE INDEX records_k0 ON records(db, k0) WHERE k0 IS NOT NULL;
CREATE INDEX records_k1 ON records(db, k1) WHERE k1 IS NOT NULL;
CREATE INDEX records_k2 ON records(db, k2) WHERE k2 IS NOT NULL;
CREATE INDEX records_k3 ON records(db, k3) WHERE k3 IS NOT NULL;
)sql";

// What a new store holds: its tables, its first free oid and its marks.
std::string NewStoreContent() {
  return std::string(kSchema) + "INSERT INTO store(id, next_oid) VALUES (1, " + std::to_string(kFirstOid) +
         ");PRAGMA application_id=" + std::to_string(kApplicationId) +
         ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
}

struct LogSink {
  std::mutex lock;
  std::function<void(const std::string&)> sink;
};

LogSink& Sink() {
  static LogSink sink;
  return sink;
}

struct ConnectionCache {
  std::mutex lock;
  pid_t pid = 0;
  std::string folder;
  std::shared_ptr<ObjectStoreConnection> connection;
};

ConnectionCache& Cache() {
  static ConnectionCache cache;
  return cache;
}

}  // namespace

void SetObjectStoreLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard guard(Sink().lock);
  Sink().sink = std::move(sink);
}

void LogObjectStoreProblem(const std::string& message) {
  std::lock_guard guard(Sink().lock);
  if (Sink().sink) {
    Sink().sink(message);
  } else {
    std::fprintf(stderr, "Quellorax object store: %s\n", message.c_str());
  }
}

std::shared_ptr<ObjectStoreConnection> ObjectStoreConnection::ForDataFolder() {
  const std::filesystem::path folder = DataFolder();
  if (folder.empty()) {
    throw StoreFailure{ERROR_PATH_NOT_FOUND};
  }
  ConnectionCache& cache = Cache();
  std::lock_guard guard(cache.lock);
  if (cache.connection && cache.pid == ThisProcessId() && cache.folder == folder.string()) {
    return cache.connection;
  }
  // The store of another folder (or of the parent process) is let go; handles still open on it
  // keep it alive.
  cache.connection.reset();
  std::shared_ptr<ObjectStoreConnection> connection(new ObjectStoreConnection(folder / kFileName));
  connection->Open();
  cache.pid = ThisProcessId();
  cache.folder = folder.string();
  cache.connection = connection;
  return connection;
}

ObjectStoreConnection::ObjectStoreConnection(std::filesystem::path file)
    : file_(std::move(file)), pid_(ThisProcessId()) {}

ObjectStoreConnection::~ObjectStoreConnection() {
  if (!BelongsToThisProcess()) {
    // A forked child must not close what its parent still uses: closing could check-point or
    // remove the parent's write-ahead log.
    for (auto& [sql, statement] : statements_) {
      statement->Abandon();
    }
    db_.release();
    return;
  }
  if (damaged_) {
    SoundFileMark::Remove(file_);
  } else if (!markAtOpen_.empty()) {
    RenewSoundMark();
  }
  statementsByAddress_.clear();
  statements_.clear();
  db_.reset();  // the last connection to the file copies the log back into it
}

void ObjectStoreConnection::RenewSoundMark() {
  // The file is marked as it stands once its log is copied into it and emptied, under the store's
  // write lock, so that no other process commits between the look and the mark; the close after
  // it changes nothing in the file. Only what this connection wrote itself went through the
  // checks: once another connection committed since the open (the data version moved), the mark
  // is left as it is, and no longer holds for the file.
  if (sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    return;  // another connection reads the log: the file alone is not the store
  }
  try {
    Execute("BEGIN IMMEDIATE");
    if (OtherCommits() == commitsAtOpen_) {
      SoundFileMark::Renew(file_, markAtOpen_);
    }
    Execute("ROLLBACK");
  } catch (const StoreSqliteFailure&) {
    // Busy or failing: not marked, and the next start reads every page.
  }
}

bool ObjectStoreConnection::BelongsToThisProcess() const { return pid_ == ThisProcessId(); }

SqliteFileFormat ObjectStoreConnection::FileFormat() { return {kSchema, kApplicationId, kSchemaVersion}; }

void ObjectStoreConnection::Refuse(DWORD code, const std::string& why) {
  // Every call of the program opens the store again: the reason is told once.
  if (IsFirstReport(file_, why)) {
    LogObjectStoreProblem(file_.string() + ": " + why + "; the store is not used and left as it is");
  }
  throw StoreFailure{code};
}

void ObjectStoreConnection::Execute(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw StoreSqliteFailure{rc, message};
  }
}

void ObjectStoreConnection::Open() {
  // Judged through a read-only connection first: a file that is not a store of this program is
  // never written, not even switched to the write-ahead log.
  const SqliteFileVerdict verdict = CheckSqliteFile(file_, FileFormat());
  if (verdict.state == SqliteFileVerdict::State::kUnreadable) {
    Refuse(ERROR_CANTOPEN, verdict.detail);
  }
  if (!verdict.Usable()) {
    Refuse(ERROR_BADDB, verdict.detail);
  }
  // A new store is made whole beside its place, then appears at once: another process never
  // finds it without its tables.
  try {
    if (const int error = MakeSqliteFileWhole(file_, BuildNewFile); error != 0) {
      Refuse(error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_CANTOPEN,
             std::string("cannot be created: ") + std::strerror(error));
    }
  } catch (const StoreSqliteFailure& failure) {
    Refuse((failure.sqliteCode & 0xFF) == SQLITE_FULL ? ERROR_DISK_FULL : ERROR_CANTOPEN,
           "cannot be created (" + failure.message + ")");
  }
  sqlite3* raw = nullptr;
  // Every call on the connection holds mutex_: SQLite's own locking of it would be a second one.
  const int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    Refuse(ERROR_CANTOPEN, std::string("cannot be opened: ") + sqlite3_errstr(rc));
  }
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
  try {
    const bool empty = IsEmpty();
    UseWriteAheadLog();
    Execute("PRAGMA synchronous=FULL");
    Execute(kCacheSize);
    if (empty) {
      CreateSchema();
    }
    // Whether the file is as it was last known sound is looked at after the first count of other
    // connections' commits: one that committed before it left the file or its log changed.
    commitsAtOpen_ = OtherCommits();
    markAtOpen_ = SoundFileMark::Holding(file_);
  } catch (const StoreSqliteFailure& failure) {
    const int primary = failure.sqliteCode & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      Refuse(ERROR_BADDB, "is not a valid database (" + failure.message + ")");
    }
    Refuse(primary == SQLITE_BUSY ? ERROR_TIMEOUT : ERROR_CANTOPEN,
           "cannot be read (" + failure.message + ")");
  }
}

void ObjectStoreConnection::BuildNewFile(const std::filesystem::path& building) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(building.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, Closer> db(raw);
  auto run = [&db](const std::string& sql) {
    char* error = nullptr;
    const int result = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errstr(result);
      sqlite3_free(error);
      throw StoreSqliteFailure{result, message};
    }
  };
  if (rc != SQLITE_OK) {
    throw StoreSqliteFailure{rc, sqlite3_errstr(rc)};
  }
  // Nobody else sees the file yet: no journal while it is built; the write-ahead log it is used
  // with is marked in it last.
  run("PRAGMA journal_mode=OFF");
  run("PRAGMA synchronous=FULL");
  run("BEGIN;" + NewStoreContent() + "COMMIT;");
  run("PRAGMA journal_mode=WAL");
}

void ObjectStoreConnection::UseWriteAheadLog() {
  StoreStatement journal(db_.get(), "PRAGMA journal_mode=WAL");
  if (!journal.Step() || journal.Blob(0) != "wal") {
    Refuse(ERROR_CANTOPEN, "cannot use a write-ahead log");
  }
}

bool ObjectStoreConnection::IsEmpty() {
  StoreStatement objects(db_.get(), "SELECT count(*) FROM sqlite_schema");
  objects.Step();
  return objects.Int64(0) == 0;
}

void ObjectStoreConnection::CreateSchema() {
  StoreTransaction transaction(*this, StoreTransaction::Kind::kWrite);
  // Another process may have created it between the check and the write lock.
  if (!IsEmpty()) {
    return;
  }
  Execute(NewStoreContent().c_str());
  transaction.Commit();
}

void ObjectStoreConnection::CheckUsable() const {
  if (damaged_) {
    // Told at every call it refuses: a change refused so is told as not stored.
    ReportWriteFailure(file_, ERROR_BADDB);
    throw StoreFailure{ERROR_BADDB};
  }
}

StoreStatement& ObjectStoreConnection::Statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    found = statements_.emplace(sql, std::make_unique<StoreStatement>(db_.get(), sql)).first;
  }
  return *found->second;
}

StoreStatement& ObjectStoreConnection::Statement(const char* sql) {
  auto found = statementsByAddress_.find(sql);
  if (found == statementsByAddress_.end()) {
    found = statementsByAddress_.emplace(sql, &Statement(std::string(sql))).first;
  }
  return *found->second;
}

DWORD ObjectStoreConnection::ErrorFor(const StoreSqliteFailure& failure, bool writing) {
  const bool damageMet = !damaged_;
  const DWORD code = DeviceErrorFor(failure, writing);
  if (writing) {
    ObjectStoreTransaction::NoteRefusedWrite(code);
  }
  // Damage met while reading is told as well: from now on nothing can be stored in the file.
  if (writing || (damageMet && damaged_)) {
    ReportWriteFailure(file_, code);
  }
  return code;
}

DWORD ObjectStoreConnection::DeviceErrorFor(const StoreSqliteFailure& failure, bool writing) {
  switch (failure.sqliteCode & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      if (!damaged_) {
        damaged_ = true;
        // At once: a process that ends without closing must not leave the file marked sound.
        SoundFileMark::Remove(file_);
        LogObjectStoreProblem(file_.string() + ": the file is damaged (" + failure.message +
                              "); it is no longer used and left as it is");
      }
      return ERROR_BADDB;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
      return ERROR_INVALID_PARAMETER;
    default:
      break;
  }
  LogObjectStoreProblem(file_.string() + ": " + failure.message);
  switch (failure.sqliteCode & 0xFF) {
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_IOERR:
      return writing ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_TIMEOUT;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    default:
      return ERROR_INTERNAL_ERROR;
  }
}

ObjectStoreConnection::OnePassRead::OnePassRead(ObjectStoreConnection& connection) {
  if (!connection.InTransaction() &&
      sqlite3_exec(connection.db_.get(), kOnePassCacheSize, nullptr, nullptr, nullptr) == SQLITE_OK) {
    db_ = connection.db_.get();
  }
}

ObjectStoreConnection::OnePassRead::~OnePassRead() {
  if (db_) {
    sqlite3_exec(db_, kCacheSize, nullptr, nullptr, nullptr);
  }
}

void ObjectStoreConnection::SetBulkWrites(bool on) {
  Execute(on ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
  sqlite3_wal_autocheckpoint(db_.get(), on ? kBulkCheckpointPages : kCheckpointPages);
}

void ObjectStoreConnection::SyncLog() {
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
      !log->pMethods) {
    return;  // no log open: nothing was written through it
  }
  if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_FULL); rc != SQLITE_OK) {
    throw StoreSqliteFailure{rc, "the write-ahead log could not be flushed to the disk"};
  }
}

std::int64_t ObjectStoreConnection::OtherCommits() {
  StoreStatementRun run(Statement("PRAGMA data_version"));
  return run->Step() ? run->Int64(0) : 0;
}

StoreVersion ObjectStoreConnection::CurrentVersion() {
  StoreVersion version;
  version.localWrites = localWrites_;
  if (!walIndex_) {
    // The WAL index is region 0 of the -shm file, mapped by SQLite once it uses the WAL; ask its
    // file for that mapping (the public VFS call), never map or lock the file ourselves.
    sqlite3_file* file = nullptr;
    volatile void* region = nullptr;
    if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods && file->pMethods->iVersion >= 2 && file->pMethods->xShmMap &&
        file->pMethods->xShmMap(file, 0, 32768, 0, &region) == SQLITE_OK) {
      walIndex_ = static_cast<const volatile unsigned char*>(region);
    }
    if (!walIndex_) {
      return version;
    }
  }
  // The header is kept twice, the second copy written first; equal copies are a whole header
  // (the way SQLite's own readers check it). isInit (byte 12) marks a valid one.
  // Read a word at a time (the mapping is page-aligned).
  constexpr size_t kWords = 48 / sizeof(std::uint64_t);
  const auto* words = reinterpret_cast<const volatile std::uint64_t*>(walIndex_);
  std::array<std::uint64_t, kWords> first{};
  std::array<std::uint64_t, kWords> second{};
  for (size_t i = 0; i < kWords; ++i) {
    first[i] = words[i];
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (size_t i = 0; i < kWords; ++i) {
    second[i] = words[kWords + i];
  }
  std::memcpy(version.logHeader.data(), first.data(), sizeof first);
  version.known = first == second && version.logHeader[12] != 0;
  return version;
}

// Above every database and record there is, and above every one there was (the store row keeps
// that mark past deleted ones): nothing to write until the new one is written.
const char* const ObjectStoreConnection::kNewOid =
    "max(ifnull((SELECT next_oid FROM store WHERE id = 1), 0), ifnull((SELECT max(oid) FROM records), 0) + 1, "
    "ifnull((SELECT max(oid) FROM databases), 0) + 1)";

namespace {

DWORD CheckedOid(std::int64_t oid) {
  if (oid < kFirstOid || oid > kLastOid) {
    throw StoreFailure{oid > kLastOid ? static_cast<DWORD>(ERROR_DISK_FULL)
                                      : static_cast<DWORD>(ERROR_BADDB)};
  }
  return static_cast<DWORD>(oid);
}

}  // namespace

DWORD ObjectStoreConnection::AllocateOid() {
  StoreStatementRun next(Statement(std::string("SELECT ") + kNewOid));
  if (!next->Step()) {
    throw StoreFailure{ERROR_BADDB};
  }
  return CheckedOid(next->Int64(0));
}

DWORD ObjectStoreConnection::InsertedOid() { return CheckedOid(sqlite3_last_insert_rowid(db_.get())); }

void ObjectStoreConnection::RetireOid(DWORD oid) {
  StoreStatementRun mark(Statement("UPDATE store SET next_oid = ?1 + 1 WHERE id = 1 AND next_oid <= ?1"));
  mark->Bind(1, oid);
  mark->Run();
}

StoreTransaction::StoreTransaction(ObjectStoreConnection& connection, Kind kind)
    : connection_(connection), nested_(connection.InTransaction()), writes_(kind == Kind::kWrite) {
  if (writes_) {
    connection_.NoteWrite();
    if (!nested_ && ObjectStoreTransaction::JoinWrite(connection_)) {
      nested_ = true;
    }
  }
  const char* begin = nested_ ? "SAVEPOINT store_step"
                              : (kind == Kind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  StoreStatementRun run(connection_.Statement(begin));
  run->Run();
}

void StoreTransaction::Commit() {
  if (writes_ && !nested_) {
    InjectStoreWriteFault(StoreWriteStep::kCommit);
  }
  StoreStatementRun run(connection_.Statement(nested_ ? "RELEASE store_step" : "COMMIT"));
  run->Run();
  open_ = false;
}

StoreTransaction::~StoreTransaction() {
  if (!open_) {
    return;
  }
  if (writes_) {
    // What was read meanwhile may hold rows that are now taken back.
    connection_.NoteWrite();
  }
  try {
    if (nested_) {
      StoreStatementRun back(connection_.Statement("ROLLBACK TO store_step"));
      back->Run();
      StoreStatementRun release(connection_.Statement("RELEASE store_step"));
      release->Run();
    } else {
      StoreStatementRun back(connection_.Statement("ROLLBACK"));
      back->Run();
    }
  } catch (...) {
    // SQLite ends a transaction it cannot roll back itself; nothing of it is committed.
  }
}

}  // namespace qel
