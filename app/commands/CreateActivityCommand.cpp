/*
 * Builds and reverses the insertion of one activity. Execute computes the times once through
 * ComputeTimes, remembers the previous row's id and whether its end moves, lists a copy of the
 * held job and stores it with StoreCreated; later runs place the copy with LocateInsertion and
 * reuse those times. Unexecute removes the listed copy by id, gives the previous row the end that
 * ComputeTimes saved, and stores that with StoreRemoved. When a store fails, either method puts
 * the list and the previous row back from a JobSnapshot.
 */
#include "app/commands/CreateActivityCommand.h"

#include <algorithm>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/LogSite.h"
#include "app/commands/JobSnapshot.h"
#include "app/MethodTrace.h"
#include "wince/ObjectStoreTransaction.h"

namespace {

constexpr UINT kDescriptionId = 65141;  // "Créer une activité"
// Only kModeNone clears m_adjustPrevious by itself; kModeNext changes where an appended activity
// starts, and any other value leaves the adjustment as given.
constexpr int kModeNext = 1;
constexpr int kModeNone = 2;

}  // namespace

CCreateActivityCommand::CCreateActivityCommand(CJobListLean* jobList, CJobDatabase* database,
                                               CJob* job, int insertIndex, int mode, BOOL owns,
                                               BOOL updateDatabase, BOOL adjustPrevious,
                                               const FILETIME& localDay, BOOL keepTimes)
    : m_jobList(jobList),
      m_database(database),
      m_insertIndex(insertIndex),
      m_localDay(localDay),
      m_keepTimes(keepTimes),
      m_mode(mode),
      m_adjustPrevious(adjustPrevious) {
  qel::MethodTrace trace("CCreateActivityCommand::CCreateActivityCommand");
  m_bUpdateDatabase = updateDatabase;
  // With owns the command deletes the job along with itself; otherwise it keeps its own copy. A
  // null job leaves m_job empty, so Execute and Unexecute refuse.
  if (owns) {
    m_job.reset(job);
  } else if (job) {
    m_job = std::make_unique<CJob>(*job);
  }
  SetDescription(CStringLean(nullptr, kDescriptionId).GetBuffer());
}

CCreateActivityCommand::~CCreateActivityCommand() {
  qel::MethodTrace trace("CCreateActivityCommand::~CCreateActivityCommand");
}

bool CCreateActivityCommand::ComputeTimes() {
  const CJobListLean& list = *m_jobList;
  const int count = list.GetCount();
  // A negative index means append; it is fixed here so that each redo, through LocateInsertion,
  // sees the real position.
  if (m_insertIndex < 0) {
    m_insertIndex = count;
  }
  if (m_insertIndex > count) {
    return false;
  }
  const CJob* previous = ListedJobAt(list, m_insertIndex - 1);
  if (m_insertIndex < count) {
    // Inserted before an existing row R: it fills the gap between P and R; nothing moves.
    const CJob* next = ListedJobAt(list, m_insertIndex);
    if (!next) {
      return false;
    }
    const __time64_t nextStart = next->GetStartTime();
    if (m_insertIndex > 0) {
      // A running P has no end to start from: the new activity then sits at R's start.
      m_start = previous && !previous->IsRunning() ? previous->GetEndTime() : nextStart;
      m_adjustPrevious = FALSE;
    } else {
      m_start = nextStart;
    }
    m_end = nextStart;
    if (m_mode == kModeNone) {
      m_adjustPrevious = FALSE;
    }
  } else if (count == 0) {
    // Now's time of day, on the command's day.
    FILETIME start;
    GetNowAsFileTime(start, false, false);
    ReplaceDate(start, false, m_localDay);
    m_start = ToLocalTime(start);
    m_end = 0;
  } else {
    if (!previous) {
      return false;
    }
    // With kModeNext a finished P keeps its end, which becomes the new start, so a later adjust
    // writes the same end again.
    if (m_mode == kModeNext && !previous->IsRunning()) {
      m_start = previous->GetEndTime();
    } else {
      const __time64_t now = _time64(nullptr);
      // A running P is measured from its start, a finished one from its end. Example: P ran from
      // 09:00 to 12:00 today and now is 15:00, so the start is 15:00; if now were 11:00, the start
      // would be 12:00, never before P's end.
      const __time64_t base =
          previous->IsRunning() ? previous->GetStartTime() : previous->GetEndTime();
      if (IsSameDay(base, now)) {
        m_start = now < base ? base : now;
      } else if (IsNextDay(base, now)) {
        // The previous activity ended yesterday: today starts now. Compared by calendar date,
        // which a day of 23 or 25 hours does not upset.
        m_start = now;
      } else {
        m_start = base;  // an older day: continue where it stopped
      }
      // In kModeNone only a running P still has its end moved, since it has no end of its own to
      // keep.
      if (!previous->IsRunning() && m_mode == kModeNone) {
        m_adjustPrevious = FALSE;
      }
    }
    if (m_start == previous->GetStartTime()) {
      // Example: P is running from 15:00:00 and now is 15:00:00, so the new start becomes
      // 15:00:01.
      ++m_start;  // never two activities with one start
    }
    m_end = 0;
    // Saved for Unexecute, which gives P this exact end back.
    m_savedPreviousEnd = previous->GetEnd();
  }
  // Set only on success, so a refused first Execute computes again next time; every later run
  // reuses these times.
  m_timesComputed = TRUE;
  return true;
}

