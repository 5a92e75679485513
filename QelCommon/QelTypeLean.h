#pragma once
// One item of reference data: an activity type, a project, a person, a collaboration type, an
// hourly rate or an hourly-rate exception. One record layout serves all six kinds; the kind's
// subclass decides what the general-purpose fields mean.
//
// Every change goes through a stamping setter: when the value differs it is stored, the item is
// marked modified, its modification time becomes the current UTC time (milliseconds 0) and every
// list that holds the item (its listeners) hears of the change. User-interface thread only;
// listeners are called synchronously, after the value and the stamp are stored.

#include <memory>
#include <vector>

#include "QelCommon/QelTypeIds.h"
#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CItemListenerLean;
class CQelTypeListLean;

class CQelTypeLean {
 public:
  // Kinds.
  static constexpr int kKindWorkType = 1;
  static constexpr int kKindProject = 2;
  static constexpr int kKindPerson = 3;
  static constexpr int kKindCollaborationType = 4;
  static constexpr int kKindHourlyRate = 5;
  static constexpr int kKindHourlyRateException = 6;

  // The flag string: kFlagCount characters '0' or '1'. Positions beyond it read as false and
  // are never written.
  static constexpr int kFlagCount = 19;
  static constexpr WCHAR kDefaultFlags[] = u"0001000000000000000";
  static constexpr int kFlagSync1 = 0;
  static constexpr int kFlagSync2 = 1;
  static constexpr int kFlagChangedDuringSync = 2;
  static constexpr int kFlagVisible = 3;

  // Reload states set by the settings' reload.
  static constexpr int kReloadUnchanged = 0;
  static constexpr int kReloadNew = 1;
  static constexpr int kReloadGone = 2;
  static constexpr int kReloadChanged = 3;

  // A comment of this many characters or more is cut to one less when asked to truncate.
  static constexpr int kCommentTruncateLength = 260;

  // With makeNew the item gets a new device-made id; otherwise its id is empty (not null).
  explicit CQelTypeLean(bool makeNew);
  // An item about to take every value of a stored record (CQelTypeDatabase): no id is made and
  // the clock is not read; its texts are null and its times 0 until the values are loaded.
  struct ForStoredValues {};
  explicit CQelTypeLean(ForStoredValues);
  CQelTypeLean(const CQelTypeLean&) = delete;
  // CopyFrom; nothing for self-assignment.
  CQelTypeLean& operator=(const CQelTypeLean& other);
  virtual ~CQelTypeLean();

  // --- Virtual operations, in the order of the kinds' table ---
  // A new item of the same class with the same values, not modified.
  virtual CQelTypeLean* Clone() const;
  // Empty for every kind but the project.
  virtual void GetParentId(CStringLean& out) const;
  virtual void SetParentId(const CStringLean& parentId);
  // Empty here; every kind says its own.
  virtual void GetDisplayName(CStringLean& out) const;
  // The display names of the ancestors found in the list, from the root down, then the item's
  // own, joined by the separator. The walk ends at a missing parent or an item already visited.
  virtual void GetLongName(CStringLean& out, const CStringLean& separator,
                           const CQelTypeListLean* list) const;
  // Empty here; projects answer their root's name.
  virtual void GetRootDisplayName(CStringLean& out, const CQelTypeListLean* list) const;
  virtual void GetExtraText(CStringLean& out) const;
  virtual void SetExtraText(const CStringLean& text);

  // --- Getters ---
  int GetKind() const { return kind_; }
  CStringLean GetId() const { return id_; }
  // Grows whenever an item held by a list (one with listeners) gets another id: the lists'
  // indexes of the current ids are made again after it.
  static unsigned long long ListedIdChangeCount() { return s_listedIdChanges; }
  LONG GetSpareNumber() const { return spareNumber_; }
  FILETIME GetLastModified() const { return lastModified_; }
  FILETIME GetCreated() const { return created_; }
  LONG GetSpareNumber2() const { return spareNumber2_; }
  CStringLean GetName() const { return name_; }
  CStringLean GetSecondText() const { return secondText_; }
  // The flag string, kFlagCount characters and a terminator.
  LPCWSTR GetFlags() const { return flags_; }
  CStringLean GetThirdText() const { return thirdText_; }
  LONG GetFirstNumber() const { return firstNumber_; }
  LONG GetSecondNumber() const { return secondNumber_; }
  FILETIME GetExtraTime() const { return extraTime_; }
  bool IsModified() const { return modified_; }
  bool IsChecked() const { return checked_; }
  int GetReloadState() const { return reloadState_; }

  CStringLean GetComment() const { return comment_; }
  // A copy of the comment; newlinesToSpaces turns each "\n" into two spaces, then truncate cuts
  // a comment of kCommentTruncateLength characters or more to its first 259.
  void GetComment(CStringLean& out, bool truncate, bool newlinesToSpaces) const;

  // False for a position outside the flag string, else the character is not '0'.
  bool IsFlagSet(int position) const;
  // Index 0 or 1: synchronisation flag 1 or 2; false for any other index.
  bool GetSyncFlag(int index) const;
  // The id without its kind prefix, as the "No." columns show it.
  CStringLean GetShortNumber() const;

  // The item of the list whose current id is this item's parent id, or null.
  CQelTypeLean* GetParent(const CQelTypeListLean* list) const;
  // Without a parent id: this item when selfIfNoParent, else null. Otherwise the topmost
  // ancestor reached from the parent (null when the parent itself is missing); the walk stops
  // at a missing parent, at an item that is its own parent and at an item already visited.
  CQelTypeLean* FindRoot(const CQelTypeListLean* list, bool selfIfNoParent) const;
  // The visible flag; with a list, every ancestor found must be visible too.
  bool IsVisible(const CQelTypeListLean* list = nullptr) const;

