#pragma once
// The yardstick of the activity database's benchmarks: the same activity records in a plain SQLite
// table of their own file, one column per property of the record, an index on the local day and
// the start, WAL with synchronous=FULL, and the plain statements a program would use on it.
// Nothing of the object store or the named mutexes is involved.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wince/ObjectStore.h"

namespace bench {

class PlainJobTable {
 public:
  // One row: the 22 properties of an activity record, in their order.
  struct Job {
    std::u16string id;
    std::int32_t spareNumber = 0;
    std::int64_t lastModified = 0;
    std::u16string title;
    std::u16string comment;
    std::int32_t oldWorkType = 0;
    std::int32_t oldProject = 0;
    std::int32_t oldCollaborationType = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::u16string persons;
    std::u16string flags;
    bool flag1 = false;
    bool flag2 = false;
    bool unused = false;
    bool flag3 = false;
    std::int32_t spareNumber2 = 0;
    std::u16string category;
    std::int64_t localDay = 0;
    std::u16string workType;
    std::u16string project;
    std::u16string collaborationType;
  };
  // The first row of a day: its rowid and day.
  struct DayStart {
    std::int64_t rowid = 0;
    std::int64_t localDay = 0;
  };

  // Opens the table's file, created (with the table and its index) when missing. Throws
  // std::runtime_error when SQLite fails.
  explicit PlainJobTable(const std::filesystem::path& file);
  ~PlainJobTable();
  PlainJobTable(const PlainJobTable&) = delete;
  PlainJobTable& operator=(const PlainJobTable&) = delete;

  std::int64_t RowCount();
  // Empties the table and copies every record of the open property database into it (records
  // of another shape are left out). Answers the number of rows written.
  std::int64_t CopyFrom(HANDLE database);

  // The row of a record's 22 values; false when they have not the record's shape.
  static bool FromRecord(const CEPROPVAL* values, WORD count, Job& job);

  // The rows of one day in start order.
  std::vector<Job> ReadDay(std::int64_t localDay);
  // The first row of the nearest earlier (later) day that has rows.
  std::optional<DayStart> FirstOfPreviousDay(std::int64_t localDay);
  std::optional<DayStart> FirstOfNextDay(std::int64_t localDay);
  // Durable when they return.
  std::int64_t Insert(const Job& job);
  // Rewrites the row of the job's day and id: true when there was one.
  bool Update(const Job& job);
  void Delete(std::int64_t localDay, const std::u16string& id);

 private:
  struct Statement;
  Statement& Prepared(int which);
  void Execute(const char* sql);
  void Bind(Statement& statement, const Job& job);
  [[noreturn]] void Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
};

}  // namespace bench
