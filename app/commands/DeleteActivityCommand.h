#pragma once
// Deletes an activity from a job list and its database ("Supprimer une activité"), letting a
// neighbour follow by the hour-adjustment mode:
//
// - the first row: in mode 1 the next activity starts where the deleted one started;
// - a later finished row: in mode 0 the previous activity ends where the deleted one ended, in
//   mode 1 the next one starts where it started, in mode 2 nothing moves;
// - a later running row: nothing moves.
//
// The command finds its activity by id on every Execute and holds it while it is deleted; undo
// puts it back after the row that preceded it and restores the neighbour. Each stores its
// records in one transaction of the store, or none of them, and then refuses.

#include <memory>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/commands/ActivityCommand.h"

class CDeleteActivityCommand : public CActivityCommand {
 public:
  // The database may be null (the list alone changes).
  CDeleteActivityCommand(CJobListLean* jobList, CJobDatabase* database, LPCWSTR activityId,
                         int mode, BOOL updateDatabase);
  ~CDeleteActivityCommand() override;

  BOOL Execute() override;
  BOOL Unexecute() override;

  const CStringLean& GetActivityId() const { return m_activityId; }

 private:
  enum class Direction { kDo, kUndo };
  // The deleted activity's record (deleted, or for undo added again) and the moved neighbour's,
  // in one transaction: true when all are stored, false when none is.
  bool StoreChange(CJob& deleted, CJob* previous, CJob* next, Direction direction);
  // Moves the neighbour that follows by the mode, remembering its old value.
  void AdjustNeighbour(CJob& deleted, int index, CJob* previous, CJob* next);

  CJobListLean* m_jobList;
  CJobDatabase* m_database;
  CStringLean m_activityId;
  std::unique_ptr<CJob> m_held;  // while executed
  int m_index = -1;
  BOOL m_previousChanged = FALSE;
  BOOL m_nextChanged = FALSE;
  FILETIME m_savedPreviousEnd{};
  FILETIME m_savedNextStart{};
  int m_mode;
  // The rows around the deleted one when it was deleted.
  CStringLean m_previousId;
  CStringLean m_nextId;
};
