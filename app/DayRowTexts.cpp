/*
 * Builds the cell texts, background, total test and dependency tests for one day-list row from an
 * activity and the settings. The constructor resolves the activity type, project and collaboration
 * type once, by their normalized (prefixed) ids. GetText then sends each column id to a formatter
 * that reads those cached pointers, the activity, and the settings' formats and lists. The static
 * helpers need no row object: the day total uses CountsInTotal and FormatDuration, and callers
 * that test whether a reference-data change touches a row use RefersTo and DependsOn. An object
 * keeps references to its activity and settings, so both must outlive it.
 */
#include "app/DayRowTexts.h"

#include <algorithm>
#include <limits>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/DurationLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "wince/Time.h"

namespace {

constexpr UINT kIdsUnknown = 65115;   // "<inconnu>"
constexpr UINT kIdsNumber = 65080;    // "No."
constexpr UINT kIdsYes = 65081;       // "Oui"
constexpr UINT kIdsNo = 65082;        // "Non"
constexpr UINT kIdsPc = 65062;        // "PC"
constexpr UINT kIdsPocketPc = 65063;  // "Pocket PC"

constexpr WCHAR kDeviceIdPrefix[] = u"CE-";
constexpr WCHAR kNextDayMark[] = u" !";

CString Text(const CStringLean& text) { return CString(text.GetBuffer()); }

// A missing list or an empty id skips the lookup and gives null, which callers treat as an item
// not found.
CQelTypeLean* Find(const CQelTypeListLean* list, const CStringLean& normalizedId) {
  return list != nullptr && !normalizedId.IsEmpty() ? list->FindById(normalizedId) : nullptr;
}

// A null item gives empty text, so a collaboration type that is absent or not found shows an empty
// cell.
CString DisplayName(const CQelTypeLean* item) {
  CStringLean name;
  if (item != nullptr) {
    item->GetDisplayName(name);
  }
  return Text(name);
}

// Whole seconds come from the tick difference, and the division truncates toward zero: a span of
// 90.7 seconds gives 90.
LONGLONG SecondsBetween(const FILETIME& from, const FILETIME& to) {
  const auto difference = static_cast<LONGLONG>(qel::FileTimeToTicks(to) - qel::FileTimeToTicks(from));
  return difference / static_cast<LONGLONG>(qel::kTicksPerSecond);
}

// A stored time beyond what a date holds (another program's -1) shows no text, nor does a span
// that it bounds.
bool CanBeShown(const FILETIME& utc) {
  // The converted local time is thrown away; only whether the conversion succeeded counts.
  SYSTEMTIME local{};
  return GetShownLocalTime(utc, local);
}

bool EndsOnNextDay(const CJobLean& job) {
  // A full CJob answers at once; a lean record is first copied into a temporary CJob under the
  // same id.
  if (const auto* full = dynamic_cast<const CJob*>(&job)) {
    return full->EndsOnNextDay();
  }
  return CJob(job, false).EndsOnNextDay();
}

}  // namespace

// The project lookup is also cast: a found item that is not a CProjectLean leaves m_project null,
// and the row treats the project as not found.
CDayRowTexts::CDayRowTexts(const CJobLean& job, const CQelDevSettings& settings)
    : m_job(job),
      m_settings(settings),
      m_workType(Find(settings.GetWorkTypes(), job.GetWorkTypeIdNormalized())),
      m_project(dynamic_cast<CProjectLean*>(Find(settings.GetProjects(), job.GetProjectIdNormalized()))),
      m_collaborationType(Find(settings.GetCollaborationTypes(), job.GetCollaborationTypeIdNormalized())) {}

CString CDayRowTexts::GetText(int columnId) const {
  switch (columnId) {
    case kColStart:
      return StartText();
    case kColEnd:
      return EndText();
    case kColDuration:
      return DurationText();
    case kColTitle:
      return Text(m_job.GetTitle());
    case kColComment:
      return CutLongText(Text(m_job.GetComment()));
    case kColSourceSystem:
      return SourceSystemText();
    case kColCostCenter:
      return m_project != nullptr ? Text(m_project->GetCostCenter()) : CString();
    case kColModified:
      return ModifiedText();
    case kColWorkType:
      // A type that is not found shows the unknown text with its stored id even when that id is
      // empty, whereas an empty project id shows an empty cell.
      return m_workType != nullptr ? DisplayName(m_workType) : MissingItemText(m_job.GetWorkTypeId());
    case kColProject:
      if (m_project != nullptr) {
        return DisplayName(m_project);
      }
      return m_job.GetProjectId().IsEmpty() ? CString() : MissingItemText(m_job.GetProjectId());
    case kColCollaboration:
      return DisplayName(m_collaborationType);
    case kColPersons:
      return CutLongText(Text(FormatPersons(m_job, m_settings.GetPersons())));
    case kColFlag1:
      return qel::LoadText(m_job.GetFlag(0) ? kIdsYes : kIdsNo);
    case kColFlag2:
      return qel::LoadText(m_job.GetFlag(1) ? kIdsYes : kIdsNo);
    case kColProjectLongName:
      return ProjectLongNameText();
    case kColProjectComment:
      return ProjectCommentText();
    case kColRootProject:
    case kColRootCostCenter:
    case kColRootComment:
      return RootProjectText(columnId);
    default:
      return CString();
  }
}

