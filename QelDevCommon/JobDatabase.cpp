/*
 * Maps activity records between the 22-value property layout and CJobLean, and runs CJobDatabase's
 * record operations on the open handle. Each public operation first builds a qel::DatabaseLock,
 * which waits only when asked to lock, then seeks and reads through qel::RecordReader. Records
 * read whole go through MakeKnownJob, which picks the current or older layout and remembers each
 * record's CEOID in knownOids_, so FindJob can try that record before scanning a day. Writes go
 * through WriteJob, which builds the values with AllocPropValArray and FillPropValArray. Most
 * inner calls pass lock false because the outer guard already holds the mutex.
 */
#include "QelDevCommon/JobDatabase.h"

#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/LogSite.h"
#include "QelDevCommon/DatabaseLock.h"
#include "QelDevCommon/DatabaseLogText.h"
#include "QelDevCommon/JobIdOrder.h"
#include "QelDevCommon/JobRecordUpgrade.h"
#include "QelDevCommon/RecordReader.h"
#include "wince/Synchronization.h"
#include "wince/Time.h"
#include "wince/WideText.h"

namespace {

// Used for the local-day/start order. CEDB_SORT_NONNULL makes those sort properties required in
// every record, which ReadDay and SeekDay rely on when they expect a local day.
constexpr DWORD kSortPropertyFlags = CEDB_SORT_NONNULL;
// FILETIME ticks of one hour.
constexpr ULONGLONG kHourTicks = 36000000000ULL;

// Positions of the record's properties.
enum Position {
  // Each kPos value is an index into kLayout, so position n holds kLayout[n]. values[] is indexed
  // by these only after HoldsLayout has confirmed that order.
  kPosId,
  kPosSpareNumber,
  kPosLastModified,
  kPosTitle,
  kPosComment,
  kPosOldWorkType,
  kPosOldProject,
  kPosOldCollaborationType,
  kPosStart,
  kPosEnd,
  kPosPersons,
  kPosFlags,
  kPosFlag1,
  kPosFlag2,
  kPosUnused,
  kPosFlag3,
  kPosSpareNumber2,
  kPosCategory,
  // kPosLocalDay is 18, the last position of the 19-value older format; positions 19 to 21 exist
  // only in the current format.
  kPosLocalDay,
  kPosWorkType,
  kPosProject,
  kPosCollaborationType,
};

// Records of other programs may hold a null text: it reads as the empty text.
LPCWSTR Text(const CEPROPVAL& value) { return value.val.lpwstr ? value.val.lpwstr : u""; }

// A read of the id alone, and of the local day alone.
const CEPROPID kIdOnly[] = {CJobDatabase::kPropId};
// Used as the property list of a read or seek, so only that single property is fetched rather than
// the whole record.
const CEPROPID kLocalDayOnly[] = {CJobDatabase::kPropLocalDay};

// True when the value read by kIdOnly is an id, and that one.
bool CarriesId(const CEPROPVAL& value, const CStringLean& id) {
  // CEDB_PROPNOTFOUND marks a requested property that the record lacks, so such a record never
  // matches, not even an empty id. The propid check rejects any other property in the slot.
  return !(value.wFlags & CEDB_PROPNOTFOUND) && value.propid == CJobDatabase::kPropId && id == Text(value);
}

// A FILETIME read as one 64-bit count of 100-ns ticks, with the high word shifted up 32 bits.
// FromTicks splits it back, so FromTicks(Ticks(t)) equals t.
ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Zero-initialised, so wFlags is 0; only the propid and the filetime are set, which is all a value
// seek on the local day needs.
CEPROPVAL LocalDayValue(const FILETIME& day) {
  CEPROPVAL value{};
  value.propid = CJobDatabase::kPropLocalDay;
  value.val.filetime = day;
  return value;
}

// Positions 0 to 4 and 8 to 18, shared by both formats, in table order, as a load of the job
// (CJobLean::BeginLoad). Answers the stored last-modified time, which the caller's EndLoad
// applies last.
FILETIME ApplyCommonValues(CJobLean& job, const CEPROPVAL* values) {
  // BeginLoad comes before any setter so that all of them act as one load. Positions 5 to 7 and 19
  // to 21 are left to the caller, which sets the references in its own way before EndLoad.
  job.BeginLoad();
  job.SetId(Text(values[kPosId]));
  job.SetSpareNumber(values[kPosSpareNumber].val.lVal);
  const FILETIME lastModified = values[kPosLastModified].val.filetime;
  job.SetTitle(Text(values[kPosTitle]));
  QEL_LOG_SITE("CJobDatabase::FillJobBase", kLogProgress).Write(u"Title = '%s'", LogText(job.GetTitle()));
  job.SetComment(Text(values[kPosComment]));
  job.SetStart(values[kPosStart].val.filetime);
  job.SetEnd(values[kPosEnd].val.filetime);
  job.SetPersonsText(Text(values[kPosPersons]));
  job.SetFlags(Text(values[kPosFlags]));
  // The stored BOOLs decide over positions 0, 1 and 3 of the flag string.
  job.SetFlag(0, values[kPosFlag1].val.boolVal != 0);
  job.SetFlag(1, values[kPosFlag2].val.boolVal != 0);
  job.SetFlag3(values[kPosFlag3].val.boolVal != 0);
  job.SetSpareNumber2(values[kPosSpareNumber2].val.lVal);
  job.SetCategory(Text(values[kPosCategory]));
  const FILETIME localDay = values[kPosLocalDay].val.filetime;
  job.SetLocalDayAsFileTime(localDay);
  QEL_LOG_SITE("CJobDatabase::FillJobBase", kLogProgress)
      .Write(u"Local day = %s %s", qel::LocalDayDateText(localDay).GetBuffer(),
             qel::LocalDayTimeText(localDay).GetBuffer());
  return lastModified;
}

// A numeric reference of the older format: -2 leaves the id, -1 empties it, a number gives its
// decimal text.
template <typename Setter>
void ApplyOldReference(CJobLean& job, LONG number, Setter setter) {
  // Example: -2 returns without calling the setter, so the job keeps the reference
  // CreateJobForStoredValues gave it; -1 sets ""; 17 sets "17".
  if (number == CJobDatabase::kNoOldReference) {
    return;
  }
  (job.*setter)(number == -1 ? CStringLean(u"") : CStringLean(static_cast<int>(number)));
}

// The format must hold two %s, filled with the job's id and then its title.
void LogJob(const char* method, DWORD level, LPCWSTR format, const CJobLean& job) {
  QEL_LOG_SITE(method, level).Write(format, LogText(job.GetId()), LogText(job.GetTitle()));
}

}  // namespace

