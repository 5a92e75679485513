/*
 * Keeps one day of activities on screen and in the activity database, and runs every change to it
 * as an undoable command. The day is read into a job list by LoadDay or the previous/next
 * navigation, and the flags those leave behind drive the update handlers of the day commands.
 * Adding, modifying, deleting and splitting an activity each build a command and hand it to
 * ExecuteCommand, which records it in a history that belongs to the day it was made on. A named
 * mutex, taken through DocumentLock, guards these changes. CStoreRefusal::During catches store
 * failures during a change, an undo or redo, or a read, and the Tell methods turn them into
 * warning boxes. Reload merges the stored day into the shown rows through the same command
 * methods.
 */
#include "app/QelDevDoc.h"

#include <utility>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/LogSite.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/DatabaseNames.h"
#include "app/DocDialogCommands.h"
#include "app/MethodTrace.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/CreateActivityCommand.h"
#include "app/commands/DeleteActivityCommand.h"
#include "app/commands/ModifyActivityCommand.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/StoreRefusal.h"
#include "app/WriteFailureNotice.h"
#include "framework/core/CmdUI.h"
#include "wince/Synchronization.h"
#include "wince/Time.h"

namespace {

// The capacity of every job list made here: the day list, the favourites and the stored copy that
// the merge reads.
constexpr int kListCapacity = 100;
// The work type id that OnNewActivity gives a fresh activity.
constexpr WCHAR kNewActivityWorkTypeId[] = u"0";
// The description of the composite command that a split records; StepText shows it in the undo and
// redo items.
constexpr WCHAR kSplitDescription[] = u"Split";

// String table.
constexpr UINT kIdsOtherDayQuestion = 65050;
constexpr UINT kIdsUndo = 65083;
constexpr UINT kIdsRedo = 65084;
constexpr UINT kIdsDescriptionSeparator = 65085;
constexpr UINT kIdsUndoRefused = 65210;
constexpr UINT kIdsRedoRefused = 65211;
// Each of these three goes with the Damaged text of the same step below; TellNotStored uses the
// second only when the refused file is damaged.
constexpr UINT kIdsChangeNotStored = 65212;
constexpr UINT kIdsUndoNotStored = 65213;
constexpr UINT kIdsRedoNotStored = 65214;
constexpr UINT kIdsDayNotRead = 241;        // "les activités du %s n'ont pas pu être lues."
constexpr UINT kIdsChangeNotStoredDamaged = 242;
constexpr UINT kIdsUndoNotStoredDamaged = 243;
constexpr UINT kIdsRedoNotStoredDamaged = 244;
constexpr UINT kIdsSomeDataUnusable = 245;  // "des données n'ont pas pu y être lues ou enregistrées."
constexpr UINT kIdsCreateActivity = 65141;  // "Créer une activité"

// A FILETIME counts 100-nanosecond intervals, so ten million of them make one second.
constexpr LONGLONG kTicksPerSecond = 10000000;

// Joins the two 32-bit halves into one count. For example, a high part of 1 and a low part of 0
// give 4294967296. The result is signed, so a difference of two moments can be negative.
LONGLONG ToTicks(const FILETIME& time) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
}

// Splits the count back the other way: the low 32 bits go to dwLowDateTime and the rest to
// dwHighDateTime. FromTicks(ToTicks(t)) gives t again.
FILETIME FromTicks(LONGLONG ticks) {
  const auto value = static_cast<ULONGLONG>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// The clock moment that SecondsSinceLastAdd compares, AddJob stamps and a split uses as the end of
// a running row.
FILETIME NowUtc() {
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return now;
}


}  // namespace

// Holds the document's mutex while it lives, when asked to take it. A wait that runs out
// leaves it not held; that is logged.
class CQelDevDoc::DocumentLock {
 public:
  // With take FALSE nothing is held and Ok stays true. WAIT_ABANDONED counts as taken, because the
  // wait then gives the mutex to this thread even though its last owner ended without releasing
  // it.
  DocumentLock(HANDLE mutex, BOOL take, const char* method) {
    if (!take) {
      return;
    }
    const DWORD result = WaitForSingleObject(mutex, kLockTimeoutMs);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
      m_mutex = mutex;
    } else {
      // Callers that change data give up when Ok is false. LoadDay and the merge go on without the
      // lock.
      m_failed = true;
      QEL_LOG_SITE(method, kLogFailure).Write(u"Can't lock document; Result = %lu", result);
    }
  }
  ~DocumentLock() { Release(); }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  // False when the mutex was asked for and could not be taken.
  bool Ok() const { return !m_failed; }
  // Clears the handle after releasing it, so the destructor's call does nothing a second time.
  void Release() {
    if (m_mutex != nullptr) {
      ReleaseMutex(m_mutex);
      m_mutex = nullptr;
    }
  }

 private:
  HANDLE m_mutex = nullptr;
  bool m_failed = false;
};

