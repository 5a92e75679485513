// The activity databases against a real store: the record format, reading a day, the day
// searches, the rewrite with its "changed during sync" rule, records written by other programs,
// and emptying a database.

#include <gtest/gtest.h>

#include <functional>

#include "DatabaseTestKit.h"
#include "QelCommon/Job.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "QelDevCommon/JobDatabase.h"

using namespace database_test;

namespace {

// Fixture for each test: SetUp opens the "QelDevJobs" database through jobs_, and because it
// asserts, a failed open ends the test before any body runs against a closed handle. Add and
// ReadDayIds wrap the two calls most tests repeat.
class JobDatabaseTest : public DatabaseTest {
 protected:
  void SetUp() override { ASSERT_TRUE(jobs_.OpenDatabase(u"QelDevJobs", true)); }

  // The id doubles as the title, since MakeJob's fifth argument is the title. An end left as the
  // zero FILETIME makes a running record. Returns the new record's CEOID, which is 0 when AddJob
  // fails.
  CEOID Add(LPCWSTR id, const FILETIME& day, const FILETIME& start, const FILETIME& end = {}) {
    auto job = MakeJob(id, day, start, end, id);
    return jobs_.AddJob(job.get(), true);
  }
  // ReadDay's count is dropped here, so a failed read (-1) and an empty day (0) both give an empty
  // vector; tests that must tell them apart call ReadDay directly.
  std::vector<std::string> ReadDayIds(const FILETIME& day) {
    JobList list;
    jobs_.ReadDay(day, list.Get(), true);
    return list.Ids();
  }

  // Only named here; SetUp opens it, so every test starts with an open handle.
  CJobDatabase jobs_{u"QelDevJobs"};
};

TEST_F(JobDatabaseTest, EveryValueComesBackAsStored) {
  auto job = std::make_unique<CJobLean>(true);
  job->SetId(u"CE-1d97-5a3c0-0-17");
  job->SetSpareNumber(41);
  job->SetTitle(u"Réunion d'équipe");
  job->SetComment(u"ligne 1\nligne 2");
  job->SetWorkTypeId(CStringLean(u"WT14"));
  job->SetProjectId(CStringLean(u"12"));
  job->SetCollaborationTypeId(CStringLean(u"CT1"));
  job->SetStart(Utc(2024, 3, 12, 7, 30));
  job->SetEnd(Utc(2024, 3, 12, 8, 45));
  job->SetPersonsText(u"PE1; PE7");
  job->SetFlags(u"1101001000000000001");
  job->SetSpareNumber2(-7);
  job->SetCategory(u"12 Clients");
  job->SetLocalDayAsFileTime(Day(2024, 3, 12));
  // Taken before AddJob, so the check further down shows the stored last-modified time is the
  // job's own and not the time of the write.
  const FILETIME lastModified = job->GetLastModified();
  const CEOID oid = jobs_.AddJob(job.get(), true);
  ASSERT_NE(oid, 0u);

  // One hour later, so any time stamped during the read would differ from lastModified.
  clock_.Advance(3600 * 1000);  // the values read must not take the reading's time
  JobList list;
  ASSERT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
  const CJobLean& read = *list.At(0);
  EXPECT_EQ(Narrow(read.GetId()), "CE-1d97-5a3c0-0-17");
  EXPECT_EQ(read.GetSpareNumber(), 41);
  EXPECT_TRUE(read.GetTitle() == u"Réunion d'équipe");
  EXPECT_TRUE(read.GetComment() == u"ligne 1\nligne 2");
  EXPECT_EQ(Narrow(read.GetWorkTypeId()), "WT14");
  EXPECT_EQ(Narrow(read.GetProjectId()), "12");
  EXPECT_EQ(Narrow(read.GetCollaborationTypeId()), "CT1");
  EXPECT_TRUE(Same(read.GetStart(), Utc(2024, 3, 12, 7, 30)));
  EXPECT_TRUE(Same(read.GetEnd(), Utc(2024, 3, 12, 8, 45)));
  EXPECT_EQ(Narrow(read.GetPersonsText()), "PE1; PE7");
  EXPECT_EQ(Narrow(CStringLean(read.GetFlags())), "1101001000000000001");
  // The flag string's positions 0, 1 and 3 are '1' in "1101…", and GetFlag(0), GetFlag(1) and
  // GetFlag3 read those same positions.
  EXPECT_TRUE(read.GetFlag(0));
  EXPECT_TRUE(read.GetFlag(1));
  EXPECT_TRUE(read.GetFlag3());
  EXPECT_EQ(read.GetSpareNumber2(), -7);
  EXPECT_EQ(Narrow(read.GetCategory()), "12 Clients");
  // The category text is split at its space: "12 Clients" gives the id "12" and the name
  // "Clients".
  EXPECT_EQ(Narrow(read.GetCategoryId()), "12");
  EXPECT_EQ(Narrow(read.GetCategoryName()), "Clients");
  EXPECT_TRUE(Same(read.GetLocalDay(), Day(2024, 3, 12)));
  EXPECT_TRUE(Same(read.GetLastModified(), lastModified));
  EXPECT_TRUE(read.IsModified());

  // The stored record: 22 properties in the format's order, the old numeric references -2 and
  // position 14 FALSE.
  const std::vector<RawRecord> raw = ReadRaw(jobs_.GetHandle());
  ASSERT_EQ(raw.size(), 1u);
  ASSERT_EQ(raw[0].values.size(), 22u);
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(raw[0].values[i].propid, CJobDatabase::kLayout[i]) << "position " << i;
  }
  EXPECT_EQ(raw[0].values[5].val.lVal, -2);
  EXPECT_EQ(raw[0].values[6].val.lVal, -2);
  EXPECT_EQ(raw[0].values[7].val.lVal, -2);
  EXPECT_EQ(raw[0].values[14].val.boolVal, FALSE);
  // Text position 10 holds the persons text; the foreign-record test renames the property at this
  // same index.
  EXPECT_EQ(raw[0].texts[10], u"PE1; PE7");
}

