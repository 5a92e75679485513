/*
 * Turns an activity's stored texts into the texts that lists show, and fills the placeholders of a
 * favourite's title and comment. ExpandPlaceholders reads the current time once, then calls
 * ReplacePlaceholder for each placeholder in a fixed order. Each lambda computes its replacement
 * from the time, the type lists or the registry, and only when its placeholder occurs.
 * ExpandJobTexts runs ExpandAndTrim on the activity's title and comment fields directly.
 * GetDisplayTitle and FormatPersons only read the activity.
 */
#include "QelCommon/JobTexts.h"

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "wince/Registry.h"

namespace {

constexpr UINT kUnknownPersonText = 65115;  // "<inconnu>"
constexpr WCHAR kPersonsJoin[] = u"; ";
constexpr WCHAR kTrimmedCharacters[] = u" \t\n\r";

// The device owner's name is read into a buffer of this many bytes.
constexpr DWORD kOwnerBufferBytes = 768;
constexpr WCHAR kOwnerKey[] = u"\\ControlPanel\\Owner";
constexpr WCHAR kOwnerValue[] = u"Owner";

CStringLean Empty() { return CStringLean(u""); }

// The name up to its first zero character, whatever the value's type; empty when the key or the
// value cannot be read. A value that fills the whole buffer without a zero ends at the buffer.
CStringLean ReadDeviceOwnerName() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kOwnerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return Empty();
  }
  // One character more than the value may fill, always zero.
  WCHAR buffer[kOwnerBufferBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  // 768 bytes are 384 characters, so the 385th buffer element is never written and stays the
  // terminating zero.
  DWORD size = kOwnerBufferBytes;
  const LONG result =
      RegQueryValueExW(key, kOwnerValue, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  // The key is closed before the result is checked, so it is released on success and on failure
  // alike.
  RegCloseKey(key);
  // On failure the buffer's contents are ignored and an empty text is returned.
  return result == ERROR_SUCCESS ? CStringLean(buffer) : Empty();
}

FILETIME NowUtc() {
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return now;
}

CStringLean ProjectLongName(const CJobLean& job, const CStringLean& separator,
                            const CQelTypeListLean* projects) {
  // A missing list means no lookup at all, so the name stays empty, the same as for an unknown id.
  const CQelTypeLean* project =
      projects ? projects->FindById(job.GetProjectIdNormalized()) : nullptr;
  CStringLean name = Empty();
  if (project) {
    project->GetLongName(name, separator, projects);
  }
  return name;
}

CStringLean WorkTypeName(const CJobLean& job, const CQelTypeListLean* workTypes) {
  const CQelTypeLean* workType =
      workTypes ? workTypes->FindById(job.GetWorkTypeIdNormalized()) : nullptr;
  CStringLean name = Empty();
  if (workType) {
    workType->GetDisplayName(name);
  }
  return name;
}

// Replaces every occurrence of the placeholder; the replacement is computed only when the
// placeholder occurs.
template <typename Replacement>
void ReplacePlaceholder(CStringLean& text, LPCWSTR placeholder, Replacement replacement) {
  // The replacement may read the registry or search a list, so a text without the placeholder
  // skips that work.
  if (text.Find(CStringLean(placeholder)) < 0) {
    return;
  }
  // The replacement is computed once and used for every occurrence.
  text.Replace(placeholder, replacement().GetBuffer());
}

void ExpandAndTrim(const CJobLean& job, CStringLean& text, int dateStyle,
                   const CStringLean& separator, const CQelTypeListLean* workTypes,
                   const CQelTypeListLean* projects) {
  if (text.GetLength() == 0) {
    return;
  }
  ExpandPlaceholders(job, text, dateStyle, separator, workTypes, projects);
  // Trimming comes after expansion, so blanks left by an empty replacement are removed too:
  // "Réunion <ProjectName>" with no project found becomes "Réunion ".
  text.Trim(kTrimmedCharacters);
}

}  // namespace

// An exact comparison, so a title that merely contains the marker is not a separator.
bool IsSeparatorJob(const CJobLean& job) { return job.GetTitle() == kSeparatorJobTitle; }

CStringLean GetDisplayTitle(const CJobLean& job) {
  const CStringLean title = job.GetTitle();
  // A title made only of blanks still counts as a title and is returned as it is.
  if (title.GetLength() > 0) {
    return title;
  }
  const CStringLean comment = job.GetComment();
  int lineEnd = 0;
  LPCWSTR text = comment.GetBuffer();
  // The scan stops at the first CR, LF or end, so the comment "Appel\r\nsuite" gives "Appel", and
  // a comment that starts with a line break gives an empty title.
  while (text[lineEnd] != 0 && text[lineEnd] != u'\n' && text[lineEnd] != u'\r') {
    ++lineEnd;
  }
  return comment.Left(lineEnd);
}

CStringLean FormatPersons(const CJobLean& job, const CQelTypeListLean* persons) {
  const CStringArrayLean& ids = job.GetPersons();
  CStringLean text = Empty();
  for (int i = 0; i < ids.GetCount(); ++i) {
    // The join goes before every name but the first, so a single person gets no "; ".
    if (i > 0) {
      text.Append(CStringLean(kPersonsJoin));
    }
    const CStringLean& id = ids.GetAt(i);
    // The id is normalised only for the lookup; an unknown person shows the id as stored.
    const CQelTypeLean* person = persons ? persons->FindById(NormalizePersonId(id)) : nullptr;
    if (person) {
      CStringLean name;
      person->GetDisplayName(name);
      text.Append(name);
    } else {
      text.Append(CStringLean(nullptr, kUnknownPersonText));
      text.Append(CStringLean(u" (ID = '"));
      text.Append(id);
      text.Append(CStringLean(u"')"));
    }
  }
  return text;
}

void ExpandPlaceholders(const CJobLean& job, CStringLean& text, int dateStyle,
                        const CStringLean& separator, const CQelTypeListLean* workTypes,
                        const CQelTypeListLean* projects) {
  if (text.GetLength() == 0) {
    return;
  }
  // The time is taken once, so "<DayName> <Date>" expanded near midnight cannot mix two days.
  const FILETIME now = NowUtc();
  ReplacePlaceholder(text, u"<Date>", [&] { return FormatDate(now, false, dateStyle); });
  ReplacePlaceholder(text, u"<DayName>", [&] { return FormatDayName(now, false); });
  ReplacePlaceholder(text, u"<MonthName>", [&] { return FormatMonthName(now, false); });
  ReplacePlaceholder(text, u"<Year>", [&] { return FormatYear(now, false); });
  // A replacement is itself searched by the later steps: a project named "<Year>" ends up as the
  // year, while an owner name holding a placeholder stays literal because its step comes last.
  ReplacePlaceholder(text, u"<ProjectName>",
                     [&] { return ProjectLongName(job, separator, projects); });
  ReplacePlaceholder(text, u"<WorkTypeName>", [&] { return WorkTypeName(job, workTypes); });
  ReplacePlaceholder(text, u"<SystemLoginName>", [] { return ReadDeviceOwnerName(); });
}

void ExpandJobTexts(CJobLean& job, int dateStyle, const CStringLean& separator,
                    const CQelTypeListLean* workTypes, const CQelTypeListLean* projects) {
  // The title comes first, then the comment; each call reads the time anew.
  ExpandAndTrim(job, job.title_, dateStyle, separator, workTypes, projects);
  ExpandAndTrim(job, job.comment_, dateStyle, separator, workTypes, projects);
}
