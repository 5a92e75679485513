/*
 * Gives a listed activity the values the command holds. With neighbour adjustment, the previous
 * activity's end and the next one's start are moved to meet it. The first Execute reads the rows
 * next to the activity and keeps their ids and the old values; redo and undo find everything again
 * by id. Each direction takes snapshots of the activities it touches and rewrites what changed in
 * one store transaction through WriteChanges. On a failed write the snapshots are restored, so the
 * list matches the database.
 */
#include "app/commands/ModifyActivityCommand.h"

#include "QelCommon/LogSite.h"
#include "app/commands/JobSnapshot.h"
#include "app/MethodTrace.h"
#include "wince/ObjectStoreTransaction.h"

namespace {

constexpr UINT kDescriptionId = 65142;  // "Modifier une activité"

CStringLean IdOf(const CJob* job) { return job ? job->GetId() : CStringLean(); }

void ClearModified(CJob* job) {
  if (job) {
    job->SetModified(false);
  }
}

}  // namespace

CModifyActivityCommand::CModifyActivityCommand(CJobListLean* jobList, CJobDatabase* database,
                                               CJob* newValues, BOOL owns, BOOL updateDatabase,
                                               BOOL adjustNeighbours)
    : m_jobList(jobList), m_database(database), m_adjustNeighbours(adjustNeighbours) {
  qel::MethodTrace trace("CModifyActivityCommand::CModifyActivityCommand");
  m_bUpdateDatabase = updateDatabase;
  // With owns the pointer is adopted as it is. Otherwise a null newValues leaves m_newValues
  // empty, and Execute and Unexecute then refuse.
  if (owns) {
    m_newValues.reset(newValues);
  } else if (newValues) {
    m_newValues = std::make_unique<CJob>(*newValues);
  }
  SetDescription(CStringLean(nullptr, kDescriptionId).GetBuffer());
}

CModifyActivityCommand::~CModifyActivityCommand() {
  qel::MethodTrace trace("CModifyActivityCommand::~CModifyActivityCommand");
}

bool CModifyActivityCommand::WriteChanges(CJob& job, CJob* previous, CJob* next,
                                          Direction direction) {
  const bool undo = direction == Direction::kUndo;
  const char* method =
      undo ? "CModifyActivityCommand::Unexecute" : "CModifyActivityCommand::Execute";
  // The transaction covers the activity and both neighbours. An early return on a failed rewrite
  // skips CommitStore, so that step's rewrites are not committed.
  qel::ObjectStoreTransaction transaction;
  if (job.IsModified() && !RewriteRecord(*m_database, job)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't modify activity in the database; Activity id = '%s'"
                    : u"Can't modify activity in database; Activity id = '%s'",
               LogText(job.GetId()));
    return false;
  }
  // A neighbour is rewritten only when Execute recorded that its time changed. Undo reads the same
  // flags, so it rewrites exactly the neighbours that were moved.
  if (m_previousChanged && previous && !RewriteNeighbour(*m_database, *previous, method)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't modify activity before; Activity id = '%s'"
                    : u"Can't modify activity before in database; Activity id = '%s'",
               LogText(previous->GetId()));
    return false;
  }
  if (m_nextChanged && next && !RewriteNeighbour(*m_database, *next, method)) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(undo ? u"Can't modify activity after; Activity id = '%s'"
                    : u"Can't modify activity after in database; Activity id = '%s'",
               LogText(next->GetId()));
    return false;
  }
  return CommitStore(transaction, method);
}

