/*
 * Tests the lean job list: sorting by time and how each move reaches observers, lookup by id and
 * by index, and how a record's change notices reach observers only while it is in the list and its
 * list still exists. They also check how the list's modified flag combines with the flags of its
 * records. The fixture builds records at fixed times on one day and keeps them in its own vector,
 * so lists built with either ownership setting can be tested. Most tests fill a list, attach a
 * JobListRecorder and then compare its event strings after one action.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"

namespace {

using qel::test::JobListRecorder;
using qel::test::MakeSystemTime;
using qel::test::ParisClock;
using qel::test::Text;
using qel::test::Utc;

// Records with titles and times, owned by the fixture: the list never deletes them.
class JobListLeanTest : public ::testing::Test {
 protected:
  // Fixes the test clock at 14:30 on 19 June 2011 so that no record or list depends on when the
  // test runs.
  JobListLeanTest() : clock_(MakeSystemTime(2011, 6, 19, 14, 30)) {}

  // A finished record from hh:mm to hh:mm UTC on 19 June 2011; an end hour below 0 makes it
  // running.
  CJobLean* Make(const char16_t* title, int startHour, int startMinute, int endHour = -1,
                 int endMinute = 0) {
    // The fixture's vector owns the record, so the returned pointer stays valid after any list it
    // was added to is gone.
    auto job = std::make_unique<CJobLean>(false);
    job->SetTitle(title);
    // The id equals the title, so a test can find a record by the same text it was named with.
    job->SetId(title);
    job->SetStart(Utc(2011, 6, 19, static_cast<WORD>(startHour), static_cast<WORD>(startMinute)));
    if (endHour < 0) {
      // An end hour of -1 clears the end instead of setting one, which makes the record running.
      job->ClearEnd();
    } else {
      job->SetEnd(Utc(2011, 6, 19, static_cast<WORD>(endHour), static_cast<WORD>(endMinute)));
    }
    // Clears the modified flag that the setters above raised, so that a later check of the list
    // sees only what the test itself changed.
    job->SetModified(false);
    jobs_.push_back(std::move(job));
    return jobs_.back().get();
  }

  // Reads the titles in index order and turns them into u16string so that a whole order can be
  // compared with one EXPECT_EQ.
  static std::vector<std::u16string> Titles(const CJobListLean& list) {
    std::vector<std::u16string> titles;
    for (int i = 0; i < list.GetCount(); ++i) {
      titles.push_back(Text(list.GetAt(i)->GetTitle()));
    }
    return titles;
  }

  ParisClock clock_;
  std::vector<std::unique_ptr<CJobLean>> jobs_;
};

// ---------------------------------------------------------------------------------------------
// Sorting

struct SortCase {
  const char* name;
  // title, start hour, start minute, end hour (-1: running), end minute
  struct Row {
    const char16_t* title;
    int startHour, startMinute, endHour, endMinute;
  };
  std::vector<Row> rows;
  std::vector<std::u16string> sorted;
  // How many "replaced" events the sort should send; each exchange of two records reports two of
  // them.
  int replacements;
};

// The expected orders can be traced as exchanges. For "reversed", one exchange of positions 0 and
// 2 turns c, b, a into a, b, c and gives 2 replacements. For "equal records around a smaller one",
// one exchange of positions 0 and 2 turns x1, x2, early into early, x2, x1, again 2 replacements.
// A running record has no end and is placed before a finished record that has the same start.
TEST_F(JobListLeanTest, SortByTimeOrdersByStartThenEndAndKeepsEqualRecordsInOrder) {
  const std::vector<SortCase> cases = {
      {"already sorted",
       {{u"a", 8, 0, 9, 0}, {u"b", 9, 0, 10, 0}, {u"c", 10, 0, 11, 0}},
       {u"a", u"b", u"c"},
       0},
      {"reversed",
       {{u"c", 10, 0, 11, 0}, {u"b", 9, 0, 10, 0}, {u"a", 8, 0, 9, 0}},
       {u"a", u"b", u"c"},
       2},
      {"same start, the end decides",
       {{u"long", 8, 0, 12, 0}, {u"short", 8, 0, 9, 0}},
       {u"short", u"long"},
       2},
      {"a running record comes before a finished one with the same start",
       {{u"finished", 8, 0, 9, 0}, {u"running", 8, 0, -1, 0}},
       {u"running", u"finished"},
       2},
      {"a running record with a later start stays after",
       {{u"running", 9, 0, -1, 0}, {u"finished", 8, 0, 9, 0}},
       {u"finished", u"running"},
       2},
      {"equal records keep their order",
       {{u"first", 8, 0, 9, 0}, {u"second", 8, 0, 9, 0}, {u"third", 8, 0, 9, 0}},
       {u"first", u"second", u"third"},
       0},
      {"equal records around a smaller one",
       {{u"x1", 9, 0, 10, 0}, {u"x2", 9, 0, 10, 0}, {u"early", 8, 0, 9, 0}},
       {u"early", u"x2", u"x1"},
       2},
      {"empty", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built as an owning list so the test below can check that sorting leaves that setting
    // unchanged.
    CJobListLean list(true, 100);
    for (const auto& row : c.rows) {
      list.AddJob(Make(row.title, row.startHour, row.startMinute, row.endHour, row.endMinute));
    }
    // Adding a record marks the list modified, so the flag is cleared here to show afterwards that
    // sorting does not raise it.
    list.SetModified(false);
    JobListRecorder recorder;
    // The observer is attached after the records are added so that it records only the events of
    // the sort.
    list.AddObserver(&recorder);

    list.SortByTime();
    EXPECT_EQ(Titles(list), c.sorted);
    EXPECT_EQ(static_cast<int>(recorder.events.size()), c.replacements);
    for (const auto& event : recorder.events) {
      // rfind with position 0 can only match at the start, so this checks that every event begins
      // with "replaced ".
      EXPECT_EQ(event.rfind("replaced ", 0), 0u) << event;
    }
    // Sorting never deletes a record, changes none and leaves the flags alone.
    EXPECT_FALSE(list.IsModified());
    EXPECT_TRUE(list.OwnsItems());
  }
}

// b at index 0 and a at index 1 are exchanged. Each record is reported with its new index, and b
// is reported first: "replaced b 1", then "replaced a 0".
TEST_F(JobListLeanTest, AnExchangeReachesTheObserversAsTwoReplacements) {
  CJobListLean list(false, 100);
  list.AddJob(Make(u"b", 9, 0, 10, 0));
  list.AddJob(Make(u"a", 8, 0, 9, 0));
  JobListRecorder recorder;
  list.AddObserver(&recorder);
  list.SortByTime();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"replaced b 1", "replaced a 0"}));
}

// ---------------------------------------------------------------------------------------------
// Finding

TEST_F(JobListLeanTest, FindByIdMatchesTheExactIdOnly) {
  CJobListLean list(false, 100);
  list.AddJob(Make(u"CE-ab-1-0-2", 8, 0, 9, 0));
  CJobLean* second = Make(u"CE-ab-1-1-2", 9, 0, 10, 0);
  list.AddJob(second);

  EXPECT_EQ(list.FindById(u"CE-ab-1-1-2"), second);
  EXPECT_EQ(list.IndexOfId(u"CE-ab-1-1-2"), 1);
  EXPECT_EQ(list.FindById(u"CE-AB-1-1-2"), nullptr);
  EXPECT_EQ(list.IndexOfId(u"CE-AB-1-1-2"), -1);
  EXPECT_EQ(list.FindById(u"CE-ab-1-1"), nullptr);
  EXPECT_EQ(list.FindById(nullptr), nullptr);
}

// Index -1 and index 1 on a one-record list both give null, and so does GetLast on an empty list.
TEST_F(JobListLeanTest, GetAtAndGetLastAnswerNullOutsideTheList) {
  CJobListLean list(false, 100);
  EXPECT_EQ(list.GetLast(), nullptr);
  CJobLean* only = Make(u"only", 8, 0, 9, 0);
  list.AddJob(only);
  EXPECT_EQ(list.GetAt(0), only);
  EXPECT_EQ(list.GetLast(), only);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Notifications of the records

TEST_F(JobListLeanTest, AChangedRecordReachesEveryObserverOnceWithItsCurrentIndex) {
  CJobListLean list(false, 100);
  CJobLean* first = Make(u"first", 8, 0, 9, 0);
  CJobLean* second = Make(u"second", 9, 0, 10, 0);
  list.AddJob(second);
  list.InsertJob(0, first);
  JobListRecorder one;
  JobListRecorder two;
  list.AddObserver(&one);
  list.AddObserver(&two);

  second->SetTitle(u"renamed");
  EXPECT_EQ(one.events, std::vector<std::string>{"changed renamed 1"});
  EXPECT_EQ(two.events, std::vector<std::string>{"changed renamed 1"});
}

// Removing a record clears its listener, so a later change to it sends nothing. RemoveAll sends a
// single "all removed" event instead of one event per record.
TEST_F(JobListLeanTest, ARecordTakenOutOfTheListReachesNoObserver) {
  CJobListLean list(false, 100);
  CJobLean* kept = Make(u"kept", 8, 0, 9, 0);
  CJobLean* removed = Make(u"removed", 9, 0, 10, 0);
  list.AddJob(kept);
  list.AddJob(removed);
  JobListRecorder recorder;
  list.AddObserver(&recorder);

  list.RemoveAt(1, true);
  EXPECT_EQ(removed->GetListener(), nullptr);
  removed->SetTitle(u"changed later");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"removed removed 1"});

  list.RemoveAll(true);
  EXPECT_EQ(kept->GetListener(), nullptr);
  kept->SetTitle(u"changed after RemoveAll");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"removed removed 1", "all removed"}));
}

// Indices 1 and -1 are both outside a one-record list, so neither call detaches the record or
// shrinks the list.
TEST_F(JobListLeanTest, RemoveAtOutsideTheListChangesNoListener) {
  CJobListLean list(false, 100);
  CJobLean* job = Make(u"job", 8, 0, 9, 0);
  list.AddJob(job);
  list.RemoveAt(1, true);
  list.RemoveAt(-1, true);
  EXPECT_EQ(job->GetListener(), &list);
  EXPECT_EQ(list.GetCount(), 1);
}

// With no observer attached, a change still marks the record modified.
TEST_F(JobListLeanTest, AListWithoutObserversTakesChangesQuietly) {
  CJobListLean list(false, 100);
  CJobLean* job = Make(u"job", 8, 0, 9, 0);
  list.AddJob(job);
  job->SetTitle(u"renamed");
  EXPECT_TRUE(job->IsModified());
}

// Destroying the list clears the listener of each record it held. Otherwise SetTitle below would
// notify a list that no longer exists.
TEST_F(JobListLeanTest, ARecordThatOutlivesItsListHasNoListener) {
  CJobLean* job = Make(u"job", 8, 0, 9, 0);
  {
    CJobListLean list(true, 100);
    list.AddJob(job);
    EXPECT_EQ(job->GetListener(), &list);
  }
  EXPECT_EQ(job->GetListener(), nullptr);
  job->SetTitle(u"still alive");  // neither deleted by the owning list nor calling it
  EXPECT_EQ(Text(job->GetTitle()), u"still alive");
}

// ---------------------------------------------------------------------------------------------
// Modified flags

TEST_F(JobListLeanTest, SetModifiedFalseClearsEveryRecordAndTrueLeavesThemAlone) {
  CJobListLean list(false, 100);
  CJobLean* first = Make(u"first", 8, 0, 9, 0);
  CJobLean* second = Make(u"second", 9, 0, 10, 0);
  list.AddJob(first);
  list.AddJob(second);
  EXPECT_TRUE(list.IsModified());  // adding marks the list

  list.SetModified(false);
  EXPECT_FALSE(list.IsModified());
  second->SetTitle(u"changed");
  EXPECT_TRUE(list.IsModified());  // a modified record counts

  list.SetModified(true);
  EXPECT_FALSE(first->IsModified());
  EXPECT_TRUE(second->IsModified());

  list.SetModified(false);
  EXPECT_FALSE(first->IsModified());
  EXPECT_FALSE(second->IsModified());
  EXPECT_FALSE(list.IsModified());
}

}  // namespace