// All the 8:00 records tie on start. The running one (zero end) comes first, then the ones ending
// at 8:30 and at 9:00. "day-after" starts at 23:30 on the 12th but is stored under local day 13,
// so the day is chosen by the stored local day and not by the start time.
TEST_F(JobDatabaseTest, ReadDayOrdersByStartThenEndWithTheRunningRecordFirst) {
  const FILETIME day = Day(2024, 3, 12);
  Add(u"late", day, Utc(2024, 3, 12, 21, 30), Utc(2024, 3, 12, 22));
  Add(u"nine-to-ten", day, Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  Add(u"nine-running", day, Utc(2024, 3, 12, 8));
  Add(u"nine-to-half", day, Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 8, 30));
  Add(u"eight", day, Utc(2024, 3, 12, 7), Utc(2024, 3, 12, 8));
  Add(u"day-before", Day(2024, 3, 11), Utc(2024, 3, 11, 8), Utc(2024, 3, 11, 9));
  Add(u"day-after", Day(2024, 3, 13), Utc(2024, 3, 12, 23, 30), Utc(2024, 3, 13, 1));

  const std::vector<std::string> expected = {"eight", "nine-running", "nine-to-half", "nine-to-ten", "late"};
  EXPECT_EQ(ReadDayIds(day), expected);
}

