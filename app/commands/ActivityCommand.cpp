#include "app/commands/ActivityCommand.h"

#include "QelCommon/LogSite.h"

namespace {

void ClearSyncFlags(CJob& job) {
  job.SetSyncFlag(0, false);
  job.SetSyncFlag(1, false);
}

// Releases the database's mutex at the end of the scope.
class HeldDatabase {
 public:
  explicit HeldDatabase(CJobDatabase& database) : database_(database), held_(database.Lock()) {}
  ~HeldDatabase() {
    if (held_) {
      database_.Unlock();
    }
  }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;
  bool Held() const { return held_; }

 private:
  CJobDatabase& database_;
  bool held_;
};

}  // namespace

CJob* CActivityCommand::ListedJobAt(const CJobListLean& list, int index) {
  return dynamic_cast<CJob*>(list.GetAt(index));
}

CJob* CActivityCommand::FindListedJob(const CJobListLean& list, const CStringLean& id, int& index) {
  index = id.IsNull() ? -1 : list.IndexOfId(id.GetBuffer());
  CJob* job = ListedJobAt(list, index);
  if (!job) {
    index = -1;
  }
  return job;
}

CJob* CActivityCommand::FindListedJob(const CJobListLean& list, const CStringLean& id) {
  int index;
  return FindListedJob(list, id, index);
}

bool CActivityCommand::AddRecord(CJobDatabase& database, CJob& job) {
  if (!WritesStore()) {
    return true;
  }
  ClearSyncFlags(job);
  return database.AddJob(&job, true) != 0;
}

bool CActivityCommand::AddRecordAgain(CJobDatabase& database, CJob& job, const char* method) {
  if (!WritesStore()) {
    return true;
  }
  // One take of the lock for the search and the write: nobody adds the id in between.
  HeldDatabase held(database);
  if (!held.Held() || !database.IsOpen()) {
    return false;
  }
  const CEOID stored = database.FindIdAnywhere(job.GetId(), false);
  if (stored != 0 || GetLastError() != ERROR_NO_MORE_ITEMS) {
    QEL_LOG_SITE(method, kLogUnexpected)
        .Write(stored != 0 ? u"Activity stored again meanwhile; Activity id = '%s'"
                           : u"Can't look for the activity in the database; Activity id = '%s'",
               LogText(job.GetId()));
    return false;
  }
  ClearSyncFlags(job);
  return database.AddJob(&job, false) != 0;
}

bool CActivityCommand::RewriteRecord(CJobDatabase& database, CJob& job) {
  if (!WritesStore()) {
    return true;
  }
  ClearSyncFlags(job);
  return database.ModifyJob(&job, true);
}

bool CActivityCommand::RewriteNeighbour(CJobDatabase& database, CJob& job, const char* method) {
  if (RewriteRecord(database, job)) {
    return true;
  }
  const bool gone = database.FindIdAnywhere(job.GetId(), true) == 0 && GetLastError() == ERROR_NO_MORE_ITEMS;
  if (gone) {
    QEL_LOG_SITE(method, kLogUnexpected)
        .Write(u"Activity no longer stored; Activity id = '%s'", LogText(job.GetId()));
  }
  return gone;
}

bool CActivityCommand::DeleteRecord(CJobDatabase& database, const CJob& job) {
  if (!WritesStore()) {
    return true;
  }
  HeldDatabase held(database);
  if (!held.Held() || !database.IsOpen()) {
    return false;
  }
  // A record that is not there any more (deleted by the synchronisation side) is as good as
  // deleted: the list and the database agree once the row is gone. A search that could not read
  // the database to its end (a damaged store) finds nothing and proves nothing.
  if (database.DeleteJob(&job, false)) {
    return true;
  }
  return database.FindJobOid(&job, false) == 0 && GetLastError() == ERROR_NO_MORE_ITEMS;
}

__time64_t CActivityCommand::ToLocalTime(const FILETIME& utc) {
  CJob converter(false);
  converter.SetStart(utc);
  return converter.GetStartTime();
}
