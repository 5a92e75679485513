#pragma once
// The one document: one local day of activities (the day list), the favourite activities, the
// two activity databases, the undo history of the day and the named mutex "QelDevDoc" that
// orders the program's access to the stored day against other processes.
//
// It is the command sink of the program: every change to activities, favourites and reference
// data arrives at ExecuteCommand as a command, is executed and is recorded for undo. It moves
// between days, answers the day-navigation, undo, redo and "Nouvelle activité" commands, splits
// activities and merges the stored day back after another process changed it. Its commands that
// run the favourites dialog, the new-day calendar, the options and the diagnostics sheets live in
// CDocDialogCommands. It never marks itself modified, so closing never asks to save.
//
// Views hear of changes through UpdateAllViews hints (no sender, no object); a day change sends
// kHintDayChangeBegin, kHintDayChangeSlow, the day list's own notifications, kHintDayLoaded (when
// a day was loaded) and kHintDayChangeEnd, in that order.

#include <memory>

#include "QelDevCommon/JobDatabase.h"
#include "app/commands/CommandHistory.h"
#include "app/commands/CommandSink.h"
#include "framework/core/Document.h"
#include "wince/WinCETypes.h"

class CCmdUI;
class CWnd;
class CDocDialogCommands;
class CDocJobDatabase;
class CJob;
class CJobLean;
class CJobListLean;
class CQelDevSettings;
class CStoreRefusal;

class CQelDevDoc : public CDocument, public CCommandSink {
 public:
  // Commands the document handles.
  static constexpr UINT kIdPreviousDay = 32777;
  static constexpr UINT kIdToday = 32778;
  static constexpr UINT kIdNextDay = 32779;
  static constexpr UINT kIdUndo = 32780;
  static constexpr UINT kIdRedo = 32781;
  static constexpr UINT kIdNewActivity = 32815;
  // Commands that open a dialog.
  static constexpr UINT kIdNewDay = 32784;
  static constexpr UINT kIdNewFavoriteActivity = 32788;
  static constexpr UINT kIdDiagnostics = 32799;
  static constexpr UINT kIdOptions = 32816;
  static constexpr UINT kIdManageFavorites = 32857;

  // View-update hints.
  static constexpr LPARAM kHintSystemSettingsChanged = 1;  // sent by the main frame
  static constexpr LPARAM kHintFormatsChanged = 2;         // refill
  static constexpr LPARAM kHintDayLoaded = 3;              // the shown day changed or is redrawn
  static constexpr LPARAM kHintDayChangeSlow = 4;          // slow the timer for one tick
  static constexpr LPARAM kHintFlagNamesChanged = 5;
  static constexpr LPARAM kHintOptimizeColumns = 6;
  static constexpr LPARAM kHintDayChangeBegin = 7;         // stop redrawing
  static constexpr LPARAM kHintDayChangeEnd = 8;
  static constexpr LPARAM kHintAdjustModeChanged = 9;
  static constexpr LPARAM kHintNewActivityAppended = 10;   // the last row is new: it becomes the selected one

  static constexpr int kHistorySize = 200;
  // Every wait for the document's mutex.
  static constexpr DWORD kLockTimeoutMs = 10000;

  // Creates the mutex and the history, upgrades old activity records once (telling its progress
  // to `upgradeProgress`, which may be empty), opens (creating them) the favourites database,
  // which it reads whole, and the activities database. The settings are the application's; they
  // must outlive the document.
  explicit CQelDevDoc(CQelDevSettings* settings, const CJobDatabase::UpgradeProgress& upgradeProgress = {});
  ~CQelDevDoc() override;

  // Never modified: the flag is the framework's and nothing sets it.
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  // Loads today.
  BOOL OnNewDocument() override;