// The deleter of m_mutex; a null handle, left by a failed CreateMutexW, is not closed.
void CQelDevDoc::HandleCloser::operator()(HANDLE handle) const {
  if (handle != nullptr) {
    CloseHandle(handle);
  }
}

// The day list is not read here; OnNewDocument's LoadDay reads it. Both databases are converted
// before either is opened, and only the favourites are read right away.
CQelDevDoc::CQelDevDoc(CQelDevSettings* settings, const CJobDatabase::UpgradeProgress& upgradeProgress)
    : m_history(kHistorySize),
      m_mutex(CreateMutexW(nullptr, FALSE, kDocumentMutexName)),
      m_settings(settings),
      m_dialogCommands(std::make_unique<CDocDialogCommands>(*this)) {
  m_dayList = std::make_unique<CJobListLean>(true, kListCapacity);
  m_favoritesList = std::make_unique<CJobListLean>(true, kListCapacity);
  // The same moment becomes both the shown day and the stamp of today, so IsNotToday starts out
  // FALSE.
  const FILETIME today = Today();
  SetLocalDayAsFileTime(today);
  m_stampedToday = today;

  // Old records are converted before either activity database is opened.
  CJobDatabase::UpgradeDatabases(upgradeProgress);

  m_favoritesDatabase = std::make_unique<CDocJobDatabase>(kFavoritesDatabaseName);
  m_favoritesDatabase->OpenIfClosed(true);
  m_favoritesDatabase->Read(m_favoritesList.get(), true);
  m_jobDatabase = std::make_unique<CDocJobDatabase>(kJobDatabaseName);
  m_jobDatabase->OpenIfClosed(true);

  // The job database must already be open; otherwise UpdateDayNavigation leaves every navigation
  // flag FALSE. The history's day matches the shown day, so the first command does not clear the
  // history.
  UpdateDayNavigation();
  m_historyDay = m_currentDay;
  m_warnBeforeOtherDay = TRUE;
  m_favoritesStale = FALSE;
  // Stamping now makes CanAddJob FALSE until the clock reaches the next whole second.
  m_lastAddTime = NowUtc();
  RegisterCommands();
}

// The databases are closed first. Then the records of both lists are deleted without telling any
// view, and the history is cleared last.
CQelDevDoc::~CQelDevDoc() {
  m_jobDatabase.reset();
  m_favoritesDatabase.reset();
  // The windows are gone by now: nobody is told.
  DeleteRecords(*m_dayList, false);
  DeleteRecords(*m_favoritesList, false);
  m_dayList.reset();
  m_favoritesList.reset();
  m_mutex.reset();
  m_history.Clear(TRUE);
}

// Every command id maps to one member; only the three day commands and undo and redo get an update
// handler here, kIdNewActivity gets none.
void CQelDevDoc::RegisterCommands() {
  OnCommand(kIdPreviousDay, &CQelDevDoc::OnGoToPreviousDay);
  OnCommand(kIdToday, &CQelDevDoc::OnGoToToday);
  OnCommand(kIdNextDay, &CQelDevDoc::OnGoToNextDay);
  OnCommand(kIdUndo, &CQelDevDoc::OnUndo);
  OnCommand(kIdRedo, &CQelDevDoc::OnRedo);
  OnCommand(kIdNewActivity, &CQelDevDoc::OnNewActivity);
  OnUpdateCommandUI(kIdPreviousDay, &CQelDevDoc::OnUpdatePreviousDay);
  OnUpdateCommandUI(kIdToday, &CQelDevDoc::OnUpdateToday);
  OnUpdateCommandUI(kIdNextDay, &CQelDevDoc::OnUpdateNextDay);
  OnUpdateCommandUI(kIdUndo, &CQelDevDoc::OnUpdateUndo);
  OnUpdateCommandUI(kIdRedo, &CQelDevDoc::OnUpdateRedo);
  RegisterDialogCommands();
}

// The commands that run a dialog live in a class of their own.
void CQelDevDoc::RegisterDialogCommands() {
  // The lambdas hold a reference to the object that m_dialogCommands owns, which lives as long as
  // the document.
  CDocDialogCommands& commands = *m_dialogCommands;
  OnCommand(kIdNewFavoriteActivity, [&commands] { commands.OnNewFavoriteActivity(); });
  OnCommand(kIdManageFavorites, [&commands] { commands.OnManageFavorites(); });
  OnCommand(kIdNewDay, [&commands] { commands.OnNewDay(); });
  OnCommand(kIdDiagnostics, [&commands] { commands.OnDiagnostics(); });
  OnCommand(kIdOptions, [&commands] { commands.OnOptions(); });
}

BOOL CQelDevDoc::IsModified() { return CDocument::IsModified(); }

void CQelDevDoc::SetModifiedFlag(BOOL bModified) { CDocument::SetModifiedFlag(bModified); }

// When the base fails, no day is read. Otherwise this is where the day list is read for the first
// time.
BOOL CQelDevDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) {
    return FALSE;
  }
  LoadDay(Today());
  return TRUE;
}

