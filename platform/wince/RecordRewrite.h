#pragma once
// Rewrites the records of one open database a group at a time, each group in one write
// transaction of the store: a conversion of every record that one durable write per record would
// make slow. The records are looked at in CEOID order; each one the caller asks for is handed to
// it as a read gives it, and what it answers is written into that record as CeWriteRecordProps
// would write it. A group is stored whole or not at all (also when the process is killed), so a
// conversion that stops half-way leaves every record as it was or as rewritten, and can go on.
//
// The values written must not be sort properties of the database: a record keeps its place in
// every sort order, and its keys are left as they are.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wince/ObjectStore.h"
#include "wince/PropertyRecord.h"

namespace qel {

class DatabaseCursor;
class ObjectStoreConnection;

class RecordRewrite {
 public:
  // The values to write into the record handed over (`values`, `count`, valid during the call
  // only): sets `changes` and answers their number, 0 to leave the record as it is. The changes
  // must stay valid until the next call. Called while the store is held: it must not call the
  // store.
  using Change = std::function<WORD(CEOID record, const CEPROPVAL* values, WORD count, const CEPROPVAL*& changes)>;

  // On a handle of this process to an open database, which must stay open while this lives.
  explicit RecordRewrite(HANDLE database);
  ~RecordRewrite();
  RecordRewrite(const RecordRewrite&) = delete;
  RecordRewrite& operator=(const RecordRewrite&) = delete;

  // Looks at the next `most` records (after those of the calls before) and hands each of fewer
  // than `fewerThan` properties to `change`; writes the changes durably, in one transaction. A
  // record damaged by another program (not readable to its end) is not handed over: rewriting
  // it would lose what cannot be read. The number of records looked at, 0 once none is left,
  // or -1 (GetLastError) when the group could not be written: nothing of it is, and the next
  // call looks at it again.
  int Next(int most, WORD fewerThan, const Change& change);
  // The groups are committed without waiting for the disk: a crash of the system (not of the
  // process) may take back those written since the last call of this, each one whole. Makes
  // every group written so far durable: FALSE (GetLastError) when the disk refused.
  BOOL MakeDurable();

  // Gives the database the sort orders of `info` (CEDB_VALIDSORTSPEC: those it keeps, then those
  // added) and rewrites each record of fewer than `fewerThan` properties as `change` answers, a
  // group at a time (AddSortOrdersInGroups): every record is written once, with its new form and
  // its keys of the added orders together, and the orders join the database at the end. A kill or
  // a failure on the way leaves the database without the added orders and some records
  // rewritten, which the next try passes over: they no longer have fewer than `fewerThan`
  // properties. Tells `progress` over the records, and their number at its end. FALSE
  // (GetLastError) when the orders were not added; the calls of Next after it look at the
  // records from the first one.
  BOOL AddSortOrdersRewriting(CEDBASEINFOEX& info, WORD fewerThan, const Change& change,
                              const SortOrderProgress& progress);

 private:
  // `body` under the store's lock, its failures turned into the last error and `failed`.
  template <typename Result, typename Body>
  Result Guarded(Result failed, Body&& body);
  // A record of the group that may change: its CEOID and stored form.
  struct Row {
    CEOID oid = 0;
    std::string bytes;
  };
  // Reads the group's records that may change into rows_; answers the number looked at.
  int ReadGroup(int most, WORD fewerThan, CEOID& last);
  // Hands the record `oid` to `change` and makes the stored form of what it answers: true with
  // `rewritten` set, false when it leaves the record as it is.
  bool Rewritten(CEOID oid, std::string_view stored, const std::vector<SORTORDERSPECEX>& orders,
                 const Change& change, std::string& rewritten);
  // Rewritten, and written, adding the change of the stored size: true when it was written.
  bool RewriteRow(const Row& row, const std::vector<SORTORDERSPECEX>& orders, const Change& change,
                  std::int64_t& sizeChange);
  int RunGroup(int most, WORD fewerThan, const Change& change);

  DatabaseCursor* cursor_;
  std::shared_ptr<ObjectStoreConnection> connection_;
  CEOID after_ = 0;
  // Reused from record to record and group to group.
  std::vector<Row> rows_;
  size_t rowCount_ = 0;
  std::vector<StoredProperty> properties_;
  std::vector<const StoredProperty*> selected_;
  std::vector<CEPROPVAL> readBuffer_;
  std::string rewritten_;
};

}  // namespace qel
