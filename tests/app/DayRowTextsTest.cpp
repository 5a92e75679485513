// What a day-list row shows of its activity: cell texts by column, the row background, what the
// day total counts and which reference items a row refers to (legacy numeric ids included).

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/DayRowTexts.h"
#include "app/QelDevSettings.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"

namespace {

using document_test::LocalTime;
using qel::test::MakeSystemTime;

// Converts the CString's UTF-16 text to UTF-8 through QString, so expectations can be plain
// std::string literals, accented letters included.
std::string Utf8(const CString& text) { return QString::fromUtf16(text.GetString()).toStdString(); }

class DayRowTextsTest : public ::testing::Test {
 protected:
  // Stored items mix prefixed ids (WT12, PR7, PE3, CT1) with device ids (CE-…). The job refers to
  // them by bare numbers such as "12", "1" and "3", so the cases show a legacy number being found
  // under its prefixed id.
  void SetUp() override {
    settings_ = std::make_unique<CQelDevSettings>();
    AddWorkType(u"WT12", u"Réunion", true);
    // The one work type that is not billable; the background and total tests switch the job to it.
    AddWorkType(u"CE-1-2-3-4", u"Pause", false);
    // The root project; its comment has a newline so the one-line root comment can be checked:
    // "Racine\nsur deux lignes" shows as "Racine  sur deux lignes".
    AddProject(u"PR7", u"Client", u"", u"CC-1", u"Racine\nsur deux lignes");
    // A child of PR7, so its long name reads "Client.Chantier" and its root columns show PR7's
    // name "Client" and cost centre "CC-1".
    AddProject(u"CE-5-6-7-8", u"Chantier", u"PR7", u"CC-2", u"Sous-projet");
    AddPerson(u"PE3", u"Anne", u"Martin");
    // The unique_ptr holds the item while it is filled in, and release() hands the raw pointer to
    // AddType so the unique_ptr does not delete it.
    auto collaboration = std::make_unique<CCollaborationTypeLean>(true);
    collaboration->SetId(CStringLean(u"CT1"));
    collaboration->SetName(CStringLean(u"En équipe"));
    settings_->GetCollaborationTypes()->AddType(collaboration.release());
  }

  void AddWorkType(const WCHAR* id, const WCHAR* name, bool billable) {
    auto type = std::make_unique<CWorkTypeLean>(true);
    type->SetId(CStringLean(id));
    type->SetName(CStringLean(name));
    type->SetBillable(billable);
    settings_->GetWorkTypes()->AddType(type.release());
  }
  void AddProject(const WCHAR* id, const WCHAR* name, const WCHAR* parent, const WCHAR* costCenter,
                  const WCHAR* comment) {
    auto project = std::make_unique<CProjectLean>(true);
    project->SetId(CStringLean(id));
    project->SetName(CStringLean(name));
    project->SetParentId(CStringLean(parent));
    project->SetCostCenter(CStringLean(costCenter));
    project->SetComment(CStringLean(comment));
    settings_->GetProjects()->AddType(project.release());
  }
  void AddPerson(const WCHAR* id, const WCHAR* first, const WCHAR* last) {
    auto person = std::make_unique<CPersonLean>(true);
    person->SetId(CStringLean(id));
    person->SetName(CStringLean(first));
    // The second text holds the last name; the persons cell joins it after the first name, as in
    // "Anne Martin".
    person->SetSecondText(CStringLean(last));
    settings_->GetPersons()->AddType(person.release());
  }

  // A finished activity of 12 March 2024, 08:30 to 10:15:20, of type "12" (legacy).
  static std::unique_ptr<CJob> Job() {
    auto job = std::make_unique<CJob>(true);
    job->SetStart(LocalTime(2024, 3, 12, 8, 30));
    job->SetEnd(LocalTime(2024, 3, 12, 10, 15, 20));
    job->SetWorkTypeId(CStringLean(u"12"));
    return job;
  }

  // A fresh CDayRowTexts is built for each call, so every cell reflects the job and settings as
  // they stand at that moment.
  std::string Text(const CJobLean& job, int column) { return Utf8(CDayRowTexts(job, *settings_).GetText(column)); }

