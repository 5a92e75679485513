/*
 * Wraps the property-database calls for one database in the object store. OpenDatabase closes any
 * open handle, keeps the name for OpenIfClosed and looks the database up with FindDatabase, which
 * enumerates the databases of kDatabaseType on volume_ and compares names with SameName. When
 * asked, it creates the database with the sort orders gathered by AddSortOrder, then opens it.
 * Failed creates and opens keep GetLastError in lastError_, and the steps are logged between
 * LogEnter and LogLeave.
 */
#include "QelDevCommon/DatabaseAid.h"

#include <cstdint>
#include <string_view>

#include "QelCommon/LogSite.h"
#include "wince/KernelObject.h"

namespace {

// Closes an enumeration handle at the end of the scope.
class EnumerationHandle {
 public:
  explicit EnumerationHandle(HANDLE handle) : handle_(handle) {}
  ~EnumerationHandle() {
    if (IsValid()) {
      CloseHandle(handle_);
    }
  }
  EnumerationHandle(const EnumerationHandle&) = delete;
  EnumerationHandle& operator=(const EnumerationHandle&) = delete;

  bool IsValid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool SameName(const WCHAR* stored, LPCWSTR name) {
  int i = 0;
  for (; i < CEDB_MAXDBASENAMELEN && stored[i] && name[i]; ++i) {
    if (stored[i] != name[i]) {
      return false;
    }
  }
  // Equal only when both names end at the same place within the limit: "Act" against "Acts" fails
  // because the terminator of the first meets 's'. A stored name without a terminator among its
  // first CEDB_MAXDBASENAMELEN characters never matches.
  return i < CEDB_MAXDBASENAMELEN && stored[i] == name[i];
}

// Handles are logged as 32-bit numbers, as the device's were.
DWORD HandleNumber(HANDLE handle) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

CDatabaseAid::~CDatabaseAid() { CloseDatabase(); }

bool CDatabaseAid::IsOpen() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }

void CDatabaseAid::CloseDatabase() {
  LogEnter("CDatabaseAid::CloseDatabase");
  if (IsOpen()) {
    QEL_LOG_SITE("CDatabaseAid::CloseDatabase", kLogProgress)
        .Write(u"Closing handle = %lu", HandleNumber(handle_));
    CloseHandle(handle_);
  }
  handle_ = nullptr;
  LogLeave("CDatabaseAid::CloseDatabase");
}

CEOID CDatabaseAid::FindDatabase(LPCWSTR name, CEOIDINFOEX* info) {
  LogEnter("CDatabaseAid::FindDatabase");
  QEL_LOG_SITE("CDatabaseAid::FindDatabase", kLogArguments).Write(u"pDBName = '%s'", LogText(name));
  CEOIDINFOEX local{};
  // Lets the loop write each entry it reads even when the caller passed no info.
  CEOIDINFOEX& found = info ? *info : local;
  CEOID result = 0;
  EnumerationHandle enumeration(CeFindFirstDatabaseEx(&volume_, kDatabaseType));
  if (name && enumeration.IsValid()) {
    // The enumeration ends when CeFindNextDatabase returns 0; the handle is closed when the scope
    // ends.
    while (CEOID oid = CeFindNextDatabase(enumeration.Get())) {
      // Cleared for each entry, so after a failed search info holds the last entry read, or
      // nothing when none was read.
      found = CEOIDINFOEX{};
      found.wVersion = CEOIDINFOEX_VERSION;
      if (CeOidGetInfoEx2(&volume_, oid, &found) && found.wObjType == OBJTYPE_DATABASE &&
          SameName(found.infDatabase.szDbaseName, name)) {
        QEL_LOG_SITE("CDatabaseAid::FindDatabase", kLogProgress)
            .Write(u"Record count = %d", static_cast<int>(found.infDatabase.dwNumRecords));
        result = oid;
        break;
      }
    }
  }
  QEL_LOG_SITE("CDatabaseAid::FindDatabase", kLogResults)
      .Write(u"Result (CEOID) = %ld", static_cast<LONG>(result));
  LogLeave("CDatabaseAid::FindDatabase");
  return result;
}

CEOID CDatabaseAid::CreateDatabase(LPCWSTR name) {
  const std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
  if (text.empty() || text.size() > static_cast<size_t>(kMaxNameLength)) {
    // Cut to fit, it would be another database.
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  CEDBASEINFOEX info{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE;
  if (sortOrderCount_ > 0) {
    info.dwFlags |= CEDB_VALIDSORTSPEC;
    info.wNumSortOrder = static_cast<WORD>(sortOrderCount_);
    for (int i = 0; i < sortOrderCount_; ++i) {
      // AddSortOrder keeps sortOrderCount_ at most CEDB_MAXSORTORDER, so the copy stays within
      // rgSortSpecs.
      info.rgSortSpecs[i] = sortOrders_[i];
    }
  }
  // Copies at most kMaxNameLength characters into the zeroed structure, so the name keeps its
  // terminator.
  text.copy(info.szDbaseName, kMaxNameLength);
  info.dwDbaseType = kDatabaseType;
  const CEOID oid = CeCreateDatabaseEx2(&volume_, &info);
  if (oid == 0) {
    lastError_ = GetLastError();
  }
  return oid;
}

bool CDatabaseAid::OpenDatabase(LPCWSTR name, bool create) {
  LogEnter("CDatabaseAid::OpenDatabase");
  CloseDatabase();
  KeepName(name);
  CEOID oid = FindDatabase(name, nullptr);
  // Cleared before each open, so WasCreated refers only to the latest OpenDatabase.
  created_ = false;
  if (oid == 0 && create && name) {
    oid = CreateDatabase(name);
    created_ = oid != 0;
    QEL_LOG_SITE("CDatabaseAid::OpenDatabase", kLogProgress)
        .Write(u"Created new database; CEOID = %ld", static_cast<LONG>(oid));
  }
  if (oid == 0) {
    LogLeave("CDatabaseAid::OpenDatabase");
    return false;
  }
  oid_ = oid;
  handle_ = CeOpenDatabaseEx2(&volume_, &oid, nullptr, nullptr, CEDB_AUTOINCREMENT, nullptr);
  // Only INVALID_HANDLE_VALUE keeps an error code; IsOpen rejects a null handle as well.
  if (handle_ == INVALID_HANDLE_VALUE) {
    lastError_ = GetLastError();
  }
  QEL_LOG_SITE("CDatabaseAid::OpenDatabase", kLogProgress)
      .Write(u"Opened handle = %lu", HandleNumber(handle_));
  LogLeave("CDatabaseAid::OpenDatabase");
  return IsOpen();
}

bool CDatabaseAid::OpenIfClosed(bool create) {
  if (!IsOpen() && name_) {
    // The copy: OpenDatabase replaces the kept name.
    const std::u16string name = *name_;
    OpenDatabase(name.c_str(), create);
  }
  return IsOpen();
}

int CDatabaseAid::GetRecordCount() {
  if (!IsOpen()) {
    return 0;
  }
  DWORD index = 0;
  CeSeekDatabase(handle_, CEDB_SEEK_BEGINNING, 0, &index);
  // Seeking to the end fails on an empty database, which gives 0.
  if (CeSeekDatabase(handle_, CEDB_SEEK_END, 0, &index) == 0) {
    return 0;
  }
  // The index is zero-based, so with three records it is 2 and the count is 3.
  return static_cast<int>(index) + 1;
}

void CDatabaseAid::KeepName(LPCWSTR name) {
  if (name) {
    name_ = std::u16string(name);
  } else {
    name_.reset();
  }
}

void CDatabaseAid::AddSortOrder(std::initializer_list<CEPROPID> properties, DWORD propertyFlags) {
  // A request beyond the table or with too many properties is dropped without notice.
  if (sortOrderCount_ >= CEDB_MAXSORTORDER || properties.size() > CEDB_MAXSORTPROP) {
    return;
  }
  SORTORDERSPECEX& order = sortOrders_[sortOrderCount_++];
  order = SORTORDERSPECEX{};
  order.wVersion = SORTORDERSPECEX_VERSION;
  for (CEPROPID id : properties) {
    // wNumProps starts at 0 because the order was just cleared, and the size check bounds it by
    // CEDB_MAXSORTPROP.
    order.rgPropID[order.wNumProps] = id;
    order.rgdwFlags[order.wNumProps] = propertyFlags;
    ++order.wNumProps;
  }
}

void CDatabaseAid::DeleteEveryRecord(const char* method) {
  // Each pass seeks back to the beginning; the loop ends when the seek returns 0 because no record
  // is left.
  while (CEOID oid = CeSeekDatabase(handle_, CEDB_SEEK_BEGINNING, 0, nullptr)) {
    if (!CeDeleteRecord(handle_, oid)) {
      // Seeking again would find the same record: stop rather than loop for ever.
      QEL_LOG_SITE(method, kLogFailure)
          .Write(u"Delete failed; CEOID = %ld; Error = %d", static_cast<LONG>(oid),
                 static_cast<int>(GetLastError()));
      return;
    }
  }
}
