/*
 * Keeps one device's registry in a SQLite file of two tables: keys linked to their parent by id,
 * and values stored under their key's id and folded name. ForFolder hands out one shared instance
 * per folder and process; its constructor checks the file's format, builds a missing file whole
 * beside its place, then connects in WAL mode. Each public operation takes mutex_ and runs its
 * body through Read or Write, which turn a thrown RegistryFailure into an error code. Write also
 * wraps the body in BEGIN IMMEDIATE and commits only when the body returns ERROR_SUCCESS. The
 * Locked methods expect mutex_ held and, for changes, an open transaction.
 */
#include "wince/RegistryDatabase.h"

#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "wince/DataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Registry.h"
#include "wince/RegistryStatement.h"
#include "wince/SqliteFileCheck.h"
#include "wince/SqliteFileCreation.h"
#include "wince/SystemInfo.h"
#include "wince/WideQString.h"
#include "wince/WriteFailures.h"

namespace qel {

namespace {

// Ten seconds, used both as SQLite's busy timeout and as EnterWalMode's deadline for its own
// retries.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

// Root keys have a null parent and the fixed ids 1 to 3 that NotARoot and the kClassesRoot group
// rely on. The unique index on (parent, folded) keeps two siblings from differing only in case,
// and the values' primary key does the same within one key. Because id is an INTEGER PRIMARY KEY,
// sqlite3_last_insert_rowid yields a new key's id.
constexpr const char* kSchema = R"sql(
CREATE TABLE registry_keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER,
  name TEXT NOT NULL,
  folded TEXT NOT NULL);
CREATE UNIQUE INDEX registry_keys_by_name ON registry_keys(parent, folded);
CREATE TABLE registry_values(
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, folded)) WITHOUT ROWID;
INSERT INTO registry_keys(id, parent, name, folded) VALUES
  (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),
  (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');
)sql";

// The form in which names are compared: lower case, as the device compared them.
std::u16string Fold(std::u16string_view name) {
  // Going through QString lowers letters beyond ASCII with Qt's Unicode case mapping, not only A
  // to Z.
  const QString lower = WideToQString(name).toLower();
  // QString holds UTF-16, so its units copy straight into char16_t, and size() counts those units.
  return std::u16string(reinterpret_cast<const char16_t*>(lower.utf16()),
                        static_cast<size_t>(lower.size()));
}

// Root keys are no one's children, whatever parent a damaged file gives them: keys then always
// form trees below the roots, and every walk down ends.
std::string NotARoot(const char* idColumn) {
  // The SQL text below hard-codes the root ids; this fails the build if the constants ever differ
  // from it.
  static_assert(RegistryDatabase::kClassesRoot == 1 && RegistryDatabase::kCurrentUser == 2 &&
                RegistryDatabase::kLocalMachine == 3);
  return std::string(idColumn) + " NOT IN (1, 2, 3)";
}

bool IsRoot(RegistryKeyId key) {
  return key == RegistryDatabase::kClassesRoot || key == RegistryDatabase::kCurrentUser ||
         key == RegistryDatabase::kLocalMachine;
}

// A string value with its terminating zero, as the bytes of REG_SZ data.
std::vector<BYTE> StringData(const std::u16string& text) {
  // c_str() guarantees a zero unit after the text, so the copy can take it: "ab" gives (2 + 1) * 2
  // = 6 bytes.
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
}

// One cached registry for the whole process; lock keeps two threads calling ForFolder at once from
// both opening the file.
struct DeviceCache {
  std::mutex lock;
  std::shared_ptr<RegistryDatabase> current;
};

// A function-local static is built on first use, and its initialisation is thread-safe.
DeviceCache& Cache() {
  static DeviceCache cache;
  return cache;
}

}  // namespace

// The schema and version that CheckSqliteFile judges an existing file against before anything is
// written to it.
SqliteFileFormat RegistryDatabase::FileFormat() { return {kSchema, 0, kSchemaVersion}; }

// Deleter of db_; sqlite3_close_v2 does nothing for a null handle, so an unopened db_ is harmless.
void RegistryDatabase::Connection::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::shared_ptr<RegistryDatabase> RegistryDatabase::ForCurrentDevice(LONG& error) {
  return ForFolder(DataFolder(), error);
}

