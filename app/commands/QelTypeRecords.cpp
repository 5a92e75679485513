/*
 * Writes single reference items to the type database for the commands. Each of add, rewrite and
 * delete returns true at once when CCommand::WritesStore() is false. Add and rewrite clear sync
 * flags 0 and 1 before writing, and delete holds the database lock for its whole scope through
 * HeldTypeDatabase.
 */
#include "app/commands/QelTypeRecords.h"

#include "app/commands/Command.h"

namespace qel {

namespace {

void ClearSyncFlags(CQelTypeLean& item) {
  item.SetSyncFlag(0, false);
  item.SetSyncFlag(1, false);
}

// Releases the database's mutex at the end of the scope.
class HeldTypeDatabase {
 public:
  explicit HeldTypeDatabase(CQelTypeDatabase& database)
      : database_(database), held_(database.Lock()) {}
  ~HeldTypeDatabase() {
    if (held_) {
      database_.Unlock();
    }
  }
  HeldTypeDatabase(const HeldTypeDatabase&) = delete;
  HeldTypeDatabase& operator=(const HeldTypeDatabase&) = delete;
  bool Held() const { return held_; }

 private:
  CQelTypeDatabase& database_;
  bool held_;
};

}  // namespace

bool AddTypeRecord(CQelTypeDatabase& database, CQelTypeLean& item) {
  if (!CCommand::WritesStore()) {
    return true;
  }
  ClearSyncFlags(item);
  return database.AddQelType(&item, true) != 0;
}

bool RewriteTypeRecord(CQelTypeDatabase& database, CQelTypeLean& item) {
  if (!CCommand::WritesStore()) {
    return true;
  }
  ClearSyncFlags(item);
  return database.ModifyQelType(&item, true);
}

bool DeleteTypeRecord(CQelTypeDatabase& database, const CQelTypeLean& item) {
  if (!CCommand::WritesStore()) {
    return true;
  }
  HeldTypeDatabase held(database);
  if (!held.Held() || !database.IsOpen()) {
    return false;
  }
  // A failed delete still counts as done when the record can no longer be found (oid 0).
  return database.DeleteQelType(&item, false) || database.FindQelTypeOid(&item, false) == 0;
}

CStringLean LoadCommandDescription(UINT id) {
  // Id 0 gives an empty string without a string-table lookup.
  return id == 0 ? CStringLean(u"") : CStringLean(nullptr, id);
}

}  // namespace qel
