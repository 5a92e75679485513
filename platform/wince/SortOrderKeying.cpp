#include "wince/SortOrderKeying.h"

#include <algorithm>
#include <utility>

#include "wince/ObjectStoreTransaction.h"
#include "wince/PropertyRecord.h"
#include "wince/SortKey.h"

namespace qel {

namespace {

// Records keyed between two progress reports: their stored records are held in memory together.
constexpr std::int64_t kGroupSize = 4096;

std::string KeyColumnOf(size_t position) { return "k" + std::to_string(position); }

}  // namespace

SortOrderKeying::SortOrderKeying(ObjectStoreConnection& connection, CEOID database,
                                 std::vector<SORTORDERSPECEX> orders)
    : connection_(connection), database_(database), orders_(std::move(orders)) {}

std::int64_t SortOrderKeying::KeyRecords(size_t first, std::int64_t total, const SortOrderProgress& progress,
                                         const StoredRecordChange& change) {
  std::int64_t done = 0;
  std::int64_t sizeChange = 0;
  CEOID after = 0;
  while (KeyNextGroup(first, change, after, done, sizeChange)) {
    if (progress) {
      // Records that another program added without counting them may take it past the total.
      progress(std::min(done, total), total);
    }
  }
  CheckUniqueOrders(first);
  if (progress) {
    progress(total, total);
  }
  return sizeChange;
}

bool SortOrderKeying::KeyNextGroup(size_t first, const StoredRecordChange& change, CEOID& after, std::int64_t& done,
                                   std::int64_t& sizeChange) {
  if (!NextGroup(after, first, change, group_, sizeChange)) {
    return false;
  }
  WriteKeys(first, group_);
  after = group_.back().oid;
  done += static_cast<std::int64_t>(group_.size());
  return true;
}

void SortOrderKeying::CheckUniqueOrders(size_t first) {
  for (size_t position = first; position < orders_.size(); ++position) {
    if (IsUniqueSortOrder(orders_[position])) {
      CheckUnique(position);
    }
  }
}

bool SortOrderKeying::NextGroup(CEOID after, size_t first, const StoredRecordChange& change, std::vector<Keyed>& group,
                                std::int64_t& sizeChange) {
  group.clear();
  // In CEOID order, through the table itself (+db keeps the planner off the key indexes): the
  // rows are rewritten in the order they are stored.
  StoreStatementRun run(connection_.Statement(
      "SELECT oid, props FROM records WHERE +db = ?1 AND oid > ?2 ORDER BY oid LIMIT ?3"));
  run->Bind(1, database_);
  run->Bind(2, after);
  run->Bind(3, kGroupSize);
  // The properties of the added orders: a record is decoded only as far as they are.
  std::vector<CEPROPID> sorted;
  for (size_t position = first; position < orders_.size(); ++position) {
    sorted.insert(sorted.end(), orders_[position].rgPropID, orders_[position].rgPropID + orders_[position].wNumProps);
  }
  std::vector<StoredProperty> properties;
  while (run->Step()) {
    Keyed& keyed = group.emplace_back();
    keyed.oid = static_cast<CEOID>(run->Int64(0));
    std::string_view record = run->Blob(1);
    if (change && change(keyed.oid, record, keyed.record)) {
      keyed.rewritten = true;
      sizeChange += static_cast<std::int64_t>(keyed.record.size()) - static_cast<std::int64_t>(record.size());
      record = keyed.record;
    }
    // A record that another program damaged is keyed by what can be read of it, as its reads give
    // it: it must not drop out of the order.
    DecodeRecordFor(record, sorted.data(), static_cast<WORD>(sorted.size()), properties);
    for (size_t position = first; position < orders_.size(); ++position) {
      bool lacksNonNull = false;
      keyed.keys.push_back(RecordSortKey(orders_[position], properties, &lacksNonNull));
      if (lacksNonNull) {
        throw StoreFailure{ERROR_INVALID_PARAMETER};
      }
    }
  }
  return !group.empty();
}

void SortOrderKeying::WriteKeys(size_t first, const std::vector<Keyed>& group) {
  std::vector<StoreStatement*> updates;
  for (size_t position = first; position < orders_.size(); ++position) {
    // The column name comes from the position, never from input.
    updates.push_back(&connection_.Statement("UPDATE records SET " + KeyColumnOf(position) + " = ?2 WHERE oid = ?1"));
  }
  // A rewritten record gets its new form in the same statement as its first key: one write of
  // its row.
  StoreStatement& rewrite =
      connection_.Statement("UPDATE records SET " + KeyColumnOf(first) + " = ?2, props = ?3 WHERE oid = ?1");
  for (const Keyed& keyed : group) {
    InjectStoreWriteFault(StoreWriteStep::kWriteRecord);
    for (size_t position = first; position < orders_.size(); ++position) {
      const bool withRecord = keyed.rewritten && position == first;
      StoreStatementRun update(withRecord ? rewrite : *updates[position - first]);
      update->Bind(1, keyed.oid);
      update->BindBlobInPlace(2, keyed.keys[position - first]);
      if (withRecord) {
        update->BindBlobInPlace(3, keyed.record);
      }
      update->Run();
    }
  }
}

void SortOrderKeying::CheckUnique(size_t position) {
  const std::string column = KeyColumnOf(position);
  StoreStatementRun twins(connection_.Statement("SELECT 1 FROM records WHERE db = ?1 AND " + column +
                                                " IS NOT NULL GROUP BY " + column +
                                                " HAVING count(*) > 1 LIMIT 1"));
  twins->Bind(1, database_);
  if (twins->Step()) {
    throw StoreFailure{ERROR_ALREADY_EXISTS};
  }
}

}  // namespace qel