std::shared_ptr<RegistryDatabase> RegistryDatabase::ForFolder(const std::filesystem::path& folder,
                                                              LONG& error) {
  // An empty folder would make folder / kFileName a bare relative name in the working directory,
  // so it is refused first.
  if (folder.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  DeviceCache& cache = Cache();
  std::lock_guard guard(cache.lock);
  // Reused only for the same folder in the same process; after a fork the child replaces the
  // entry, and the inherited instance's destructor lets go of its connection without closing it.
  if (cache.current && cache.current->Folder() == folder && cache.current->OwnedByThisProcess()) {
    error = ERROR_SUCCESS;
    return cache.current;
  }
  try {
    // Only the latest device stays cached: a test process moves through many temporary devices,
    // and an earlier one lives on only while a key handle of it is open.
    cache.current = std::make_shared<RegistryDatabase>(Token{}, folder);
    error = ERROR_SUCCESS;
    return cache.current;
  } catch (const RegistryFailure& failure) {
    error = failure.code;
    return nullptr;
  }
}

// Token is private, so only this class can construct, while make_shared can still reach the public
// constructor.
RegistryDatabase::RegistryDatabase(Token, const std::filesystem::path& folder)
    : folder_(folder), ownerPid_(getpid()) {
  // Open either leaves db_ connected to the registry file or throws, so the calls after it always
  // have a connection.
  Open();
  // A database that holds nothing yet (an older version ended between making the file and
  // filling it) is filled here, in one transaction.
  CreateIfNew();
}

RegistryDatabase::~RegistryDatabase() {
  if (!OwnedByThisProcess()) {
    // The parent process still uses this connection: a child must not close it.
    [[maybe_unused]] sqlite3* inherited = db_.release();
  }
}

// ownerPid_ is taken at construction; in a forked child getpid() differs, and this answers false.
bool RegistryDatabase::OwnedByThisProcess() const { return ownerPid_ == getpid(); }

// The order matters: the format is judged first, a missing file is then built and put in place,
// and only after that is the final file connected.
void RegistryDatabase::Open() {
  const std::filesystem::path file = folder_ / kFileName;
  try {
    CheckFormat();
    // A new registry is made whole beside its place, then appears at once: another process
    // never finds it without its tables or its seeded values.
    const int error = MakeSqliteFileWhole(file, [this](const std::filesystem::path& building) {
      Connect(building);
      CreateIfNew();
      // Closes the connection on the building file before the callback returns; the registry file
      // itself is opened by Connect below.
      db_.reset();
    });
    if (error != 0) {
      throw RegistryFailure{ERROR_CANTWRITE, std::string("cannot be created: ") + std::strerror(error)};
    }
    Connect(file);
  } catch (const RegistryFailure& failure) {
    // Drops a partly made connection before rethrowing. An empty message means the problem was
    // already reported, as CheckFormat does.
    db_.reset();
    if (!failure.message.empty()) {
      ReportFileProblemOnce(file, failure.message);
    }
    throw;
  }
}

void RegistryDatabase::Connect(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file fails here instead of being made empty; only
  // MakeSqliteFileWhole creates the file.
  const int result = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // sqlite3_open_v2 can return a handle even when it fails; owning it at once lets db_ close it
  // and lets CheckSqlite read its error message.
  db_.reset(raw);
  try {
    CheckSqlite(db_.get(), result, ERROR_CANTOPEN);
    // Extended codes are on, so every check that compares codes masks them with 0xFF to reach the
    // primary code.
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    EnterWalMode();
    // With FULL synchronisation in WAL mode the log is synced at each commit, so a committed
    // change survives a power loss.
    Exec("PRAGMA synchronous=FULL", ERROR_CANTOPEN);
  } catch (RegistryFailure& failure) {
    failure.message = "cannot be opened: " + failure.message;
    throw;
  }
}

void RegistryDatabase::CheckFormat() {
  // Judged before anything is written: a file of another program, or of another layout, is
  // neither switched to the write-ahead log nor given the registry's tables.
  const std::filesystem::path file = folder_ / kFileName;
  const SqliteFileVerdict verdict = CheckSqliteFile(file, FileFormat());
  if (verdict.Usable()) {
    return;
  }
  ReportFileProblemOnce(file, verdict.detail + "; the registry is not used and left as it is");
  // An unreadable file maps to ERROR_CANTOPEN, and any other unusable state maps to ERROR_BADDB.
  // The message stays empty because the problem was just reported, so Open does not report it
  // twice.
  throw RegistryFailure{verdict.state == SqliteFileVerdict::State::kUnreadable
                            ? static_cast<LONG>(ERROR_CANTOPEN)
                            : static_cast<LONG>(ERROR_BADDB),
                        {}};
}

void RegistryDatabase::EnterWalMode() {
  // Switching a new file to WAL needs it alone for a moment and answers "busy" at once, without
  // the busy timeout, while another process opens the same new file: try again for as long.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const int result =
        sqlite3_exec(db_.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The mask makes every extended busy code count as busy. Any other result, success included,
    // or a passed deadline goes to CheckSqlite, which throws unless the result is OK.
    if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) {
      CheckSqlite(db_.get(), result, ERROR_CANTOPEN);
      return;
    }
    // Five milliseconds between tries gives at most about 2000 tries within the ten seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void RegistryDatabase::CreateIfNew() {
  // A file never stamped reads 0; a statement that yields no row also counts as 0.
  auto schemaVersion = [this] {
    RegistryStatement statement(db_.get(), "PRAGMA user_version");
    return statement.Step() ? statement.Int64(0) : 0;
  };
  // The fast path: a filled registry is recognised without taking the write lock.
  if (schemaVersion() >= kSchemaVersion) {
    return;
  }
  // Another process may be creating the same new registry: decide again under the write lock.
  const LONG result = Write([&] {
    if (schemaVersion() < kSchemaVersion) {
      Exec(kSchema, ERROR_CANTWRITE);
      Seed();
      // The version is written last and in the same transaction, so no reader sees version 1
      // without the tables and seeded values.
      Exec("PRAGMA user_version=1", ERROR_CANTWRITE);
    }
    return static_cast<LONG>(ERROR_SUCCESS);
  });
  // Write has already reported the failure. The empty message keeps Open from reporting it again.
  if (result != ERROR_SUCCESS) {
    throw RegistryFailure{result, {}};
  }
}

// Runs inside CreateIfNew's transaction. It needs no mutex_ because the object is not yet shared.
void RegistryDatabase::Seed() {
  auto record = [this](RegistryKeyId root, std::vector<std::u16string> path,
                       std::u16string_view name, const std::u16string& text) {
    RegistryKeyId key = 0;
    bool created = false;
    // Creates each missing level of the path below the root before the value is written into the
    // last one.
    if (CreateKeyLocked(root, path, key, created) == ERROR_SUCCESS) {
      const std::vector<BYTE> data = StringData(text);
      SetValueLocked(key, name, REG_SZ, data.data(), data.size());
    }
  };
  record(kLocalMachine, {u"SOFTWARE", u"Quellorax"}, u"InstallPath", InstallFolderDevicePath());
  record(kCurrentUser, {u"ControlPanel", u"Owner"}, u"Owner", AccountOwnerName());
}

// fallback is the code used when RegistryErrorFor has no specific mapping for the SQLite result.
void RegistryDatabase::Exec(const char* sql, LONG fallback) {
  CheckSqlite(db_.get(), sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), fallback);
}

