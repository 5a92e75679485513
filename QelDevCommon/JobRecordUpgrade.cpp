#include "QelDevCommon/JobRecordUpgrade.h"

#include <algorithm>
#include <vector>

#include "QelCommon/LogSite.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/DatabaseLock.h"
#include "QelDevCommon/JobIdOrder.h"
#include "QelDevCommon/OldReferenceTexts.h"
#include "QelDevCommon/RecordReader.h"
#include "wince/RecordRewrite.h"

namespace qel {

namespace {

constexpr LPCWSTR kVersionKey = u"SOFTWARE\\Quellorax";
constexpr LPCWSTR kVersionValue = u"DatabaseVersion";
constexpr LPCWSTR kFavouritesName = u"QelDevFavJobs";
constexpr LPCWSTR kActivitiesName = u"QelDevJobs";

}  // namespace

void JobRecordUpgrade::UpgradeDatabases(const CJobDatabase::UpgradeProgress& progress) {
  CJobDatabase favourites(kFavouritesName);
  CJobDatabase activities(kActivitiesName);
  CRegistryKey key(HKEY_LOCAL_MACHINE, kVersionKey, true, false);
  if (!key.IsOpen() || key.ReadDword(kVersionValue, 0) >= 1) {
    // Nothing to convert: a database that lacks the order on the id gets it on its own.
    AddIdSortOrders(progress);
    return;
  }
  // Each database that exists is converted; the version is recorded once every one was read to
  // its end and written without failure, so that an interrupted conversion runs again. A record
  // that no conversion can read does not hold it back: it would cost a full reading at every
  // start for ever.
  bool allCurrent = true;
  std::vector<CJobDatabase*> existing;
  std::int64_t total = 0;
  for (CJobDatabase* database : {&favourites, &activities}) {
    const std::u16string name = database->GetName();
    if (database->FindDatabase(name.c_str(), nullptr) == 0) {
      continue;
    }
    if (!database->OpenDatabase(name.c_str(), false)) {
      allCurrent = false;
      continue;
    }
    existing.push_back(database);
    total += database->GetRecordCount();
  }
  std::int64_t done = 0;
  for (CJobDatabase* database : existing) {
    const std::int64_t before = done;
    const bool converted = database->UpgradeRecords([&](std::int64_t looked) {
      done = before + looked;
      if (progress) {
        // Records added meanwhile by another process may take it past the count.
        progress(std::min(done, total), total);
      }
    });
    allCurrent = allCurrent && converted;
    database->CloseDatabase();
  }
  if (progress) {
    progress(total, total);
  }
  if (allCurrent) {
    key.WriteDword(kVersionValue, CJobDatabase::kCurrentDatabaseVersion);
  }
}

bool JobRecordUpgrade::AddIdSortOrders(const CJobDatabase::UpgradeProgress& progress) {
  CJobDatabase favourites(kFavouritesName);
  CJobDatabase activities(kActivitiesName);
  std::vector<CEOID> lacking;
  for (CJobDatabase* database : {&favourites, &activities}) {
    CEOIDINFOEX info{};
    const CEOID oid = database->FindDatabase(database->GetName(), &info);
    if (oid != 0 && !JobIdOrder::IsIn(info.infDatabase)) {
      lacking.push_back(oid);
    }
  }
  if (lacking.empty()) {
    return true;
  }
  // Each database's mutex is held while its records are keyed, as for every record operation.
  DatabaseLock favouritesGuard(favourites.GetMutex(), true, "CJobDatabase::AddIdSortOrders");
  DatabaseLock activitiesGuard(activities.GetMutex(), true, "CJobDatabase::AddIdSortOrders");
  if (favouritesGuard.Failed() || activitiesGuard.Failed()) {
    return false;
  }
  const bool added = JobIdOrder::AddTo(lacking, progress);
  if (!added) {
    QEL_LOG_SITE("CJobDatabase::AddIdSortOrders", kLogFailure)
        .Write(u"Sort order on the id not added; Error = %d", static_cast<int>(GetLastError()));
  }
  return added;
}

bool JobRecordUpgrade::UpgradeRecords(const CJobDatabase::RecordsLooked& looked, std::optional<DWORD>& writeError) {
  DatabaseLock guard(database_.GetMutex(), true, "CJobDatabase::UpgradeRecords");
  if (guard.Failed() || !database_.IsOpen()) {
    return false;
  }
  OldReferenceTexts references;
  // Records of the current format are passed over unread (only keyed when the order on the id
  // is added on the way); the others are converted when they hold the older format's properties.
  const RecordRewrite::Change convert = [&](CEOID oid, const CEPROPVAL* values, WORD count,
                                            const CEPROPVAL*& changes) -> WORD {
    if (!HoldsLayout(values, count, CJobDatabase::kLayout, CJobDatabase::kVersion0PropertyCount)) {
      // Not an activity record of either format: logged, and left as it is.
      CJobDatabase::LogSkipped("CJobDatabase::UpgradeRecords", oid, count);
      return 0;
    }
    changes = references.Of(values);
    return OldReferenceTexts::kCount;
  };
  RecordRewrite rewrite(database_.GetHandle());
  const bool converted = AddsIdOrder() ? ConvertAddingIdOrder(rewrite, convert, looked)
                                       : ConvertInGroups(rewrite, convert, looked);
  // Both ways commit their groups without waiting for the disk; the version is recorded only
  // once every conversion is sure to stay.
  if (converted && rewrite.MakeDurable()) {
    return true;
  }
  writeError = LogWriteFailure();
  return false;
}

bool JobRecordUpgrade::AddsIdOrder() {
  idOrderInfo_ = CEOIDINFOEX{};
  idOrderInfo_.wVersion = CEOIDINFOEX_VERSION;
  return CeOidGetInfoEx2(nullptr, database_.GetOid(), &idOrderInfo_) &&
         idOrderInfo_.wObjType == OBJTYPE_DATABASE && JobIdOrder::MakeAddition(idOrderInfo_.infDatabase);
}

bool JobRecordUpgrade::ConvertAddingIdOrder(RecordRewrite& rewrite, const RecordRewrite::Change& convert,
                                            const CJobDatabase::RecordsLooked& looked) {
  // A database of a store older than the order on the id: every record is converted and keyed in
  // it in one pass, a group at a time; the order joins the database at the end.
  return rewrite.AddSortOrdersRewriting(idOrderInfo_.infDatabase, CJobDatabase::kPropertyCount, convert,
                                        [&](std::int64_t done, std::int64_t) {
                                          if (looked) {
                                            looked(done);
                                          }
                                        });
}

bool JobRecordUpgrade::ConvertInGroups(RecordRewrite& rewrite, const RecordRewrite::Change& convert,
                                       const CJobDatabase::RecordsLooked& looked) {
  // Records looked at in one transaction, between two progress reports.
  constexpr int kLookedTogether = 4096;
  std::int64_t count = 0;
  for (int group = -1; group != 0;) {
    group = rewrite.Next(kLookedTogether, CJobDatabase::kPropertyCount, convert);
    if (group < 0) {
      return false;
    }
    count += group;
    if (looked) {
      looked(count);
    }
  }
  return true;
}

DWORD JobRecordUpgrade::LogWriteFailure() {
  const DWORD error = GetLastError();
  QEL_LOG_SITE("CJobDatabase::UpgradeRecords", kLogFailure)
      .Write(u"Write failed; Error = %d", static_cast<int>(error));
  return error;
}

}  // namespace qel