CJobDatabase::CJobDatabase(LPCWSTR name) {
  KeepName(name);
  // Created with the database's own name, so every process opening that name shares one mutex.
  // FALSE means it is not taken here. A failed create leaves mutex_ null, which the destructor
  // checks.
  mutex_ = CreateMutexW(nullptr, FALSE, name);
  AddSortOrder({kPropLocalDay, kPropStart}, kSortPropertyFlags);
  // The id order's shape is written straight into the next slot and sortOrderCount_ is bumped. The
  // local-day order added just before stays first.
  sortOrders_[sortOrderCount_++] = qel::JobIdOrder::Shape();
}

CJobDatabase::~CJobDatabase() {
  if (mutex_) {
    CloseHandle(mutex_);
  }
}

std::unique_ptr<CJobLean> CJobDatabase::CreateJob(bool makeNew) {
  return std::make_unique<CJobLean>(makeNew);
}

std::unique_ptr<CJobLean> CJobDatabase::CreateJobForStoredValues() {
  return std::make_unique<CJobLean>(CJobLean::ForStoredValues{});
}

// True also when the previous holder ended without releasing the mutex. Each true result needs one
// matching Unlock.
bool CJobDatabase::Lock() { return qel::DatabaseLock::Wait(mutex_); }

// Only meaningful after a Lock that returned true; ReleaseMutex fails for a thread that does not
// hold the mutex.
void CJobDatabase::Unlock() { ReleaseMutex(mutex_); }

// count is an out value set to 22, so that callers such as WriteJob pass that same number to the
// write.
qel::RecordValues CJobDatabase::AllocPropValArray(WORD& count) {
  count = kPropertyCount;
  return qel::RecordValues(kLayout, kPropertyCount);
}

