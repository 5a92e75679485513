/*
 * Tests placeholder expansion in an activity's texts, the owner's name read from the registry, the
 * formatting of an activity's persons, the display title and the separator check. The fixture
 * builds small reference lists and fixes the locale, time zone and clock, so every expected date
 * and name is known in advance. Expand wraps ExpandPlaceholders with a fresh job that carries only
 * a project id and an activity-type id. Table tests run each case under SCOPED_TRACE, so a failure
 * names its case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "SessionLocale.h"
#include "support/TempDataFolder.h"
#include "wince/Registry.h"

namespace {

using qel::test::CountingListener;
using qel::test::MakeSystemTime;
using qel::test::ParisClock;
using qel::test::TempDataFolder;
using qel::test::Text;
using qel::test::Ticks;

// Registry path, under HKEY_CURRENT_USER, of the key that holds the Owner value used for
// <SystemLoginName>; the missing-key case deletes its ControlPanel parent.
constexpr WCHAR kOwnerKey[] = u"\\ControlPanel\\Owner";

// Reference lists of a small device: two activity types, a project tree and two persons. The
// clock stands on Sunday 19 June 2011, 10:00 UTC (12:00 in Paris).
class JobTextsTest : public ::testing::Test {
 protected:
  // The Paris clock stands at 12:00 local time, so <Year> gives 2011, <Date> in style 2 gives
  // 19/06 and <DayName> gives dimanche under the French locale.
  JobTextsTest()
      : clock_(MakeSystemTime(2011, 6, 19, 10, 0)),
        workTypes_(true, 100),
        projects_(true, 100),
        persons_(true, 100) {
    // WT8's name is itself a placeholder and PR5's name holds <WorkTypeName>; the placeholder
    // cases use these to show the order in which placeholders are replaced.
    AddWorkType(u"WT3", u"Développement");
    AddWorkType(u"WT8", u"<Date>");
    AddProject(u"PR1", u"Client", u"");
    // CE-2-0-0-1 has parent PR1, so its long name joins the parent's name and its own with the
    // separator given to ExpandPlaceholders: Client / Site web.
    AddProject(u"CE-2-0-0-1", u"Site web", u"PR1");
    AddProject(u"PR5", u"Projet <WorkTypeName>", u"");
    AddPerson(u"PE1", u"Marie", u"Curie");
    // Pierre has an empty last name, so FormatPersons gives just Pierre with no trailing space.
    AddPerson(u"CE-3-0-0-1", u"Pierre", u"");
  }

  void AddWorkType(const char16_t* id, const char16_t* name) {
    auto* type = new CWorkTypeLean(false);
    type->SetId(CStringLean(id));
    type->SetName(CStringLean(name));
    workTypes_.AddType(type);
  }
  void AddProject(const char16_t* id, const char16_t* name, const char16_t* parent) {
    auto* project = new CProjectLean(false);
    project->SetId(CStringLean(id));
    project->SetName(CStringLean(name));
    project->SetParentId(CStringLean(parent));
    projects_.AddType(project);
  }
  void AddPerson(const char16_t* id, const char16_t* first, const char16_t* last) {
    auto* person = new CPersonLean(false);
    person->SetId(CStringLean(id));
    person->SetFirstName(CStringLean(first));
    person->SetLastName(CStringLean(last));
    persons_.AddType(person);
  }

  // Writes the owner's value with its type and bytes as they are.
  static void SetOwnerValue(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // ASSERT_EQ in a void helper returns only from the helper on failure, so no value is written
    // through a null key while the test goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOwnerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Owner", 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetOwnerName(const std::u16string& name) {
    // The size counts the terminator: Marie Curie is 11 units, so 12 units at 2 bytes each gives
    // 24.
    SetOwnerValue(REG_SZ, name.c_str(), static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
  }

  std::u16string Expand(const char16_t* text, const char16_t* projectId = u"",
                        const char16_t* workTypeId = u"", int dateStyle = 1) {
    // A fresh job that carries only the two ids, so no call sees a title, comment or persons left
    // by an earlier call.
    CJobLean job(false);
    job.SetProjectId(CStringLean(projectId));
    job.SetWorkTypeId(CStringLean(workTypeId));
    CStringLean expanded(text);
    // Rewrites expanded in place; the lists go by pointer, so other tests can pass null.
    ExpandPlaceholders(job, expanded, dateStyle, CStringLean(u" / "), &workTypes_, &projects_);
    return Text(expanded);
  }

  TempDataFolder device_;
  qel::test::ScopedSessionLocale locale_{"fr_FR.UTF-8"};
  ParisClock clock_;
  CQelTypeListLean workTypes_;
  CQelTypeListLean projects_;
  CQelTypeListLean persons_;
};

// ---------------------------------------------------------------------------------------------
// Placeholders

struct PlaceholderCase {
  const char* name;
  const char16_t* text;
  const char16_t* projectId;
  const char16_t* workTypeId;
  std::u16string expected;
};

TEST_F(JobTextsTest, PlaceholdersTakeTodaysDateAndTheActivitysReferences) {
  // Legacy ids map to the prefixed ones: project 1 finds PR1 and type 3 finds WT3, while 77 and
  // CE-9-9-9-9 match nothing and give empty names. PR5's inserted Projet <WorkTypeName> is
  // finished because project names go in before type names, while WT8's <Date> stays because dates
  // are replaced before type names.
  const std::vector<PlaceholderCase> cases = {
      {"year", u"Rapport <Year>", u"", u"", u"Rapport 2011"},
      {"date twice, day and month style", u"<Date> et <Date>", u"", u"", u"19/06 et 19/06"},
      {"day and month names", u"<DayName> <MonthName>", u"", u"", u"dimanche juin"},
      {"project of a legacy id", u"<ProjectName>", u"1", u"", u"Client"},
      {"project long name", u"[<ProjectName>]", u"CE-2-0-0-1", u"", u"[Client / Site web]"},
      {"activity type of a legacy id", u"<WorkTypeName>", u"", u"3", u"Développement"},
      {"no project", u"<ProjectName> - <WorkTypeName>", u"", u"3", u" - Développement"},
      {"project and type not in the lists", u"<ProjectName>|<WorkTypeName>", u"77", u"CE-9-9-9-9",
       u"|"},
      {"a later placeholder inside an inserted name is replaced", u"<ProjectName>", u"5", u"3",
       u"Projet Développement"},
      {"an earlier placeholder inside an inserted name stays", u"<WorkTypeName>", u"", u"8",
       u"<Date>"},
      {"placeholders are case-sensitive", u"<year> <DATE>", u"", u"", u"<year> <DATE>"},
      {"text without placeholders", u"Réunion", u"1", u"3", u"Réunion"},
      {"empty text", u"", u"1", u"3", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Date style 2 writes the day and month, as 19/06.
    EXPECT_EQ(Expand(c.text, c.projectId, c.workTypeId, 2), c.expected);
  }
}

TEST_F(JobTextsTest, TodayIsTheLocalDate) {
  // 23:30 UTC on Sunday is already Monday 20 June in Paris.
  clock_.Set(MakeSystemTime(2011, 6, 19, 23, 30));
  // Paris is two hours ahead of UTC in June, so 23:30 UTC reads as 01:30 on Monday.
  EXPECT_EQ(Expand(u"<DayName> <Date>", u"", u"", 2), u"lundi 20/06");
}

TEST_F(JobTextsTest, MissingListsGiveEmptyNames) {
  CJobLean job(false);
  job.SetProjectId(CStringLean(u"1"));
  job.SetWorkTypeId(CStringLean(u"3"));
  CStringLean text(u"<ProjectName>/<WorkTypeName>");
  // Null type and project lists leave both names empty, so only the slash between them remains.
  ExpandPlaceholders(job, text, 1, CStringLean(u" / "), nullptr, nullptr);
  EXPECT_EQ(Text(text), u"/");
}

struct OwnerCase {
  const char* name;
  std::function<void()> setUp;
  std::u16string expected;
};

TEST_F(JobTextsTest, TheOwnersNameComesFromTheRegistryAndNeverRunsPastItsBuffer) {
  const std::u16string longest(383, u'n');  // 768 bytes with the terminator
  const std::u16string tooLong(384, u'n');  // 770 bytes: does not fit
  // A name is read whole only if it and its terminator fit in 768 bytes; one unit more gives an
  // empty name rather than a cut one.
  const std::vector<OwnerCase> cases = {
      {"a name", [] { SetOwnerName(u"Marie Curie"); }, u"Marie Curie"},
      {"the longest name that fits", [&] { SetOwnerName(longest); }, longest},
      {"a name too long for the buffer", [&] { SetOwnerName(tooLong); }, u""},
      {"a full buffer without a terminator",
       [] {
         // 384 units fill all 768 bytes with no terminator after them, and the expected name is
         // still all 384 units.
         const std::u16string full(384, u'x');
         SetOwnerValue(REG_BINARY, full.data(), 768);
       },
       std::u16string(384, u'x')},
      {"binary value: up to the first zero",
       [] {
         // The name stops at the zero unit, so Cd after it is dropped.
         const char16_t data[] = {u'A', u'b', 0, u'C', u'd'};
         SetOwnerValue(REG_BINARY, data, sizeof(data));
       },
       u"Ab"},
      {"missing value",
       [] {
         // Writing a name first makes sure the key exists to be opened, whatever the previous case
         // left.
         SetOwnerName(u"x");
         HKEY key = nullptr;
         ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kOwnerKey, 0, KEY_ALL_ACCESS, &key),
                   ERROR_SUCCESS);
         RegDeleteValueW(key, u"Owner");
         RegCloseKey(key);
       },
       u""},
      {"missing key",
       [] {
         SetOwnerName(u"x");
         // Deleting ControlPanel removes the key that holds Owner, so there is no value to read.
         ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"ControlPanel"), ERROR_SUCCESS);
       },
       u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one registry, so each setUp writes or removes the value itself instead of
    // relying on a clean start.
    c.setUp();
    EXPECT_EQ(Expand(u"<SystemLoginName>"), c.expected);
    // The name is spliced into the surrounding text; an empty name leaves par and the full stop
    // with only the space between them.
    EXPECT_EQ(Expand(u"par <SystemLoginName>."), u"par " + c.expected + u".");
  }
}

// ---------------------------------------------------------------------------------------------
// Expanding a new activity's texts

TEST_F(JobTextsTest, ExpandJobTextsTrimsBothTextsAndNeitherStampsNorNotifies) {
  CJobLean job(false);
  job.SetProjectId(CStringLean(u""));
  job.SetWorkTypeId(CStringLean(u"3"));
  // With an empty project id the title expands to a leading space before Développement 2011, and
  // trimming removes it.
  job.SetTitle(u"<ProjectName> <WorkTypeName> <Year>");
  // Expands to a tab and line break before Fait le 19/06 plus a final newline; trimming strips
  // these control characters at both ends.
  job.SetComment(u"\t<ProjectName>\r\nFait le <Date>\n");
  job.SetModified(false);
  // Saved before the clock moves, so any new stamp would differ from it.
  const FILETIME stamped = job.GetLastModified();
  CountingListener listener;
  job.SetListener(&listener);
  // Moving the clock 5 seconds makes any stamp by ExpandJobTexts show as a different time.
  clock_.Advance(5000);

  ExpandJobTexts(job, 2, CStringLean(u" / "), &workTypes_, &projects_);
  EXPECT_EQ(Text(job.GetTitle()), u"Développement 2011");
  EXPECT_EQ(Text(job.GetComment()), u"Fait le 19/06");
  // Expanding a new activity's texts leaves the modified flag, the last-modified time and the
  // listener untouched.
  EXPECT_FALSE(job.IsModified());
  EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(stamped));
  EXPECT_EQ(listener.calls, 0);
}

TEST_F(JobTextsTest, ExpandJobTextsLeavesMissingTextsAloneAndEmptiesBlankOnes) {
  CJobLean job(false);
  job.SetComment(u" \t\r\n ");
  ExpandJobTexts(job, 1, CStringLean(u" / "), &workTypes_, &projects_);
  // The title was never set and stays null rather than becoming empty; a comment of only
  // whitespace is trimmed to empty.
  EXPECT_TRUE(job.GetTitle().IsNull());
  EXPECT_TRUE(job.GetComment().IsEmpty());
}

TEST_F(JobTextsTest, ExpandJobTextsDoesNotChangeACopyThatSharesTheTitle) {
  CJobLean job(false);
  job.SetTitle(u" <Year> ");
  // The check on this copy after expansion shows the title is rewritten without altering a string
  // that shared its text.
  const CStringLean before = job.GetTitle();
  ExpandJobTexts(job, 1, CStringLean(u" / "), &workTypes_, &projects_);
  EXPECT_EQ(Text(job.GetTitle()), u"2011");
  EXPECT_EQ(Text(before), u" <Year> ");
}

// ---------------------------------------------------------------------------------------------
// Persons and titles

struct PersonsCase {
  const char* name;
  const char16_t* persons;
  std::u16string expected;
};

TEST_F(JobTextsTest, FormatPersonsNamesEachPersonOrMarksItUnknown) {
  // Ids are separated by a semicolon and a space and keep the activity's order; the legacy number
  // 1 finds Marie Curie, while PE1 given directly and any unknown id are shown as stored inside
  // the unknown marker.
  const std::vector<PersonsCase> cases = {
      {"two known persons", u"1; CE-3-0-0-1", u"Marie Curie; Pierre"},
      {"order of the activity", u"CE-3-0-0-1; 1", u"Pierre; Marie Curie"},
      {"unknown legacy id as stored", u"1; 42", u"Marie Curie; <inconnu> (ID = '42')"},
      {"unknown device id", u"CE-gone", u"<inconnu> (ID = 'CE-gone')"},
      {"the prefixed id is not prefixed again", u"PE1", u"<inconnu> (ID = 'PE1')"},
      {"no persons", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobLean job(false);
    job.SetPersonsText(c.persons);
    EXPECT_EQ(Text(FormatPersons(job, &persons_)), c.expected);
  }
}

TEST_F(JobTextsTest, FormatPersonsWithoutAListMarksEveryPersonUnknown) {
  CJobLean job(false);
  job.SetPersonsText(u"1");
  // Without a persons list, even an id the fixture's list would find is marked unknown.
  EXPECT_EQ(Text(FormatPersons(job, nullptr)), u"<inconnu> (ID = '1')");
}

struct TitleCase {
  const char* name;
  const char16_t* title;
  const char16_t* comment;
  std::u16string expected;
};

TEST(JobTexts, TheDisplayTitleIsTheTitleOrTheCommentsFirstLine) {
  // A non-empty title wins; otherwise the comment up to the first \n or \r is used, so a comment
  // that starts with a line break gives an empty title.
  const std::vector<TitleCase> cases = {
      {"title", u"Titre", u"commentaire", u"Titre"},
      {"null title, two lines", nullptr, u"ligne 1\nligne 2", u"ligne 1"},
      {"empty title, carriage return", u"", u"ligne 1\r\nligne 2", u"ligne 1"},
      {"one line", nullptr, u"seule", u"seule"},
      {"comment starting with a line break", u"", u"\nsecond", u""},
      {"nothing", nullptr, nullptr, u""},
  };
  // ParisClock sets its own time zone and clock here, as this test has no fixture.
  ParisClock clock(MakeSystemTime(2011, 6, 19, 10, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobLean job(false);
    job.SetTitle(c.title);
    job.SetComment(c.comment);
    EXPECT_EQ(Text(GetDisplayTitle(job)), c.expected);
  }
}

TEST(JobTexts, OnlyTheExactMarkerMakesASeparator) {
  // The marker is checked for shape only: 38 units inside braces.
  const std::u16string marker = kSeparatorJobTitle;
  ASSERT_EQ(marker.size(), 38u);
  ASSERT_EQ(marker.front(), u'{');
  ASSERT_EQ(marker.back(), u'}');
  // Lowers only ASCII capitals A to Z and copies every other unit unchanged.
  std::u16string lower = marker;
  for (auto& c : lower) {
    c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  struct Case {
    std::u16string title;
    bool separator;
  };
  const std::vector<Case> cases = {
      {marker, true}, {lower, false}, {marker + u" ", false}, {u"", false}};
  ParisClock clock(MakeSystemTime(2011, 6, 19, 10, 0));
  for (const auto& c : cases) {
    CJobLean job(false);
    job.SetTitle(c.title.c_str());
    EXPECT_EQ(IsSeparatorJob(job), c.separator);
  }
}

}  // namespace
