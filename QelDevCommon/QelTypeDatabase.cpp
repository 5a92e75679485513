/*
 * Keeps reference-data items of five kinds as records of a fixed 15-property layout, sorted on
 * creation time and guarded by a named mutex. Reading walks the stored record bytes, checks each
 * record against kLayout and builds the item of its kind through ApplyStoredValues, which works
 * the same over StoredValues and over values from CeReadRecordPropsEx (ReadValues). Writing fills
 * a RecordValues array in the layout and hands it to CeWriteRecordProps. Lookups seek the creation
 * time, then scan for a matching id. Operations take the mutex through DatabaseLock when asked,
 * and mostly pass false to the calls they make while holding it.
 */
#include "QelDevCommon/QelTypeDatabase.h"

#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/DatabaseLock.h"
#include "QelDevCommon/DatabaseLogText.h"
#include "QelDevCommon/RecordReader.h"
#include "QelDevCommon/StoredRecordsAhead.h"
#include "wince/PropertyRecord.h"
#include "wince/Synchronization.h"

// Property ids in stored order. The Position enum below lists the same properties in the same
// order, so kPosX is the index of kPropX and the two must change together.
const CEPROPID CQelTypeDatabase::kLayout[CQelTypeDatabase::kPropertyCount] = {
    kPropKind,         kPropId,        kPropSpareNumber, kPropLastModified, kPropCreated,
    kPropSpareNumber2, kPropName,      kPropSecondText,  kPropComment,      kPropFlags,
    kPropExtraText,    kPropThirdText, kPropFirstNumber, kPropSecondNumber, kPropExtraTime,
};

namespace {

// Used for the creation-time sort order that the constructor sets up.
constexpr DWORD kSortPropertyFlags = CEDB_SORT_NONNULL;

enum Position {
  kPosKind,
  kPosId,
  kPosSpareNumber,
  kPosLastModified,
  kPosCreated,
  kPosSpareNumber2,
  kPosName,
  kPosSecondText,
  kPosComment,
  kPosFlags,
  kPosExtraText,
  kPosThirdText,
  kPosFirstNumber,
  kPosSecondNumber,
  kPosExtraTime,
};

// The values of a record that CeReadRecordPropsEx handed out.
class ReadValues {
 public:
  explicit ReadValues(const CEPROPVAL* values) : values_(values) {}
  LONG Number(int position) const { return values_[position].val.lVal; }
  FILETIME Time(int position) const { return values_[position].val.filetime; }
  // A stored text; an empty one shares `empty`, made once for many records. Records of other
  // programs may hold a null text: it reads as the empty text.
  CStringLean Text(int position, const CStringLean& empty) const {
    const LPCWSTR text = values_[position].val.lpwstr;
    // A null pointer or a zero first unit both give the shared empty text, so no new string is
    // made for it.
    return text && text[0] != 0 ? CStringLean(text) : empty;
  }
  void ApplyFlags(CQelTypeLean& item) const {
    // A null flag string is passed on as the empty one.
    item.SetFlags(values_[kPosFlags].val.lpwstr ? values_[kPosFlags].val.lpwstr : u"");
  }