void CJobDatabase::FillPropValArray(qel::RecordValues& values, const CJobLean& job, int count) {
  LogEnter("CJobDatabase::FillPropValArray");
  // A count of -1 or one beyond the array fills every value. Example: count 5 fills positions 0 to
  // 4, and count 30 on 22 values fills all 22.
  const int filled = (count < 0 || count > values.Count()) ? values.Count() : count;
  for (int i = 0; i < filled; ++i) {
    CEPROPVAL& value = values[i];
    // Values are matched by propid, not by position, so an array in another order is still filled
    // correctly. A propid not listed here keeps what RecordValues gave it.
    switch (value.propid) {
      case kPropId: values.SetText(value, job.GetId()); break;
      case kPropSpareNumber: value.val.lVal = job.GetSpareNumber(); break;
      case kPropLastModified: value.val.filetime = job.GetLastModified(); break;
      case kPropTitle: values.SetText(value, job.GetTitle()); break;
      case kPropComment: values.SetText(value, job.GetComment()); break;
      case kPropOldWorkType:
      case kPropOldProject:
      // The older format's numeric slots always get kNoOldReference (-2), which ApplyOldReference
      // reads back as "leave the reference unchanged".
      case kPropOldCollaborationType: value.val.lVal = kNoOldReference; break;
      case kPropStart: value.val.filetime = job.GetStart(); break;
      case kPropEnd: value.val.filetime = job.GetEnd(); break;
      case kPropPersons: values.SetText(value, job.GetPersonsText()); break;
      case kPropFlags: values.SetText(value, CStringLean(job.GetFlags())); break;
      case kPropFlag1: value.val.boolVal = job.GetFlag(0) ? TRUE : FALSE; break;
      case kPropFlag2: value.val.boolVal = job.GetFlag(1) ? TRUE : FALSE; break;
      case kPropUnused: value.val.boolVal = FALSE; break;
      case kPropFlag3: value.val.boolVal = job.GetFlag3() ? TRUE : FALSE; break;
      case kPropSpareNumber2: value.val.lVal = job.GetSpareNumber2(); break;
      case kPropCategory: values.SetText(value, job.GetCategory()); break;
      case kPropLocalDay: value.val.filetime = job.GetLocalDay(); break;
      case kPropWorkType: values.SetText(value, job.GetWorkTypeId()); break;
      case kPropProject: values.SetText(value, job.GetProjectId()); break;
      case kPropCollaborationType: values.SetText(value, job.GetCollaborationTypeId()); break;
      default: break;
    }
  }
  QEL_LOG_SITE("CJobDatabase::FillPropValArray", kLogProgress).Write(u"Title = %s", LogText(job.GetTitle()));
  QEL_LOG_SITE("CJobDatabase::FillPropValArray", kLogProgress)
      .Write(u"Local day = %s %s", qel::LocalDayDateText(job.GetLocalDay()).GetBuffer(),
             qel::LocalDayTimeText(job.GetLocalDay()).GetBuffer());
  LogLeave("CJobDatabase::FillPropValArray");
}

bool CJobDatabase::FillJobBase(CJobLean& job, const CEPROPVAL* values, WORD count) {
  LogEnter("CJobDatabase::FillJobBase");
  // HoldsLayout checks the count and the propids against all 22 entries of kLayout. When it fails,
  // BeginLoad is never called and the job is not touched.
  const bool valid = qel::HoldsLayout(values, count, kLayout, kPropertyCount);
  if (valid) {
    const FILETIME lastModified = ApplyCommonValues(job, values);
    // The three current reference texts are set after the common values and before EndLoad, so
    // they belong to the same load.
    job.SetWorkTypeId(CStringLean(Text(values[kPosWorkType])));
    job.SetProjectId(CStringLean(Text(values[kPosProject])));
    job.SetCollaborationTypeId(CStringLean(Text(values[kPosCollaborationType])));
    job.EndLoad(lastModified);
  }
  LogLeave("CJobDatabase::FillJobBase");
  return valid;
}

bool CJobDatabase::FillJobBaseVersion0(CJobLean& job, const CEPROPVAL* values, WORD count) {
  // Only the first 19 entries of kLayout are checked, so a 22-value record would pass too. MakeJob
  // keeps such records away by testing IsOlderFormat (exactly 19) first.
  if (!qel::HoldsLayout(values, count, kLayout, kVersion0PropertyCount)) {
    return false;
  }
  const FILETIME lastModified = ApplyCommonValues(job, values);
  // Here positions 5 to 7 decide the references; FillJobBase uses positions 19 to 21 instead.
  ApplyOldReference(job, values[kPosOldWorkType].val.lVal, &CJobLean::SetWorkTypeId);
  ApplyOldReference(job, values[kPosOldProject].val.lVal, &CJobLean::SetProjectId);
  ApplyOldReference(job, values[kPosOldCollaborationType].val.lVal, &CJobLean::SetCollaborationTypeId);
  job.EndLoad(lastModified);
  return true;
}

void CJobDatabase::LogSkipped(const char* method, CEOID oid, WORD count) {
  QEL_LOG_SITE(method, kLogUnexpected)
      .Write(u"Record skipped: not an activity record; CEOID = %ld; Properties = %d", static_cast<LONG>(oid),
             static_cast<int>(count));
}

bool CJobDatabase::IsOlderFormat(const CEPROPVAL* values, WORD count) {
  // The count must be exactly 19, because a current 22-value record also holds the first 19
  // properties and must go to FillJobBase.
  return count == kVersion0PropertyCount && qel::HoldsLayout(values, count, kLayout, kVersion0PropertyCount);
}

