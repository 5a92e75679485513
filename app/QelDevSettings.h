#pragma once
// The application-wide settings: the display and behaviour settings, each read once from the
// registry when the object is built and written back by its setter the moment it changes; the
// user's names of the two activity flags; and the reference data, its database and one list per
// kind. It also reads and writes a few values that it does not keep (the project long-name
// separator, the favourites dialog's per-tab settings) and merges reference data that another
// process changed, as commands handed to a command sink.
//
// One object for the whole run, created before the document and the windows and deleted after
// them. Windows observe the reference lists and change them only through commands.
//
// At the program's start the reference data are read on a thread of their own while the program
// builds its windows (ReadStart). Every member that gives out or uses a list, the database or the
// reading's error waits for that reading to end (no caller ever sees a list half-filled); the
// first of them tells, on its own thread, what the store refused meanwhile (WriteFailures).

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "QelCommon/StringLean.h"
#include "app/StoreRefusal.h"
#include "framework/core/String.h"
#include "wince/WinCETypes.h"

class CCommandSink;
class CHourlyRateExceptionLean;
class CQelTypeDatabase;
class CQelTypeListLean;

class CQelDevSettings {
 public:
  // Hour-adjustment modes: which neighbour follows when an activity is added or deleted.
  static constexpr int kAdjustPrevious = 0;
  static constexpr int kAdjustNext = 1;
  static constexpr int kAdjustNone = 2;

  static constexpr DWORD kDefaultDateFormat = 1;
  static constexpr DWORD kDefaultTimeFormat = 74;
  static constexpr DWORD kDefaultDurationFormat = 582;

  // The registry keys, below HKEY_LOCAL_MACHINE.
  static constexpr WCHAR kSettingsKey[] = u"SOFTWARE\\Quellorax\\QelDev";
  static constexpr WCHAR kProjectDialogKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj";
  static constexpr WCHAR kFavoritesDialogKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct";

  // The key of a dialog's own values: kSettingsKey, a backslash and the dialog's key name
  // (none: the backslash alone).
  static CStringLean DialogKeyPath(LPCWSTR keyName);
  // A management dialog's "ShowHiddenItems" under its key (created when missing): FALSE when
  // it is absent, TRUE when the key cannot be opened at all. The write does nothing when the
  // key cannot be opened.
  static BOOL ReadShowHiddenItems(const CStringLean& keyPath);
  static void WriteShowHiddenItems(const CStringLean& keyPath, BOOL show);

  // Reads every setting (the defaults stay for what is missing or when the key cannot be
  // opened; the key is created), opens or creates the reference-data database "QelDevTypes"
  // (a new one receives the program's predefined items) and loads every stored item into the
  // list of its kind.
  // A reading that fails leaves the lists with what was read and the store as it is
  // (GetTypesReadError).
  // Where and when the reference data are read: in the constructor, or on a thread of their own
  // once BeginReadingReferenceData (or a first use of the data) lets it, so that work on the same
  // store can go first and the caller goes on meanwhile.
  enum class ReadStart { kNow, kAlongsideWhenLet };
  explicit CQelDevSettings(ReadStart start = ReadStart::kNow);
  virtual ~CQelDevSettings();
  CQelDevSettings(const CQelDevSettings&) = delete;
  CQelDevSettings& operator=(const CQelDevSettings&) = delete;

  DWORD GetDateFormat() const { return m_dateFormat; }
  DWORD GetTimeFormat() const { return m_timeFormat; }
  DWORD GetDurationFormat() const { return m_durationFormat; }
  BOOL GetAutoEditActivity() const { return m_autoEditActivity; }
  // Always 0, 1 or 2.
  int GetAdjustMode() const { return m_adjustMode; }
  BOOL GetAutoOptimizeColumnWidths() const { return m_autoOptimizeColumnWidths; }
  BOOL GetUseLargeIcons() const { return m_useLargeIcons; }

  // Each of these waits until the reading of the reference data has ended.
  CQelTypeListLean* GetWorkTypes() const { return Awaited(m_workTypes); }
  CQelTypeListLean* GetProjects() const { return Awaited(m_projects); }
  CQelTypeListLean* GetPersons() const { return Awaited(m_persons); }
  CQelTypeListLean* GetCollaborationTypes() const { return Awaited(m_collaborationTypes); }
  CQelTypeListLean* GetHourlyRates() const { return Awaited(m_hourlyRates); }
  // The list of reference kind 1 to 5, or null for any other kind.
  CQelTypeListLean* GetListOfKind(int kind) const {
    AwaitReferenceData();
    return ListOfKind(kind);
  }
  CQelTypeDatabase* GetTypeDatabase() const { return Awaited(m_typeDatabase); }
  // ERROR_SUCCESS when the last reading of the stored reference data (at construction or by
  // ReloadTypes) read them whole; otherwise the reason it did not.
  DWORD GetTypesReadError() const {
    AwaitReferenceData();
    return m_typesReadError;
  }

  // Lets a reading made with ReadStart::kAlongsideWhenLet go on; nothing after the first call.
  void BeginReadingReferenceData() const;

  // A test seam: called on the thread that reads the reference data, when it starts and when it
  // has read them (before any waiting caller goes on). An empty function removes it.
  enum class ReadStep { kStarted, kEnded };
  static void SetReadStepHookForTest(std::function<void(ReadStep)> hook);

  // Flag name 1 for index 0, flag name 2 for index 1, the empty text otherwise.
  void GetFlagName(CString& out, int index) const;

