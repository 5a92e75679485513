#pragma once
// Gives a listed activity new values ("Modifier une activité"). With neighbour adjustment the
// previous activity's end and the next activity's start follow the activity's new start and end
// (the next one only while the activity has an end). The old values are taken once, on the first
// Execute; undo puts them and the neighbours' old times back.
//
// Every activity whose values changed is written, a neighbour that was moved also when the
// activity itself did not change, so that the list and the database never disagree.

#include <memory>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/commands/ActivityCommand.h"

class CModifyActivityCommand : public CActivityCommand {
 public:
  // newValues carries the id of the listed activity. With owns the command takes it over, else
  // it works on a copy with the same id. The database may be null (the list alone changes).
  CModifyActivityCommand(CJobListLean* jobList, CJobDatabase* database, CJob* newValues, BOOL owns,
                         BOOL updateDatabase, BOOL adjustNeighbours);
  ~CModifyActivityCommand() override;

  BOOL Execute() override;
  BOOL Unexecute() override;

  const CJob* GetNewValues() const { return m_newValues.get(); }
  // The values before the first Execute; null until then.
  const CJob* GetOldValues() const { return m_oldValues.get(); }

 private:
  enum class Direction { kDo, kUndo };
  // Writes what changed, in one transaction: the activity when it is modified, then each moved
  // neighbour. True when all of it is stored, false when none of it is.
  bool WriteChanges(CJob& job, CJob* previous, CJob* next, Direction direction);

  CJobListLean* m_jobList;
  CJobDatabase* m_database;
  std::unique_ptr<CJob> m_newValues;
  std::unique_ptr<CJob> m_oldValues;
  BOOL m_snapshotTaken = FALSE;
  int m_index = -1;
  BOOL m_previousChanged = FALSE;
  BOOL m_nextChanged = FALSE;
  FILETIME m_savedPreviousEnd{};
  FILETIME m_savedNextStart{};
  BOOL m_adjustNeighbours;
  // The rows around the activity when it was first modified.
  CStringLean m_previousId;
  CStringLean m_nextId;
};