  CJobListLean* GetJobList() const { return m_dayList.get(); }
  CJobListLean* GetFavoritesList() const { return m_favoritesList.get(); }
  CDocJobDatabase* GetJobDatabase() const { return m_jobDatabase.get(); }
  CDocJobDatabase* GetFavoritesDatabase() const { return m_favoritesDatabase.get(); }
  CQelDevSettings* GetSettings() const { return m_settings; }
  CCommandHistory& GetHistory() { return m_history; }
  // Local midnight of the shown day.
  FILETIME GetLocalDay() const { return m_currentDay; }
  // Why the shown day could not be read (ERROR_BADDB: the store is damaged, ERROR_TIMEOUT:
  // another program kept it...), ERROR_SUCCESS when it was read. A day that could not be read is
  // no empty day: it shows no activity, and nothing is added to it, nor undone or redone on it.
  DWORD GetDayReadError() const { return m_dayReadError; }
  // The shown day is not the calendar day on which it was loaded.
  BOOL IsNotToday() const;
  BOOL CanGoToPreviousDay() const { return m_previousDayPossible; }
  BOOL CanGoToToday() const { return m_notToday; }
  BOOL CanGoToNextDay() const { return m_nextDayPossible; }

  // The stored favourites changed since they were read: read them again before the favourites
  // dialog next opens. The main frame sets it.
  BOOL m_favoritesStale = FALSE;

  // The window that owns the document's questions (the main window); none by default.
  void SetMainWindow(HWND mainWindow) { m_mainWindow = mainWindow; }
  HWND GetMainWindow() const { return m_mainWindow; }

  // The command sink: a refused command (CanExecute or Execute answer FALSE) is destroyed and
  // not recorded; when the store refused its records, a box tells the user that the change was
  // not made. The first command recorded on another day than the history's empties the
  // history first.
  BOOL ExecuteCommand(std::unique_ptr<CCommand> command) override;

  // Adds the activity to the shown day at insertIndex (-1 appends) through a create command
  // with the settings' hour-adjustment mode. With owns the document takes the job over in every
  // case; otherwise the command works on a copy and the caller keeps the job. Refused with a box
  // on a day that could not be read. Asks first before adding to another day than the one the
  // day was loaded on (when that day held activities when it was loaded). With lock the document's mutex is held around the change. Every call,
  // refused or not, stamps the last-add time.
  BOOL AddJob(CJob* job, int insertIndex, BOOL owns, BOOL updateDatabase, BOOL lock,
              BOOL adjustPrevious);
  // Gives the listed activity with the job's id the job's values (a modify command).
  BOOL ModifyJob(CJob* job, BOOL owns, BOOL updateDatabase, BOOL lock, BOOL adjustNeighbours);
  // Deletes the listed activity with the job's id; mode -1 means the settings' mode.
  BOOL DeleteActivity(const CJobLean* job, BOOL updateDatabase, BOOL lock, int mode);
  // Splits the row at the index in two halves and puts newJob between them, with zero length,
  // as one undo step ("Split"). With owns the document takes newJob over in every case.
  BOOL SplitActivity(CJob* newJob, int index, BOOL owns);

  // Reads the day and shows it. Damage met in the store on the way is told in a box (once per
  // run of the program), after the day is shown.
  void LoadDay(const FILETIME& localDay);
  void GoToPreviousDay();
  void GoToNextDay();
  void UpdateDayNavigation();
  // Empty title, then kHintDayLoaded (after the date format changed).
  void RefreshDayViews();
  // Merges the stored shown day into the day list as delete, add and modify commands that do
  // not write the store when first executed (their undo and redo do), and keeps the day in
  // start order. A day that cannot be read changes nothing and records nothing; it is logged.
  // A shown day that could not be read is read again whole, as LoadDay reads it.
  void Reload(BOOL lock);

  // At least one whole second has passed since the last add was offered.
  BOOL CanAddJob() const;
  LONGLONG SecondsSinceLastAdd() const;
  void SetLocalDayAsFileTime(const FILETIME& localDay);