// The day that loading, navigation and the stamp of today are measured against.
FILETIME CQelDevDoc::Today() {
  FILETIME today{};
  GetNowAsFileTime(today, true, true);
  return today;
}

// Compares by day with the today stamped at the last load, not with the clock. After midnight
// passes without a load, the old day still counts as today.
BOOL CQelDevDoc::IsNotToday() const {
  return IsSameDayFileTime(m_currentDay, m_stampedToday) ? FALSE : TRUE;
}

// An exact FILETIME comparison, not a same-day one: only the very value the history was recorded
// under matches.
BOOL CQelDevDoc::HistoryIsOnShownDay() const {
  return CompareFileTime(&m_historyDay, &m_currentDay) == 0;
}

void CQelDevDoc::SetLocalDayAsFileTime(const FILETIME& localDay) {
  static constexpr char kMethod[] = "CQelDevDoc::SetLocalDayAsFileTime";
  qel::MethodTrace trace(kMethod);
  m_currentDay = localDay;
  const CStringLean date = FormatDate(localDay, true, kDateStyleShort);
  const CStringLean time = FormatTime(localDay, true, false, kTimeDefaultFlags);
  QEL_LOG_SITE(kMethod, kLogProgress).Write(u"Local day = %s %s", LogText(date), LogText(time));
}

// --- The command sink ---

BOOL CQelDevDoc::ExecuteCommand(std::unique_ptr<CCommand> command) {
  // A null command, or one whose CanExecute is FALSE, returns FALSE with no message. A failed
  // Execute is reported only when a store refusal was caught, and the command is then destroyed
  // with its unique_ptr. After a success, a history kept for another day is cleared first, so the
  // history only ever holds steps of one day.
  if (!command || !command->CanExecute()) {
    return FALSE;
  }
  BOOL executed = FALSE;
  const CStoreRefusal refusal = CStoreRefusal::During([&] { executed = command->Execute(); });
  if (!executed) {
    TellNotStored({kIdsChangeNotStored, kIdsChangeNotStoredDamaged}, *command, refusal);
    return FALSE;
  }
  if (!HistoryIsOnShownDay()) {
    m_historyDay = m_currentDay;
    m_history.Clear(TRUE);
  }
  m_history.Add(std::move(command));
  return TRUE;
}

// --- Activities ---

BOOL CQelDevDoc::ConfirmOtherDay() {
  // Asks at most once per shown day. After a yes the flag stays FALSE until a load or a navigation
  // sets it again. LoadDay sets it to ReadDay's result, so a day read with no rows never asks.
  if (!m_warnBeforeOtherDay || IsSameDayFileTime(m_currentDay, m_stampedToday)) {
    return TRUE;
  }
  const CString question = qel::LoadText(kIdsOtherDayQuestion);
  if (qel::WarningBox(m_mainWindow, question, MB_YESNO | MB_ICONWARNING) != IDYES) {
    return FALSE;
  }
  m_warnBeforeOtherDay = FALSE;
  return TRUE;
}

// Needs at least one whole second between adds. For example, 12:00:00.9 and 12:00:01.1 truncate to
// two different seconds and give 1, so an add is allowed.
BOOL CQelDevDoc::CanAddJob() const { return SecondsSinceLastAdd() > 0 ? TRUE : FALSE; }

// The absolute difference, so a clock set back also counts as time passed.
LONGLONG CQelDevDoc::SecondsSinceLastAdd() const {
  // Both moments in whole seconds; they share one zone, so the difference is that of local times.
  const LONGLONG now = ToTicks(NowUtc()) / kTicksPerSecond;
  const LONGLONG last = ToTicks(m_lastAddTime) / kTicksPerSecond;
  return now >= last ? now - last : last - now;
}

BOOL CQelDevDoc::AddJob(CJob* job, int insertIndex, BOOL owns, BOOL updateDatabase, BOOL lock,
                        BOOL adjustPrevious) {
  static constexpr char kMethod[] = "CQelDevDoc::AddJob";
  qel::MethodTrace trace(kMethod);
  // When owns is TRUE, any early return deletes the job; release hands it to the command instead.
  std::unique_ptr<CJob> owned(owns ? job : nullptr);
  BOOL result = FALSE;
  // The short circuit means no question is asked on a day that could not be read.
  if (!RefuseOnUnreadableDay(qel::LoadText(kIdsCreateActivity)) && ConfirmOtherDay()) {
    DocumentLock documentLock(m_mutex.get(), lock, kMethod);
    const CStringLean id = job != nullptr ? job->GetId() : CStringLean();
    QEL_LOG_SITE(kMethod, kLogArguments)
        .Write(u"Job id = %s, Insert index = %d, Owns jobs = %d, Update DB = %d", LogText(id),
               insertIndex, owns, updateDatabase);
    if (job != nullptr && documentLock.Ok()) {
      // -1 appends: with 3 rows the new one goes to index 3.
      if (insertIndex == -1) {
        insertIndex = m_dayList->GetCount();
      }
      // The job is placed on the shown day before the command sees it.
      job->SetLocalDayAsFileTime(m_currentDay);
      result = ExecuteCommand(std::make_unique<CCreateActivityCommand>(
          m_dayList.get(), m_jobDatabase.get(), owns ? owned.release() : job, insertIndex,
          m_settings->GetAdjustMode(), owns, updateDatabase, adjustPrevious, m_currentDay, FALSE));
    }
  }
  // Stamped whether or not the add ran, so a refused or declined try also starts the one-second
  // wait.
  m_lastAddTime = NowUtc();
  return result;
}