  // Members are built in this order, and settings_ only later in SetUp. The settings are therefore
  // made after the temporary folder, time zone and clock are in place, and destroyed before them.
  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 11)};
  std::unique_ptr<CQelDevSettings> settings_;
};

// Two stored times no date can hold: every bit set, and only the high 32 bits set. Every cell that
// depends on them must show nothing.
constexpr FILETIME kBeyondAnyDate{0xFFFFFFFF, 0xFFFFFFFF};  // -1
constexpr FILETIME kHighHalfOnly{0, 0xFFFFFFFF};            // 0xFFFFFFFF00000000

// A null change means the case checks the unmodified Job().
struct CellCase {
  const char* name;
  std::function<void(CJob&)> change;
  int column;
  std::string expected;
};

TEST_F(DayRowTextsTest, CellTexts) {
  // A 300-character comment is cut, and the expected cell keeps 259 of its characters.
  const std::u16string longComment(300, u'x');
  const std::vector<CellCase> cases = {
      {"start", nullptr, CDayRowTexts::kColStart, "08:30"},
      {"end", nullptr, CDayRowTexts::kColEnd, "10:15"},
      {"duration in the default format", nullptr, CDayRowTexts::kColDuration, "1:45"},
      {"running: no end", [](CJob& j) { j.ClearEnd(); }, CDayRowTexts::kColEnd, ""},
      {"running: no duration", [](CJob& j) { j.ClearEnd(); }, CDayRowTexts::kColDuration, ""},
      {"end after midnight", [](CJob& j) { j.SetEnd(LocalTime(2024, 3, 13, 1, 5)); }, CDayRowTexts::kColEnd,
       "01:05 !"},
      {"legacy type found under its prefix", nullptr, CDayRowTexts::kColWorkType, "Réunion"},
      {"missing type shows its stored id", [](CJob& j) { j.SetWorkTypeId(CStringLean(u"99")); },
       CDayRowTexts::kColWorkType, "<inconnu> (No. = '99')"},
      {"no project", nullptr, CDayRowTexts::kColProject, ""},
      {"missing project", [](CJob& j) { j.SetProjectId(CStringLean(u"8")); }, CDayRowTexts::kColProject,
       "<inconnu> (No. = '8')"},
      {"missing project: no comment", [](CJob& j) { j.SetProjectId(CStringLean(u"8")); },
       CDayRowTexts::kColProjectComment, ""},
      {"missing project: no root", [](CJob& j) { j.SetProjectId(CStringLean(u"8")); },
       CDayRowTexts::kColRootProject, ""},
      {"project", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); }, CDayRowTexts::kColProject,
       "Chantier"},
      {"cost centre", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); }, CDayRowTexts::kColCostCenter,
       "CC-2"},
      {"long name", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); },
       CDayRowTexts::kColProjectLongName, "Client.Chantier"},
      {"root project", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); },
       CDayRowTexts::kColRootProject, "Client"},
      {"root cost centre", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); },
       CDayRowTexts::kColRootCostCenter, "CC-1"},
      {"root comment on one line", [](CJob& j) { j.SetProjectId(CStringLean(u"CE-5-6-7-8")); },
       CDayRowTexts::kColRootComment, "Racine  sur deux lignes"},
      {"collaboration type", [](CJob& j) { j.SetCollaborationTypeId(CStringLean(u"1")); },
       CDayRowTexts::kColCollaboration, "En équipe"},
      {"missing collaboration type", [](CJob& j) { j.SetCollaborationTypeId(CStringLean(u"5")); },
       CDayRowTexts::kColCollaboration, ""},
      {"persons", [](CJob& j) { j.SetPersonsText(u"3; 4"); }, CDayRowTexts::kColPersons,
       "Anne Martin; <inconnu> (ID = '4')"},
      {"comment on one line", [](CJob& j) { j.SetComment(u"a\nb"); }, CDayRowTexts::kColComment, "a  b"},
      {"long comment cut", [&](CJob& j) { j.SetComment(longComment.c_str()); },
       CDayRowTexts::kColComment, std::string(259, 'x')},
      {"flag 1 set", [](CJob& j) { j.SetFlag(0, true); }, CDayRowTexts::kColFlag1, "Oui"},
      {"flag 2 clear", nullptr, CDayRowTexts::kColFlag2, "Non"},
      {"made on the device", nullptr, CDayRowTexts::kColSourceSystem, "Pocket PC"},
      {"made on the PC", [](CJob& j) { j.SetId(u"123456"); }, CDayRowTexts::kColSourceSystem, "PC"},
      {"modification date and time",
       [](CJob& j) { j.SetLastModified(LocalTime(2024, 3, 11, 17, 45), false); }, CDayRowTexts::kColModified,
       "lundi 11 mars 2024 17:45"},
      // Another program's records may hold times that no date can: they show nothing.
      {"a start beyond any date", [](CJob& j) { j.SetStart(kBeyondAnyDate); }, CDayRowTexts::kColStart, ""},
      {"and no duration", [](CJob& j) { j.SetStart(kBeyondAnyDate); }, CDayRowTexts::kColDuration, ""},
      {"an end beyond any date", [](CJob& j) { j.SetEnd(kHighHalfOnly); }, CDayRowTexts::kColEnd, ""},
      {"and no duration", [](CJob& j) { j.SetEnd(kHighHalfOnly); }, CDayRowTexts::kColDuration, ""},
      {"a modification beyond any date", [](CJob& j) { j.SetLastModified(kBeyondAnyDate, false); },
       CDayRowTexts::kColModified, ""},
  };
  // Each case starts from a new Job(), so one case's change never carries into the next.
  for (const CellCase& c : cases) {
    // Labels any failure with the case name, since many cases share a column.
    SCOPED_TRACE(c.name);
    auto job = Job();
    if (c.change) {
      c.change(*job);
    }
    // Compares in UTF-8, so expected texts with accents such as "Réunion" or "lundi 11 mars 2024
    // 17:45" are written directly.
    EXPECT_EQ(Text(*job, c.column), c.expected);
  }
}