CString CDayRowTexts::StartText() const {
  return Text(FormatTime(m_job.GetStart(), false, true, m_settings.GetTimeFormat()));
}

CString CDayRowTexts::EndText() const {
  // A running activity has no end yet, so its end and duration cells stay empty.
  if (m_job.IsRunning()) {
    return CString();
  }
  CString text = Text(FormatTime(m_job.GetEnd(), false, true, m_settings.GetTimeFormat()));
  if (EndsOnNextDay(m_job)) {
    text += kNextDayMark;
  }
  return text;
}

CString CDayRowTexts::DurationText() const {
  // Both times must be showable, because the seconds between them are only meaningful then.
  if (m_job.IsRunning() || !CanBeShown(m_job.GetStart()) || !CanBeShown(m_job.GetEnd())) {
    return CString();
  }
  return FormatDuration(SecondsBetween(m_job.GetStart(), m_job.GetEnd()), m_settings);
}

CString CDayRowTexts::ModifiedText() const {
  const FILETIME modified = m_job.GetLastModified();
  if (!CanBeShown(modified)) {
    return CString();
  }
  CString text = Text(FormatDate(modified, false, static_cast<int>(m_settings.GetDateFormat())));
  text += u' ';
  text += Text(FormatTime(modified, false, true, m_settings.GetTimeFormat()));
  return text;
}

CString CDayRowTexts::SourceSystemText() const {
  const CStringLean id = m_job.GetId();
  // An id that begins with the device prefix marks an activity made on the device; an empty id or
  // any other id counts as made on the PC.
  const bool madeOnDevice = !id.IsEmpty() && id.Left(3) == kDeviceIdPrefix;
  return qel::LoadText(madeOnDevice ? kIdsPocketPc : kIdsPc);
}

CString CDayRowTexts::ProjectLongNameText() const {
  if (m_project == nullptr) {
    return CString();
  }
  // Read at every fill: the projects dialog may have changed it meanwhile.
  CStringLean separator;
  m_settings.GetLongNameSeparator(separator);
  CStringLean longName;
  m_project->GetLongName(longName, separator, m_settings.GetProjects());
  return Text(longName);
}

CString CDayRowTexts::ProjectCommentText() const {
  if (m_project == nullptr) {
    return CString();
  }
  CStringLean comment;
  m_project->GetComment(comment, true, true);
  return Text(comment);
}

CString CDayRowTexts::RootProjectText(int columnId) const {
  if (m_project == nullptr) {
    return CString();
  }
  const CQelTypeListLean* projects = m_settings.GetProjects();
  CStringLean text;
  // The three root columns share this method. Any id other than the first two reads the root
  // comment, so only root columns may be routed here.
  if (columnId == kColRootProject) {
    m_project->GetRootDisplayName(text, projects);
  } else if (columnId == kColRootCostCenter) {
    m_project->GetRootCostCenter(text, projects);
  } else {
    m_project->GetRootComment(text, projects, true, true);
  }
  return Text(text);
}

CString CDayRowTexts::MissingItemText(const CStringLean& rawId) {
  // The raw stored id is shown, not the normalized one, so the user sees the value as the activity
  // holds it.
  CString text = qel::LoadText(kIdsUnknown);
  text += u" (";
  text += qel::LoadText(kIdsNumber);
  CString number;
  number.Format(u" = '%s')", rawId.GetBuffer());
  text += number;
  return text;
}

CString CDayRowTexts::CutLongText(CString text) {
  // Newlines are replaced before the length is measured, so each one adds a character. For
  // example, 259 characters with one newline become 260 and are cut to 259; a text of 300
  // characters also keeps its first 259.
  text.Replace(u"\n", u"  ");
  if (text.GetLength() >= kLongTextLimit) {
    text = text.Left(kLongTextLimit - 1);
  }
  return text;
}