BOOL CModifyActivityCommand::Execute() {
  qel::MethodTrace trace("CModifyActivityCommand::Execute");
  if (!m_jobList || !m_newValues) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  int index;
  CJob* job = FindListedJob(list, m_newValues->GetId(), index);
  CJob* previous = nullptr;
  CJob* next = nullptr;
  // Without adjustment the neighbours play no part: a redo does not look for them in the list.
  if (job && !m_snapshotTaken) {
    // First run: the neighbours are the rows on either side of the activity's current index. Their
    // ids are kept so that redo and undo can find them after rows move.
    m_index = index;
    previous = ListedJobAt(list, index - 1);
    next = ListedJobAt(list, index + 1);
    m_previousId = IdOf(previous);
    m_nextId = IdOf(next);
  } else if (job && m_adjustNeighbours) {
    // Redo: the neighbours are looked up by the ids kept on the first run, not by position.
    previous = m_previousId.IsNull() ? nullptr : FindListedJob(list, m_previousId);
    next = m_nextId.IsNull() ? nullptr : FindListedJob(list, m_nextId);
  }
  // A neighbour that existed on the first run but is gone now refuses the command, so no other row
  // is adjusted in its place.
  const bool neighboursMissing = m_adjustNeighbours && ((!m_previousId.IsNull() && !previous) ||
                                                        (!m_nextId.IsNull() && !next));
  if (!job || neighboursMissing) {
    QEL_LOG_SITE("CModifyActivityCommand::Execute", kLogUnexpected)
        .Write(u"Activity not found; Activity id = '%s'", LogText(m_newValues->GetId()));
    return FALSE;
  }
  // The old values are copied only once, so undo after any number of redos returns to the values
  // from before the very first change.
  if (!m_snapshotTaken) {
    m_oldValues = std::make_unique<CJob>(*job);
    m_snapshotTaken = TRUE;
  }

  const qel::JobSnapshot jobBefore(job);
  // Without adjustment the neighbours are left untouched, so empty snapshots keep Restore from
  // changing them.
  const qel::JobSnapshot previousBefore(m_adjustNeighbours ? previous : nullptr);
  const qel::JobSnapshot nextBefore(m_adjustNeighbours ? next : nullptr);
  *job = *m_newValues;
  // Reset on each run, so that WriteChanges and Unexecute see only what this run moved.
  m_previousChanged = FALSE;
  m_nextChanged = FALSE;
  if (m_adjustNeighbours) {
    if (previous) {
      // Saved even when the end already matches, because undo writes it back. Example: previous
      // ends 10:00 and the activity now starts 10:15, so previous ends 10:15, and undo restores
      // 10:00.
      m_savedPreviousEnd = previous->GetEnd();
      if (!Equal(previous->GetEnd(), job->GetStart())) {
        previous->SetEnd(job->GetStart());
        m_previousChanged = previous->IsModified();
      }
    }
    // A running activity has no end for the next one to start at.
    if (next && !job->IsRunning()) {
      m_savedNextStart = next->GetStart();
      if (!Equal(next->GetStart(), job->GetEnd())) {
        next->SetStart(job->GetEnd());
        m_nextChanged = next->IsModified();
      }
    }
  }

  // On a failed write every touched activity returns to its snapshot. The move flags are cleared
  // as well, so a later undo does not move the neighbours.
  if (m_database && m_bUpdateDatabase && !WriteChanges(*job, previous, next, Direction::kDo)) {
    jobBefore.Restore();
    previousBefore.Restore();
    nextBefore.Restore();
    m_previousChanged = FALSE;
    m_nextChanged = FALSE;
    return FALSE;
  }
  ClearModified(job);
  if (m_adjustNeighbours) {
    ClearModified(previous);
    ClearModified(next);
  }
  // A redo always writes, even when the constructor asked the first run not to.
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CModifyActivityCommand::Unexecute() {
  qel::MethodTrace trace("CModifyActivityCommand::Unexecute");
  if (!m_jobList || !m_newValues || !m_oldValues) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  CJob* job = FindListedJob(list, m_newValues->GetId());
  // Only neighbours this command moved are looked up. If a moved neighbour is gone, undo is
  // refused rather than left half done.
  CJob* previous = m_previousChanged ? FindListedJob(list, m_previousId) : nullptr;
  CJob* next = m_nextChanged ? FindListedJob(list, m_nextId) : nullptr;
  if (!job || (m_previousChanged && !previous) || (m_nextChanged && !next)) {
    QEL_LOG_SITE("CModifyActivityCommand::Unexecute", kLogUnexpected)
        .Write(u"Activity not found; Activity id = '%s'", LogText(m_newValues->GetId()));
    return FALSE;
  }

  const qel::JobSnapshot jobBefore(job);
  const qel::JobSnapshot previousBefore(previous);
  const qel::JobSnapshot nextBefore(next);
  *job = *m_oldValues;
  // These are the times saved on the latest Execute, so undo reverses that run's move.
  if (previous) {
    previous->SetEnd(m_savedPreviousEnd);
  }
  if (next) {
    next->SetStart(m_savedNextStart);
  }
  // Undo writes whenever there is a database, even if the first Execute skipped writing.
  if (m_database && !WriteChanges(*job, previous, next, Direction::kUndo)) {
    jobBefore.Restore();
    previousBefore.Restore();
    nextBefore.Restore();
    return FALSE;
  }
  ClearModified(job);
  ClearModified(previous);
  ClearModified(next);
  return TRUE;
}