// When expectColour is false, GetBackground must return false and the colour is not checked.
struct BackgroundCase {
  const char* name;
  std::function<void(CJob&)> change;
  bool expectColour;
  COLORREF colour;
};

// Row colours by case: a known billable type gets none, type "0" the default-type colour,
// CE-1-2-3-4 the not-billable colour. Any type, project or person id that resolves to nothing gets
// the missing-reference colour.
TEST_F(DayRowTextsTest, RowBackgrounds) {
  const std::vector<BackgroundCase> cases = {
      {"known billable type", nullptr, false, 0},
      {"default type", [](CJob& j) { j.SetWorkTypeId(CStringLean(u"0")); }, true,
       CDayRowTexts::kDefaultTypeBackground},
      {"type not billable", [](CJob& j) { j.SetWorkTypeId(CStringLean(u"CE-1-2-3-4")); }, true,
       CDayRowTexts::kNotBillableBackground},
      {"missing type", [](CJob& j) { j.SetWorkTypeId(CStringLean(u"99")); }, true,
       CDayRowTexts::kMissingReferenceBackground},
      {"missing project", [](CJob& j) { j.SetProjectId(CStringLean(u"8")); }, true,
       CDayRowTexts::kMissingReferenceBackground},
      {"missing person", [](CJob& j) { j.SetPersonsText(u"3;9"); }, true, CDayRowTexts::kMissingReferenceBackground},
      {"known person", [](CJob& j) { j.SetPersonsText(u"3"); }, false, 0},
  };
  for (const BackgroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = Job();
    if (c.change) {
      c.change(*job);
    }
    // The colour is only compared when GetBackground reports one, so its initial 0 never decides a
    // case.
    COLORREF colour = 0;
    EXPECT_EQ(CDayRowTexts(*job, *settings_).GetBackground(colour), c.expectColour);
    if (c.expectColour) {
      EXPECT_EQ(colour, c.colour);
    }
  }
}

// Only a type that is found and marked not billable is left out. Type "99" resolves to nothing and
// still counts, as the message says.
TEST_F(DayRowTextsTest, TheTotalSkipsOnlyTypesKnownNotToBeBillable) {
  auto job = Job();
  EXPECT_TRUE(CDayRowTexts::CountsInTotal(*job, settings_->GetWorkTypes()));
  job->SetWorkTypeId(CStringLean(u"CE-1-2-3-4"));
  EXPECT_FALSE(CDayRowTexts::CountsInTotal(*job, settings_->GetWorkTypes()));
  job->SetWorkTypeId(CStringLean(u"99"));
  EXPECT_TRUE(CDayRowTexts::CountsInTotal(*job, settings_->GetWorkTypes())) << "a missing type counts";
}