// Days and single records are read into room kept from one call to the next: a long record after
// short ones, and short ones after it, each come back whole, also when a rewrite reads its record
// in between.
TEST_F(JobDatabaseTest, RecordsOfEverySizeComeBackWholeReadAfterEachOther) {
  // kMaxTextLength characters, the longest comment the format takes. Together with the other
  // comments (5, max, 0, 500 and 1 characters), each read follows one of a very different size.
  const std::u16string longComment(CJobDatabase::kMaxTextLength, u'x');
  struct DayCase {
    int day;
    std::u16string comment;
  };
  const std::vector<DayCase> days = {{11, u"court"}, {12, longComment}, {13, u""}, {14, std::u16string(500, u'y')}, {15, u"c"}};
  for (const DayCase& c : days) {
    // Uses the last digit of the day, 11→"job-1" through 15→"job-5", so the five ids differ.
    const std::u16string id = u"job-" + std::u16string(1, static_cast<char16_t>(u'0' + c.day % 10));
    auto job = MakeJob(id.c_str(), Day(2024, 3, c.day), Utc(2024, 3, c.day, 8), Utc(2024, 3, c.day, 9));
    job->SetComment(c.comment.c_str());
    ASSERT_NE(jobs_.AddJob(job.get(), true), 0u);
  }
  // Round 0 only reads. Round 1 also rewrites each record right after reading it, so the next
  // day's read follows the rewrite's own read of a record.
  for (int round = 0; round < 2; ++round) {
    for (const DayCase& c : days) {
      SCOPED_TRACE(c.day);
      JobList list;
      ASSERT_EQ(jobs_.ReadDay(Day(2024, 3, c.day), list.Get(), true), 1);
      EXPECT_TRUE(list.At(0)->GetComment() == CStringLean(c.comment.c_str()));
      if (round == 1) {
        // The rewrite finds the record read just now and reads it again whole.
        EXPECT_TRUE(jobs_.ModifyJob(list.At(0), true));
      }
    }
  }
}

// The kept entry stays in the list, and the returned 1 counts only records read from the store,
// not the list's two entries.
TEST_F(JobDatabaseTest, ReadDayAddsToTheListWithoutEmptyingIt) {
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  JobList list;
  list->AddJob(MakeJob(u"kept", Day(2024, 3, 12), Utc(2024, 3, 12, 6), Utc(2024, 3, 12, 7)).release());
  EXPECT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
  EXPECT_EQ(list.Ids(), (std::vector<std::string>{"kept", "a"}));
}

// With no record on the day, ReadDay returns 0 and the observer sees only the begin and end
// notices, with no insert between them.
TEST_F(JobDatabaseTest, ReadDayOfAnEmptyDaySendsOnlyBeginAndEnd) {
  Add(u"a", Day(2024, 3, 11), Utc(2024, 3, 11, 8), Utc(2024, 3, 11, 9));
  Add(u"b", Day(2024, 3, 13), Utc(2024, 3, 13, 8), Utc(2024, 3, 13, 9));
  JobList list;
  RecordingObserver observer;
  list->AddObserver(&observer);
  EXPECT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), 0);
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"begin", "end"}));
  list->RemoveObserver(&observer);
}

// A null list gives 0, while a closed database gives -1 with ERROR_INVALID_HANDLE and leaves the
// list untouched. So 0 means an empty day and -1 means the day was not read.
TEST_F(JobDatabaseTest, ReadDayWithoutAListOrOnAClosedDatabaseReadsNothing) {
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  EXPECT_EQ(jobs_.ReadDay(Day(2024, 3, 12), nullptr, true), 0);
  jobs_.CloseDatabase();
  JobList list;
  EXPECT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), -1) << "not read: no empty day";
  EXPECT_EQ(jobs_.GetLastErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(list.Count(), 0);
}

// Stored days: 3 March (a morning and a late-evening record), 10 March, 15 March (two records);
// every other day of the month is empty.
class DaySearchTest : public JobDatabaseTest {
 protected:
  // "15-noon" is added before "15-morning", yet firstOf15_ is the morning record. "First record of
  // the day" therefore follows the start order, not the order of adding. "3-morning" has no end,
  // so it is running.
  void SetUp() override {
    JobDatabaseTest::SetUp();
    firstOf3_ = Add(u"3-morning", Day(2024, 3, 3), Utc(2024, 3, 3, 7));
    Add(u"3-evening", Day(2024, 3, 3), Utc(2024, 3, 3, 22, 30), Utc(2024, 3, 3, 22, 55));
    firstOf10_ = Add(u"10", Day(2024, 3, 10), Utc(2024, 3, 10, 12), Utc(2024, 3, 10, 13));
    Add(u"15-noon", Day(2024, 3, 15), Utc(2024, 3, 15, 11), Utc(2024, 3, 15, 12));
    firstOf15_ = Add(u"15-morning", Day(2024, 3, 15), Utc(2024, 3, 15, 6), Utc(2024, 3, 15, 7));
  }
  // Kept so the search test can check which record of the found day is returned.
  CEOID firstOf3_ = 0;
  CEOID firstOf10_ = 0;
  CEOID firstOf15_ = 0;
};

