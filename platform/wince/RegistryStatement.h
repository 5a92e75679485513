#pragma once
// One prepared SQLite statement of the registry database, finalised with the object. Every text
// reaches SQL as a bound parameter. A failing SQLite call throws RegistryFailure with the device's
// error code for it; RegistryDatabase turns that back into the LONG result of the registry call.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wince/WinCETypes.h"

namespace qel {

struct RegistryFailure {
  LONG code;
  std::string message;  // SQLite's words, when SQLite failed
};

// The device's error code for an SQLite result code (SQLITE_FULL: ERROR_DISK_FULL, a damaged
// file: ERROR_BADDB, ...); `fallback` for any other failure.
LONG RegistryErrorFor(int sqliteCode, LONG fallback);

// Throws RegistryFailure when `sqliteCode` is not SQLITE_OK / SQLITE_ROW / SQLITE_DONE.
void CheckSqlite(sqlite3* db, int sqliteCode, LONG fallback);

class RegistryStatement {
 public:
  RegistryStatement(sqlite3* db, std::string_view sql);

  RegistryStatement& Bind(int index, std::int64_t value);
  RegistryStatement& Bind(int index, std::u16string_view text);
  RegistryStatement& BindBlob(int index, const void* data, size_t size);

  // Runs one step: true while it yields a row, false when done.
  bool Step();
  // Steps to the end (statements without rows).
  void Run();

  std::int64_t Int64(int column) const;
  std::u16string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

}  // namespace qel