 private:
  const CEPROPVAL* values_;
};

// The values of a record in its stored form, taken as CeReadRecordPropsEx would hand them out,
// the texts made straight from the stored units.
class StoredValues {
 public:
  explicit StoredValues(const std::vector<qel::StoredProperty>& properties) : properties_(properties) {}
  LONG Number(int position) const {
    CEVALUNION value{};
    // The stored bytes are decoded as a 4-byte integer, giving the same lVal that ReadValues
    // would.
    qel::FillFixedValue(value, CEVT_I4, properties_[static_cast<size_t>(position)].value.data());
    return value.lVal;
  }
  FILETIME Time(int position) const {
    CEVALUNION value{};
    qel::FillFixedValue(value, CEVT_FILETIME, properties_[static_cast<size_t>(position)].value.data());
    return value.filetime;
  }
  CStringLean Text(int position, const CStringLean& empty) const {
    // A string is its text up to the first zero unit: copying the units behind one changes
    // nothing but the room it takes.
    const std::string_view value = properties_[static_cast<size_t>(position)].value;
    const size_t length = qel::TextLength(value);
    // A zero length or a zero first unit gives the shared empty text, as ReadValues does for null
    // or empty text. Otherwise length units are copied from 4 bytes into the stored value.
    return length == 0 || qel::TextUnit(value, 0) == 0
               ? empty
               : CStringLean::FromLittleEndianUnits(value.data() + 4, static_cast<int>(length));
  }
  void ApplyFlags(CQelTypeLean& item) const {
    // SetFlags looks at no more than the flag string's length.
    const std::string_view value = properties_[kPosFlags].value;
    WCHAR flags[CQelTypeLean::kFlagCount + 1];
    // Capped at kFlagCount so that the buffer always has room for the terminating zero at
    // flags[length].
    const size_t length = std::min<size_t>(qel::TextLength(value), CQelTypeLean::kFlagCount);
    for (size_t i = 0; i < length; ++i) {
      flags[i] = qel::TextUnit(value, i);
    }
    flags[length] = 0;
    item.SetFlags(flags);
  }

 private:
  const std::vector<qel::StoredProperty>& properties_;
};

// The values of a record of the format's 15 properties, by position, loaded into the item
// (CQelTypeLean::BeginLoad): the item ends modified, with the stored last-modified time.
template <typename Values>
void ApplyStoredValues(CQelTypeLean& item, const Values& values, const CStringLean& empty) {
  item.BeginLoad();
  item.SetKind(values.Number(kPosKind));
  item.SetId(values.Text(kPosId, empty));
  item.SetSpareNumber(values.Number(kPosSpareNumber));
  // Read here but applied only at EndLoad, after every setter has run.
  const FILETIME lastModified = values.Time(kPosLastModified);
  item.SetCreated(values.Time(kPosCreated));
  item.SetSpareNumber2(values.Number(kPosSpareNumber2));
  item.SetName(values.Text(kPosName, empty));
  item.SetSecondText(values.Text(kPosSecondText, empty));
  item.SetComment(values.Text(kPosComment, empty));
  values.ApplyFlags(item);
  item.SetExtraText(values.Text(kPosExtraText, empty));
  item.SetThirdText(values.Text(kPosThirdText, empty));
  item.SetFirstNumber(values.Number(kPosFirstNumber));
  item.SetSecondNumber(values.Number(kPosSecondNumber));
  item.SetExtraTime(values.Time(kPosExtraTime));
  item.EndLoad(lastModified);
}

// A new item of the kind's class, made to take a stored record's values; null for a kind without
// a class.
std::unique_ptr<CQelTypeLean> MakeOfKind(int kind) {
  constexpr CQelTypeLean::ForStoredValues kStored{};
  switch (kind) {
    case CQelTypeLean::kKindWorkType: return std::make_unique<CWorkTypeLean>(kStored);
    case CQelTypeLean::kKindProject: return std::make_unique<CProjectLean>(kStored);
    case CQelTypeLean::kKindPerson: return std::make_unique<CPersonLean>(kStored);
    case CQelTypeLean::kKindCollaborationType: return std::make_unique<CCollaborationTypeLean>(kStored);
    case CQelTypeLean::kKindHourlyRate: return std::make_unique<CHourlyRateLean>(kStored);
    // Any other kind gives null, and the caller logs the record as skipped.
    default: return nullptr;
  }
}

// The item of a record that holds the format's layout and a kind with a class; otherwise null.
template <typename Values>
std::unique_ptr<CQelTypeLean> MakeItem(bool holdsLayout, const Values& values, const CStringLean& empty) {
  if (!holdsLayout) {
    return nullptr;
  }
  // The kind is read only after the layout check, so kPosKind is known to hold kPropKind.
  std::unique_ptr<CQelTypeLean> item = MakeOfKind(values.Number(kPosKind));
  if (item) {
    ApplyStoredValues(*item, values, empty);
  }
  return item;
}

// A record in its stored form made into an item; `propertyCount` tells how many properties it
// held. `decoded` is room reused from record to record.
std::unique_ptr<CQelTypeLean> MakeStoredItem(std::string_view stored, const CStringLean& empty, WORD& propertyCount,
                                             std::vector<qel::StoredProperty>& decoded) {
  // A record damaged by another program gives its properties in front of the damage.
  qel::DecodeRecord(stored, decoded);
  // Set even for records that fail the layout check, so that the skip log shows how many
  // properties were found.
  propertyCount = static_cast<WORD>(decoded.size());
  // The record needs at least 15 properties, with the first 15 carrying kLayout's ids in order;
  // any after them are ignored. A record of 14 properties, or one whose third id is not
  // kPropSpareNumber, gives null.
  bool holdsLayout = decoded.size() >= static_cast<size_t>(CQelTypeDatabase::kPropertyCount);
  for (int i = 0; holdsLayout && i < CQelTypeDatabase::kPropertyCount; ++i) {
    holdsLayout = decoded[static_cast<size_t>(i)].id == CQelTypeDatabase::kLayout[i];
  }
  return MakeItem(holdsLayout, StoredValues(decoded), empty);
}

void LogSkipped(const char* method, CEOID oid, WORD count) {
  QEL_LOG_SITE(method, kLogUnexpected)
      .Write(u"Record skipped: not a reference-data record; CEOID = %ld; Properties = %d",
             static_cast<LONG>(oid), static_cast<int>(count));
}

// "Qel type id = '%s'; Name = '%s'" and its kin, with the display name.
void LogItem(const char* method, DWORD level, LPCWSTR format, const CQelTypeLean& item) {
  CStringLean name;
  item.GetDisplayName(name);
  QEL_LOG_SITE(method, level).Write(format, LogText(item.GetId()), LogText(name));
}

}  // namespace

