#include "app/commands/DeleteActivityCommand.h"

#include <algorithm>

#include "QelCommon/LogSite.h"
#include "app/commands/JobSnapshot.h"
#include "app/MethodTrace.h"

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

void CDeleteActivityCommand::AdjustNeighbour(CJob& deleted, int index, CJob* previous, CJob* next) {
  const bool nextFollows = m_mode == kModeNext && next;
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
  if (!m_jobList || m_held) {
    return FALSE;
  }
  CJobListLean& list = *m_jobList;
  int index;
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
  const qel::JobSnapshot previousBefore(previous);
  const qel::JobSnapshot nextBefore(next);
  m_previousChanged = FALSE;
  m_nextChanged = FALSE;
  AdjustNeighbour(*deleted, index, previous, next);

  list.RemoveAt(index, true);
  m_held.reset(deleted);
  m_index = index;

  if (m_database && m_bUpdateDatabase) {
    if (!DeleteRecord(*m_database, *m_held)) {
      QEL_LOG_SITE("CDeleteActivityCommand::Execute", kLogFailure)
          .Write(u"Can't delete activity from database; Activity id = '%s'", LogText(m_activityId));
      list.InsertJob(index, m_held.release());
      previousBefore.Restore();
      nextBefore.Restore();
      m_previousChanged = FALSE;
      m_nextChanged = FALSE;
      return FALSE;
    }
    if (m_previousChanged && !RewriteRecord(*m_database, *previous)) {
      QEL_LOG_SITE("CDeleteActivityCommand::Execute", kLogFailure)
          .Write(u"Can't modify activity before in database; Activity id = '%s'",
                 LogText(m_previousId));
    }
    if (m_nextChanged && !RewriteRecord(*m_database, *next)) {
      QEL_LOG_SITE("CDeleteActivityCommand::Execute", kLogFailure)
          .Write(u"Can't modify activity after in database; Activity id = '%s'", LogText(m_nextId));
    }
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
  const qel::JobSnapshot previousBefore(m_previousChanged ? previous : nullptr);
  const qel::JobSnapshot nextBefore(m_nextChanged ? next : nullptr);
  CJob* restored = m_held.get();
  list.InsertJob(index, m_held.release());
  if (m_previousChanged) {
    previous->SetEnd(m_savedPreviousEnd);
  } else if (m_nextChanged) {
    next->SetStart(m_savedNextStart);
  }

  if (m_database) {
    if (!AddRecordAgain(*m_database, *restored, "CDeleteActivityCommand::Unexecute")) {
      QEL_LOG_SITE("CDeleteActivityCommand::Unexecute", kLogFailure)
          .Write(u"Can't add activity to the database; Activity id = '%s'", LogText(m_activityId));
      list.RemoveAt(list.IndexOf(restored), true);
      m_held.reset(restored);
      previousBefore.Restore();
      nextBefore.Restore();
      return FALSE;
    }
    if (m_previousChanged && !RewriteRecord(*m_database, *previous)) {
      QEL_LOG_SITE("CDeleteActivityCommand::Unexecute", kLogFailure)
          .Write(u"Can't modify activity before; Activity id = '%s'", LogText(m_previousId));
    }
    if (m_nextChanged && !RewriteRecord(*m_database, *next)) {
      QEL_LOG_SITE("CDeleteActivityCommand::Unexecute", kLogFailure)
          .Write(u"Can't modify activity after; Activity id = '%s'", LogText(m_nextId));
    }
  }
  return TRUE;
}
