#pragma once
// One activity of a day, and also one favourite activity: both databases store this record.
// Every change of a value goes through a setter that compares, stores, marks the record
// modified, stamps the modification time with the current UTC time (milliseconds 0) and tells
// the record's listener, so that the list holding the record can pass the change on to the
// windows. The synchronisation setters are the exception: they change the flag string only.
//
// Times are UTC FILETIMEs; an end of 0 means the activity is still running. The local day is
// the FILETIME of local midnight, written without conversion to UTC.
// User-interface thread only.

#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CItemListenerLean;
class CQelTypeListLean;

class CJobLean {
 public:
  // Characters of the flag string; records are always written with exactly this many.
  static constexpr int kFlagCount = 19;
  // Flag string of a new activity: position 2 set, every other position clear.
  static constexpr const WCHAR* kDefaultFlags = u"0010000000000000000";
  static constexpr int kDefaultSpareNumber = 23;
  static constexpr int kDefaultSpareNumber2 = -1;

  // Positions of the flag string.
  enum FlagPosition {
    kFlag1Position = 0,
    kFlag2Position = 1,
    kFlag3Position = 3,
    kSyncFlag1Position = 4,
    kSyncFlag2Position = 5,
    kChangedDuringSyncPosition = 6,
  };

  // With makeNew the record gets a new device-made id; otherwise its id is null. Start, end and
  // the last-modified time are now (UTC), the local day is today's local midnight.
  explicit CJobLean(bool makeNew);
  // A record about to take every value of a stored one (CJobDatabase): no id is made and the
  // clock is not read; the times stay 0 and the id empty until the values are loaded.
  struct ForStoredValues {};
  explicit CJobLean(ForStoredValues);
  virtual ~CJobLean();
  // Records are copied field by field through the setters (CJob::CopyFields), never by the
  // compiler: a copy must not take over the listener.
  CJobLean(const CJobLean&) = delete;
  CJobLean& operator=(const CJobLean&) = delete;

  // Getters: copies of the values; a string getter shares the field's buffer.
  CStringLean GetId() const { return id_; }
  int GetSpareNumber() const { return spareNumber_; }
  FILETIME GetLastModified() const { return lastModified_; }
  CStringLean GetTitle() const { return title_; }
  CStringLean GetComment() const { return comment_; }
  CStringLean GetWorkTypeId() const { return workTypeId_; }
  CStringLean GetProjectId() const { return projectId_; }
  CStringLean GetCollaborationTypeId() const { return collaborationTypeId_; }
  FILETIME GetStart() const { return start_; }
  FILETIME GetEnd() const { return end_; }
  const CStringArrayLean& GetPersons() const { return persons_; }
  // The zero-terminated flag string of kFlagCount characters.
  LPCWSTR GetFlags() const { return flags_; }
  bool GetFlag3() const { return flag3_; }
  int GetSpareNumber2() const { return spareNumber2_; }
  CStringLean GetCategory() const { return category_; }
  CStringLean GetCategoryId() const { return categoryId_; }
  CStringLean GetCategoryName() const { return categoryName_; }
  FILETIME GetLocalDay() const { return localDay_; }
  bool IsModified() const { return modified_; }
  CItemListenerLean* GetListener() const { return listener_; }

  // True while the end is 0.
  bool IsRunning() const;
  // Flag 1 for index 0, flag 2 for index 1, false for any other index.
  bool GetFlag(int index) const;
  // Synchronisation flag 1 or 2 in the same way.
  bool GetSyncFlag(int index) const;
  bool IsChangedDuringSync() const { return changedDuringSync_; }
  // The person ids in array order joined by "; ".
  CStringLean GetPersonsText() const;
  // The raw id with "WT", "PR" or "CT" in front when it has 1 to 9 characters (a numeric id of
  // the older record format); otherwise the raw id unchanged. The reference lists are keyed so.
  CStringLean GetWorkTypeIdNormalized() const;
  CStringLean GetProjectIdNormalized() const;
  CStringLean GetCollaborationTypeIdNormalized() const;