  // --- Unstamped setters ---
  void SetKind(int kind) { kind_ = kind; }
  void SetChecked(bool checked) { checked_ = checked; }
  void SetReloadState(int state) { reloadState_ = state; }

  // Registers a listener once and returns its index (in registration order).
  int AddListener(CItemListenerLean* listener);
  void RemoveListener(CItemListenerLean* listener);

  // Stores the time when it differs; when it changed, or with force, every listener hears of
  // it (while notifications are on). The modified flag stays.
  void SetLastModified(const FILETIME& time, bool force);
  // Stores the flag; true also stamps the current time and notifies every listener.
  void SetModified(bool modified);

  // --- Stamping setters: nothing happens when the value is the stored one ---
  void SetId(const CStringLean& id);
  void SetSpareNumber(LONG value);
  void SetCreated(const FILETIME& time);
  void SetSpareNumber2(LONG value);
  void SetName(const CStringLean& name);
  void SetSecondText(const CStringLean& text);
  void SetComment(const CStringLean& comment);
  void SetThirdText(const CStringLean& text);
  void SetFirstNumber(LONG value);
  void SetSecondNumber(LONG value);
  void SetExtraTime(const FILETIME& time);
  // A null text does nothing. A text of another length than kFlagCount is cut, or padded with
  // '0', to kFlagCount characters first.
  void SetFlags(LPCWSTR flags);
  // '1' or '0' at the position; a position outside the flag string does nothing. Nothing
  // happens when the character already says the value ('0' false, anything else true).
  void SetFlag(int position, bool value);
  void SetVisible(bool visible) { SetFlag(kFlagVisible, visible); }
  // Index 0 or 1; any other index does nothing.
  void SetSyncFlag(int index, bool value);
  void SetChangedDuringSync(bool value) { SetFlag(kFlagChangedDuringSync, value); }

  // Loading the values of a stored record into an item that no list holds yet: in between, the
  // stamping setters store and mark the item modified (a text as given, also an empty one over a
  // null one), but neither stamp the modification time nor tell a listener. The end leaves the
  // item modified, with the stored modification time, or now when none is stored (what the stamps
  // would have left).
  void BeginLoad() { loading_ = true; }
  void EndLoad(const FILETIME& storedLastModified);

  // Takes every value of the other item through the comparisons of the stamping setters, with
  // the listeners silent meanwhile; the kind and the check mark are taken as they are. An item
  // the copy changed ends with the current time and one notification; an item it did not
  // change keeps its time and notifies nobody.
  void CopyFrom(const CQelTypeLean& other);

 protected:
  // For the kinds' Clone: a fresh item of the kind takes this item's values, unmodified.
  CQelTypeLean* FinishClone(CQelTypeLean* clone) const;
  // The stored extra text as it stands.
  const CStringLean& StoredExtraText() const { return extraText_; }
  // Replaces the stored extra text without stamp or notification (a rate rebuilding it from
  // its exceptions when it is read).
  void ReplaceExtraTextSilently(const CStringLean& text) const { extraText_ = text; }

 private:
  // Marks the item modified and stamps the current time, forcing a notification.
  void StampChange();
  void NotifyListeners();
  int GetListenerCount() const;
  CItemListenerLean* ListenerAt(int index) const;
  // Stores the value and stamps when it differs from the field.
  template <typename T>
  void StampIfChanged(T& field, const T& value);
  void StampIfChanged(CStringLean& field, const CStringLean& value);
  void StampIfChanged(FILETIME& field, const FILETIME& value);
  // The item of the list whose current id is the given one, or null.
  static CQelTypeLean* LookUp(const CQelTypeListLean* list, const CStringLean& id);
  // Calls visit for the parent and each further ancestor found in the list, nearest first,
  // until visit answers false; ends at a missing parent and at an item already visited.
  template <typename Visit>
  void WalkAncestors(const CQelTypeListLean* list, Visit visit) const;

  int kind_ = 0;
  CStringLean id_;
  LONG spareNumber_ = 32;
  FILETIME lastModified_{};
  FILETIME created_{};
  LONG spareNumber2_ = 0;
  CStringLean name_;
  CStringLean secondText_;
  CStringLean comment_;
  WCHAR flags_[kFlagCount + 1]{};
  // A rate rebuilds it from its exception list whenever it is read.
  mutable CStringLean extraText_;
  CStringLean thirdText_;
  LONG firstNumber_ = 0;
  LONG secondNumber_ = 0;
  FILETIME extraTime_{};
  bool modified_ = false;
  bool checked_ = false;
  // The lists that hold the item, in registration order. Nearly every item is held by one list:
  // the first listener is kept in place and only the others beside it, so that such an item
  // needs no room of its own for its listeners.
  CItemListenerLean* firstListener_ = nullptr;
  std::unique_ptr<std::vector<CItemListenerLean*>> otherListeners_;
  // Changes of the id of an item that a list holds, over all items.
  static unsigned long long s_listedIdChanges;
  int reloadState_ = kReloadUnchanged;
  bool notificationsOn_ = true;
  // Set by every stamp while CopyFrom runs.
  bool changedByCopy_ = false;
  // Between BeginLoad and EndLoad.
  bool loading_ = false;
};
