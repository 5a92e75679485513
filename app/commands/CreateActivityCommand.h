#pragma once
// Creates an activity in a job list and its database ("Créer une activité"). The new activity's
// times are computed once, on the first Execute, from the current time and its neighbours:
//
// - inserted before an existing row, it fills the gap between the previous row's end and that
//   row's start (before the first row: zero length at that row's start; after a running
//   previous row, which has no end: zero length at the next row's start); no neighbour moves;
// - appended, it runs from now (on the command's day when the list is empty); a still running
//   previous activity ends at the new start in every hour-adjustment mode; a finished one, in
//   mode 0, has its end moved to the new start; in mode 1 the new activity starts at its end;
//   in mode 2 nothing moves.
//
// Undo removes the activity and its record and gives the previous activity its old end back.
// Each writes its records in one transaction of the store; when it cannot store them all, it
// stores none, takes its change back in the list and refuses.

#include <memory>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/commands/ActivityCommand.h"

class CCreateActivityCommand : public CActivityCommand {
 public:
  // insertIndex -1 appends. With owns the command takes the job over, else it works on a copy
  // with the same id. The database may be null (the list alone changes). adjustPrevious lets the
  // previous activity's end follow the new start; localDay is the day the activity is added to;
  // with keepTimes the job keeps its own start and end.
  CCreateActivityCommand(CJobListLean* jobList, CJobDatabase* database, CJob* job, int insertIndex,
                         int mode, BOOL owns, BOOL updateDatabase, BOOL adjustPrevious,
                         const FILETIME& localDay, BOOL keepTimes);
  ~CCreateActivityCommand() override;

  BOOL Execute() override;
  BOOL Unexecute() override;

  // The activity as handed in (its id is the listed activity's id).
  const CJob* GetJob() const { return m_job.get(); }

 private:
  // Start, end and the adjust-previous flag, once. False when the index lies beyond the list.
  bool ComputeTimes();
  // Where the activity goes now: after the row that preceded it when it was first inserted.
  // False when the previous activity the command must adjust is no longer listed.
  bool LocateInsertion(int& index, CJob*& previous);
  // The new record and the adjusted previous one (when given), in one transaction: true when
  // both are stored, false when neither is.
  bool StoreCreated(bool again, CJob& created, CJob* adjusted);
  // The same for undo: the record deleted and the previous one restored.
  bool StoreRemoved(const CJob& removed, CJob* previous);

  CJobListLean* m_jobList;
  CJobDatabase* m_database;
  std::unique_ptr<CJob> m_job;
  int m_insertIndex;
  FILETIME m_savedPreviousEnd{};
  __time64_t m_start = 0;
  __time64_t m_end = 0;  // 0: running
  BOOL m_timesComputed = FALSE;
  FILETIME m_localDay;
  BOOL m_keepTimes;
  int m_mode;
  BOOL m_adjustPrevious;
  // The row before the new one when it was first inserted, and whether its end was moved.
  CStringLean m_previousId;
  BOOL m_previousAdjusted = FALSE;
};
