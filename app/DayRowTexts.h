#pragma once
// What one row of the day list shows of its activity: the text of each column, the row's
// background, whether the activity counts in the day total, and which reference items it refers
// to. The activity type, the project and the collaboration type are looked up once, when the
// object is made; the settings give the formats, the reference lists and the texts.
//
// Reference items with short (legacy numeric) ids are listed under their kind prefix ("WT12")
// while the activity stores the bare number ("12"): every lookup and every comparison uses the
// prefixed form.

#include <vector>

#include "QelCommon/StringLean.h"
#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class CJobLean;
class CProjectLean;
class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;

class CDayRowTexts {
 public:
  // The columns, by the ids of their captions.
  enum ColumnId : int {
    kColStart = 65008,
    kColEnd = 65009,
    kColDuration = 65010,
    kColTitle = 65011,
    kColComment = 65016,
    kColSourceSystem = 65061,
    kColCostCenter = 65075,
    kColModified = 65078,
    kColWorkType = 65111,
    kColProject = 65112,
    kColCollaboration = 65113,
    kColPersons = 65114,
    kColFlag1 = 65139,
    kColFlag2 = 65140,
    kColProjectLongName = 65153,
    kColProjectComment = 65154,
    kColRootProject = 65155,
    kColRootCostCenter = 65156,
    kColRootComment = 65157,
  };

  // Row backgrounds (0x00BBGGRR).
  static constexpr COLORREF kDefaultTypeBackground = 0xE3F9FF;
  static constexpr COLORREF kNotBillableBackground = 0x7AE080;
  static constexpr COLORREF kMissingReferenceBackground = 0x8080FF;

  // The length of the day unit handed to the duration formatter, in minutes: a working day of
  // eight hours. None of the duration formats the program offers shows the day unit.
  static constexpr int kDayLengthMinutes = 480;
  // Comments and person lists of this many characters or more are cut to one less.
  static constexpr int kLongTextLimit = 260;

  CDayRowTexts(const CJobLean& job, const CQelDevSettings& settings);

  // The cell text of the column; empty for a column id the list does not know.
  CString GetText(int columnId) const;
  // The row's background when a rule gives one: the default activity type, a type that is not
  // billable, or a reference (type, project, person) that cannot be found. False: the control's
  // colours stay.
  bool GetBackground(COLORREF& background) const;

  // A duration (seconds) in the settings' duration format, as the rows and the total line show it.
  static CString FormatDuration(LONGLONG seconds, const CQelDevSettings& settings);
  // The texts among which the widest one a time or duration column can show lies, in the
  // settings' formats: the latest times of the morning and of the evening (an end also with
  // its next-day mark), a day less a second; none for the other columns.
  static std::vector<CString> WidestTexts(int columnId, const CQelDevSettings& settings);
  // An activity counts in the day total unless its type is found and is not billable.
  static bool CountsInTotal(const CJobLean& job, const CQelTypeListLean* workTypes);
  // The activity refers to the reference item of that kind (activity type, project, person or
  // collaboration type) with the id; ids are compared with their kind prefix.
  static bool RefersTo(const CJobLean& job, int kind, const CStringLean& itemId);
  // The row's texts depend on the item: the activity refers to it, or, for a project, the
  // activity's project descends from it (its long name and root project come from there). A
  // parent already gone from the projects still counts by the parent id its children keep.
  static bool DependsOn(const CJobLean& job, int kind, const CStringLean& itemId, const CQelTypeListLean* projects);

 private:
  CString StartText() const;
  CString EndText() const;
  CString DurationText() const;
  CString ModifiedText() const;
  CString SourceSystemText() const;
  CString ProjectLongNameText() const;
  CString ProjectCommentText() const;
  CString RootProjectText(int columnId) const;
  // "<inconnu> (No. = '<raw id>')".
  static CString MissingItemText(const CStringLean& rawId);
  // Newlines turned into two blanks, then cut below kLongTextLimit characters.
  static CString CutLongText(CString text);
  bool HasMissingPerson() const;

  const CJobLean& m_job;
  const CQelDevSettings& m_settings;
  CQelTypeLean* m_workType;
  CProjectLean* m_project;
  CQelTypeLean* m_collaborationType;
};