std::unique_ptr<CJobLean> CJobDatabase::MakeJob(const CEPROPVAL* values, WORD count) {
  // The job comes from the virtual CreateJobForStoredValues, so a subclass decides its type. When
  // neither fill succeeds, the object is destroyed and null is returned.
  std::unique_ptr<CJobLean> job = CreateJobForStoredValues();
  // A record of the older format that another program wrote after the upgrade reads as its
  // conversion would; its next rewrite stores it in the current format.
  const bool filled = IsOlderFormat(values, count) ? FillJobBaseVersion0(*job, values, count)
                                                   : FillJobBase(*job, values, count);
  if (!filled) {
    return nullptr;
  }
  return job;
}

std::unique_ptr<CJobLean> CJobDatabase::MakeKnownJob(CEOID oid, const CEPROPVAL* values, WORD count) {
  // The id slot is checked by position and propid before the job is made, and its raw lpwstr
  // (possibly null) goes to WillRemember. The CEOID is remembered only for a record that was made,
  // under the id the job ended with.
  if (count > kPosId && values[kPosId].propid == kPropId) {
    knownOids_.WillRemember(values[kPosId].val.lpwstr);
  }
  std::unique_ptr<CJobLean> job = MakeJob(values, count);
  if (job) {
    knownOids_.Remember(job->GetId(), oid);
  }
  return job;
}

int CJobDatabase::Read(CJobListLean* list, bool lock) {
  LogEnter("CJobDatabase::Read");
  int count = -1;
  // The guard waits only when asked and the database is open; a closed database answers -1 without
  // any wait.
  qel::DatabaseLock guard(mutex_, lock && IsOpen(), "CJobDatabase::Read");
  if (IsOpen() && !guard.Failed()) {
    count = 0;
    // The read always starts at the first record in the current sort order, wherever an earlier
    // call left the cursor.
    CeSeekDatabase(handle_, CEDB_SEEK_BEGINNING, 0, nullptr);
    if (list) {
      list->NotifyBeginUpdate(0);
    }
    qel::RecordReader reader(handle_);
    while (CEOID oid = reader.Read()) {
      // Without a list, records are only checked against both layouts and counted. No job is made
      // and knownOids_ is left alone.
      if (!list) {
        if (reader.HoldsLayout(kLayout, kPropertyCount) ||
            IsOlderFormat(reader.Values(), reader.Count())) {
          ++count;
        } else {
          LogSkipped("CJobDatabase::Read", oid, reader.Count());
        }
        continue;
      }
      std::unique_ptr<CJobLean> job = MakeKnownJob(oid, reader.Values(), reader.Count());
      if (!job) {
        LogSkipped("CJobDatabase::Read", oid, reader.Count());
        continue;
      }
      // release takes the object out of the unique_ptr, so it is not destroyed here.
      list->AddJob(job.release());
      ++count;
    }
    // The end notification is sent exactly when the begin one was, so the pair stays matched even
    // when no record was read.
    if (list) {
      list->NotifyEndUpdate(0);
    }
  }
  QEL_LOG_SITE("CJobDatabase::Read", kLogResults).Write(u"Result (count) = %d", count);
  LogLeave("CJobDatabase::Read");
  return count;
}