// Each out-of-range value is tried as the end, as the start, and as the start with an all-zero
// end, which the message calls a run from it. None of these adds to the total.
TEST_F(DayRowTextsTest, ASpanThatShowsNoDurationAddsNothingToTheTotal) {
  for (const FILETIME& beyond : {kBeyondAnyDate, kHighHalfOnly}) {
    auto ended = Job();
    ended->SetEnd(beyond);
    EXPECT_FALSE(CDayRowTexts::CountsInTotal(*ended, settings_->GetWorkTypes()));
    auto started = Job();
    started->SetStart(beyond);
    EXPECT_FALSE(CDayRowTexts::CountsInTotal(*started, settings_->GetWorkTypes()));
    // FILETIME{} puts an all-zero end on the job whose start is out of range.
    started->SetEnd(FILETIME{});
    EXPECT_FALSE(CDayRowTexts::CountsInTotal(*started, settings_->GetWorkTypes())) << "nor does a run from it";
  }
}

// One question to RefersTo: whether the job refers to the item of this kind with this stored id.
struct ReferenceCase {
  int kind;
  const WCHAR* itemId;
  bool refers;
};

// The job stores work type "12", project "7", collaboration type CE-a-b-c-d and persons "3;
// CE-9-9-9-9". Bare numbers match only the item id with the kind's prefix, device ids match as
// written, and a match needs the right kind.
TEST_F(DayRowTextsTest, RowsReferToItemsByTheirPrefixedIds) {
  auto job = Job();  // work type "12"
  // Project "7" is tested only against PR7's id, while the cells above use "8", which matches no
  // project.
  job->SetProjectId(CStringLean(u"7"));
  job->SetCollaborationTypeId(CStringLean(u"CE-a-b-c-d"));
  job->SetPersonsText(u"3; CE-9-9-9-9");
  // "12" alone fails and "WT1" fails, so the match is on the whole prefixed id, not on its
  // beginning. WT12 under the project or hourly-rate kind fails, so the kind decides the prefix.
  const std::vector<ReferenceCase> cases = {
      {CQelTypeLean::kKindWorkType, u"WT12", true},
      {CQelTypeLean::kKindWorkType, u"12", false},
      {CQelTypeLean::kKindWorkType, u"WT1", false},
      {CQelTypeLean::kKindProject, u"PR7", true},
      {CQelTypeLean::kKindProject, u"WT12", false},
      {CQelTypeLean::kKindCollaborationType, u"CE-a-b-c-d", true},
      {CQelTypeLean::kKindPerson, u"PE3", true},
      {CQelTypeLean::kKindPerson, u"CE-9-9-9-9", true},
      {CQelTypeLean::kKindPerson, u"PE9", false},
      {CQelTypeLean::kKindHourlyRate, u"WT12", false},
  };
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.itemId).toStdString() + " kind " + std::to_string(c.kind));
    EXPECT_EQ(CDayRowTexts::RefersTo(*job, c.kind, CStringLean(c.itemId)), c.refers);
  }
}

TEST_F(DayRowTextsTest, DurationsUseTheSettingsFormat) {
  // 20386 seconds is 5 h 39 min 46 s. The default format shows "5:39", so the leftover seconds are
  // dropped, not rounded up to 5:40.
  EXPECT_EQ(Utf8(CDayRowTexts::FormatDuration(20386, *settings_)), "5:39");
  // Setting 614 switches the format to unit names, giving "5 h, 39 min" for the same span.
  settings_->SetDurationFormat(614);
  EXPECT_EQ(Utf8(CDayRowTexts::FormatDuration(20386, *settings_)), "5 h, 39 min");
  // Zero seconds still shows a unit, "0 min", rather than an empty text.
  EXPECT_EQ(Utf8(CDayRowTexts::FormatDuration(0, *settings_)), "0 min");
}

}  // namespace