// One search: its direction, the March day it starts from, and the day it should land on, with 0
// when it should find nothing.
struct DaySearchCase {
  const char* name;
  bool next;
  WORD from;   // day of March 2024
  WORD found;  // 0: none
};

// Each search skips the day it starts from. For example, next from 10 gives 15, not 10, and
// previous from 3 gives nothing. It also skips every empty day between.
TEST_F(DaySearchTest, FindsTheNearestDayWithRecordsAcrossEmptyDays) {
  const std::vector<DaySearchCase> cases = {
      {"next from a day with a late-evening record", true, 3, 10},
      {"next from a day with records", true, 10, 15},
      {"next from an empty day", true, 12, 15},
      {"next from before the first day", true, 1, 3},
      {"next from the last day", true, 15, 0},
      {"next from after the last day", true, 20, 0},
      {"previous from a day with records", false, 15, 10},
      {"previous to a day of two records", false, 10, 3},
      {"previous from an empty day", false, 12, 10},
      {"previous from after the last day", false, 20, 15},
      {"previous from the first day", false, 3, 0},
      {"previous from before the first day", false, 1, 0},
  };
  // A date far from March 2024, used to prove that a failed search leaves its out parameter
  // unwritten.
  const FILETIME untouched = Utc(1999, 1, 1, 0);
  for (const DaySearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FILETIME found = untouched;
    const CEOID oid = c.next ? jobs_.FindFirstJobByNextLocalDay(Day(2024, 3, c.from), found, true)
                             : jobs_.FindFirstJobByPreviousLocalDay(Day(2024, 3, c.from), found, true);
    if (c.found == 0) {
      EXPECT_EQ(oid, 0u);
      EXPECT_TRUE(Same(found, untouched));
      continue;
    }
    EXPECT_TRUE(Same(found, Day(2024, 3, c.found)));
    // Maps the found day to the oid kept in SetUp for that day's first record.
    const CEOID first = c.found == 3 ? firstOf3_ : c.found == 10 ? firstOf10_ : firstOf15_;
    EXPECT_EQ(oid, first) << "the first record of the day found";
  }
}

// With no records at all, both directions return 0.
TEST_F(JobDatabaseTest, DaySearchesInAnEmptyDatabaseFindNothing) {
  FILETIME found{};
  EXPECT_EQ(jobs_.FindFirstJobByNextLocalDay(Day(2024, 3, 12), found, true), 0u);
  EXPECT_EQ(jobs_.FindFirstJobByPreviousLocalDay(Day(2024, 3, 12), found, true), 0u);
}

// The probe has no end, so the match uses the id on the job's day and not the end time.
TEST_F(JobDatabaseTest, FindJobByIdOnItsDay) {
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  const CEOID b = Add(u"b", Day(2024, 3, 12), Utc(2024, 3, 12, 9), Utc(2024, 3, 12, 10));
  auto probe = MakeJob(u"b", Day(2024, 3, 12), Utc(2024, 3, 12, 9), {});
  std::unique_ptr<CJobLean> stored;
  EXPECT_EQ(jobs_.FindJob(probe.get(), stored, true), b);
  ASSERT_TRUE(stored);
  EXPECT_EQ(Narrow(stored->GetTitle()), "b");
  EXPECT_EQ(jobs_.FindJobOid(probe.get(), true), b);

  // Id matching is case-sensitive: "B" does not find "b".
  auto otherCase = MakeJob(u"B", Day(2024, 3, 12), Utc(2024, 3, 12, 9), {});
  EXPECT_EQ(jobs_.FindJobOid(otherCase.get(), true), 0u);

  // No record on the job's day: the stored record stays as it was.
  auto elsewhere = MakeJob(u"b", Day(2024, 3, 20), Utc(2024, 3, 20, 9), {});
  // A failed FindJob leaves the out pointer as the earlier successful call set it.
  EXPECT_EQ(jobs_.FindJob(elsewhere.get(), stored, true), 0u);
  EXPECT_TRUE(stored);
}