CQelTypeDatabase::CQelTypeDatabase(LPCWSTR name) {
  KeepName(name);
  // A named mutex, so every process that opens a database of this name waits on the same one; if
  // the create fails, the destructor has no handle to close.
  mutex_ = CreateMutexW(nullptr, FALSE, name);
  // Keeps the records in creation-time order, which SeekCreationTime relies on.
  AddSortOrder({kPropCreated}, kSortPropertyFlags);
}

CQelTypeDatabase::~CQelTypeDatabase() {
  if (mutex_) {
    CloseHandle(mutex_);
  }
}

// True only when the wait obtained the mutex; Unlock belongs only after a true result.
bool CQelTypeDatabase::Lock() { return qel::DatabaseLock::Wait(mutex_); }

void CQelTypeDatabase::Unlock() { ReleaseMutex(mutex_); }

qel::RecordValues CQelTypeDatabase::AllocPropValArray(WORD& count) {
  // The array always holds every layout property, so count becomes kPropertyCount whatever the
  // caller passed.
  count = kPropertyCount;
  return qel::RecordValues(kLayout, kPropertyCount);
}

void CQelTypeDatabase::FillPropValArray(qel::RecordValues& values, const CQelTypeLean& item, int count) {
  // A negative count, or one past the array, fills every value; otherwise only the first count
  // positions are filled, e.g. 3 fills kind, id and spare number.
  const int filled = (count < 0 || count > values.Count()) ? values.Count() : count;
  for (int i = 0; i < filled; ++i) {
    CEPROPVAL& value = values[i];
    // Chosen by property id rather than by position, so the fill follows whatever ids the array
    // carries.
    switch (value.propid) {
      case kPropKind: value.val.lVal = item.GetKind(); break;
      case kPropId: values.SetText(value, item.GetId()); break;
      case kPropSpareNumber: value.val.lVal = item.GetSpareNumber(); break;
      case kPropLastModified: value.val.filetime = item.GetLastModified(); break;
      case kPropCreated: value.val.filetime = item.GetCreated(); break;
      case kPropSpareNumber2: value.val.lVal = item.GetSpareNumber2(); break;
      case kPropName: values.SetText(value, item.GetName()); break;
      case kPropSecondText: values.SetText(value, item.GetSecondText()); break;
      case kPropComment: values.SetText(value, item.GetComment()); break;
      case kPropFlags: values.SetText(value, CStringLean(item.GetFlags())); break;
      case kPropExtraText: {
        // An hourly rate rebuilds it from its exceptions first.
        CStringLean extra;
        item.GetExtraText(extra);
        values.SetText(value, extra);
        break;
      }
      case kPropThirdText: values.SetText(value, item.GetThirdText()); break;
      case kPropFirstNumber: value.val.lVal = item.GetFirstNumber(); break;
      case kPropSecondNumber: value.val.lVal = item.GetSecondNumber(); break;
      case kPropExtraTime: value.val.filetime = item.GetExtraTime(); break;
      default: break;
    }
  }
}