bool CDayRowTexts::GetBackground(COLORREF& background) const {
  const auto* workType = dynamic_cast<const CWorkTypeLean*>(m_workType);
  // The rules are tried in order and the first match wins, so an activity of the default type
  // keeps its colour even when its project or persons are not found.
  if (m_job.GetWorkTypeIdNormalized() == kTypeIdWT0) {
    background = kDefaultTypeBackground;
    return true;
  }
  // A type that is found but is not a CWorkTypeLean skips the billable test.
  if (workType != nullptr && !workType->IsBillable()) {
    background = kNotBillableBackground;
    return true;
  }
  const bool missingProject = !m_job.GetProjectId().IsEmpty() && m_project == nullptr;
  // A type not found counts as a missing reference, including an empty type id; an empty project
  // id does not.
  if (HasMissingPerson() || m_workType == nullptr || missingProject) {
    background = kMissingReferenceBackground;
    return true;
  }
  return false;
}

bool CDayRowTexts::HasMissingPerson() const {
  const CStringArrayLean& ids = m_job.GetPersons();
  for (int i = 0; i < ids.GetCount(); ++i) {
    // Each stored person id is normalized before lookup. Without a persons list, every listed
    // person counts as missing.
    if (Find(m_settings.GetPersons(), NormalizePersonId(ids.GetAt(i))) == nullptr) {
      return true;
    }
  }
  return false;
}

CString CDayRowTexts::FormatDuration(LONGLONG seconds, const CQelDevSettings& settings) {
  // Times read from another process's records may lie decades apart: such a span shows as the
  // largest duration the formatter takes rather than wrapping around.
  constexpr LONGLONG kLimit = std::numeric_limits<LONG>::max();
  // For example, 3,000,000,000 seconds becomes 2,147,483,647, the largest 32-bit LONG; the same
  // bound applies below zero.
  const auto clamped = static_cast<LONG>(std::clamp(seconds, -kLimit, kLimit));
  return Text(FormatDurationText(clamped, settings.GetDurationFormat(), kDayLengthMinutes, false));
}

bool CDayRowTexts::CountsInTotal(const CJobLean& job, const CQelTypeListLean* workTypes) {
  // A span that shows no duration (a time another program stored beyond any date) adds nothing.
  if (!CanBeShown(job.GetStart()) || (!job.IsRunning() && !CanBeShown(job.GetEnd()))) {
    return false;
  }
  const auto* workType = dynamic_cast<const CWorkTypeLean*>(Find(workTypes, job.GetWorkTypeIdNormalized()));
  // A type that is not found, or is not a CWorkTypeLean, leaves the activity counted.
  return workType == nullptr || workType->IsBillable();
}

bool CDayRowTexts::DependsOn(const CJobLean& job, int kind, const CStringLean& itemId,
                             const CQelTypeListLean* projects) {
  if (RefersTo(job, kind, itemId)) {
    return true;
  }
  // Only projects have ancestors to walk, and the walk also needs the list and a non-empty id.
  if (kind != CQelTypeLean::kKindProject || projects == nullptr || itemId.IsEmpty()) {
    return false;
  }
  // Up the parent ids, one step per listed project at most: a cycle of parents ends too.
  const CQelTypeLean* project = projects->FindById(job.GetProjectIdNormalized());
  // The step count bounds the walk by the list's size. If A's parent is B and B's parent is A in a
  // two-project list, the loop stops after two steps.
  for (int steps = 0; project != nullptr && steps < projects->GetCount(); ++steps) {
    CStringLean parentId;
    project->GetParentId(parentId);
    if (parentId.IsEmpty()) {
      return false;
    }
    // The parent id is compared before it is looked up, so a parent gone from the list still
    // matches. A parent that is not found ends the walk at the next FindById.
    if (parentId == itemId) {
      return true;
    }
    project = projects->FindById(parentId);
  }
  return false;
}

bool CDayRowTexts::RefersTo(const CJobLean& job, int kind, const CStringLean& itemId) {
  // An empty id never matches, even when the activity's own reference is empty.
  if (itemId.IsEmpty()) {
    return false;
  }
  switch (kind) {
    case CQelTypeLean::kKindWorkType:
      return job.GetWorkTypeIdNormalized() == itemId;
    case CQelTypeLean::kKindProject:
      return job.GetProjectIdNormalized() == itemId;
    case CQelTypeLean::kKindCollaborationType:
      return job.GetCollaborationTypeIdNormalized() == itemId;
    case CQelTypeLean::kKindPerson: {
      const CStringArrayLean& ids = job.GetPersons();
      for (int i = 0; i < ids.GetCount(); ++i) {
        // Stored person ids are normalized one by one, so itemId must be given in prefixed form.
        if (NormalizePersonId(ids.GetAt(i)) == itemId) {
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}