CEOID CJobDatabase::SeekLocalDay(const FILETIME& day, bool firstEqual, bool lock) {
  if (!IsOpen()) {
    return 0;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::SeekLocalDay");
  if (guard.Failed()) {
    return 0;
  }
  CEPROPVAL value = LocalDayValue(day);
  // FIRSTEQUAL lands on the first record of the day. NEXTEQUAL moves from the current position to
  // the next record with the same day, giving 0 when there is none.
  const DWORD seekType = firstEqual ? CEDB_SEEK_VALUEFIRSTEQUAL : CEDB_SEEK_VALUENEXTEQUAL;
  // Only the first sort property, the local day, is given (count 1), so start times do not narrow
  // the seek.
  return CeSeekDatabaseEx(handle_, seekType, reinterpret_cast<DWORD_PTR>(&value), 1, nullptr);
}

CEOID CJobDatabase::FindJob(const CJobLean* job, std::unique_ptr<CJobLean>& stored, bool lock) {
  LogEnter("CJobDatabase::FindJob");
  CEOID result = 0;
  // The lock is asked for only when the database is open and job is not null, so calls that cannot
  // succeed never wait. Both branches repeat those checks.
  qel::DatabaseLock guard(mutex_, lock && IsOpen() && job, "CJobDatabase::FindJob");
  // The remembered CEOID is tried first. On success stored already holds the job and the day scan
  // is skipped; on failure the cursor may have moved, and SeekLocalDay below sets it again.
  if (IsOpen() && job && !guard.Failed() && (result = FindRememberedJob(*job, stored)) != 0) {
    LogJob("CJobDatabase::FindJob", kLogProgress, u"Job found; Job id = '%s'; Title = '%s'", *stored);
  } else if (IsOpen() && job && !guard.Failed() && SeekLocalDay(job->GetLocalDay(), true, false)) {
    // stored is reset only once the day has records, so a scan that then finds no match returns 0
    // with stored empty.
    stored.reset();
    const CStringLean id = job->GetId();
    // Reads on through later days when needed, each record's id alone; only the record whose id
    // matches is read whole and made into a job.
    qel::RecordReader ids(handle_, kIdOnly, 1);
    while (CEOID oid = ids.Read()) {
      if (!CarriesId(ids.Values()[0], id)) {
        continue;
      }
      std::unique_ptr<CJobLean> made;
      // The whole read uses recordBuffer_, the buffer kept between calls that ReadDay and
      // FindRememberedJob use too.
      qel::RecordReader reader(handle_, recordBuffer_);
      // The match is read whole after a seek to its CEOID. The seek and the read must both answer
      // that same CEOID, otherwise made stays null and the record is logged as skipped.
      if (CeSeekDatabase(handle_, CEDB_SEEK_CEOID, oid, nullptr) == oid && reader.Read() == oid) {
        made = MakeKnownJob(oid, reader.Values(), reader.Count());
      }
      if (!made) {
        LogSkipped("CJobDatabase::FindJob", oid, reader.Count());
        continue;
      }
      LogJob("CJobDatabase::FindJob", kLogProgress, u"Job found; Job id = '%s'; Title = '%s'", *made);
      // The first match wins, and break ends the scan.
      stored = std::move(made);
      result = oid;
      break;
    }
  }
  QEL_LOG_SITE("CJobDatabase::FindJob", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::FindJob");
  return result;
}

CEOID CJobDatabase::FindRememberedJob(const CJobLean& job, std::unique_ptr<CJobLean>& stored) {
  // Hint answers 0 for an id that was never remembered, which skips the seek entirely.
  const CEOID oid = knownOids_.Hint(job.GetId());
  if (oid == 0 || CeSeekDatabase(handle_, CEDB_SEEK_CEOID, oid, nullptr) != oid) {
    return 0;
  }
  qel::RecordReader reader(handle_, recordBuffer_);
  if (reader.Read() != oid) {
    return 0;
  }
  std::unique_ptr<CJobLean> made = MakeJob(reader.Values(), reader.Count());
  // The record at a remembered CEOID may since have been deleted or rewritten by another process,
  // so its id and local day are checked again. Any mismatch sends FindJob on to the day scan.
  if (!made || made->GetId() != job.GetId()) {
    return 0;
  }
  const FILETIME storedDay = made->GetLocalDay();
  const FILETIME day = job.GetLocalDay();
  // A record whose stored day differs from the job's day is not taken here, because FindJob
  // answers the first match from the job's own day.
  if (CompareFileTime(&storedDay, &day) != 0) {
    return 0;
  }
  stored = std::move(made);
  return oid;
}

CEOID CJobDatabase::FindJobOid(const CJobLean* job, bool lock) {
  // stored is a local that is discarded on return, so the record FindJob read is freed here.
  std::unique_ptr<CJobLean> stored;
  return FindJob(job, stored, lock);
}

CEOID CJobDatabase::FindIdAnywhere(const CStringLean& id, bool lock) {
  if (!IsOpen()) {
    // The last error is set on every early 0 as the header promises: ERROR_INVALID_HANDLE when the
    // database is closed, ERROR_TIMEOUT when the lock ran out.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::FindIdAnywhere");
  if (guard.Failed()) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  // Opens a second handle on the same database (oid_), sorted on the id, for the seek.
  qel::JobIdOrder byId(oid_);
  if (byId.IsOpen()) {
    return SeekId(byId.Handle(), id);
  }
  // Only ERROR_INVALID_PARAMETER is taken as a missing id order and falls back to a full read. Any
  // other failure returns 0 and keeps its error.
  if (GetLastError() != ERROR_INVALID_PARAMETER) {
    return 0;
  }
  // A database without the order on the id (one that could not be given it): read whole.
  CeSeekDatabase(handle_, CEDB_SEEK_BEGINNING, 0, nullptr);
  qel::RecordReader reader(handle_, kIdOnly, 1);
  while (CEOID oid = reader.Read()) {
    if (CarriesId(reader.Values()[0], id)) {
      return oid;
    }
  }
  return 0;
}

CEOID CJobDatabase::SeekId(HANDLE byId, const CStringLean& id) {
  CEPROPVAL value{};
  value.propid = kPropId;
  // lpwstr is not const in CEPROPVAL, but the value is only an input of the seek.
  value.val.lpwstr = const_cast<LPWSTR>(id.GetBuffer());
  CEOID oid = CeSeekDatabaseEx(byId, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&value), 1, nullptr);
  qel::RecordReader reader(byId, kIdOnly, 1);
  // The key holds a text up to its first zero unit: the id read tells.
  while (oid != 0) {
    // The reader reads where the seek left the cursor. A read that answers another CEOID ends the
    // search with 0.
    if (reader.Read() != oid) {
      return 0;
    }
    if (CarriesId(reader.Values()[0], id)) {
      return oid;
    }
    // Example: two records whose ids agree up to their first zero unit share one key. The first
    // record whose whole id differs is passed over, and NEXTEQUAL moves on to the next record with
    // an equal key.
    oid = CeSeekDatabaseEx(byId, CEDB_SEEK_VALUENEXTEQUAL, reinterpret_cast<DWORD_PTR>(&value), 1, nullptr);
  }
  return 0;
}

bool CJobDatabase::DeleteRecord(CEOID oid, bool lock) {
  // A CEOID of 0 means no record, so nothing is deleted and no lock is taken.
  if (!IsOpen() || oid == 0) {
    return false;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::DeleteRecord");
  if (guard.Failed()) {
    return false;
  }
  return CeDeleteRecord(handle_, oid) != FALSE;
}

bool CJobDatabase::DeleteJob(const CJobLean* job, bool lock) {
  if (!IsOpen() || !job) {
    return false;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::DeleteJob");
  if (guard.Failed()) {
    return false;
  }
  // The lookup and the delete run with lock false under this guard, so together they form one
  // locked step with no other process in between.
  const CEOID oid = FindJobOid(job, false);
  return oid != 0 && DeleteRecord(oid, false);
}

CEOID CJobDatabase::WriteJob(CEOID oid, const CJobLean& job) {
  WORD count = 0;
  qel::RecordValues values = AllocPropValArray(count);
  FillPropValArray(values, job, count);
  // With oid 0 CeWriteRecordProps creates a record; otherwise it overwrites that record's
  // properties. It answers the record's CEOID, or 0 on failure with GetLastError telling why.
  return CeWriteRecordProps(handle_, oid, count, values.Data());
}

CEOID CJobDatabase::AddJob(const CJobLean* job, bool lock) {
  LogEnter("CJobDatabase::AddJob");
  CEOID result = 0;
  if (!job) {
    // A null job is logged and answers 0 without taking the lock.
    QEL_LOG_SITE("CJobDatabase::AddJob", kLogUnexpected).Write(u"Job is null");
  } else {
    LogJob("CJobDatabase::AddJob", kLogVerbose, u"Job id = '%s'; Title = '%s'", *job);
    qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::AddJob");
    if (!guard.Failed()) {
      // A closed database makes the write fail.
      result = WriteJob(0, *job);
      if (result != 0) {
        // The new CEOID is remembered under the job's id, so a later FindJob can reach it without
        // a day scan.
        knownOids_.Remember(job->GetId(), result);
      } else {
        // lastError_ keeps the write's error past later calls that may change GetLastError.
        lastError_ = GetLastError();
        QEL_LOG_SITE("CJobDatabase::AddJob", kLogFailure)
            .Write(u"Write failed; Error = %d", static_cast<int>(lastError_));
      }
    }
  }
  QEL_LOG_SITE("CJobDatabase::AddJob", kLogResults).Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::AddJob");
  return result;
}

bool CJobDatabase::ModifyJob(CEOID oid, const CJobLean* job, bool lock) {
  LogEnter("CJobDatabase::ModifyJob");
  bool result = false;
  if (job) {
    LogJob("CJobDatabase::ModifyJob", kLogVerbose, u"Job id = '%s'; Title = '%s'", *job);
  }
  // The lock is taken only when oid and job are usable. As in AddJob, the open state is left to
  // the write, which fails on a closed database.
  qel::DatabaseLock guard(mutex_, lock && oid != 0 && job, "CJobDatabase::ModifyJob");
  if (oid != 0 && job && !guard.Failed()) {
    QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogVerbose)
        .Write(u"Modification time = %s", qel::ModificationTimeText(job->GetLastModified()).GetBuffer());
    result = WriteJob(oid, *job) != 0;
    if (!result) {
      lastError_ = GetLastError();
      QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogFailure)
          .Write(u"Write failed; Error = %d", static_cast<int>(lastError_));
    }
  }
  QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogResults)
      .Write(u"Result (bool) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::ModifyJob");
  return result;
}

bool CJobDatabase::ModifyJob(CJobLean* job, bool lock) {
  LogEnter("CJobDatabase::ModifyJob");
  // The trace wraps FindAndModifyJob, so every early return inside it is still logged with its
  // result.
  const bool result = FindAndModifyJob(job, lock);
  QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogResults)
      .Write(u"Result (bool) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::ModifyJob");
  return result;
}

