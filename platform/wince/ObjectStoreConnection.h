#pragma once
// The connection of this process to the object store of the data folder: the SQLite file
// objectstore.sqlite3, checked when opened, in WAL mode with synchronous=FULL and a busy timeout
// (other processes share it). A file that is not an object store, or is damaged, is refused and
// never written to. Statements are prepared once per connection and reused.

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

#include "wince/SqliteFileCheck.h"
#include "wince/StoreStatement.h"
#include "wince/WinCETypes.h"

namespace qel {

// A fingerprint of what the store holds: equal fingerprints, taken at two moments, mean that no
// process committed a change in between, nor did this connection write. An unknown fingerprint
// equals nothing.
struct StoreVersion {
  bool known = false;
  std::array<unsigned char, 48> logHeader{};  // the WAL index header, changed by every commit
  std::uint64_t localWrites = 0;

  bool operator==(const StoreVersion& other) const {
    return known && other.known && localWrites == other.localWrites && logHeader == other.logHeader;
  }
};

// Where the object store's problems (a refused or damaged file, a failing disk) are reported;
// standard error unless a sink is set. An empty function restores standard error.
void SetObjectStoreLogSink(std::function<void(const std::string&)> sink);
void LogObjectStoreProblem(const std::string& message);

class ObjectStoreConnection : public std::enable_shared_from_this<ObjectStoreConnection> {
 public:
  static constexpr const char* kFileName = "objectstore.sqlite3";
  // What the file must be to be opened (checked before anything is written to it).
  static SqliteFileFormat FileFormat();

  // The connection to the store of the current data folder; a new one when the folder changed
  // or the process is a forked child. Throws StoreFailure (ERROR_BADDB, ERROR_CANTOPEN...).
  static std::shared_ptr<ObjectStoreConnection> ForDataFolder();

  ~ObjectStoreConnection();
  ObjectStoreConnection(const ObjectStoreConnection&) = delete;
  ObjectStoreConnection& operator=(const ObjectStoreConnection&) = delete;

  // Held for the whole of every call on this connection.
  std::mutex& Mutex() { return mutex_; }

  // True in the process that opened the connection (a forked child must open its own).
  bool BelongsToThisProcess() const;

  // Throws StoreFailure(ERROR_BADDB) once the file was found damaged, and reports that refusal
  // (ReportWriteFailure).
  void CheckUsable() const;

  // The statement for `sql`, prepared on first use.
  StoreStatement& Statement(const std::string& sql);
  // The same for a text that stays in place (a literal): found again by its address.
  StoreStatement& Statement(const char* sql);

  // The device's error code for a failure of SQLite; a damaged file is logged once and refuses
  // every later call. A write refused by the file system is reported (ReportWriteFailure), and
  // so is damage met while reading (ERROR_BADDB).
  DWORD ErrorFor(const StoreSqliteFailure& failure, bool writing);

  // A new CEOID, unique in the store (databases and records share them) and above every one
  // given out before: taken once a database or record is written with it. Inside a write
  // transaction.
  DWORD AllocateOid();
  // The same CEOID as an SQL expression, for the statement that writes a record to take it.
  static const char* const kNewOid;
  // The CEOID the last INSERT of kNewOid took, checked as AllocateOid checks it.
  DWORD InsertedOid();
  // A record's CEOID goes with the record: never given out again. Inside the write transaction
  // that deletes it.
  void RetireOid(DWORD oid);

  bool InTransaction() const { return !sqlite3_get_autocommit(db_.get()); }

  // For many groups of writes in a row (RecordRewrite), outside a transaction: while on, a commit
  // does not wait for the disk, and the log grows larger before it is copied back into the file.
  // SyncLog then makes them durable at once. A crash of the system (not of the process) may take
  // back the groups committed since the last SyncLog, each one whole.
  void SetBulkWrites(bool on);
  // Makes every commit so far durable: the write-ahead log flushed to the disk (what the log held
  // before was flushed with the file when it was copied back into it).
  void SyncLog();

  // The store's fingerprint now, read from the shared WAL index without a lock or system call.
  StoreVersion CurrentVersion();
  // A number that changes whenever another connection, of this process or another, committed a
  // change since the last call (never for this connection's own commits). Read inside a write
  // transaction, two equal numbers mean that only this connection wrote in between.
  std::int64_t OtherCommits();
  // Called when a write transaction begins: it changes the fingerprint even before it commits.
  void NoteWrite() { ++localWrites_; }

  // For a reading that passes once over every record of a database: meanwhile the page cache is
  // kept small, so that each page read takes the room of one read before it, where the usual
  // cache would take fresh memory for each of them (and the system a page fault for each); the
  // usual size is back at the end of the scope, with the pages of that reading gone from the
  // cache. No effect inside a transaction, whose changed pages stay where they are. A size that
  // cannot be set changes nothing but the speed.
  class OnePassRead {
   public:
    explicit OnePassRead(ObjectStoreConnection& connection);
    ~OnePassRead();
    OnePassRead(const OnePassRead&) = delete;
    OnePassRead& operator=(const OnePassRead&) = delete;

   private:
    sqlite3* db_ = nullptr;  // null when the size was left alone
  };

 private:
  explicit ObjectStoreConnection(std::filesystem::path file);
  void Open();
  bool IsEmpty();  // the file holds no schema yet
  DWORD DeviceErrorFor(const StoreSqliteFailure& failure, bool writing);
  void UseWriteAheadLog();
  void CreateSchema();
  // Builds a complete new store in the empty file, which nobody else sees yet.
  static void BuildNewFile(const std::filesystem::path& building);
  void Execute(const char* sql);
  // At the close: the sound mark made again for the file as this connection's writes left it.
  void RenewSoundMark();
  [[noreturn]] void Refuse(DWORD code, const std::string& why);

  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };

  std::filesystem::path file_;
  pid_t pid_;
  std::unique_ptr<sqlite3, Closer> db_;
  std::unordered_map<std::string, std::unique_ptr<StoreStatement>> statements_;
  std::unordered_map<const char*, StoreStatement*> statementsByAddress_;
  std::mutex mutex_;
  bool damaged_ = false;
  // The sound mark when it held at the open (SoundFileMark), else empty; renewed at the close
  // only while it stands and no other connection committed since (commitsAtOpen_).
  std::string markAtOpen_;
  std::int64_t commitsAtOpen_ = 0;
  std::uint64_t localWrites_ = 0;
  const volatile unsigned char* walIndex_ = nullptr;  // SQLite's own mapping of the -shm file
};

// A transaction on the connection: a write transaction takes the store's write lock at once
// (BEGIN IMMEDIATE), so that it never fails half-way for a lock. Inside an open transaction, or
// under an open ObjectStoreTransaction of the thread, it is a savepoint of that transaction.
// Rolled back unless committed.
class StoreTransaction {
 public:
  enum class Kind { kRead, kWrite };
  StoreTransaction(ObjectStoreConnection& connection, Kind kind);
  ~StoreTransaction();
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

  void Commit();

 private:
  ObjectStoreConnection& connection_;
  bool nested_;
  bool writes_;
  bool open_ = true;
};

}  // namespace qel
