#pragma once
// One property database of the program in the object store: found by name among the databases
// of the program's own type, created with its sort orders when asked, opened with a cursor that
// moves on after every read, counted and closed. The activity, favourite and reference-data
// databases derive from it; each adds the named mutex that guards it against the other
// processes that open it.
//
// Failures show only in the results (CEOID 0, false, a count of 0); create and open failures
// keep the system's error code (GetLastErrorCode).

#include <initializer_list>
#include <optional>
#include <string>

#include "wince/ObjectStore.h"

class CDatabaseAid {
 public:
  // The type of all three databases of the program.
  static constexpr DWORD kDatabaseType = 0x4715E;
  // Characters of a database name, without the terminator.
  static constexpr int kMaxNameLength = CEDB_MAXDBASENAMELEN - 1;

  CDatabaseAid() = default;
  virtual ~CDatabaseAid();
  CDatabaseAid(const CDatabaseAid&) = delete;
  CDatabaseAid& operator=(const CDatabaseAid&) = delete;

  // Open exactly when the handle is neither 0 nor INVALID_HANDLE_VALUE.
  bool IsOpen() const;
  void CloseDatabase();

  // The CEOID of the database of the program's type whose name equals `name` character for
  // character, or 0. `info` (may be null) receives what was last read.
  CEOID FindDatabase(LPCWSTR name, CEOIDINFOEX* info);
  // Creates the database with this object's sort orders: its CEOID, or 0.
  CEOID CreateDatabase(LPCWSTR name);
  // Closes, keeps the name, finds (or with create, creates) the database and opens it: true when
  // it is open afterwards.
  bool OpenDatabase(LPCWSTR name, bool create);
  // True when the last OpenDatabase created the database it opened.
  bool WasCreated() const { return created_; }
  // Opens the database by the name kept from the construction or the last open, when it is not
  // open yet. True when it is open afterwards.
  bool OpenIfClosed(bool create);
  // The number of records (0 for an empty or closed database); leaves the cursor on the last
  // record.
  int GetRecordCount();

  HANDLE GetHandle() const { return handle_; }
  CEOID GetOid() const { return oid_; }
  DWORD GetLastErrorCode() const { return lastError_; }
  // The kept name, or null.
  LPCWSTR GetName() const { return name_ ? name_->c_str() : nullptr; }

 protected:
  // Keeps the name for OpenIfClosed (a null name forgets it).
  void KeepName(LPCWSTR name);
  // Appends a sort order of up to three properties, each with the same flags.
  void AddSortOrder(std::initializer_list<CEPROPID> properties, DWORD propertyFlags);
  // Deletes the record at the beginning again and again until none is left or a delete fails
  // (which is logged under `method` at level 16). The caller holds the lock.
  void DeleteEveryRecord(const char* method);

  int sortOrderCount_ = 0;
  SORTORDERSPECEX sortOrders_[CEDB_MAXSORTORDER]{};
  HANDLE handle_ = nullptr;
  DWORD lastError_ = 0;
  CEOID oid_ = 0;
  bool created_ = false;
  CEGUID volume_{};  // all zero: the object store
  std::optional<std::u16string> name_;
};
