/*
 * Extends CJobLean with copying between jobs, conversion of its FILETIME start and end to and from
 * whole seconds after the Unix epoch, and a binary archive form. Store and Load write and read the
 * fields in one fixed order, and each depends on the other keeping it. A single process-wide copy
 * buffer holds one job's archived bytes: CopyJobToBuffer fills it and PasteJobFromBuffer loads a
 * new job from it, leaving the buffer in place so it can be pasted again.
 */
#include "QelCommon/Job.h"

#include <optional>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "wince/Time.h"

// ---------------------------------------------------------------------------------------------
// Construction and copying

CJob::CJob(bool makeNew) : CJobLean(makeNew) {}

// A copy keeps the source's id and ends up not modified.
CJob::CJob(const CJob& other) : CJobLean(false) { CopyFields(other, true, true); }

CJob::CJob(const CJobLean& job, bool makeNew) : CJobLean(makeNew) {
  // A new job (makeNew) takes every value except the id.
  CopyFields(job, !makeNew, true);
}

CJob& CJob::operator=(const CJob& other) {
  if (this != &other) {
    // Unlike the copy constructor, assignment does not clear the modified state afterwards.
    CopyFields(other, true, false);
  }
  return *this;
}

void CJob::CopyFields(const CJobLean& source, bool copyId, bool clearModified) {
  if (copyId) {
    SetId(source.GetId().GetBuffer());
  }
  SetSpareNumber(source.GetSpareNumber());
  SetTitle(source.GetTitle().GetBuffer());
  SetComment(source.GetComment().GetBuffer());
  SetWorkTypeId(source.GetWorkTypeId());
  SetProjectId(source.GetProjectId());
  SetCollaborationTypeId(source.GetCollaborationTypeId());
  SetStart(source.GetStart());
  SetEnd(source.GetEnd());
  SetPersons(source.GetPersons());
  SetFlags(source.GetFlags());
  SetSpareNumber2(source.GetSpareNumber2());
  SetCategory(source.GetCategory().GetBuffer());
  SetLocalDayAsFileTime(source.GetLocalDay());
  // The copy carries the source's modification time, not the time of copying.
  SetLastModified(source.GetLastModified(), false);
  if (clearModified) {
    SetModified(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Times as the framework's time

// The framework's time counts the seconds of the moment itself: going through local calendar
// fields with the bias in effect now would move a time of the other season by the difference.
bool CJob::FrameworkTimeToFileTime(__time64_t time, FILETIME& utc) {
  // Only 0 to kLargestRunTimeTime seconds are accepted; anything outside that range leaves utc
  // untouched.
  if (time < 0 || time > kLargestRunTimeTime) {
    return false;
  }
  // Example: time 86400 becomes the epoch's ticks plus 86400 * kTicksPerSecond, one day after the
  // epoch.
  utc = qel::TicksToFileTime(qel::kUnixEpochTicks + static_cast<ULONGLONG>(time) * qel::kTicksPerSecond);
  return true;
}

__time64_t CJob::FileTimeToFrameworkTime(const FILETIME& utc) {
  const ULONGLONG ticks = qel::FileTimeToTicks(utc);
  if (ticks < qel::kUnixEpochTicks) {
    return -1;
  }
  // Ticks below a whole second are dropped, and times before the epoch or past the limit give -1.
  const auto seconds = static_cast<__time64_t>((ticks - qel::kUnixEpochTicks) / qel::kTicksPerSecond);
  return seconds <= kLargestRunTimeTime ? seconds : -1;
}

__time64_t CJob::GetStartTime() const { return FileTimeToFrameworkTime(start_); }

// A running job reports an end of 0, the same value SetEndTime takes to mean no end.
__time64_t CJob::GetEndTime() const { return IsRunning() ? 0 : FileTimeToFrameworkTime(end_); }

void CJob::SetStartTime(__time64_t time) {
  FILETIME utc{};
  // A time that cannot be converted, or that equals the stored start, changes nothing and does not
  // stamp.
  if (FrameworkTimeToFileTime(time, utc) && CompareFileTime(&utc, &start_) != 0) {
    start_ = utc;
    SetModified(true);
  }
}

void CJob::SetEndTime(__time64_t time) {
  // 0 cannot be a finished end here; it clears the end instead.
  if (time == 0) {
    ClearEnd();
    return;
  }
  FILETIME utc{};
  if (FrameworkTimeToFileTime(time, utc) && CompareFileTime(&utc, &end_) != 0) {
    end_ = utc;
    SetModified(true);
  }
}

__time64_t CJob::GetDuration() const { return GetEndTime() - GetStartTime(); }

bool CJob::EndsOnNextDay() const { return !IsRunning() && IsNextDay(GetStartTime(), GetEndTime()); }

// ---------------------------------------------------------------------------------------------
// Archive

void CJob::Store(CArchiveLean& archive) const {
  // Load reads these fields in exactly this order, so a change here needs the same change there.
  archive.WriteString(projectId_);
  archive.WriteString(workTypeId_);
  archive.WriteString(collaborationTypeId_);
  archive.WriteDword(start_.dwHighDateTime);
  archive.WriteDword(start_.dwLowDateTime);
  archive.WriteDword(end_.dwHighDateTime);
  archive.WriteDword(end_.dwLowDateTime);
  archive.WriteString(GetPersonsText());
  archive.WriteString(CStringLean(flags_));
  archive.WriteString(title_);
  archive.WriteString(comment_);
  archive.WriteDword(static_cast<DWORD>(spareNumber_));
  // Flags 1 and 2 are written as DWORDs but flag 3 as a single byte, and Load reads them with the
  // same widths.
  archive.WriteDword(flag1_ ? 1 : 0);
  archive.WriteDword(flag2_ ? 1 : 0);
  archive.WriteByte(flag3_ ? 1 : 0);
  archive.WriteDword(static_cast<DWORD>(spareNumber2_));
  archive.WriteString(category_);
  archive.WriteDword(localDay_.dwHighDateTime);
  archive.WriteDword(localDay_.dwLowDateTime);
}

bool CJob::Load(CArchiveLean& archive) {
  projectId_ = archive.ReadString();
  workTypeId_ = archive.ReadString();
  collaborationTypeId_ = archive.ReadString();
  start_.dwHighDateTime = archive.ReadDword();
  start_.dwLowDateTime = archive.ReadDword();
  end_.dwHighDateTime = archive.ReadDword();
  end_.dwLowDateTime = archive.ReadDword();
  // The persons travel as one text and are split back into the list.
  persons_ = SplitPersons(archive.ReadString().GetBuffer());
  // The flag string carries the synchronisation flags; flags 1 to 3 come from their own fields,
  // and their positions are written to match, so that every flag mirrors its position.
  StoreFlags(archive.ReadString().GetBuffer());
  title_ = archive.ReadString();
  comment_ = archive.ReadString();
  spareNumber_ = static_cast<int>(archive.ReadDword());
  WriteFlag(flag1_, kFlag1Position, archive.ReadDword() != 0);
  WriteFlag(flag2_, kFlag2Position, archive.ReadDword() != 0);
  WriteFlag(flag3_, kFlag3Position, archive.ReadByte() != 0);
  spareNumber2_ = static_cast<int>(archive.ReadDword());
  category_ = archive.ReadString();
  SplitCategory();
  localDay_.dwHighDateTime = archive.ReadDword();
  localDay_.dwLowDateTime = archive.ReadDword();
  // A single check after every read reports whether any read in this sequence failed.
  return !archive.IsFailed();
}

// ---------------------------------------------------------------------------------------------
// Copy buffer

namespace {

// Created on first use and shared across the process; an empty optional means nothing has been
// copied.
std::optional<std::vector<BYTE>>& JobBuffer() {
  static std::optional<std::vector<BYTE>> buffer;
  return buffer;
}

}  // namespace

void CopyJobToBuffer(const CJob& job) {
  // What the buffer held goes first: a copy that fails leaves the buffer empty.
  JobBuffer().reset();
  CArchiveLean archive;
  job.Store(archive);
  // The job's archived bytes, which are read back only through PasteJobFromBuffer.
  JobBuffer() = archive.GetBlock();
}

bool IsJobBufferFilled() { return JobBuffer().has_value(); }

std::unique_ptr<CJob> PasteJobFromBuffer() {
  if (!IsJobBufferFilled()) {
    return nullptr;
  }
  // The pasted job is new, so it is created as new before Load fills in the stored values.
  auto job = std::make_unique<CJob>(true);
  CArchiveLean archive(*JobBuffer());
  // A block that cannot be fully read gives no job, and the buffer itself stays as it was.
  if (!job->Load(archive)) {
    return nullptr;
  }
  return job;
}

namespace qel {

// Afterwards IsJobBufferFilled is false and PasteJobFromBuffer returns null.
void ClearJobBuffer() { JobBuffer().reset(); }

}  // namespace qel