// What the other side did to a record after this database read it, and whether FindJob still
// finds a record of the id from the record's former day on.
struct ChangedElsewhereCase {
  const char* name;
  // Runs on the second handle with a fresh copy of the stored record, and changes the store behind
  // jobs_.
  std::function<void(CJobDatabase& other, CJobLean& record)> change;
  bool found;
};

TEST_F(JobDatabaseTest, FindJobAnswersFromTheStoreAfterAnotherHandleChangedTheRecord) {
  const FILETIME day = Day(2024, 3, 12);
  // The record rewritten onto another day of March 2024.
  const auto movedTo = [](WORD dayOfMonth) {
    return [dayOfMonth](CJobDatabase& other, CJobLean& record) {
      const CEOID oid = other.FindJobOid(&record, true);
      record.SetLocalDayAsFileTime(Day(2024, 3, dayOfMonth));
      record.SetStart(Utc(2024, 3, dayOfMonth, 8));
      other.ModifyJob(oid, &record, true);
    };
  };
  // Moving forward (12→14) is still found, moving back (12→10) is not, and a deleted record that
  // is added again is found as a new record of the same id.
  const std::vector<ChangedElsewhereCase> cases = {
      {"left alone", [](CJobDatabase&, CJobLean&) {}, true},
      {"rewritten in place",
       [](CJobDatabase& other, CJobLean& record) {
         record.SetTitle(u"changed");
         other.ModifyJob(&record, true);
       },
       true},
      {"moved to a later day", movedTo(14), true},
      {"moved to an earlier day", movedTo(10), false},
      {"given another id",
       [](CJobDatabase& other, CJobLean& record) {
         const CEOID oid = other.FindJobOid(&record, true);
         record.SetId(u"other id");
         other.ModifyJob(oid, &record, true);
       },
       false},
      {"deleted", [](CJobDatabase& other, CJobLean& record) { other.DeleteJob(&record, true); }, false},
      {"deleted and added again",
       [](CJobDatabase& other, CJobLean& record) {
         other.DeleteJob(&record, true);
         other.AddJob(&record, true);
       },
       true},
  };
  for (const ChangedElsewhereCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty database holding the same two records.
    jobs_.DeleteAllRecords(true);
    Add(u"first", day, Utc(2024, 3, 12, 7), Utc(2024, 3, 12, 8));
    Add(u"job", day, Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
    // jobs_ reads the day before the other handle acts, so the FindJob below must go back to the
    // store rather than answer from what it read.
    EXPECT_EQ(ReadDayIds(day), (std::vector<std::string>{"first", "job"}));

    // A second handle on the same database; both must agree on the record found.
    CJobDatabase other(u"QelDevJobs");
    ASSERT_TRUE(other.OpenIfClosed(false));
    auto record = MakeJob(u"job", day, Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
    c.change(other, *record);

    auto probe = MakeJob(u"job", day, Utc(2024, 3, 12, 8), {});
    std::unique_ptr<CJobLean> stored;
    const CEOID found = jobs_.FindJob(probe.get(), stored, true);
    EXPECT_EQ(found != 0, c.found);
    if (found) {
      EXPECT_EQ(found, other.FindJobOid(probe.get(), true)) << "the record the other side finds";
      ASSERT_TRUE(stored);
      EXPECT_EQ(Narrow(stored->GetId()), "job");
    }
  }
}

// DeleteJob returns true only when a record went away. A second delete of the same id and a null
// job both return false, and the other record of the day stays.
TEST_F(JobDatabaseTest, DeleteJobRemovesOnlyItsRecord) {
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  Add(u"b", Day(2024, 3, 12), Utc(2024, 3, 12, 9), Utc(2024, 3, 12, 10));
  auto a = MakeJob(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), {});
  EXPECT_TRUE(jobs_.DeleteJob(a.get(), true));
  EXPECT_FALSE(jobs_.DeleteJob(a.get(), true)) << "already gone";
  EXPECT_FALSE(jobs_.DeleteJob(nullptr, true));
  EXPECT_EQ(ReadDayIds(Day(2024, 3, 12)), (std::vector<std::string>{"b"}));
}

struct SyncCase {
  const char* name;
  bool storedSync1;
  bool storedSync2;
  // '1' when the rewrite marks the record as changed during synchronisation, '0' otherwise.
  char changedDuringSync;  // position 6 of the rewritten record
};

// The mark is set only when neither flag was set on the stored record, the "no synchronisation
// flag stored" case. The mark is also written into the caller's job object, which the check on
// `changed` shows.
TEST_F(JobDatabaseTest, ModifyJobMarksChangedDuringSyncOnlyWhenNoSyncFlagIsStored) {
  const std::vector<SyncCase> cases = {
      {"no synchronisation flag stored", false, false, '1'},
      {"synchronisation flag 1 stored", true, false, '0'},
      {"synchronisation flag 2 stored", false, true, '0'},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    jobs_.DeleteAllRecords(true);
    // Stored with the title "before" and the case's two synchronisation flags, so the rewrite has
    // a stored record to compare with.
    auto stored = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9), u"before");
    stored->SetSyncFlag(0, c.storedSync1);
    stored->SetSyncFlag(1, c.storedSync2);
    ASSERT_NE(jobs_.AddJob(stored.get(), true), 0u);

    // What a command writes: a changed copy whose synchronisation flags it cleared.
    auto changed = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9), u"after");
    // Without an oid, ModifyJob first finds the stored record by id and day.
    ASSERT_TRUE(jobs_.ModifyJob(changed.get(), true));
    EXPECT_EQ(changed->GetFlags()[6], c.changedDuringSync) << "the job written";

    JobList list;
    ASSERT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
    EXPECT_EQ(Narrow(list.At(0)->GetTitle()), "after");
    EXPECT_EQ(list.At(0)->GetFlags()[6], c.changedDuringSync);
    // Both flags come back cleared, as the changed copy had them, whatever the stored record held
    // before.
    EXPECT_FALSE(list.At(0)->GetSyncFlag(0));
    EXPECT_FALSE(list.At(0)->GetSyncFlag(1));
  }
}