std::unique_ptr<CQelTypeLean> CQelTypeDatabase::MakeQelType(const CEPROPVAL* values, WORD count,
                                                            const CStringLean& empty) {
  // For values already read by CeReadRecordPropsEx; null when they miss the layout or the kind has
  // no class.
  return MakeItem(qel::HoldsLayout(values, count, kLayout, kPropertyCount), ReadValues(values), empty);
}

int CQelTypeDatabase::Read(CQelTypeListLean* list, bool lock) {
  if (!list) {
    // Without a list the records are still read and counted, and each item is dropped as soon as
    // it is made.
    return ReadItems([](std::unique_ptr<CQelTypeLean>) {}, lock);
  }
  list->NotifyBeginUpdate(0);
  // The list takes ownership of each released item; the begin and end notifications surround every
  // addition, even when the read fails.
  const int count = ReadItems([list](std::unique_ptr<CQelTypeLean> item) { list->AddType(item.release()); }, lock);
  list->NotifyEndUpdate(0);
  return count;
}

int CQelTypeDatabase::ReadItems(const ItemTaker& take, bool lock) {
  if (!IsOpen()) {
    // Failures return -1 with the reason in lastError_; success returns the number of items taken,
    // not counting skipped records.
    lastError_ = ERROR_INVALID_HANDLE;
    return -1;
  }
  qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::Read");
  if (guard.Failed()) {
    // The wait that ran out told why.
    lastError_ = GetLastError();
    return -1;
  }
  int count = 0;
  const CStringLean empty(u"");
  std::vector<qel::StoredProperty> decoded;  // room reused from record to record
  // The store is stepped on a thread of its own meanwhile.
  const LONG read = qel::ReadEveryStoredRecordAhead(handle_, [&](CEOID oid, std::string_view stored) {
    WORD propertyCount = 0;
    std::unique_ptr<CQelTypeLean> item = MakeStoredItem(stored, empty, propertyCount, decoded);
    if (!item) {
      // The record stays in the store; only the items handed out are counted.
      LogSkipped("CQelTypeDatabase::Read", oid, propertyCount);
      return;
    }
    take(std::move(item));
    ++count;
  });
  if (read < 0) {
    // The records not read are not gone: a caller that took the items read for the whole store
    // would drop the others.
    const DWORD error = GetLastError();
    // A failure reported without an error code is recorded as ERROR_READ_FAULT, so lastError_
    // never reads as success after -1.
    lastError_ = error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_READ_FAULT);
    QEL_LOG_SITE("CQelTypeDatabase::Read", kLogFailure)
        .Write(u"Read failed after %d items; Error = %d", count, static_cast<int>(lastError_));
    return -1;
  }
  return count;
}

CEOID CQelTypeDatabase::SeekCreationTime(const FILETIME& time, bool firstEqual, bool lock) {
  if (!IsOpen()) {
    // 0 means the database is not open, the lock failed or no record has that creation time.
    return 0;
  }
  qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::SeekCreationTime");
  if (guard.Failed()) {
    return 0;
  }
  CEPROPVAL value{};
  value.propid = kPropCreated;
  value.val.filetime = time;
  // FIRSTEQUAL goes to the first record with the time; NEXTEQUAL goes to the next record after the
  // current position that has it.
  const DWORD seekType = firstEqual ? CEDB_SEEK_VALUEFIRSTEQUAL : CEDB_SEEK_VALUENEXTEQUAL;
  return CeSeekDatabaseEx(handle_, seekType, reinterpret_cast<DWORD_PTR>(&value), 1, nullptr);
}