// Unlike AddJob, this neither checks the day's read error nor asks about another day. The
// arguments are logged before the null check.
BOOL CQelDevDoc::ModifyJob(CJob* job, BOOL owns, BOOL updateDatabase, BOOL lock,
                           BOOL adjustNeighbours) {
  static constexpr char kMethod[] = "CQelDevDoc::ModifyJob";
  qel::MethodTrace trace(kMethod);
  std::unique_ptr<CJob> owned(owns ? job : nullptr);
  const CStringLean id = job != nullptr ? job->GetId() : CStringLean();
  QEL_LOG_SITE(kMethod, kLogArguments)
      .Write(u"Job id = %s, Owns jobs = %d, Update DB = %d", LogText(id), owns, updateDatabase);
  if (job == nullptr) {
    return FALSE;
  }
  DocumentLock documentLock(m_mutex.get(), lock, kMethod);
  if (!documentLock.Ok()) {
    return FALSE;
  }
  return ExecuteCommand(std::make_unique<CModifyActivityCommand>(
      m_dayList.get(), m_jobDatabase.get(), owns ? owned.release() : job, owns, updateDatabase,
      adjustNeighbours));
}

// A mode of -1 stands for the adjust mode from the settings. The command finds the row by its id.
BOOL CQelDevDoc::DeleteActivity(const CJobLean* job, BOOL updateDatabase, BOOL lock, int mode) {
  static constexpr char kMethod[] = "CQelDevDoc::DeleteActivity";
  qel::MethodTrace trace(kMethod);
  const CStringLean id = job != nullptr ? job->GetId() : CStringLean();
  QEL_LOG_SITE(kMethod, kLogArguments)
      .Write(u"Job id = %s, Update DB = %d", LogText(id), updateDatabase);
  if (job == nullptr) {
    return FALSE;
  }
  if (mode == -1) {
    mode = m_settings->GetAdjustMode();
  }
  DocumentLock documentLock(m_mutex.get(), lock, kMethod);
  if (!documentLock.Ok()) {
    return FALSE;
  }
  return ExecuteCommand(std::make_unique<CDeleteActivityCommand>(
      m_dayList.get(), m_jobDatabase.get(), id.GetBuffer(), mode, updateDatabase));
}

// An index outside 0 to count-1 or a null job returns FALSE, and an owned job is then deleted.
// Like ModifyJob, a split neither checks the read error nor asks about another day.
BOOL CQelDevDoc::SplitActivity(CJob* newJob, int index, BOOL owns) {
  static constexpr char kMethod[] = "CQelDevDoc::SplitActivity";
  std::unique_ptr<CJob> ownedNewJob(owns ? newJob : nullptr);
  if (newJob == nullptr || index < 0 || index >= m_dayList->GetCount()) {
    return FALSE;
  }
  const auto* row = static_cast<const CJob*>(m_dayList->GetAt(index));
  const FILETIME start = row->GetStart();
  const FILETIME end = row->IsRunning() ? NowUtc() : row->GetEnd();
  // Half the length in whole seconds. For example, 9:00:00 to 10:00:01 is 3601 s, half is 1800,
  // and the middle is 9:30:00.
  const LONGLONG halfSeconds = (ToTicks(end) - ToTicks(start)) / kTicksPerSecond / 2;
  const FILETIME middle = FromTicks(ToTicks(start) + halfSeconds * kTicksPerSecond);
  const bool lastFinished = index == m_dayList->GetCount() - 1 && !row->IsRunning();
  constexpr int kTailMode = CQelDevSettings::kAdjustNext;

  auto split = std::make_unique<CCompositeCommand>(CStringLean(kSplitDescription));
  // The tail: the row again under a new id, right after it.
  auto tail = std::make_unique<CJob>(*row, true);
  std::unique_ptr<CJob> tailTimes;
  if (lastFinished) {
    // A last row keeps no neighbour to end at: the tail ends where the row ended.
    tailTimes = std::make_unique<CJob>(*tail);
    tailTimes->SetStart(middle);
    tailTimes->SetEnd(end);
  }
  // The tail is created at index+1; the new job below is also inserted at index+1. That pushes the
  // tail down, so the day reads: first half, new job, tail.
  split->Add(std::make_unique<CCreateActivityCommand>(m_dayList.get(), m_jobDatabase.get(),
                                                      tail.release(), index + 1, kTailMode, TRUE,
                                                      TRUE, TRUE, m_currentDay, FALSE));
  // The first half: the row itself, cut back to the middle.
  auto firstHalf = std::make_unique<CJob>(*row);
  firstHalf->SetEnd(middle);
  split->Add(std::make_unique<CModifyActivityCommand>(m_dayList.get(), m_jobDatabase.get(),
                                                      firstHalf.release(), TRUE, TRUE, TRUE));
  if (tailTimes) {
    split->Add(std::make_unique<CModifyActivityCommand>(m_dayList.get(), m_jobDatabase.get(),
                                                        tailTimes.release(), TRUE, TRUE, TRUE));
  }
  newJob->SetLocalDayAsFileTime(m_currentDay);
  split->Add(std::make_unique<CCreateActivityCommand>(
      m_dayList.get(), m_jobDatabase.get(), owns ? ownedNewJob.release() : newJob, index + 1,
      kTailMode, owns, TRUE, TRUE, m_currentDay, FALSE));

  // A split changes the stored day like any other user action.
  DocumentLock documentLock(m_mutex.get(), TRUE, kMethod);
  if (!documentLock.Ok()) {
    return FALSE;
  }
  return ExecuteCommand(std::move(split));
}