bool CJobDatabase::FindAndModifyJob(CJobLean* job, bool lock) {
  if (!job) {
    QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogUnexpected).Write(u"Job is null");
    return false;
  }
  QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogVerbose).Write(u"Job id = '%s'", LogText(job->GetId()));
  if (!IsOpen()) {
    QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogUnexpected).Write(u"Database not open");
    return false;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::ModifyJob");
  if (guard.Failed()) {
    return false;
  }
  std::unique_ptr<CJobLean> stored;
  // FindJob is called with lock true. The mutex is recursive for its holder, so this second take
  // succeeds at once, and giving it back when FindJob returns leaves this guard's hold in place.
  const CEOID oid = FindJob(job, stored, true);
  if (oid == 0 || !stored) {
    QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogUnexpected).Write(u"Job not found");
    return false;
  }
  // A record that no synchronisation has marked since its last change on the device.
  if (!stored->GetSyncFlag(0) && !stored->GetSyncFlag(1)) {
    QEL_LOG_SITE("CJobDatabase::ModifyJob", kLogProgress).Write(u"Setting 'changed during sync' flag");
    // The flag is set on the caller's job before the write, so it is both stored and visible to
    // the caller.
    job->SetChangedDuringSync(true);
  }
  // lock is false because the guard above still holds the mutex through the write, which makes the
  // find and the rewrite one locked step.
  return ModifyJob(oid, job, false);
}