// A rewrite whose record another handle deleted fails, logs at level 64, and adds nothing in its
// place (the count stays 0). Null and closed-database calls fail with their own log lines.
TEST_F(JobDatabaseTest, ModifyJobOfARecordDeletedElsewhereFails) {
  auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  ASSERT_NE(jobs_.AddJob(job.get(), true), 0u);
  CJobDatabase synchronisation(u"QelDevJobs");  // the other side, deleting the record
  ASSERT_TRUE(synchronisation.OpenIfClosed(false));
  ASSERT_TRUE(synchronisation.DeleteJob(job.get(), true));

  // Binds to the device's log so the failure lines can be checked.
  LogCapture log(device_.Path());
  ASSERT_TRUE(log.IsBound());
  EXPECT_FALSE(jobs_.ModifyJob(job.get(), true));
  EXPECT_TRUE(log.Contains("64|Job not found"));
  EXPECT_EQ(jobs_.GetRecordCount(), 0) << "nothing written";

  EXPECT_FALSE(jobs_.ModifyJob(nullptr, true));
  EXPECT_TRUE(log.Contains("64|Job is null"));
  jobs_.CloseDatabase();
  EXPECT_FALSE(jobs_.ModifyJob(job.get(), true));
  EXPECT_TRUE(log.Contains("64|Database not open"));
}