// Appends a blank activity, owned by its command, stored, locked and adjusting the previous row.
// On success the views learn of the appended row before it is opened for editing.
void CQelDevDoc::OnNewActivity() {
  if (!CanAddJob()) {
    return;
  }
  auto job = std::make_unique<CJob>(true);
  job->SetWorkTypeId(CStringLean(kNewActivityWorkTypeId));
  if (AddJob(job.release(), -1, TRUE, TRUE, TRUE, TRUE)) {
    UpdateAllViews(nullptr, kHintNewActivityAppended);
    EditNewActivity(-1);
  }
}

// --- Days ---

void CQelDevDoc::DeleteRecords(CJobListLean& list, bool notify) {
  // The pointers are gathered before RemoveAll empties the list, and deleted only after it.
  std::vector<CJobLean*> records;
  records.reserve(static_cast<std::size_t>(list.GetCount()));
  for (int index = 0; index < list.GetCount(); ++index) {
    records.push_back(list.GetAt(index));
  }
  list.RemoveAll(notify);
  // The list never deletes its records, and the commands hold copies of their own.
  for (CJobLean* record : records) {
    delete record;
  }
}

void CQelDevDoc::ClearDayList() { DeleteRecords(*m_dayList, true); }

// Returns TRUE only when rows were read: 3 rows give TRUE, and 0 gives FALSE with the error
// cleared. A negative count stores the database's error, or ERROR_READ_FAULT when the database
// reports success, and empties the list again.
BOOL CQelDevDoc::ReadDay(const FILETIME& localDay) {
  ClearDayList();
  const int read = m_jobDatabase->ReadDay(localDay, m_dayList.get(), true);
  if (read >= 0) {
    m_dayReadError = ERROR_SUCCESS;
    return read > 0 ? TRUE : FALSE;
  }
  const DWORD error = m_jobDatabase->GetLastErrorCode();
  m_dayReadError = error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_READ_FAULT);
  // A part of the day would show a wrong total, and what is missing would be taken as gone.
  ClearDayList();
  return FALSE;
}

// The hints always come in the order Begin, Slow, Loaded, End. End is also sent when a store
// refusal cut the read short.
void CQelDevDoc::LoadDay(const FILETIME& localDay) {
  if (!m_jobDatabase) {
    return;
  }
  UpdateAllViews(nullptr, kHintDayChangeBegin);
  UpdateAllViews(nullptr, kHintDayChangeSlow);
  const CStoreRefusal refusal = CStoreRefusal::During([&] {
    // Reading goes on without the mutex when the wait runs out: the database's own lock still
    // guards the read, and the user would otherwise keep an empty screen.
    DocumentLock documentLock(m_mutex.get(), TRUE, "CQelDevDoc::LoadDay");
    // Cleared first, so a read that stops partway leaves every day command disabled.
    m_previousDayPossible = m_notToday = m_nextDayPossible = FALSE;
    m_warnBeforeOtherDay = ReadDay(localDay);
    SetLocalDayAsFileTime(localDay);
    m_stampedToday = Today();
    UpdateDayNavigation();
    SetTitle(u"");
    UpdateAllViews(nullptr, kHintDayLoaded);
  });
  UpdateAllViews(nullptr, kHintDayChangeEnd);
  TellReadRefusal(refusal);
}

