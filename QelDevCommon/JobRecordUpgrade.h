#pragma once
// The conversion of the activity records of the older format (19 properties, the references as
// numbers) into the current one, once per store: the three reference texts added to every such
// record of both activity databases, and the version recorded in the registry when it is done.
// A store made before the sort order on the id gets that order in the same pass.
//
// Conversions are written a group at a time, each group whole or not at all: a conversion that
// is killed or fails half-way leaves every record converted or as it was, and the next start goes
// on with it. The version is recorded only once every conversion is written durably.

#include <optional>

#include "QelDevCommon/JobDatabase.h"
#include "wince/RecordRewrite.h"

namespace qel {

class JobRecordUpgrade {
 public:
  // CJobDatabase::UpgradeDatabases.
  static void UpgradeDatabases(const CJobDatabase::UpgradeProgress& progress);
  // CJobDatabase::AddIdSortOrders.
  static bool AddIdSortOrders(const CJobDatabase::UpgradeProgress& progress);

  // On one open activity database.
  explicit JobRecordUpgrade(CJobDatabase& database) : database_(database) {}
  // CJobDatabase::UpgradeRecords: true when every record was looked at and every conversion
  // written; `writeError` receives the system's error of a conversion that could not be written
  // (left alone otherwise), for the database to keep.
  bool UpgradeRecords(const CJobDatabase::RecordsLooked& looked, std::optional<DWORD>& writeError);

 private:
  // True when the database lacks the sort order on the id and can be given it: idOrderInfo_
  // then holds the orders it keeps and the one added.
  bool AddsIdOrder();
  // Every record converted and keyed in the order on the id in one pass; the order joins the
  // database at the end.
  bool ConvertAddingIdOrder(RecordRewrite& rewrite, const RecordRewrite::Change& convert,
                            const CJobDatabase::RecordsLooked& looked);
  // Every record looked at, a group at a time.
  bool ConvertInGroups(RecordRewrite& rewrite, const RecordRewrite::Change& convert,
                       const CJobDatabase::RecordsLooked& looked);
  // Logs the last error of a conversion's write; that error.
  static DWORD LogWriteFailure();

  CJobDatabase& database_;
  CEOIDINFOEX idOrderInfo_{};
};

}  // namespace qel