CEOID CQelTypeDatabase::FindQelType(const CQelTypeLean* item, std::unique_ptr<CQelTypeLean>& stored,
                                    bool lock) {
  LogEnter("CQelTypeDatabase::FindQelType");
  CEOID result = 0;
  // Cleared first, so stored is null whenever the result is 0.
  stored.reset();
  // The mutex is waited for only when the lookup will run; with no item or a closed database
  // nothing is locked.
  qel::DatabaseLock guard(mutex_, lock && IsOpen() && item, "CQelTypeDatabase::FindQelType");
  // The seek is told not to lock again, since the guard already holds the mutex. When no record
  // has that creation time, the search ends with 0.
  if (IsOpen() && item && !guard.Failed() && SeekCreationTime(item->GetCreated(), true, false)) {
    const CStringLean id = item->GetId();
    qel::RecordReader reader(handle_);
    // Reads on through later creation times when needed. Only the record whose id matches is
    // made into an item; the id is looked at where the format keeps it.
    while (CEOID oid = reader.Read()) {
      // A record that is too short, lacks kPropId at its position or has another id is passed over
      // before any item is built; a null id compares as the empty text.
      if (reader.Count() <= kPosId || reader.Values()[kPosId].propid != kPropId ||
          ReadValues(reader.Values()).Text(kPosId, CStringLean(u"")) != id) {
        continue;
      }
      std::unique_ptr<CQelTypeLean> made = MakeQelType(reader.Values(), reader.Count(), CStringLean(u""));
      if (!made) {
        LogSkipped("CQelTypeDatabase::FindQelType", oid, reader.Count());
        continue;
      }
      LogItem("CQelTypeDatabase::FindQelType", kLogProgress,
              u"Qel type found; Qel type id = '%s'; Name = '%s'", *made);
      stored = std::move(made);
      result = oid;
      break;
    }
  }
  QEL_LOG_SITE("CQelTypeDatabase::FindQelType", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CQelTypeDatabase::FindQelType");
  return result;
}

// The found item is made and then dropped; only its CEOID is returned.
CEOID CQelTypeDatabase::FindQelTypeOid(const CQelTypeLean* item, bool lock) {
  std::unique_ptr<CQelTypeLean> stored;
  return FindQelType(item, stored, lock);
}

bool CQelTypeDatabase::DeleteQelType(const CQelTypeLean* item, bool lock) {
  if (!IsOpen() || !item) {
    return false;
  }
  qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::DeleteQelType");
  if (guard.Failed()) {
    return false;
  }
  // Found with the mutex already held; 0 means no record has the item's creation time and id, and
  // nothing is deleted.
  const CEOID oid = FindQelTypeOid(item, false);
  return oid != 0 && CeDeleteRecord(handle_, oid) != FALSE;
}

// Takes no lock, since its callers hold the mutex. With oid 0, CeWriteRecordProps creates a
// record; otherwise it writes into that record. The result is the record's CEOID, or 0 on failure.
CEOID CQelTypeDatabase::WriteQelType(CEOID oid, const CQelTypeLean& item) {
  WORD count = 0;
  qel::RecordValues values = AllocPropValArray(count);
  FillPropValArray(values, item, count);
  return CeWriteRecordProps(handle_, oid, count, values.Data());
}

CEOID CQelTypeDatabase::AddQelType(const CQelTypeLean* item, bool lock) {
  LogEnter("CQelTypeDatabase::AddQelType");
  CEOID result = 0;
  if (!item) {
    QEL_LOG_SITE("CQelTypeDatabase::AddQelType", kLogUnexpected).Write(u"Qel type is null");
  } else {
    LogItem("CQelTypeDatabase::AddQelType", kLogVerbose, u"Qel type id = '%s'; Name = '%s'", *item);
    qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::AddQelType");
    if (!guard.Failed()) {
      // Always a new record, even when one with the same creation time and id exists.
      result = WriteQelType(0, *item);
      if (result == 0) {
        lastError_ = GetLastError();
        QEL_LOG_SITE("CQelTypeDatabase::AddQelType", kLogFailure)
            .Write(u"Write failed; Error = %d", static_cast<int>(lastError_));
      }
    }
  }
  QEL_LOG_SITE("CQelTypeDatabase::AddQelType", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CQelTypeDatabase::AddQelType");
  return result;
}

bool CQelTypeDatabase::ModifyQelType(CEOID oid, const CQelTypeLean* item, bool lock) {
  LogEnter("CQelTypeDatabase::ModifyQelType");
  bool result = false;
  if (item) {
    LogItem("CQelTypeDatabase::ModifyQelType", kLogVerbose, u"Qel type id = '%s'; Name = '%s'", *item);
  }
  // The mutex is taken only when the write will happen; a zero oid or a null item returns false
  // without waiting.
  qel::DatabaseLock guard(mutex_, lock && oid != 0 && item, "CQelTypeDatabase::ModifyQelType");
  if (oid != 0 && item && !guard.Failed()) {
    QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogVerbose)
        .Write(u"Modification time = %s", qel::ModificationTimeText(item->GetLastModified()).GetBuffer());
    result = WriteQelType(oid, *item) != 0;
    if (!result) {
      lastError_ = GetLastError();
      QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogFailure)
          .Write(u"Write failed; Error = %d", static_cast<int>(lastError_));
    }
  }
  QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogResults)
      .Write(u"Result (bool) = %ld", static_cast<LONG>(result));
  LogLeave("CQelTypeDatabase::ModifyQelType");
  return result;
}