int CJobDatabase::ReadDay(const FILETIME& day, CJobListLean* list, bool lock) {
  LogEnter("CJobDatabase::ReadDay");
  QEL_LOG_SITE("CJobDatabase::ReadDay", kLogProgress)
      .Write(u"Local day = %s %s", qel::LocalDayDateText(day).GetBuffer(),
             qel::LocalDayTimeText(day).GetBuffer());
  int count = 0;
  // With a null list nothing is read and the answer is 0, yet the guard still waits for the mutex
  // when lock is set.
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::ReadDay");
  if (list && (!IsOpen() || guard.Failed())) {
    // The wait that ran out told why.
    lastError_ = IsOpen() ? GetLastError() : static_cast<DWORD>(ERROR_INVALID_HANDLE);
    count = -1;
  } else if (list) {
    // This runs under this guard with lock false; the database is known to be open here.
    const CEOID first = SeekLocalDay(day, true, false);
    // A seek that finds no record of the day is an empty day; any other failure is not.
    bool complete = first != 0 || GetLastError() == ERROR_NO_MORE_ITEMS;
    // Example: an empty day gives first 0 with ERROR_NO_MORE_ITEMS, so complete is true, count is
    // 0, and the list gets only the begin and end notifications.
    list->NotifyBeginUpdate(0);
    if (first) {
      qel::RecordReader reader(handle_, recordBuffer_);
      // Once there is a first record, completeness must be proved again by the loop, either by a
      // record of another day or by the end of the records.
      complete = false;
      while (CEOID oid = reader.Read()) {
        // The day's records are read until one of another day; the local day is a sort
        // property, so every record has it.
        const CEPROPVAL* stored = reader.Find(kPropLocalDay);
        // The comparison is exact because local days are stored as local midnight, so any other
        // value means another day.
        if (!stored || CompareFileTime(&stored->val.filetime, &day) != 0) {
          complete = true;
          break;
        }
        std::unique_ptr<CJobLean> job = MakeKnownJob(oid, reader.Values(), reader.Count());
        if (!job) {
          LogSkipped("CJobDatabase::ReadDay", oid, reader.Count());
          // A record of neither format is skipped but does not end the day.
          continue;
        }
        LogJob("CJobDatabase::ReadDay", kLogProgress, u"Job id = '%s'; Title = '%s'", *job);
        QEL_LOG_SITE("CJobDatabase::ReadDay", kLogVerbose)
            .Write(u"Modification time = %s", qel::ModificationTimeText(job->GetLastModified()).GetBuffer());
        list->AddJob(job.release());
        ++count;
      }
      // The loop also ends when Read returns 0. That counts as complete only when the store
      // reports the end of the records.
      complete = complete || GetLastError() == ERROR_NO_MORE_ITEMS;
    }
    list->NotifyEndUpdate(0);
    // An incomplete read leaves the jobs already added in the list; only the -1 and lastError_
    // tell of the failure.
    if (!complete) {
      lastError_ = GetLastError();
      count = -1;
    }
  }
  QEL_LOG_SITE("CJobDatabase::ReadDay", kLogResults).Write(u"Result (count) = %d", count);
  // The mutex is given back before the sort, which works on the list alone. The guard's destructor
  // then has nothing left to release.
  guard.Release();
  // The sort runs even after a -1, on whatever part of the day was added.
  if (list) {
    // The stored order of one day need not be the start order the list keeps.
    list->SortByTime();
  }
  LogLeave("CJobDatabase::ReadDay");
  return count;
}