  // Each stores the value and writes it at once (0/1 for the switches); when the key cannot be
  // opened only the field changes.
  void SetDateFormat(DWORD format);
  void SetTimeFormat(DWORD format);
  void SetDurationFormat(DWORD format);
  void SetAutoEditActivity(BOOL on);
  // A mode outside 0 to 2 is taken as 0, as when it is read.
  void SetAdjustMode(int mode);
  void SetAutoOptimizeColumnWidths(BOOL on);
  void SetUseLargeIcons(BOOL on);
  // Index 0 or 1 stores and writes the flag name; any other index does nothing.
  void SetFlagName(int index, LPCWSTR name);

  // The separator of project long names: "." when none is stored; the empty text when the key
  // cannot be opened (it is created when missing).
  void GetLongNameSeparator(CStringLean& out) const;

  // The favourites dialog's settings of one category (tab). They live in a subkey named after
  // the category id; an empty id or one that would name another key (it holds a backslash) is
  // refused: reads give the absent value, writes do nothing. Reads never create the key.
  BOOL GetShowCurrentProject(const CStringLean& categoryId) const;
  void SetShowCurrentProject(const CStringLean& categoryId, BOOL on);
  // The null string when absent.
  void GetCurrentProjectId(CStringLean& out, const CStringLean& categoryId) const;
  void SetCurrentProjectId(const CStringLean& categoryId, const CStringLean& projectId);

  // Merges the stored reference data into the five lists, kind by kind: items gone from the
  // store are deleted, new ones added, changed ones modified, each as a command without a
  // database handed to the sink (so neither the merge nor its undo writes the store back).
  // False when the stored data could not be read whole (GetTypesReadError tells why): nothing
  // is merged then, since every item not read would be taken as gone.
  bool ReloadTypes(CCommandSink* sink);

  // The one-line summary of an exception's conditions: weekdays, times, holidays, activity
  // type, then the two flag conditions, joined by ", "; empty for an exception without any.
  void DescribeRateConditions(CStringLean& out, const CHourlyRateExceptionLean* exception) const;
  // A time of day of an exception (UTC, shown with the zone's standard offset in every season)
  // in the settings' time format; a 12-hour clock always shows its AM/PM marker.
  CStringLean FormatRateTime(const FILETIME& time) const;

 private:
  struct MergeStrings {
    UINT add;
    UINT modify;
    UINT remove;
  };

  void ReadSettings();
  // Starts the reading on its own thread, where it waits until it is let go. Without a thread to
  // be had, reads here.
  void StartReadingReferenceData();
  // Opens or creates the database (a new one receives the predefined items) and reads it, unless
  // taking the database's mutex failed for `lockError`, which is kept as the reading's error.
  void OpenAndLoadTypes(DWORD lockError);
  // Once `letGo` is set: takes the database's mutex, opens or creates the database (a new one
  // receives the predefined items) and reads it into the lists. What the store refused meanwhile
  // is kept to be told by the first caller that waits.
  CStoreRefusal ReadReferenceData(const std::shared_future<void>& letGo);
  // Returns once the reading has ended; the first call tells what the store refused during it.
  void AwaitReferenceData() const {
    if (!m_referenceDataAwaited.load(std::memory_order_acquire)) {
      AwaitReferenceDataSlowly();
    }
  }
  void AwaitReferenceDataSlowly() const;
  CQelTypeListLean* ListOfKind(int kind) const;
  template <typename T>
  T* Awaited(const std::unique_ptr<T>& member) const {
    AwaitReferenceData();
    return member.get();
  }
  void LoadTypes();
  // Keeps why a reading of the stored reference data (its answer) did not read them whole.
  void NoteTypesRead(int read);
  void LoadTexts();
  // Writes one DWORD value of the settings key, creating the key when missing.
  void WriteSetting(LPCWSTR valueName, DWORD value);
  void WriteSetting(LPCWSTR valueName, const CStringLean& text);
  void MergeTypes(CCommandSink* sink, CQelTypeListLean* list, const CQelTypeListLean& stored,
                  int kind, const MergeStrings& strings);
  // The favourites dialog's key of the category, or the null string for a refused id.
  static CStringLean CategoryKeyPath(const CStringLean& categoryId);

  DWORD m_dateFormat = kDefaultDateFormat;
  DWORD m_timeFormat = kDefaultTimeFormat;
  DWORD m_durationFormat = kDefaultDurationFormat;
  BOOL m_autoEditActivity = FALSE;
  int m_adjustMode = kAdjustPrevious;
  BOOL m_autoOptimizeColumnWidths = FALSE;
  CString m_flagName1;
  CString m_flagName2;
  std::unique_ptr<CQelTypeListLean> m_workTypes;
  std::unique_ptr<CQelTypeListLean> m_projects;
  std::unique_ptr<CQelTypeListLean> m_persons;
  std::unique_ptr<CQelTypeListLean> m_collaborationTypes;
  std::unique_ptr<CQelTypeListLean> m_hourlyRates;
  std::unique_ptr<CQelTypeDatabase> m_typeDatabase;
  DWORD m_typesReadError = ERROR_SUCCESS;
  // Monday first.
  std::array<CStringLean, 7> m_dayAbbreviations;
  CStringLean m_yesText;
  CStringLean m_noText;
  CStringLean m_holidaysText;
  BOOL m_useLargeIcons = FALSE;
  // Set once the reading on its thread may go on.
  mutable std::promise<void> m_readingLet;
  mutable std::once_flag m_readingLetOnce;
  // The reading of the reference data; the destructor waits for it before anything goes.
  mutable std::future<CStoreRefusal> m_referenceDataRead;
  mutable std::once_flag m_referenceDataJoin;
  mutable std::atomic<bool> m_referenceDataAwaited{false};
};