// The search runs before the lock. When no earlier day holds activities, nothing is read, but the
// navigation flags are still recomputed. Unlike LoadDay, the question before changing another day
// is always re-armed, whatever ReadDay returns.
void CQelDevDoc::GoToPreviousDay() {
  if (!m_jobDatabase) {
    return;
  }
  UpdateAllViews(nullptr, kHintDayChangeBegin);
  UpdateAllViews(nullptr, kHintDayChangeSlow);
  const CStoreRefusal refusal = CStoreRefusal::During([&] {
    FILETIME found{};
    const CEOID oid = m_jobDatabase->FindFirstJobByPreviousLocalDay(m_currentDay, found, true);
    DocumentLock documentLock(m_mutex.get(), TRUE, "CQelDevDoc::GoToPreviousDay");
    if (oid != 0) {
      m_warnBeforeOtherDay = TRUE;
      m_previousDayPossible = m_notToday = m_nextDayPossible = FALSE;
      ReadDay(found);
      SetLocalDayAsFileTime(found);
      m_stampedToday = Today();
      SetTitle(u"");
      UpdateAllViews(nullptr, kHintDayLoaded);
    }
    UpdateDayNavigation();
  });
  UpdateAllViews(nullptr, kHintDayChangeEnd);
  TellReadRefusal(refusal);
}

// The same walk forwards, to the next day that holds activities.
void CQelDevDoc::GoToNextDay() {
  if (!m_jobDatabase) {
    return;
  }
  UpdateAllViews(nullptr, kHintDayChangeBegin);
  UpdateAllViews(nullptr, kHintDayChangeSlow);
  const CStoreRefusal refusal = CStoreRefusal::During([&] {
    FILETIME found{};
    const CEOID oid = m_jobDatabase->FindFirstJobByNextLocalDay(m_currentDay, found, true);
    DocumentLock documentLock(m_mutex.get(), TRUE, "CQelDevDoc::GoToNextDay");
    if (oid != 0) {
      m_warnBeforeOtherDay = TRUE;
      m_previousDayPossible = m_notToday = m_nextDayPossible = FALSE;
      ReadDay(found);
      SetLocalDayAsFileTime(found);
      m_stampedToday = Today();
      SetTitle(u"");
      UpdateAllViews(nullptr, kHintDayLoaded);
    }
    UpdateDayNavigation();
  });
  UpdateAllViews(nullptr, kHintDayChangeEnd);
  TellReadRefusal(refusal);
}

// All three flags stay FALSE while the database is closed. m_notToday here compares the clock's
// today with the shown day exactly, unlike IsNotToday's same-day comparison with the stamp.
void CQelDevDoc::UpdateDayNavigation() {
  m_previousDayPossible = m_notToday = m_nextDayPossible = FALSE;
  if (!m_jobDatabase || !m_jobDatabase->IsOpen()) {
    return;
  }
  FILETIME found{};
  m_previousDayPossible =
      m_jobDatabase->FindFirstJobByPreviousLocalDay(m_currentDay, found, true) != 0;
  const FILETIME today = Today();
  m_notToday = CompareFileTime(&today, &m_currentDay) != 0;
  m_nextDayPossible = m_jobDatabase->FindFirstJobByNextLocalDay(m_currentDay, found, true) != 0;
}

// Redraws the views without reading the store.
void CQelDevDoc::RefreshDayViews() {
  SetTitle(u"");
  UpdateAllViews(nullptr, kHintDayLoaded);
}

void CQelDevDoc::OnGoToToday() { LoadDay(Today()); }

// These handlers only read flags set at the last load or navigation; no database search runs on
// each update.
void CQelDevDoc::OnUpdatePreviousDay(CCmdUI* pCmdUI) { pCmdUI->Enable(m_previousDayPossible); }

void CQelDevDoc::OnUpdateToday(CCmdUI* pCmdUI) { pCmdUI->Enable(m_notToday); }

void CQelDevDoc::OnUpdateNextDay(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nextDayPossible); }

// --- Reload ---

void CQelDevDoc::Reload(BOOL lock) {
  if (m_dayReadError != ERROR_SUCCESS) {
    // No row stands for what is stored: a merge would take every stored activity as new.
    LoadDay(m_currentDay);
    return;
  }
  qel::MethodTrace trace("CQelDevDoc::Reload");
  const CStoreRefusal refusal = CStoreRefusal::During([&] { MergeStoredDay(lock); });
  TellReadRefusal(refusal);
}