CEOID CJobDatabase::FindFirstJobByPreviousLocalDay(const FILETIME& day, FILETIME& foundDay, bool lock) {
  LogEnter("CJobDatabase::FindFirstJobByPreviousLocalDay");
  CEOID result = 0;
  // A closed database takes no lock and answers 0.
  qel::DatabaseLock guard(mutex_, lock && IsOpen(), "CJobDatabase::FindFirstJobByPreviousLocalDay");
  if (IsOpen() && !guard.Failed()) {
    // The store's value seeks answer 0 in an empty database and land on the first record of the
    // key they find, here the first record of the nearest earlier day: no seek to the end before
    // and no second seek to the day's first record after are needed.
    result = SeekDay(CEDB_SEEK_VALUESMALLER, day, foundDay);
  }
  QEL_LOG_SITE("CJobDatabase::FindFirstJobByPreviousLocalDay", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::FindFirstJobByPreviousLocalDay");
  return result;
}

CEOID CJobDatabase::FindFirstJobByNextLocalDay(const FILETIME& day, FILETIME& foundDay, bool lock) {
  LogEnter("CJobDatabase::FindFirstJobByNextLocalDay");
  QEL_LOG_SITE("CJobDatabase::FindFirstJobByNextLocalDay", kLogProgress)
      .Write(u"Local day = %s %s", qel::LocalDayDateText(day).GetBuffer(),
             qel::LocalDayTimeText(day).GetBuffer());
  CEOID result = 0;
  qel::DatabaseLock guard(mutex_, lock && IsOpen(), "CJobDatabase::FindFirstJobByNextLocalDay");
  if (IsOpen() && !guard.Failed()) {
    // One hour into the day: every record of the day itself lies at or below it. The seek
    // answers 0 in an empty database.
    result = SeekDay(CEDB_SEEK_VALUEGREATER, FromTicks(Ticks(day) + kHourTicks), foundDay);
    if (result) {
      QEL_LOG_SITE("CJobDatabase::FindFirstJobByNextLocalDay", kLogProgress)
          .Write(u"Next local day = %s %s", qel::LocalDayDateText(foundDay).GetBuffer(),
                 qel::LocalDayTimeText(foundDay).GetBuffer());
    }
  }
  QEL_LOG_SITE("CJobDatabase::FindFirstJobByNextLocalDay", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CJobDatabase::FindFirstJobByNextLocalDay");
  return result;
}

CEOID CJobDatabase::SeekDay(DWORD seekType, const FILETIME& day, FILETIME& foundDay) {
  const CEPROPVAL value = LocalDayValue(day);
  CEPROPVAL stored{};
  // The local day of the record found comes from its key, in the seek's own look: the local day
  // is a sort property that every record holds.
  const CEOID oid = qel::SeekByValueReadingKey(handle_, seekType, &value, 1, &kLocalDayOnly[0], 1, &stored);
  // A landing without a local day counts as no record. foundDay is written only on success, as the
  // header promises.
  if (oid == 0 || (stored.wFlags & CEDB_PROPNOTFOUND)) {
    return 0;
  }
  foundDay = stored.val.filetime;
  return oid;
}

void CJobDatabase::DeleteAllRecords(bool lock) {
  if (!IsOpen()) {
    return;
  }
  qel::DatabaseLock guard(mutex_, lock, "CJobDatabase::DeleteAllRecords");
  if (!guard.Failed()) {
    // Runs under the guard; the method name goes to DeleteEveryRecord for its log.
    DeleteEveryRecord("CJobDatabase::DeleteAllRecords");
  }
}

void CJobDatabase::UpgradeDatabases(const UpgradeProgress& progress) {
  // Static, so it works on both activity databases through JobRecordUpgrade rather than on this
  // object's handle.
  qel::JobRecordUpgrade::UpgradeDatabases(progress);
}

bool CJobDatabase::AddIdSortOrders(const UpgradeProgress& progress) {
  return qel::JobRecordUpgrade::AddIdSortOrders(progress);
}

bool CJobDatabase::UpgradeRecords(const RecordsLooked& looked) {
  std::optional<DWORD> writeError;
  const bool converted = qel::JobRecordUpgrade(*this).UpgradeRecords(looked, writeError);
  // writeError is set only when a write failed, and then replaces lastError_. A run with no failed
  // write leaves lastError_ as it was.
  if (writeError) {
    lastError_ = *writeError;
  }
  return converted;
}
