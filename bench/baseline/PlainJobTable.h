#pragma once
// The yardstick of the activity database's benchmarks: the same activity records in a lean SQLite
// table of their own file, as a plain program would keep them: one column per property of the
// record, texts in UTF-8 (SQLite's own encoding), an index on the local day and the start, WAL with
// synchronous=FULL. A row is found by its row id, which its reading hands out; a rewrite sets only
// the columns that changed; reads run without an explicit transaction. Nothing of the object store
// or the named mutexes is involved.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wince/ObjectStore.h"

namespace bench {

class PlainJobTable {
 public:
  // One row: its row id and the 22 properties of an activity record, in their order, texts in
  // UTF-8.
  struct Job {
    std::int64_t row = 0;  // 0 until stored or read
    std::string id;
    std::int32_t spareNumber = 0;
    std::int64_t lastModified = 0;
    std::string title;
    std::string comment;
    std::int32_t oldWorkType = 0;
    std::int32_t oldProject = 0;
    std::int32_t oldCollaborationType = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string persons;
    std::string flags;
    bool flag1 = false;
    bool flag2 = false;
    bool unused = false;
    bool flag3 = false;
    std::int32_t spareNumber2 = 0;
    std::string category;
    std::int64_t localDay = 0;
    std::string workType;
    std::string project;
    std::string collaborationType;
  };
  // The first row of a day: its row id and day.
  struct DayStart {
    std::int64_t row = 0;
    std::int64_t localDay = 0;
  };

  // Opens the table's file, created (with the table and its index) when missing. Throws
  // std::runtime_error when SQLite fails.
  explicit PlainJobTable(const std::filesystem::path& file);
  ~PlainJobTable();
  PlainJobTable(const PlainJobTable&) = delete;
  PlainJobTable& operator=(const PlainJobTable&) = delete;

  // Counting walks the whole day index through the page cache.
  std::int64_t RowCount();
  // Lets the page cache go, so that the next reads start as cold as the store's.
  void ForgetCache();
  // Empties the table and copies every record of the open property database into it (records
  // of another shape are left out). Answers the number of rows written.
  std::int64_t CopyFrom(HANDLE database);

  // The row of a record's 22 values (row id 0), or of the 19 of the older format with empty
  // reference texts; false when they have neither shape.
  static bool FromRecord(const CEPROPVAL* values, WORD count, Job& job);

  // Empties the reference texts of every row, as the copy of records of the older format leaves
  // them.
  void ForgetReferences();
  // The plain form of the conversion of older records: the reference texts of the rows set from
  // their numbers (-1 and -2 give the empty text, another number its decimal text), `group` rows
  // by row id in one durable transaction each; a row whose texts are those already is not
  // written. Answers the number of rows written.
  std::int64_t ConvertReferences(std::int64_t group);

  // The rows of one day in start order.
  std::vector<Job> ReadDay(std::int64_t localDay);
  // The first row of the nearest earlier (later) day that has rows.
  std::optional<DayStart> FirstOfPreviousDay(std::int64_t localDay);
  std::optional<DayStart> FirstOfNextDay(std::int64_t localDay);
  // Durable when they return. Insert answers the new row id.
  std::int64_t Insert(const Job& job);
  // Sets the columns in which `changed` differs from `stored` in the row of `stored`'s row id:
  // true when there was such a row.
  bool Update(const Job& stored, const Job& changed);
  void Delete(std::int64_t row);
  // The number of rows inserted, changed or deleted since the table was opened.
  std::int64_t RowsWritten() const;

 private:
  struct Statement;
  Statement& Prepared(int which);
  Statement& Prepare(std::unique_ptr<Statement>& slot, const std::string& sql);
  void Execute(const char* sql);
  void Bind(Statement& statement, const Job& job);
  [[noreturn]] void Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
  // The UPDATE of each set of changed columns (a bit per column), prepared on first use.
  std::map<std::uint32_t, std::unique_ptr<Statement>> updates_;
};

}  // namespace bench