bool CCreateActivityCommand::LocateInsertion(int& index, CJob*& previous) {
  const CJobListLean& list = *m_jobList;
  // On redo the new row goes after the row it followed at first, wherever that row now sits.
  if (!m_previousId.IsNull()) {
    int previousIndex;
    previous = FindListedJob(list, m_previousId, previousIndex);
    if (previous) {
      index = previousIndex + 1;
      return true;
    }
    // An adjusted previous row must be rewritten, so without it the redo is refused. An unadjusted
    // one may be gone, and the saved index, clamped to the list, is used instead.
    if (m_previousAdjusted) {
      return false;
    }
  }
  previous = nullptr;
  index = std::min(m_insertIndex, list.GetCount());
  return true;
}

BOOL CCreateActivityCommand::Execute() {
  qel::MethodTrace trace("CCreateActivityCommand::Execute");
  if (!m_jobList || !m_job) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  const CStringLean id = m_job->GetId();
  // Ids stay unique in the list, so a second row with the same id is refused.
  if (FindListedJob(list, id)) {
    QEL_LOG_SITE("CCreateActivityCommand::Execute", kLogUnexpected)
        .Write(u"Activity already listed; Activity id = '%s'", LogText(id));
    return FALSE;
  }
  int index = m_insertIndex;
  CJob* previous = nullptr;
  // A redo puts back an activity whose record its undo deleted.
  const bool again = m_timesComputed;
  if (!m_timesComputed) {
    if (!ComputeTimes()) {
      return FALSE;
    }
    index = m_insertIndex;
    previous = ListedJobAt(list, index - 1);
    m_previousId = previous ? previous->GetId() : CStringLean();
    // Both values are fixed here for every later redo and undo.
    m_previousAdjusted = previous && m_adjustPrevious;
  } else if (!LocateInsertion(index, previous)) {
    QEL_LOG_SITE("CCreateActivityCommand::Execute", kLogUnexpected)
        .Write(u"Activity before not found; Activity id = '%s'", LogText(m_previousId));
    return FALSE;
  }

  // The listed row is a copy; m_job stays the template for each redo.
  auto copy = std::make_unique<CJob>(*m_job);
  QEL_LOG_SITE("CCreateActivityCommand::Execute", kLogVerbose).Write(u"Job id = '%s'", LogText(id));
  CJob* adjusted = m_previousAdjusted ? previous : nullptr;
  // The snapshot is taken before the end moves, so a failed store can put it back.
  const qel::JobSnapshot previousBefore(adjusted);
  if (adjusted) {
    adjusted->SetEndTime(m_start);
  }
  // With keepTimes the row keeps its own times, while an adjusted previous row still ends at
  // m_start.
  if (!m_keepTimes) {
    copy->SetStartTime(m_start);
    copy->SetEndTime(m_end);
  }
  list.InsertJob(index, copy.get());

  // The first run may skip the store when updateDatabase was FALSE; setting the flag after success
  // makes every redo write.
  if (m_database && m_bUpdateDatabase && !StoreCreated(again, *copy, adjusted)) {
    list.RemoveAt(list.IndexOf(copy.get()), true);
    previousBefore.Restore();
    return FALSE;
  }
  copy.release();  // listed now
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CCreateActivityCommand::Unexecute() {
  qel::MethodTrace trace("CCreateActivityCommand::Unexecute");
  if (!m_jobList || !m_job) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  const CStringLean id = m_job->GetId();
  int index;
  CJob* created = FindListedJob(list, id, index);
  // Only an adjusted previous row has to be found, because it is the one whose end is given back.
  CJob* previous = m_previousAdjusted ? FindListedJob(list, m_previousId) : nullptr;
  if (!created || (m_previousAdjusted && !previous)) {
    QEL_LOG_SITE("CCreateActivityCommand::Unexecute", kLogUnexpected)
        .Write(u"Activity not found; Activity id = '%s'", LogText(created ? m_previousId : id));
    return FALSE;
  }

  // Taken before the end is restored, so a failed store brings back the adjusted end.
  const qel::JobSnapshot previousBefore(previous);
  list.RemoveAt(index, true);
  // The command takes the removed row over. It is freed when Unexecute returns, unless a failed
  // store lists it again.
  std::unique_ptr<CJob> removed(created);
  if (previous) {
    previous->SetEnd(m_savedPreviousEnd);  // an end of zero makes it run again
  }
  // Undo writes whenever there is a database, whatever updateDatabase said.
  if (m_database && !StoreRemoved(*removed, previous)) {
    previousBefore.Restore();
    list.InsertJob(index, removed.release());
    return FALSE;
  }
  return TRUE;
}

bool CCreateActivityCommand::StoreCreated(bool again, CJob& created, CJob* adjusted) {
  static constexpr char kMethod[] = "CCreateActivityCommand::Execute";
  // Any return before CommitStore leaves the transaction uncommitted, so neither record stays
  // changed.
  qel::ObjectStoreTransaction transaction;
  // A redo puts back a record its undo deleted, so it goes through AddRecordAgain.
  if (again ? !AddRecordAgain(*m_database, created, kMethod) : !AddRecord(*m_database, created)) {
    QEL_LOG_SITE(kMethod, kLogFailure)
        .Write(u"Can't add activity to database; Activity id = '%s'", LogText(created.GetId()));
    return false;
  }
  if (adjusted && !RewriteNeighbour(*m_database, *adjusted, kMethod)) {
    QEL_LOG_SITE(kMethod, kLogFailure)
        .Write(u"Can't modify activity before in database; Activity id = '%s'",
               LogText(adjusted->GetId()));
    return false;
  }
  return CommitStore(transaction, kMethod);
}

bool CCreateActivityCommand::StoreRemoved(const CJob& removed, CJob* previous) {
  static constexpr char kMethod[] = "CCreateActivityCommand::Unexecute";
  qel::ObjectStoreTransaction transaction;
  if (!DeleteRecord(*m_database, removed)) {
    QEL_LOG_SITE(kMethod, kLogFailure)
        .Write(u"Can't delete activity from database; Activity id = '%s'", LogText(removed.GetId()));
    return false;
  }
  if (previous && !RewriteNeighbour(*m_database, *previous, kMethod)) {
    QEL_LOG_SITE(kMethod, kLogFailure)
        .Write(u"Can't modify activity before in database; Activity id = '%s'",
               LogText(previous->GetId()));
    return false;
  }
  return CommitStore(transaction, kMethod);
}