// The oid form rewrites exactly that record. The raw read shows one record, still under the same
// oid, with the new title at text position 3. An oid of 0 or a null job is refused.
TEST_F(JobDatabaseTest, PlainModifyRewritesTheRecordInPlace) {
  auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9), u"before");
  const CEOID oid = jobs_.AddJob(job.get(), true);
  job->SetTitle(u"after");
  EXPECT_TRUE(jobs_.ModifyJob(oid, job.get(), true));
  EXPECT_FALSE(jobs_.ModifyJob(0, job.get(), true));
  EXPECT_FALSE(jobs_.ModifyJob(oid, nullptr, true));
  const std::vector<RawRecord> raw = ReadRaw(jobs_.GetHandle());
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].oid, oid);
  EXPECT_EQ(raw[0].texts[3], u"after");
}

// A closed database makes AddJob return 0 and set a non-zero last error, and makes Read return -1,
// not the 0 of an empty open database.
TEST_F(JobDatabaseTest, AddToAClosedDatabaseFailsWithTheLastError) {
  jobs_.CloseDatabase();
  auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  EXPECT_EQ(jobs_.AddJob(job.get(), true), 0u);
  EXPECT_NE(jobs_.GetLastErrorCode(), 0u);
  EXPECT_EQ(jobs_.Read(nullptr, true), -1);
}

struct FlagCase {
  const char* name;
  const char16_t* flagString;
  BOOL flag1, flag2, flag3;  // positions 12, 13 and 15 of the record
  const char* expectedFlags;
};

// Writes raw records so that the flag string (property 11) and the stored bools (12, 13 and 15)
// disagree. On reading, each bool overrides string position 0, 1 or 3, and every other position
// keeps the string's character.
TEST_F(JobDatabaseTest, StoredFlagBoolsOverrideTheFlagString) {
  const std::vector<FlagCase> cases = {
      {"bools clear, string set", u"1101000000000000000", FALSE, FALSE, FALSE, "0000000000000000000"},
      {"bools set, string clear", u"0000000000000000000", TRUE, TRUE, TRUE, "1101000000000000000"},
      {"flag 1 only", u"0110000000000000000", TRUE, FALSE, FALSE, "1010000000000000000"},
      {"any non-zero BOOL is true", u"0000000000000000000", 7, 0, -1, "1001000000000000000"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    jobs_.DeleteAllRecords(true);
    auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
    std::unique_ptr<qel::RecordValues> keep;
    std::vector<CEPROPVAL> values = JobValues(*job, keep);
    // Bypasses AddJob, which would write the bools and the string from the same job, so they could
    // not disagree.
    values[11].val.lpwstr = const_cast<LPWSTR>(c.flagString);
    values[12].val.boolVal = c.flag1;
    values[13].val.boolVal = c.flag2;
    values[15].val.boolVal = c.flag3;
    ASSERT_NE(WriteRaw(jobs_.GetHandle(), values), 0u);

    JobList list;
    ASSERT_EQ(jobs_.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
    EXPECT_EQ(Narrow(CStringLean(list.At(0)->GetFlags())), c.expectedFlags);
    EXPECT_EQ(list.At(0)->GetFlag(0), c.flag1 != 0);
    EXPECT_EQ(list.At(0)->GetFlag(1), c.flag2 != 0);
    EXPECT_EQ(list.At(0)->GetFlag3(), c.flag3 != 0);
  }
}

// Records another program wrote with missing or mistyped properties, among good ones of the
// same day.
struct ForeignCase {
  const char* name;
  std::function<void(std::vector<CEPROPVAL>&)> damage;
};

// A damaged record must be skipped by ReadDay, by Read with or without a list, and by FindJobOid.
// The good records around it must still count and be found.
TEST_F(JobDatabaseTest, ForeignRecordsWithMissingOrMistypedPropertiesArePassedOver) {
  const std::vector<ForeignCase> cases = {
      {"the last property missing", [](auto& v) { v.pop_back(); }},
      {"the older format's 19 properties and one more", [](auto& v) { v.resize(20); }},
      {"only the sort properties",
       [](auto& v) {
         v = {v[18], v[8]};
       }},
      {"the title as a number",
       [](auto& v) {
         v[3].propid = 0x40030003;
         v[3].val.lVal = 5;
       }},
      {"the persons text under another id", [](auto& v) { v[10].propid = 0x4050001F; }},
      {"two properties exchanged", [](auto& v) { std::swap(v[3], v[4]); }},
  };
  const FILETIME day = Day(2024, 3, 12);
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each damage case starts from an empty database.
    jobs_.DeleteAllRecords(true);
    Add(u"good-before", day, Utc(2024, 3, 12, 7), Utc(2024, 3, 12, 8));
    Add(u"good-after", day, Utc(2024, 3, 12, 9), Utc(2024, 3, 12, 10));
    // Its 8:00–9:00 span places it between the two good records in sort order, so the skipped
    // record sits in the middle of the day.
    auto foreign = MakeJob(u"foreign", day, Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
    std::unique_ptr<qel::RecordValues> keep;
    std::vector<CEPROPVAL> values = JobValues(*foreign, keep);
    c.damage(values);
    ASSERT_NE(WriteRaw(jobs_.GetHandle(), values), 0u);

    EXPECT_EQ(ReadDayIds(day), (std::vector<std::string>{"good-before", "good-after"}));
    JobList all;
    EXPECT_EQ(jobs_.Read(all.Get(), true), 2);
    EXPECT_EQ(all.Ids(), (std::vector<std::string>{"good-before", "good-after"}));
    // The count without a list also leaves the damaged record out.
    EXPECT_EQ(jobs_.Read(nullptr, true), 2);
    EXPECT_EQ(jobs_.FindJobOid(foreign.get(), true), 0u);
    // Found despite its zero start and end, and although it sorts after the damaged record, so the
    // search goes on past it.
    auto after = MakeJob(u"good-after", day, {}, {});
    EXPECT_NE(jobs_.FindJobOid(after.get(), true), 0u);
  }
}

// "b" was added first but comes back second, so Read follows the sort order. The observer sees one
// insert per record between begin and end.
TEST_F(JobDatabaseTest, ReadWholeDatabaseIntoAListBetweenBeginAndEnd) {
  Add(u"b", Day(2024, 3, 13), Utc(2024, 3, 13, 8), Utc(2024, 3, 13, 9));
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  JobList list;
  RecordingObserver observer;
  list->AddObserver(&observer);
  EXPECT_EQ(jobs_.Read(list.Get(), true), 2);
  EXPECT_EQ(list.Ids(), (std::vector<std::string>{"a", "b"})) << "in the sort order";
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"begin", "inserted", "inserted", "end"}));
  list->RemoveObserver(&observer);
}