template <typename Body>
LONG RegistryDatabase::Write(Body&& body) {
  try {
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so no other writer
    // can come between the body's reads and its writes.
    Exec("BEGIN IMMEDIATE", ERROR_CANTWRITE);
    try {
      const LONG result = body();
      // A failing body result, such as ERROR_KEY_DELETED, rolls back anything the body wrote
      // before it returned.
      Exec(result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK", ERROR_CANTWRITE);
      return result;
    } catch (...) {
      // The rollback's own result is ignored, so the original exception goes on unchanged.
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const RegistryFailure& failure) {
    // Failures of BEGIN, of COMMIT and of the body all become a returned code here.
    return Failed(failure, true);
  }
}

template <typename Body>
LONG RegistryDatabase::Read(Body&& body) {
  try {
    return body();
  } catch (const RegistryFailure& failure) {
    return Failed(failure, false);
  }
}

// When writing is true the failure also goes to ReportWriteFailure with its code.
LONG RegistryDatabase::Failed(const RegistryFailure& failure, bool writing) {
  const std::filesystem::path file = folder_ / kFileName;
  if (!failure.message.empty()) {
    std::fprintf(stderr, "Quellorax: %s: %s\n", file.c_str(), failure.message.c_str());
  }
  if (writing) {
    ReportWriteFailure(file, static_cast<DWORD>(failure.code));
  }
  return failure.code;
}

bool RegistryDatabase::KeyExists(RegistryKeyId key) {
  RegistryStatement statement(db_.get(), "SELECT 1 FROM registry_keys WHERE id = ?1");
  return statement.Bind(1, key).Step();
}

// Called after a lookup found nothing, to tell a gone key apart from a missing item. For example,
// QueryValue through a handle whose key another process deleted gives ERROR_KEY_DELETED, not
// ERROR_FILE_NOT_FOUND.
LONG RegistryDatabase::MissingKeyOr(RegistryKeyId key, LONG otherwise) {
  return KeyExists(key) ? otherwise : static_cast<LONG>(ERROR_KEY_DELETED);
}

bool RegistryDatabase::FindChild(RegistryKeyId parent, std::u16string_view name,
                                 RegistryKeyId& child) {
  RegistryStatement statement(
      db_.get(), "SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2 AND " + NotARoot("id"));
  // The lookup compares folded names, so "SOFTWARE" and "software" find the same child.
  if (!statement.Bind(1, parent).Bind(2, Fold(name)).Step()) {
    return false;
  }
  child = statement.Int64(0);
  return true;
}

// Walks down one name at a time; on failure, key is left at the last ancestor found.
LONG RegistryDatabase::WalkLocked(RegistryKeyId from, const std::vector<std::u16string>& path,
                                  RegistryKeyId& key) {
  if (!KeyExists(from)) {
    return ERROR_KEY_DELETED;
  }
  key = from;
  for (const std::u16string& name : path) {
    // key is both the parent that is read and the child that is written; FindChild binds the
    // parent before it writes the child.
    if (!FindChild(key, name, key)) {
      return ERROR_FILE_NOT_FOUND;
    }
  }
  return ERROR_SUCCESS;
}

LONG RegistryDatabase::CreateKeyLocked(RegistryKeyId from, const std::vector<std::u16string>& path,
                                       RegistryKeyId& key, bool& created) {
  if (!KeyExists(from)) {
    return ERROR_KEY_DELETED;
  }
  key = from;
  created = false;
  for (const std::u16string& name : path) {
    // After the loop, created tells only whether the last level was new. For a path {A, B} with A
    // present and B missing it is true; with both present it is false; with an empty path it stays
    // false.
    created = !FindChild(key, name, key);
    if (created) {
      RegistryStatement insert(
          db_.get(), "INSERT INTO registry_keys(parent, name, folded) VALUES(?1, ?2, ?3)");
      insert.Bind(1, key).Bind(2, name).Bind(3, Fold(name)).Run();
      // The new row's id becomes the parent for the next level.
      key = sqlite3_last_insert_rowid(db_.get());
    }
  }
  return ERROR_SUCCESS;
}

LONG RegistryDatabase::SetValueLocked(RegistryKeyId key, std::u16string_view name, DWORD type,
                                      const BYTE* data, size_t size) {
  if (!KeyExists(key)) {
    return ERROR_KEY_DELETED;
  }
  // A value written again under another case keeps the name it was created with.
  RegistryStatement upsert(db_.get(),
                           "INSERT INTO registry_values(key, name, folded, type, data) "
                           "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key, folded) "
                           "DO UPDATE SET type = excluded.type, data = excluded.data");
  // The type is stored as a 64-bit integer column and read back with a cast to DWORD.
  upsert.Bind(1, key).Bind(2, name).Bind(3, Fold(name)).Bind(4, std::int64_t{type});
  upsert.BindBlob(5, data, size).Run();
  return ERROR_SUCCESS;
}

LONG RegistryDatabase::OpenKey(RegistryKeyId from, const std::vector<std::u16string>& path,
                               RegistryKeyId& key) {
  // mutex_ makes this process's threads take turns on the one connection, while transactions order
  // the processes.
  std::lock_guard guard(mutex_);
  return Read([&] { return WalkLocked(from, path, key); });
}

LONG RegistryDatabase::CreateKey(RegistryKeyId from, const std::vector<std::u16string>& path,
                                 RegistryKeyId& key, bool& created) {
  std::lock_guard guard(mutex_);
  return Write([&] { return CreateKeyLocked(from, path, key, created); });
}

LONG RegistryDatabase::DeleteKey(RegistryKeyId from, const std::vector<std::u16string>& path) {
  std::lock_guard guard(mutex_);
  return Write([&] {
    RegistryKeyId key = 0;
    if (const LONG walked = WalkLocked(from, path, key); walked != ERROR_SUCCESS) {
      return walked;
    }
    // An empty path from a root resolves to the root itself and is refused here.
    if (IsRoot(key)) {
      return static_cast<LONG>(ERROR_ACCESS_DENIED);
    }
    // The recursive query collects the key and every key below it. UNION drops repeated ids, and
    // NotARoot keeps roots out even when a damaged file links one below another key.
    const std::string tree =
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION "
        "SELECT k.id FROM registry_keys k JOIN tree t ON k.parent = t.id WHERE " + NotARoot("k.id") + ") ";
    // The values are deleted first and then the keys, in the same transaction, so neither is left
    // without the other.
    RegistryStatement values(db_.get(), tree + "DELETE FROM registry_values WHERE key IN tree");
    values.Bind(1, key).Run();
    RegistryStatement keys(db_.get(), tree + "DELETE FROM registry_keys WHERE id IN tree");
    keys.Bind(1, key).Run();
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegistryDatabase::QueryValue(RegistryKeyId key, std::u16string_view name,
                                  RegistryValue& value) {
  std::lock_guard guard(mutex_);
  return Read([&] {
    RegistryStatement query(
        db_.get(), "SELECT name, type, data FROM registry_values WHERE key = ?1 AND folded = ?2");
    // The match uses the folded name, while the name returned keeps the case it was created with.
    if (!query.Bind(1, key).Bind(2, Fold(name)).Step()) {
      return MissingKeyOr(key, ERROR_FILE_NOT_FOUND);
    }
    value = {query.Text(0), static_cast<DWORD>(query.Int64(1)), query.Blob(2)};
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegistryDatabase::SetValue(RegistryKeyId key, std::u16string_view name, DWORD type,
                                const BYTE* data, size_t size) {
  std::lock_guard guard(mutex_);
  return Write([&] { return SetValueLocked(key, name, type, data, size); });
}

LONG RegistryDatabase::DeleteValue(RegistryKeyId key, std::u16string_view name) {
  std::lock_guard guard(mutex_);
  return Write([&] {
    RegistryStatement remove(db_.get(),
                             "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2");
    remove.Bind(1, key).Bind(2, Fold(name)).Run();
    // sqlite3_changes counts the rows this statement deleted; zero means there was no such value,
    // or the key itself is gone.
    if (sqlite3_changes(db_.get()) == 0) {
      return MissingKeyOr(key, ERROR_FILE_NOT_FOUND);
    }
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegistryDatabase::SubKeyAt(RegistryKeyId key, DWORD index, std::u16string& name) {
  std::lock_guard guard(mutex_);
  return Read([&] {
    // The query runs anew for each index: index 2 skips two subkeys in folded order. A change
    // between calls therefore shifts the later indexes.
    RegistryStatement query(db_.get(),
                            "SELECT name FROM registry_keys WHERE parent = ?1 AND " + NotARoot("id") +
                                " ORDER BY folded LIMIT 1 OFFSET ?2");
    if (!query.Bind(1, key).Bind(2, std::int64_t{index}).Step()) {
      return MissingKeyOr(key, ERROR_NO_MORE_ITEMS);
    }
    name = query.Text(0);
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LONG RegistryDatabase::ValueAt(RegistryKeyId key, DWORD index, RegistryValue& value) {
  std::lock_guard guard(mutex_);
  return Read([&] {
    RegistryStatement query(db_.get(),
                            "SELECT name, type, data FROM registry_values WHERE key = ?1 "
                            "ORDER BY folded LIMIT 1 OFFSET ?2");
    if (!query.Bind(1, key).Bind(2, std::int64_t{index}).Step()) {
      // Past the last value this gives ERROR_NO_MORE_ITEMS, unless the key itself was deleted.
      return MissingKeyOr(key, ERROR_NO_MORE_ITEMS);
    }
    value = {query.Text(0), static_cast<DWORD>(query.Int64(1)), query.Blob(2)};
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

}  // namespace qel