bool CQelTypeDatabase::ModifyQelType(CQelTypeLean* item, bool lock) {
  LogEnter("CQelTypeDatabase::ModifyQelType");
  const bool result = FindAndModifyQelType(item, lock);
  QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogResults)
      .Write(u"Result (bool) = %ld", static_cast<LONG>(result));
  LogLeave("CQelTypeDatabase::ModifyQelType");
  return result;
}

bool CQelTypeDatabase::FindAndModifyQelType(CQelTypeLean* item, bool lock) {
  if (!item) {
    QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogUnexpected).Write(u"Qel type is null");
    return false;
  }
  QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogVerbose)
      .Write(u"Qel type id = '%s'", LogText(item->GetId()));
  if (!IsOpen()) {
    QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogUnexpected).Write(u"Database not open");
    return false;
  }
  qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::ModifyQelType");
  if (guard.Failed()) {
    return false;
  }
  std::unique_ptr<CQelTypeLean> stored;
  // Passes true while this guard holds the mutex; the wait succeeds because a thread that owns a
  // Windows mutex may wait on it again. The sync flags are checked on the stored copy.
  const CEOID oid = FindQelType(item, stored, true);
  if (oid == 0 || !stored) {
    QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogUnexpected).Write(u"Qel type not found");
    return false;
  }
  // When the stored record has neither sync flag 0 nor sync flag 1 set, the item is marked as
  // changed during sync before it is written.
  if (!stored->GetSyncFlag(0) && !stored->GetSyncFlag(1)) {
    QEL_LOG_SITE("CQelTypeDatabase::ModifyQelType", kLogProgress)
        .Write(u"Setting 'changed during sync' flag");
    item->SetChangedDuringSync(true);
  }
  // Written to the record just found, without taking the mutex again.
  return ModifyQelType(oid, item, false);
}

void CQelTypeDatabase::DeleteAllRecords(bool lock) {
  if (!IsOpen()) {
    return;
  }
  qel::DatabaseLock guard(mutex_, lock, "CQelTypeDatabase::DeleteAllRecords");
  if (!guard.Failed()) {
    // Runs only once the mutex is obtained; a failed wait deletes nothing.
    DeleteEveryRecord("CQelTypeDatabase::DeleteAllRecords");
  }
}
