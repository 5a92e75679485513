#pragma once
// The common base of the three activity commands (create, delete, modify) and what they share:
// finding a listed activity by id, and writing one activity's record the way every command
// writes it (synchronisation flags cleared first, with the database lock).
//
// A command never acts on a row other than the one it recorded: it finds its activities by id,
// and refuses (answers FALSE, changing nothing) when one of them is no longer listed. A command
// whose records cannot all be written puts the list back as it was and refuses too, so that the
// list never shows a change that is not stored: the records of one Execute or Unexecute are
// written in one transaction of the store.

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/commands/Command.h"

class CActivityCommand : public CCommand {
 protected:
  // The listed activity with exactly this id and its index; null (index -1) when there is none.
  static CJob* FindListedJob(const CJobListLean& list, const CStringLean& id, int& index);
  static CJob* FindListedJob(const CJobListLean& list, const CStringLean& id);
  // The activity at the index, or null.
  static CJob* ListedJobAt(const CJobListLean& list, int index);

  // Each clears the activity's synchronisation flags (silently) and writes with the lock.
  // True when the record was written. Under ListsOnly they do nothing and answer true.
  static bool AddRecord(CJobDatabase& database, CJob& job);
  // The same for an activity put back by undo or redo, whose id the store may hold again by
  // now (another process restored the record, or moved it to another day): false, nothing
  // written, when any record carries the id, so that the store holds each id once. `method`
  // names the command in the log.
  static bool AddRecordAgain(CJobDatabase& database, CJob& job, const char* method);
  static bool RewriteRecord(CJobDatabase& database, CJob& job);
  // The same for a neighbour that followed the change: a neighbour whose record another process
  // deleted meanwhile has nothing to follow, and does not hold the change back.
  static bool RewriteNeighbour(CJobDatabase& database, CJob& job, const char* method);
  // True when the activity has no record afterwards: also when another process had deleted it
  // already. False when the database could not be locked or read, or the record stays.
  static bool DeleteRecord(CJobDatabase& database, const CJob& job);

  // A UTC FILETIME as the local calendar time in whole seconds, as an activity gives its times.
  static __time64_t ToLocalTime(const FILETIME& utc);
  static bool IsZero(const FILETIME& time) {
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
  }
  static bool Equal(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
  }
};
