#pragma once
// The activity that the application side creates and passes around: the document's day list and
// favourites hold CJob objects, the commands keep CJob copies for undo, and the activity sheet
// edits one. It adds to the activity record a reload state for merging a day with the database,
// the start and end as the framework's time in whole seconds (the C run time's 64-bit time, whose
// local calendar fields the run time gives by the zone's rules of that date), an archive form,
// and the process-wide copy buffer behind "Copier", "Coller" and "Remplacer".

#include <memory>

#include "QelCommon/ArchiveLean.h"
#include "QelCommon/JobLean.h"
#include "wince/CrtTime.h"

class CJob : public CJobLean {
 public:
  // States of the document's reload.
  enum ReloadState {
    kReloadUnchanged = 0,
    kReloadNew = 1,      // new in the database
    kReloadGone = 2,     // gone from the database
    kReloadChanged = 3,  // the modification times differ
  };

  // With makeNew the activity gets a new device-made id. Reload state 0, no listener.
  explicit CJob(bool makeNew);
  // An activity about to take every value of a stored one (CJobLean::ForStoredValues).
  explicit CJob(ForStoredValues tag) : CJobLean(tag) {}
  // An exact copy with the same id, not modified.
  CJob(const CJob& other);
  // A copy of any activity record: with makeNew under a new id, otherwise under the same id;
  // not modified.
  CJob(const CJobLean& job, bool makeNew);
  // Takes every value and the id of the other activity; the modified flag stays as it was
  // except where a value changed.
  CJob& operator=(const CJob& other);
  ~CJob() override = default;

  // Copies through the setters, in this order: id (only with copyId), spare number, title,
  // comment, work-type, project and collaboration-type ids, start, end, persons, flag string,
  // spare number 2, category, local day; then the source's last-modified time, so that the copy
  // carries the source's modification time. With clearModified the copy ends not modified.
  // Every setter that changes a value tells the copy's listener.
  void CopyFields(const CJobLean& source, bool copyId, bool clearModified);

  int GetReloadState() const { return reloadState_; }
  void SetReloadState(int state) { reloadState_ = state; }

  // The start's moment in whole seconds since 1970 (sub-second parts dropped), or -1 outside
  // the run time's range. Taken back by SetStartTime, it leaves the start where it was.
  __time64_t GetStartTime() const;
  // 0 while running, otherwise the end as GetStartTime gives the start.
  __time64_t GetEndTime() const;
  // Stores the moment as the start when it differs, and stamps. A time outside the run time's
  // range changes nothing.
  void SetStartTime(__time64_t time);
  // 0 makes the activity running again; otherwise as SetStartTime for the end.
  void SetEndTime(__time64_t time);
  // End minus start in seconds; for a running activity the end counts as 0 (callers ask only
  // for finished activities).
  __time64_t GetDuration() const;
  // False while running; otherwise the end lies on the calendar day after the start.
  bool EndsOnNextDay() const;

  // Writes the archived fields: project, work-type and collaboration-type ids, start and end
  // (high and low halves), the persons joined by "; ", the flag string, title, comment, spare
  // number, flag 1, flag 2, flag 3, spare number 2, category and local day. The id, the
  // last-modified time, the modified flag and the reload state are not archived.
  void Store(CArchiveLean& archive) const;
  // Reads the same fields in the same order straight into the record, without stamp or
  // notification. False (the record partly read) when the archive ends too early.
  bool Load(CArchiveLean& archive);

 private:
  // The framework's time as a UTC FILETIME; false outside the run time's range.
  static bool FrameworkTimeToFileTime(__time64_t time, FILETIME& utc);
  // A UTC FILETIME as the framework's time, or -1.
  static __time64_t FileTimeToFrameworkTime(const FILETIME& utc);

  int reloadState_ = kReloadUnchanged;
};

// The copy buffer: one archived activity, kept for the life of the process.
// Replaces what the buffer held by the activity.
void CopyJobToBuffer(const CJob& job);
// True once an activity was copied ("Coller" and "Remplacer" are possible).
bool IsJobBufferFilled();
// A new activity read from the buffer, always under a new id; null when the buffer is empty.
// The buffer keeps its content, so it can be pasted any number of times.
std::unique_ptr<CJob> PasteJobFromBuffer();

namespace qel {

// Empties the copy buffer, as at start-up (tests).
void ClearJobBuffer();

}  // namespace qel
