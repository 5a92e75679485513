/*
 * Rewrites a database's records in groups, each inside one write transaction of the shared store
 * connection. Next and MakeDurable run through Guarded, which holds the connection's lock and
 * turns store failures into the last error. RunGroup has ReadGroup copy into rows_ the records
 * past after_ that may change, then runs RewriteRow on each. RewriteRow gets the new stored form
 * from Rewritten, which decodes the record, hands it to the change and checks the answer, and then
 * stores it. AddSortOrdersRewriting uses Rewritten as the per-record step of
 * AddSortOrdersInGroups, and then sets after_ back to the first record.
 */
#include "wince/RecordRewrite.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "wince/BulkWrites.h"
#include "wince/DatabaseCursor.h"
#include "wince/ObjectStoreCatalog.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/ObjectStoreTransaction.h"

namespace qel {

namespace {

// True when `id` is among the properties of any order. A changed value on such a property would
// need new keys, which a rewrite never writes.
bool IsSortProperty(const std::vector<SORTORDERSPECEX>& orders, CEPROPID id) {
  return std::any_of(orders.begin(), orders.end(), [id](const SORTORDERSPECEX& order) {
    return std::find(order.rgPropID, order.rgPropID + order.wNumProps, id) != order.rgPropID + order.wNumProps;
  });
}

}  // namespace

// connection_ stays null for an unknown handle or one of another process, and then every public
// call fails with ERROR_INVALID_HANDLE.
RecordRewrite::RecordRewrite(HANDLE database) : cursor_(HandleObject<DatabaseCursor>(database)) {
  if (cursor_ && cursor_->Connection().BelongsToThisProcess()) {
    connection_ = cursor_->SharedConnection();
  }
}

RecordRewrite::~RecordRewrite() = default;

int RecordRewrite::Next(int most, WORD fewerThan, const Change& change) {
  return Guarded(-1, [&] { return RunGroup(most, fewerThan, change); });
}

BOOL RecordRewrite::MakeDurable() {
  return Guarded(FALSE, [&] {
    connection_->SyncLog();
    return TRUE;
  });
}

// The lock is taken before CheckUsable, so the check and the body see the same state. Exceptions
// of other types are not caught and leave the call.
template <typename Result, typename Body>
Result RecordRewrite::Guarded(Result failed, Body&& body) {
  if (!connection_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed;
  }
  std::lock_guard guard(connection_->Mutex());
  try {
    connection_->CheckUsable();
    return body();
  } catch (const StoreFailure& failure) {
    SetLastError(failure.code);
  } catch (const StoreSqliteFailure& failure) {
    SetLastError(connection_->ErrorFor(failure, true));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return failed;
}

int RecordRewrite::RunGroup(int most, WORD fewerThan, const Change& change) {
  // Outside the transaction: the setting is the connection's.
  BulkWrites bulk(*connection_);
  StoreTransaction transaction(*connection_, StoreTransaction::Kind::kWrite);
  // A copy: after_ moves only after Commit, so a group that throws is looked at again by the next
  // call.
  CEOID last = after_;
  const int looked = ReadGroup(most, fewerThan, last);
  // The orders of the moment: another handle may have added one since this one was opened.
  const std::vector<SORTORDERSPECEX> orders = ObjectStoreCatalog(*connection_).KeptOrders(cursor_->Database());
  std::int64_t sizeChange = 0;
  bool written = false;
  // rows_ may hold more entries from an earlier, larger group; only the first rowCount_ belong to
  // this one. RewriteRow comes first in the expression so it runs even once written is true.
  for (size_t i = 0; i < rowCount_; ++i) {
    written = RewriteRow(rows_[i], orders, change, sizeChange) || written;
  }
  if (written) {
    // Once per group, with the summed size change, and only when at least one record was written.
    ObjectStoreCatalog(*connection_).NoteRecordChange(cursor_->Database(), 0, sizeChange);
  }
  transaction.Commit();
  after_ = last;
  return looked;
}

int RecordRewrite::ReadGroup(int most, WORD fewerThan, CEOID& last) {
  StoreStatementRun run(connection_->Statement(
      "SELECT oid, props FROM records WHERE db = ?1 AND oid > ?2 ORDER BY oid LIMIT ?3"));
  run->Bind(1, cursor_->Database());
  run->Bind(2, after_);
  run->Bind(3, most);
  rowCount_ = 0;
  int looked = 0;
  while (run->Step()) {
    ++looked;
    last = static_cast<CEOID>(run->Int64(0));
    const std::string_view bytes = run->Blob(1);
    // The property count alone decides: a record that is not handed over is not copied.
    if (bytes.size() < 2 || LoadLittle16(bytes.data()) >= fewerThan) {
      continue;
    }
    // Rows are kept between groups, so their strings keep their capacity.
    if (rowCount_ == rows_.size()) {
      rows_.emplace_back();
    }
    Row& row = rows_[rowCount_++];
    row.oid = last;
    row.bytes.assign(bytes);
  }
  return looked;
}

bool RecordRewrite::Rewritten(CEOID oid, std::string_view stored, const std::vector<SORTORDERSPECEX>& orders,
                              const Change& change, std::string& rewritten) {
  // A record not readable to its end is never handed over: rewriting it would drop what follows
  // the damage.
  if (!DecodeRecord(stored, properties_)) {
    return false;
  }
  selected_.clear();
  for (const StoredProperty& property : properties_) {
    selected_.push_back(&property);
  }
  // The values as a read hands them out, in a buffer aligned for them.
  const size_t size = ReadBufferSize(selected_);
  // Counted in CEPROPVAL elements so the array at its start is aligned. The division rounds up and
  // one element is added. For example, with a 16-byte CEPROPVAL and a size of 50: (50 + 15) / 16 +
  // 1 = 5 elements.
  readBuffer_.resize((size + sizeof(CEPROPVAL) - 1) / sizeof(CEPROPVAL) + 1);
  // No entry of selected_ is null, so the ids are never looked at.
  FillReadBuffer(reinterpret_cast<BYTE*>(readBuffer_.data()), selected_, nullptr);
  const CEPROPVAL* changes = nullptr;
  const WORD count = change(oid, readBuffer_.data(), static_cast<WORD>(selected_.size()), changes);
  if (count == 0) {
    return false;
  }
  for (WORD i = 0; i < count; ++i) {
    // One change on a sort property fails the whole group, not only this record.
    if (IsSortProperty(orders, changes[i].propid)) {
      throw StoreFailure{ERROR_INVALID_PARAMETER};
    }
  }
  const std::vector<std::string> encoded = EncodeValues(changes, count);
  // properties_ now points into `encoded`, which lives until SerializeRecord has copied it.
  ApplyValues(properties_, changes, count, encoded);
  // The stored count is 16 bits.
  if (properties_.size() > 0xFFFF) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  rewritten = SerializeRecord(properties_);
  if (rewritten.size() > CEDB_MAXRECORDSIZE) {
    throw StoreFailure{ERROR_INVALID_PARAMETER};
  }
  return true;
}

bool RecordRewrite::RewriteRow(const Row& row, const std::vector<SORTORDERSPECEX>& orders, const Change& change,
                               std::int64_t& sizeChange) {
  if (!Rewritten(row.oid, row.bytes, orders, change, rewritten_)) {
    return false;
  }
  InjectStoreWriteFault(StoreWriteStep::kWriteRecord);
  StoreStatementRun store(connection_->Statement("UPDATE records SET props = ?3 WHERE oid = ?1 AND db = ?2"));
  store->Bind(1, row.oid);
  store->Bind(2, cursor_->Database());
  // Bound in place: rewritten_ must stay unchanged until Run.
  store->BindBlobInPlace(3, rewritten_);
  store->Run();
  // New size minus old size; negative when the record shrank.
  sizeChange += static_cast<std::int64_t>(rewritten_.size()) - static_cast<std::int64_t>(row.bytes.size());
  return true;
}

BOOL RecordRewrite::AddSortOrdersRewriting(CEDBASEINFOEX& info, WORD fewerThan, const Change& change,
                                           const SortOrderProgress& progress) {
  // Not run through Guarded: the lock is not taken here.
  if (!connection_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The orders are checked before the first record is handed over: none of the added ones may
  // be on a property that the change writes.
  std::vector<SORTORDERSPECEX> orders(info.rgSortSpecs,
                                      info.rgSortSpecs + std::min<WORD>(info.wNumSortOrder, CEDB_MAXSORTORDER));
  // The same skip rules as ReadGroup, tested before anything is decoded.
  const StoredRecordChange rewrite = [&](CEOID oid, std::string_view stored, std::string& rewritten) {
    // The property count alone decides: a record that is not handed over is not decoded.
    return stored.size() >= 2 && LoadLittle16(stored.data()) < fewerThan &&
           Rewritten(oid, stored, orders, change, rewritten);
  };
  // Calls of Next after this one start again from the first record.
  after_ = 0;
  return AddSortOrdersInGroups(cursor_->Database(), &info, progress, rewrite);
}

}  // namespace qel