// Shown rows still marked gone at the end are deleted, stored records not shown are added, and
// records whose stored last-modified time differs are modified. For example, shown A and B against
// stored B, changed, and C: A is deleted, C is added at index 1, and then B and C are modified to
// their stored values. Each step goes through ExecuteCommand, so it also enters the undo history.
void CQelDevDoc::MergeStoredDay(BOOL lock) {
  static constexpr char kMethod[] = "CQelDevDoc::Reload";
  // The merge goes on without the mutex when the wait runs out: it only follows the store.
  DocumentLock documentLock(m_mutex.get(), lock, kMethod);
  CJobListLean stored(true, kListCapacity);
  const int read = m_jobDatabase->ReadDay(m_currentDay, &stored, true);
  // The stored records pass to unique_ptrs before RemoveAll(false), so they are deleted on every
  // path out, the early return included.
  std::vector<std::unique_ptr<CJob>> storedJobs;
  for (int index = 0; index < stored.GetCount(); ++index) {
    storedJobs.emplace_back(static_cast<CJob*>(stored.GetAt(index)));
  }
  stored.RemoveAll(false);
  if (read < 0) {
    // A day that could not be read is not an empty day: merging it would delete every row.
    QEL_LOG_SITE(kMethod, kLogFailure).Write(u"Can't read the stored day; the shown day is kept");
    return;
  }

  // The merge adds to the shown day on purpose: never ask.
  const BOOL warn = m_warnBeforeOtherDay;
  // Reload reaches the merge only with the read error clear, and the flag is FALSE here, so AddJob
  // neither refuses nor asks.
  m_warnBeforeOtherDay = FALSE;

  for (int index = 0; index < m_dayList->GetCount(); ++index) {
    static_cast<CJob*>(m_dayList->GetAt(index))->SetReloadState(CJob::kReloadGone);
  }
  for (const auto& job : storedJobs) {
    auto* listed = static_cast<CJob*>(m_dayList->FindById(job->GetId().GetBuffer()));
    if (listed == nullptr) {
      job->SetReloadState(CJob::kReloadNew);
      continue;
    }
    const FILETIME storedTime = job->GetLastModified();
    const FILETIME listedTime = listed->GetLastModified();
    if (CompareFileTime(&storedTime, &listedTime) != 0) {
      job->SetReloadState(CJob::kReloadChanged);
      listed->SetReloadState(CJob::kReloadChanged);
    } else {
      listed->SetReloadState(CJob::kReloadUnchanged);
    }
  }
  // Walking back from the end keeps the indexes of the rows not yet visited valid while rows are
  // deleted.
  for (int index = m_dayList->GetCount() - 1; index >= 0; --index) {
    const auto* listed = static_cast<const CJob*>(m_dayList->GetAt(index));
    if (listed->GetReloadState() == CJob::kReloadGone) {
      DeleteActivity(listed, FALSE, FALSE, CQelDevSettings::kAdjustNone);
    }
  }
  for (std::size_t index = 0; index < storedJobs.size(); ++index) {
    if (storedJobs[index]->GetReloadState() == CJob::kReloadNew) {
      // Added without ownership, storing, locking or adjusting. storedJobs keeps the record, and
      // the store already holds it. AddJob also stamps the last add time.
      AddJob(storedJobs[index].get(), static_cast<int>(index), FALSE, FALSE, FALSE, FALSE);
    }
  }
  // The create commands chose their own times; the stored ones come back here.
  for (const auto& job : storedJobs) {
    if (job->GetReloadState() == CJob::kReloadNew ||
        job->GetReloadState() == CJob::kReloadChanged) {
      ModifyJob(job.get(), FALSE, FALSE, FALSE, FALSE);
    }
  }
  m_warnBeforeOtherDay = warn;
  KeepDayInStartOrder();
}

void CQelDevDoc::KeepDayInStartOrder() {
  // A merged, undone or redone change of times may move an activity past its neighbours.
  m_dayList->SortByTime();
}

// --- Undo and redo ---

void CQelDevDoc::OnUndo() {
  // Undo acts only on the day its commands were recorded on.
  if (!HistoryIsOnShownDay() || !m_history.CanUndo() ||
      RefuseOnUnreadableDay(StepText(kIdsUndo, *m_history.TakeUndo(TRUE)))) {
    return;
  }
  // The earlier call with TRUE, as in OnUpdateUndo, only reads the next step for its text; this
  // call takes it.
  CCommand* command = m_history.TakeUndo(FALSE);
  if (command == nullptr) {
    return;
  }
  BOOL undone = FALSE;
  const CStoreRefusal refusal = CStoreRefusal::During([&] { undone = command->Unexecute(); });
  if (undone) {
    KeepDayInStartOrder();
    return;
  }
  // Taking it back puts the step where it was before the attempt; both outcomes below start from
  // there.
  m_history.TakeRedo(FALSE);
  if (refusal.Failed()) {
    // Not stored, so not made: the step stays where it was, to be tried again.
    TellNotStored({kIdsUndoNotStored, kIdsUndoNotStoredDamaged}, *command, refusal);
    return;
  }
  // Refused: nothing changed. The steps before it built on what it did, which stays.
  ReportRefusedStep(kIdsUndoRefused, *command);
  m_history.DiscardUndoable();
}