TEST_F(JobDatabaseTest, DeleteAllRecordsEmptiesOnlyAnOpenDatabase) {
  for (int i = 1; i <= 5; ++i) {
    // Each record gets a fresh id and its own day, 1 to 5 March.
    auto job = MakeJob(CQelUtilLean::CreateGUID().GetBuffer(), Day(2024, 3, i), Utc(2024, 3, i, 8), {});
    ASSERT_NE(jobs_.AddJob(job.get(), true), 0u);
  }
  CJobDatabase closed(u"QelDevJobs");
  // Never opened, so this call removes nothing, as the unchanged count of 5 shows.
  closed.DeleteAllRecords(true);
  EXPECT_EQ(jobs_.GetRecordCount(), 5);
  jobs_.DeleteAllRecords(true);
  EXPECT_EQ(jobs_.GetRecordCount(), 0);
  // On the open, now empty database, Read without a list returns 0.
  EXPECT_EQ(jobs_.Read(nullptr, true), 0);
}

TEST_F(JobDatabaseTest, TheDocumentsDatabaseMakesCopyableActivities) {
  Add(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  // A second database class over the same store name; the records it reads come back as CJob
  // objects, as the cast below checks.
  CDocJobDatabase document(u"QelDevJobs");
  ASSERT_TRUE(document.OpenIfClosed(false));
  JobList list;
  ASSERT_EQ(document.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
  EXPECT_NE(dynamic_cast<CJob*>(list.At(0)), nullptr);
}

}  // namespace
