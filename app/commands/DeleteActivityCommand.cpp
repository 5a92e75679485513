/*
 * Deletes the activity with the given id and undoes the delete. Execute records the ids of the
 * rows around it, lets AdjustNeighbour move at most one of them, takes the row out of the list
 * into m_held, and stores every change through StoreChange. Unexecute finds those neighbours again
 * by id, lists the held row beside them, gives the moved neighbour its saved value and stores
 * that. When a store fails, each method reverses its own list and neighbour changes from
 * JobSnapshot copies.
 */
#include "app/commands/DeleteActivityCommand.h"

#include <algorithm>

#include "QelCommon/LogSite.h"
#include "app/commands/JobSnapshot.h"
#include "app/MethodTrace.h"
#include "wince/ObjectStoreTransaction.h"

namespace {

constexpr UINT kDescriptionId = 65143;  // "Supprimer une activité"
constexpr int kModePrevious = 0;
constexpr int kModeNext = 1;

CStringLean IdOf(const CJob* job) { return job ? job->GetId() : CStringLean(); }

}  // namespace

CDeleteActivityCommand::CDeleteActivityCommand(CJobListLean* jobList, CJobDatabase* database,
                                               LPCWSTR activityId, int mode, BOOL updateDatabase)
    : m_jobList(jobList), m_database(database), m_activityId(activityId), m_mode(mode) {
  qel::MethodTrace trace("CDeleteActivityCommand::CDeleteActivityCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(CStringLean(nullptr, kDescriptionId).GetBuffer());
}

CDeleteActivityCommand::~CDeleteActivityCommand() {
  qel::MethodTrace trace("CDeleteActivityCommand::~CDeleteActivityCommand");
}

// At most one neighbour moves, the previous one first. Example: A runs 9:00 to 10:00, B 10:00 to
// 11:00 and is deleted at index 1, C 11:00 to 12:00. kModePrevious makes A end at 11:00, kModeNext
// makes C start at 10:00, and any other mode moves nothing.
void CDeleteActivityCommand::AdjustNeighbour(CJob& deleted, int index, CJob* previous, CJob* next) {
  const bool nextFollows = m_mode == kModeNext && next;
  // A running row past the first has no end to hand on, so nothing moves.
  if (index == 0 || !deleted.IsRunning()) {
    if (index > 0 && m_mode == kModePrevious && previous) {
      m_savedPreviousEnd = previous->GetEnd();
      previous->SetEndTime(deleted.GetEndTime());
      m_previousChanged = TRUE;
    } else if (nextFollows) {
      // Also when the first row is still running: its start is what the next one takes.
      m_savedNextStart = next->GetStart();
      next->SetStartTime(deleted.GetStartTime());
      m_nextChanged = TRUE;
    }
  }
}

BOOL CDeleteActivityCommand::Execute() {
  qel::MethodTrace trace("CDeleteActivityCommand::Execute");
  // A set m_held means the command is already executed, so a second Execute is refused.
  if (!m_jobList || m_held) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  int index;
  // Found by id each time, so its position may differ between runs.
  CJob* deleted = FindListedJob(list, m_activityId, index);
  if (!deleted) {
    QEL_LOG_SITE("CDeleteActivityCommand::Execute", kLogUnexpected)
        .Write(u"Activity not found; Activity id = '%s'", LogText(m_activityId));
    return FALSE;
  }
  QEL_LOG_SITE("CDeleteActivityCommand::Execute", kLogVerbose)
      .Write(u"Activity id = '%s'", LogText(m_activityId));

  CJob* previous = ListedJobAt(list, index - 1);
  CJob* next = ListedJobAt(list, index + 1);
  m_previousId = IdOf(previous);
  m_nextId = IdOf(next);
  // The snapshots are taken before AdjustNeighbour, so a failed store can undo the move.
  const qel::JobSnapshot previousBefore(previous);
  const qel::JobSnapshot nextBefore(next);
  m_previousChanged = FALSE;
  // Cleared first, so a redo that moves nothing keeps no flag from an earlier run.
  m_nextChanged = FALSE;
  AdjustNeighbour(*deleted, index, previous, next);

  list.RemoveAt(index, true);
  // The command owns the row while it is deleted.
  m_held.reset(deleted);
  m_index = index;

  // The first run may skip the store when updateDatabase was FALSE; every redo writes.
  if (m_database && m_bUpdateDatabase && !StoreChange(*m_held, previous, next, Direction::kDo)) {
    list.InsertJob(index, m_held.release());
    previousBefore.Restore();
    nextBefore.Restore();
    // The flags are cleared because the neighbours are back to their snapshots.
    m_previousChanged = FALSE;
    m_nextChanged = FALSE;
    return FALSE;
  }
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CDeleteActivityCommand::Unexecute() {
  qel::MethodTrace trace("CDeleteActivityCommand::Unexecute");
  if (!m_jobList || !m_held) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  QEL_LOG_SITE("CDeleteActivityCommand::Unexecute", kLogVerbose)
      .Write(u"Activity id = '%s'", LogText(m_activityId));
  int previousIndex = -1;
  int nextIndex = -1;
  CJob* previous =
      m_previousId.IsNull() ? nullptr : FindListedJob(list, m_previousId, previousIndex);
  CJob* next = m_nextId.IsNull() ? nullptr : FindListedJob(list, m_nextId, nextIndex);
  // Refused when the activity is listed again, or when the moved neighbour is gone and its old
  // value has nowhere to go.
  if (FindListedJob(list, m_activityId) || (m_previousChanged && !previous) ||
      (m_nextChanged && !next)) {
    QEL_LOG_SITE("CDeleteActivityCommand::Unexecute", kLogUnexpected)
        .Write(u"List changed since the delete; Activity id = '%s'", LogText(m_activityId));
    return FALSE;
  }

  // Back after the row that preceded it, else before the one that followed it.
  const int index = previous ? previousIndex + 1
                    : next   ? nextIndex
                             : std::min(m_index, list.GetCount());
  // Only the moved neighbour is snapshotted, since only it is changed and written.
  const qel::JobSnapshot previousBefore(m_previousChanged ? previous : nullptr);
  const qel::JobSnapshot nextBefore(m_nextChanged ? next : nullptr);
  // Kept to find the row again after ownership passes to the list.
  CJob* restored = m_held.get();
  list.InsertJob(index, m_held.release());
  if (m_previousChanged) {
    previous->SetEnd(m_savedPreviousEnd);
  } else if (m_nextChanged) {
    next->SetStart(m_savedNextStart);
  }

  // Undo writes whenever there is a database.
  if (m_database && !StoreChange(*restored, previous, next, Direction::kUndo)) {
    list.RemoveAt(list.IndexOf(restored), true);
    m_held.reset(restored);
    previousBefore.Restore();
    nextBefore.Restore();
    return FALSE;
  }
  return TRUE;
}

bool CDeleteActivityCommand::StoreChange(CJob& deleted, CJob* previous, CJob* next,
                                         Direction direction) {
  const bool undo = direction == Direction::kUndo;
  const char* method = undo ? "CDeleteActivityCommand::Unexecute" : "CDeleteActivityCommand::Execute";
  // Any return before CommitStore leaves the transaction uncommitted, so no record stays changed.
  qel::ObjectStoreTransaction transaction;
  if (undo ? !AddRecordAgain(*m_database, deleted, method) : !DeleteRecord(*m_database, deleted)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't add activity to the database; Activity id = '%s'"
                    : u"Can't delete activity from database; Activity id = '%s'",
               LogText(m_activityId));
    return false;
  }
  // A set flag means that neighbour is non-null: Execute sets it only with the neighbour present,
  // and Unexecute refuses without it.
  if (m_previousChanged && !RewriteNeighbour(*m_database, *previous, method)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't modify activity before; Activity id = '%s'"
                    : u"Can't modify activity before in database; Activity id = '%s'",
               LogText(m_previousId));
    return false;
  }
  if (m_nextChanged && !RewriteNeighbour(*m_database, *next, method)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't modify activity after; Activity id = '%s'"
                    : u"Can't modify activity after in database; Activity id = '%s'",
               LogText(m_nextId));
    return false;
  }
  return CommitStore(transaction, method);
}
