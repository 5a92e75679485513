#pragma once
// One prepared SQLite statement of the object store, finalised with the object. Values reach SQL
// only as bound parameters. A failing SQLite call throws StoreSqliteFailure; the object store's
// calls turn it into the device's error code (ObjectStoreConnection::ErrorFor).

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wince/WinCETypes.h"

namespace qel {

// A failure that already carries the device's error code.
struct StoreFailure {
  DWORD code;
};

// A failure of SQLite itself: its result code and message.
struct StoreSqliteFailure {
  int sqliteCode;
  std::string message;
};

class StoreStatement {
 public:
  StoreStatement(sqlite3* db, std::string_view sql);
  StoreStatement(const StoreStatement&) = delete;
  StoreStatement& operator=(const StoreStatement&) = delete;

  void Bind(int index, std::int64_t value);
  // A blob parameter; the bytes are copied.
  void BindBlob(int index, std::string_view bytes);
  // A blob parameter read in place: the bytes must stay until the statement is reset.
  void BindBlobInPlace(int index, std::string_view bytes);

  // Runs one step: true while it yields a row, false when done.
  bool Step();
  // Steps to the end (statements without rows).
  void Run();
  // Ends the run and clears the parameters (done by StoreStatementRun).
  void Reset();

  std::int64_t Int64(int column) const;
  bool IsNull(int column) const;
  // Valid until the next step or reset.
  std::string_view Blob(int column) const;

  // Leaves the statement unfinalised: for a connection inherited by a forked child.
  void Abandon() { statement_.release(); }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  [[noreturn]] void Fail(int sqliteCode) const;

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// One use of a cached statement: resets it when the use ends, so that no statement keeps a read
// transaction open between calls.
class StoreStatementRun {
 public:
  explicit StoreStatementRun(StoreStatement& statement) : statement_(statement) {}
  ~StoreStatementRun() { statement_.Reset(); }
  StoreStatementRun(const StoreStatementRun&) = delete;
  StoreStatementRun& operator=(const StoreStatementRun&) = delete;
  StoreStatement* operator->() { return &statement_; }
  StoreStatement& operator*() { return statement_; }

 private:
  StoreStatement& statement_;
};

}  // namespace qel