  // Command handlers.
  void OnGoToPreviousDay() { GoToPreviousDay(); }
  void OnGoToToday();
  void OnGoToNextDay() { GoToNextDay(); }
  // A step that is refused (its activity changed or gone meanwhile) tells the user and is
  // dropped with the steps behind it: the older ones for undo, the newer ones for redo. A step
  // whose records the store refused tells the user and stays where it was, nothing of it made.
  // The day stays in start order.
  void OnUndo();
  void OnRedo();
  void OnNewActivity();
  void OnUpdatePreviousDay(CCmdUI* pCmdUI);
  void OnUpdateToday(CCmdUI* pCmdUI);
  void OnUpdateNextDay(CCmdUI* pCmdUI);
  void OnUpdateUndo(CCmdUI* pCmdUI);
  void OnUpdateRedo(CCmdUI* pCmdUI);

  // --- The activity sheet (CDocDialogCommands) ---
  // Runs the activity sheet on a copy of the day's activity at the index; a copy changed there
  // goes back as one modify command whose neighbours follow unless the hour-adjustment mode is
  // "inactive". TRUE when that modify was made.
  BOOL EditActivity(int index, CWnd* parent);
  // Offers the newly added activity at the index (-1: the last) in the activity sheet, when
  // the settings ask for it (AutoEditActivity).
  void EditNewActivity(int index);

 private:
  class DocumentLock;
  struct HandleCloser {
    void operator()(HANDLE handle) const;
  };

  void RegisterCommands();
  void RegisterDialogCommands();
  // The question before adding to another day; TRUE when the add may go on.
  BOOL ConfirmOtherDay();
  // Empties the list (telling its observers when asked) and deletes its records.
  static void DeleteRecords(CJobListLean& list, bool notify);
  // Empties the day list with notification and deletes its records.
  void ClearDayList();
  // Empties the list and reads the day into it; TRUE when it holds activities. A day that could
  // not be read to its end leaves the list empty and its reason in m_dayReadError.
  BOOL ReadDay(const FILETIME& localDay);
  // The body of Reload for a day that was read.
  void MergeStoredDay(BOOL lock);
  BOOL HistoryIsOnShownDay() const;
  void KeepDayInStartOrder();
  // The message box of a refused undo or redo (text textId, which names the step).
  void ReportRefusedStep(UINT textId, CCommand& command);
  // The texts of a change made, undone or redone that the store refused: the box of a change not
  // stored, and what the box of damage says was not stored.
  struct NotStoredTexts {
    UINT notStored;
    UINT damaged;
  };
  // The box of a change whose records the store refused; none when nothing was refused. Damage
  // that nobody told yet gets the box of damage instead.
  void TellNotStored(const NotStoredTexts& texts, CCommand& command, const CStoreRefusal& refusal);
  // After the day was read: damage met in the store gets its box, when nobody told it yet;
  // another refusal goes to the program's notice.
  void TellReadRefusal(const CStoreRefusal& refusal);
  // TRUE, after a box that names the action, when the shown day could not be read.
  BOOL RefuseOnUnreadableDay(const CString& action);
  // The undo or redo menu text of the step: the caption, " : " and its description.
  static CString StepText(UINT captionId, CCommand& command);
  void UpdateUndoRedo(CCmdUI* pCmdUI, UINT captionId, CCommand* next);
  static FILETIME Today();

  CCommandHistory m_history;
  FILETIME m_historyDay{};
  std::unique_ptr<void, HandleCloser> m_mutex;
  BOOL m_warnBeforeOtherDay = TRUE;
  std::unique_ptr<CJobListLean> m_favoritesList;
  std::unique_ptr<CJobListLean> m_dayList;
  std::unique_ptr<CDocJobDatabase> m_favoritesDatabase;
  std::unique_ptr<CDocJobDatabase> m_jobDatabase;
  FILETIME m_currentDay{};
  DWORD m_dayReadError = ERROR_SUCCESS;
  FILETIME m_lastAddTime{};
  FILETIME m_stampedToday{};
  BOOL m_previousDayPossible = FALSE;
  BOOL m_notToday = FALSE;
  BOOL m_nextDayPossible = FALSE;
  CQelDevSettings* m_settings;
  HWND m_mainWindow = nullptr;
  std::unique_ptr<CDocDialogCommands> m_dialogCommands;
};