  // Stamping setters: nothing happens when the value is the stored one; otherwise the value is
  // stored, the record marked modified and stamped, and the listener told.
  void SetId(LPCWSTR id);
  void SetSpareNumber(int value);
  void SetTitle(LPCWSTR title);
  void SetComment(LPCWSTR comment);
  void SetWorkTypeId(const CStringLean& id);
  void SetProjectId(const CStringLean& id);
  void SetCollaborationTypeId(const CStringLean& id);
  void SetStart(const FILETIME& start);
  void SetEnd(const FILETIME& end);
  // Makes the activity running again (end 0); nothing happens when it is running.
  void ClearEnd();
  // The same ids in another order count as the same persons. The record shares the array.
  void SetPersons(const CStringArrayLean& persons);
  // Ids separated by any run of ';' and blanks.
  void SetPersonsText(LPCWSTR text);
  void SetFlag3(bool value);
  void SetSpareNumber2(int value);
  // "<id> <name>": a text with a space also sets the category id (before the first space) and
  // name (after it); a text without one leaves id and name as they were.
  void SetCategory(LPCWSTR category);
  void SetLocalDayAsFileTime(const FILETIME& localDay);

  // Index 0 works on flag 1, index 1 on flag 2; any other index does nothing. Stamps through
  // SetModified(true) when the flag changes.
  void SetFlag(int index, bool value);
  // A null text does nothing. A text of another length than kFlagCount is cut or padded with
  // '0'; when that equals the stored string nothing happens, otherwise it replaces the string,
  // the flags are read from it again and SetModified(true) follows.
  void SetFlags(LPCWSTR flags);
  // Silent: write the flag and its position only; neither modified, the last-modified time nor
  // the listener are touched.
  void SetSyncFlag(int index, bool value);
  void SetChangedDuringSync(bool value);

  // Stores the flag; true also stamps the last-modified time (when it differs) and always tells
  // the listener.
  void SetModified(bool modified);
  // Stores the time when it differs, without touching modified; tells the listener when the
  // time changed or force is set.
  void SetLastModified(const FILETIME& time, bool force);
  // The list that holds the record; null when it leaves the list.
  void SetListener(CItemListenerLean* listener) { listener_ = listener; }

  // Loading the values of a stored record into a record that no list holds yet: in between, the
  // setters compare, store and split as ever, and mark the record modified, but neither stamp
  // the last-modified time nor tell a listener. The end gives the record the stored
  // last-modified time, or now when none is stored (what the stamps would have left).
  void BeginLoad() { loading_ = true; }
  void EndLoad(const FILETIME& storedLastModified);

 protected:
  // Replaces the flag string (cut or padded to kFlagCount) and reads all six flags from it,
  // without stamp or notification.
  void StoreFlags(LPCWSTR flags);
  // Splits a persons text into ids.
  static CStringArrayLean SplitPersons(LPCWSTR text);
  // Takes the category id and name from the category text when it holds a space.
  void SplitCategory();
  // Marks modified, stamps and tells the listener: the common end of every stamping setter.
  void StampChange();
  void NotifyListener();
  // Writes a flag and its position, nothing else.
  void WriteFlag(bool& flag, int position, bool value);

  CStringLean id_;
  int spareNumber_ = kDefaultSpareNumber;
  FILETIME lastModified_{};
  CStringLean title_;
  CStringLean comment_;
  CStringLean workTypeId_;
  CStringLean projectId_;
  CStringLean collaborationTypeId_;
  FILETIME start_{};
  FILETIME end_{};
  CStringArrayLean persons_;
  mutable CStringLean personsText_;
  WCHAR flags_[kFlagCount + 1]{};
  bool flag1_ = false;
  bool flag2_ = false;
  bool syncFlag1_ = false;
  bool syncFlag2_ = false;
  bool changedDuringSync_ = false;
  bool flag3_ = false;
  int spareNumber2_ = kDefaultSpareNumber2;
  CStringLean category_;
  FILETIME localDay_{};
  CStringLean categoryId_;
  CStringLean categoryName_;
  bool modified_ = false;
  CItemListenerLean* listener_ = nullptr;
  bool loading_ = false;

 private:
  // Writes the expanded title and comment straight into their fields (JobTexts.h).
  friend void ExpandJobTexts(CJobLean& job, int dateStyle, const CStringLean& separator,
                             const CQelTypeListLean* workTypes, const CQelTypeListLean* projects);
};