void CQelDevDoc::OnRedo() {
  if (!HistoryIsOnShownDay() || !m_history.CanRedo() ||
      RefuseOnUnreadableDay(StepText(kIdsRedo, *m_history.TakeRedo(TRUE)))) {
    return;
  }
  // The same as undo, in the other direction: the call with TRUE only read the step, and this one
  // takes it.
  CCommand* command = m_history.TakeRedo(FALSE);
  if (command == nullptr) {
    return;
  }
  BOOL redone = FALSE;
  const CStoreRefusal refusal = CStoreRefusal::During([&] { redone = command->Execute(); });
  if (redone) {
    KeepDayInStartOrder();
    return;
  }
  // Returns the step to the redo side before the failure is told.
  m_history.TakeUndo(FALSE);
  if (refusal.Failed()) {
    TellNotStored({kIdsRedoNotStored, kIdsRedoNotStoredDamaged}, *command, refusal);
    return;
  }
  // Refused: nothing changed, and the steps after it would have built on it.
  ReportRefusedStep(kIdsRedoRefused, *command);
  m_history.DiscardRedoable();
}

// The loaded text is a format whose %s receives the step's description.
void CQelDevDoc::ReportRefusedStep(UINT textId, CCommand& command) {
  CString text;
  text.Format(qel::LoadText(textId), command.GetDescription().GetBuffer());
  qel::WarningBox(m_mainWindow, text, MB_OK | MB_ICONWARNING);
}

// Shows nothing unless a refusal was caught. The damage text is used only while TakeDamageToTell
// still has that file's damage to tell; otherwise the ordinary not-stored text names the file and
// the error.
void CQelDevDoc::TellNotStored(const NotStoredTexts& texts, CCommand& command,
                               const CStoreRefusal& refusal) {
  if (!refusal.Failed()) {
    return;
  }
  const LPCWSTR description = command.GetDescription().GetBuffer();
  CString text;
  if (refusal.IsDamage() && WriteFailureNotice::TakeDamageToTell(refusal.File())) {
    CString what;
    what.Format(qel::LoadText(texts.damaged), description);
    text = WriteFailureNotice::DamageText(refusal.File(), what);
  } else {
    text = WriteFailureNotice::ChangeText(texts.notStored, description, refusal.File(), refusal.Error());
  }
  qel::WarningBox(m_mainWindow, text, MB_OK | MB_ICONWARNING);
}

// Refusals that are not damage go to PassOn. Damage is told only while TakeDamageToTell allows it
// for the file, naming the shown day when the last read failed with ERROR_BADDB.
void CQelDevDoc::TellReadRefusal(const CStoreRefusal& refusal) {
  if (!refusal.IsDamage()) {
    refusal.PassOn();
    return;
  }
  if (!WriteFailureNotice::TakeDamageToTell(refusal.File())) {
    return;
  }
  CString what = qel::LoadText(kIdsSomeDataUnusable);
  if (m_dayReadError == ERROR_BADDB) {
    const CStringLean day = FormatDate(m_currentDay, true, static_cast<int>(m_settings->GetDateFormat()));
    what.Format(qel::LoadText(kIdsDayNotRead), day.GetBuffer());
  }
  qel::WarningBox(m_mainWindow, WriteFailureNotice::DamageText(refusal.File(), what), MB_OK | MB_ICONWARNING);
}

// Warns and returns TRUE while the last read of the shown day failed; adding, undo and redo then
// stop without changing anything.
BOOL CQelDevDoc::RefuseOnUnreadableDay(const CString& action) {
  if (m_dayReadError == ERROR_SUCCESS) {
    return FALSE;
  }
  qel::WarningBox(m_mainWindow, WriteFailureNotice::RefusedOnUnreadableDayText(action, m_dayReadError),
                  MB_OK | MB_ICONWARNING);
  return TRUE;
}

// For example: the undo caption, then the separator, then the split's description.
CString CQelDevDoc::StepText(UINT captionId, CCommand& command) {
  CString text = qel::LoadText(captionId);
  text += qel::LoadText(kIdsDescriptionSeparator);
  text += CString(command.GetDescription().GetBuffer());
  return text;
}

// Enabled only when a next step exists and the history is on the shown day; a disabled item shows
// the bare caption.
void CQelDevDoc::UpdateUndoRedo(CCmdUI* pCmdUI, UINT captionId, CCommand* next) {
  const BOOL enabled = HistoryIsOnShownDay() && next != nullptr;
  pCmdUI->SetText(enabled ? StepText(captionId, *next) : qel::LoadText(captionId));
  pCmdUI->Enable(enabled);
}

void CQelDevDoc::OnUpdateUndo(CCmdUI* pCmdUI) {
  UpdateUndoRedo(pCmdUI, kIdsUndo, m_history.CanUndo() ? m_history.TakeUndo(TRUE) : nullptr);
}

void CQelDevDoc::OnUpdateRedo(CCmdUI* pCmdUI) {
  UpdateUndoRedo(pCmdUI, kIdsRedo, m_history.CanRedo() ? m_history.TakeRedo(TRUE) : nullptr);
}

// --- Commands that run a dialog ---

BOOL CQelDevDoc::EditActivity(int index, CWnd* parent) { return m_dialogCommands->EditActivity(index, parent); }

void CQelDevDoc::EditNewActivity(int index) { m_dialogCommands->EditNewActivity(index); }
