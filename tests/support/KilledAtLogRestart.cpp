#include "support/KilledAtLogRestart.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace qel::test {

namespace {

constexpr sqlite3_int64 kLogHeaderBytes = 32;

// The system's files, except that the log's file ends the process once a new header is written
// (armed, in the child only).
sqlite3_vfs* g_system = nullptr;
const sqlite3_io_methods* g_systemLogMethods = nullptr;
sqlite3_io_methods g_logMethods{};
bool g_armed = false;

int WriteLog(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset) {
  const int rc = g_systemLogMethods->xWrite(file, data, bytes, offset);
  if (g_armed && offset == 0 && bytes == kLogHeaderBytes) {
    _exit(0);
  }
  return rc;
}

// The system opens the file in place; a log's file gets the methods above.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const int rc = g_system->xOpen(g_system, name, file, flags, outFlags);
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && file->pMethods) {
    g_systemLogMethods = file->pMethods;
    g_logMethods = *file->pMethods;
    g_logMethods.xWrite = WriteLog;
    file->pMethods = &g_logMethods;
  }
  return rc;
}

int Run(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

[[noreturn]] void RunChild(const std::filesystem::path& file, const std::string& committed,
                           const std::string& killedWrite) {
  g_system = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs killing = *g_system;
  killing.zName = "killed-at-log-restart";
  killing.pNext = nullptr;
  killing.xOpen = Open;
  sqlite3_vfs_register(&killing, 0);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, killing.zName) != SQLITE_OK ||
      Run(db, "PRAGMA journal_mode=WAL") != SQLITE_OK || Run(db, committed) != SQLITE_OK) {
    _exit(2);
  }
  // Busy while another connection reads the log: it could not be begun anew.
  if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    _exit(4);
  }
  g_armed = true;
  Run(db, killedWrite);
  std::fprintf(stderr, "the write never began the log anew: %s\n", sqlite3_errmsg(db));
  _exit(3);
}

}  // namespace

void LeaveKilledAtLogRestart(const std::filesystem::path& file, const std::string& committed,
                             const std::string& killedWrite) {
  const pid_t child = fork();
  if (child == 0) {
    RunChild(file, committed, killedWrite);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  ASSERT_EQ(std::filesystem::file_size(file.string() + "-wal"), static_cast<std::uintmax_t>(kLogHeaderBytes));
  ASSERT_TRUE(std::filesystem::exists(file.string() + "-shm"));
}

}  // namespace qel::test
