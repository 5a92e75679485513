// The activity commands on a real activity database: the times of a new activity, the neighbour
// that follows by the hour-adjustment mode, undo and redo, and what the database holds after
// every step.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/LogLibrary.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/commands/CreateActivityCommand.h"
#include "app/commands/DeleteActivityCommand.h"
#include "app/commands/ModifyActivityCommand.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"

namespace {

using qel::test::LocalClock;
using qel::test::LocalDay;
using qel::test::LocalTime;
using Rows = std::vector<std::string>;

// The test day: a Tuesday of winter time in Paris.
constexpr WORD kYear = 2024;
constexpr WORD kMonth = 3;
constexpr WORD kToday = 12;

constexpr FILETIME kRunning{0, 0};

FILETIME At(WORD hour, WORD minute = 0, WORD second = 0, WORD day = kToday) {
  return LocalTime(kYear, kMonth, day, hour, minute, second);
}

SYSTEMTIME ToSystemTime(const FILETIME& utc) {
  SYSTEMTIME time{};
  FileTimeToSystemTime(&utc, &time);
  return time;
}

// "title start - end" of each activity, in list order.
Rows Describe(const CJobListLean& list) {
  Rows rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CJobLean* job = list.GetAt(i);
    std::string title;
    for (char16_t c : std::u16string(job->GetTitle().GetBuffer())) title += static_cast<char>(c);
    rows.push_back(title + " " + LocalClock(job->GetStart()) + " - " + LocalClock(job->GetEnd()));
  }
  return rows;
}

// The list never deletes its activities: whoever empties it does.
void Empty(CJobListLean& list) {
  while (list.GetCount() > 0) {
    CJobLean* job = list.GetAt(list.GetCount() - 1);
    list.RemoveAt(list.GetCount() - 1, true);
    delete job;
  }
}

struct Activity {
  const char16_t* title;
  FILETIME start;
  FILETIME end;
};

class ActivityCommandTest : public ::testing::Test {
 public:
  ActivityCommandTest() {
    SetNow(At(10));
    database_.OpenIfClosed(true);
  }
  ~ActivityCommandTest() override { Empty(list_); }

  void SetNow(const FILETIME& utc) { clock_.Set(ToSystemTime(utc)); }

  // Stores the activities on the day and loads that day into the list, as the document does.
  void StoreDay(const std::vector<Activity>& activities, const FILETIME& day) {
    day_ = day;
    for (const Activity& a : activities) {
      CJob job(true);
      job.SetTitle(a.title);
      job.SetStart(a.start);
      job.SetEnd(a.end);
      job.SetLocalDayAsFileTime(day);
      ASSERT_NE(database_.AddJob(&job, true), 0u);
    }
    Reload();
  }
  void StoreToday(const std::vector<Activity>& activities) {
    StoreDay(activities, LocalDay(kYear, kMonth, kToday));
  }
  // The list read again from the database: new objects with the stored ids.
  void Reload() {
    Empty(list_);
    database_.ReadDay(day_, &list_, true);
    list_.SetModified(false);
  }
  void StartAfresh() {
    Empty(list_);
    database_.DeleteAllRecords(true);
    sink_ = std::make_unique<qel::test::TestCommandSink>();
  }

  Rows Listed() const { return Describe(list_); }
  Rows Stored() {
    CJobListLean stored(true, 100);
    database_.ReadDay(day_, &stored, true);
    Rows rows = Describe(stored);
    Empty(stored);
    return rows;
  }
  // The list shows the rows and the database holds them.
  void Expect(const Rows& rows) {
    EXPECT_EQ(Listed(), rows);
    EXPECT_EQ(Stored(), rows);
  }

  CJob* Row(int index) { return dynamic_cast<CJob*>(list_.GetAt(index)); }

  std::unique_ptr<CJob> NewJob(const char16_t* title = u"N") {
    auto job = std::make_unique<CJob>(true);
    job->SetTitle(title);
    job->SetLocalDayAsFileTime(day_);
    return job;
  }

  BOOL Create(int index, int mode, std::unique_ptr<CJob> job = nullptr) {
    if (!job) job = NewJob();
    return sink_->ExecuteCommand(std::make_unique<CCreateActivityCommand>(
        &list_, &database_, job.release(), index, mode, TRUE, TRUE, TRUE, day_, FALSE));
  }
  BOOL Delete(int index, int mode) {
    return sink_->ExecuteCommand(std::make_unique<CDeleteActivityCommand>(
        &list_, &database_, Row(index)->GetId().GetBuffer(), mode, TRUE));
  }
  // A copy of the row with new times, as the property sheet hands it over.
  BOOL Modify(int index, const FILETIME& start, const FILETIME& end, BOOL adjust = TRUE) {
    auto copy = std::make_unique<CJob>(*Row(index));
    copy->SetStart(start);
    copy->SetEnd(end);
    return sink_->ExecuteCommand(std::make_unique<CModifyActivityCommand>(
        &list_, &database_, copy.release(), TRUE, TRUE, adjust));
  }

  // Execute, undo, redo: the list and the database agree with the expected rows after each.
  void ExpectUndoRedo(const Rows& before, const Rows& after) {
    SCOPED_TRACE("executed");
    Expect(after);
    ASSERT_TRUE(sink_->Undo());
    {
      SCOPED_TRACE("undone");
      Expect(before);
    }
    ASSERT_TRUE(sink_->Redo());
    SCOPED_TRACE("redone");
    Expect(after);
  }

  qel::test::TempDataFolder device_;
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(kYear, kMonth, kToday)};
  CDocJobDatabase database_{u"QelDevJobs"};
  CJobListLean list_{true, 100};
  FILETIME day_ = LocalDay(kYear, kMonth, kToday);
  std::unique_ptr<qel::test::TestCommandSink> sink_ =
      std::make_unique<qel::test::TestCommandSink>();
};

TEST_F(ActivityCommandTest, AppendingNowFollowsTheModeTable) {
  struct Case {
    bool previousRunning;
    int mode;
    const char* newStart;
    const char* previousEnd;
  };
  // Now is 10:00; the previous activity ran 08:00 to 09:00, or runs since 08:00.
  const std::vector<Case> cases = {
      {false, 0, "03-12 10:00:00", "03-12 10:00:00"},
      {false, 1, "03-12 09:00:00", "03-12 09:00:00"},
      {false, 2, "03-12 10:00:00", "03-12 09:00:00"},
      {true, 0, "03-12 10:00:00", "03-12 10:00:00"},
      {true, 1, "03-12 10:00:00", "03-12 10:00:00"},
      {true, 2, "03-12 10:00:00", "03-12 10:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.previousRunning ? ", running" : ""));
    StartAfresh();
    StoreToday({{u"P", At(8), c.previousRunning ? kRunning : At(9)}});
    const Rows before = Listed();

    ASSERT_TRUE(Create(-1, c.mode));
    ExpectUndoRedo(before, {std::string("P 03-12 08:00:00 - ") + c.previousEnd,
                            std::string("N ") + c.newStart + " - running"});
  }
}

TEST_F(ActivityCommandTest, AppendingAfterAnEarlierDay) {
  struct Case {
    WORD day;   // the shown day, before today
    WORD hour;  // the previous activity ran from hour to hour + 1 that day
    int mode;
    const char* newStart;
    const char* previousEnd;
  };
  // Now is 08:00 today.
  const std::vector<Case> cases = {
      // Ended yesterday at 23:00: today starts now.
      {11, 22, 0, "03-12 08:00:00", "03-12 08:00:00"},
      {11, 22, 1, "03-11 23:00:00", "03-11 23:00:00"},
      {11, 22, 2, "03-12 08:00:00", "03-11 23:00:00"},
      // Two days back, ended at 17:00: the new activity starts there in every mode.
      {10, 16, 0, "03-10 17:00:00", "03-10 17:00:00"},
      {10, 16, 1, "03-10 17:00:00", "03-10 17:00:00"},
      {10, 16, 2, "03-10 17:00:00", "03-10 17:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day) + ", mode " + std::to_string(c.mode));
    StartAfresh();
    SetNow(At(8));
    StoreDay({{u"P", At(c.hour, 0, 0, c.day), At(c.hour + 1, 0, 0, c.day)}},
             LocalDay(kYear, kMonth, c.day));
    const Rows before = Listed();

    ASSERT_TRUE(Create(-1, c.mode));
    ExpectUndoRedo(before,
                   {LocalClock(At(c.hour, 0, 0, c.day)).insert(0, "P ") + " - " + c.previousEnd,
                    std::string("N ") + c.newStart + " - running"});
  }
}

// The day before is a calendar day, not 86,400 seconds: after a day of 23 hours (or 23 and a
// half) and after one of 25, an activity appended the next day starts now.
TEST_F(ActivityCommandTest, AppendingTheDayAfterAnEarlierDayOfADaylightSavingChangeStartsNow) {
  struct Case {
    const char* zone;
    WORD month, day;  // the day of the change
    bool shortDay;    // the change to summer time
  };
  const std::vector<Case> cases = {
      {"Europe/Paris", 3, 30, true},         {"Europe/Paris", 10, 26, false},
      {"America/New_York", 3, 9, true},      {"America/New_York", 11, 2, false},
      {"Australia/Lord_Howe", 10, 5, true},  {"Australia/Lord_Howe", 4, 6, false},
      {"Pacific/Auckland", 9, 28, true},     {"Pacific/Auckland", 4, 6, false},
  };
  constexpr WORD kYear2025 = 2025;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + (c.shortDay ? ", short day" : ", long day"));
    qel::test::ScopedTestTimeZone zone(c.zone);
    StartAfresh();
    // Short day: the previous activity ended at 23:30 the evening before it, and now is on it.
    // Long day: the previous activity ended at 00:15 on it, before the change, and now is the
    // day after.
    const WORD shownDay = c.shortDay ? c.day - 1 : c.day;
    const FILETIME previousStart = LocalTime(kYear2025, c.month, shownDay, c.shortDay ? 22 : 0);
    const FILETIME previousEnd =
        LocalTime(kYear2025, c.month, shownDay, c.shortDay ? 23 : 0, c.shortDay ? 30 : 15);
    const FILETIME now = LocalTime(kYear2025, c.month, c.shortDay ? c.day : c.day + 1, 10);
    SetNow(now);
    StoreDay({{u"P", previousStart, previousEnd}}, LocalDay(kYear2025, c.month, shownDay));

    ASSERT_TRUE(Create(-1, 0));
    ASSERT_EQ(list_.GetCount(), 2);
    EXPECT_EQ(LocalClock(Row(1)->GetStart()), LocalClock(now));
    EXPECT_EQ(LocalClock(Row(0)->GetEnd()), LocalClock(now));
  }
}

TEST_F(ActivityCommandTest, AStartEqualToThePreviousStartMovesOneSecondOn) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    StartAfresh();
    SetNow(At(10));
    StoreToday({{u"P", At(10), kRunning}});  // started this very second
    ASSERT_TRUE(Create(-1, mode));
    Expect({"P 03-12 10:00:00 - 03-12 10:00:01", "N 03-12 10:00:01 - running"});
  }
}

TEST_F(ActivityCommandTest, AppendingToAnEmptyDayStartsNowOnThatDay) {
  SetNow(At(14, 30));
  ASSERT_TRUE(Create(-1, 0));
  ExpectUndoRedo({}, {"N 03-12 14:30:00 - running"});

  // A past day shown: now's time of day on that day.
  StartAfresh();
  day_ = LocalDay(kYear, kMonth, 5);
  ASSERT_TRUE(Create(-1, 0));
  Expect({"N 03-05 14:30:00 - running"});
}

TEST_F(ActivityCommandTest, InsertingBeforeARowFillsTheGapAndMovesNothing) {
  struct Case {
    const char* name;
    bool firstRunning;
    int index;
    Rows after;
  };
  const std::vector<Case> cases = {
      {"before the first row",
       false,
       0,
       {"N 03-12 08:00:00 - 03-12 08:00:00", "A 03-12 08:00:00 - 03-12 09:00:00",
        "B 03-12 10:00:00 - 03-12 11:00:00"}},
      {"between two rows",
       false,
       1,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "N 03-12 09:00:00 - 03-12 10:00:00",
        "B 03-12 10:00:00 - 03-12 11:00:00"}},
      // A running row that is not the last has no end to start from.
      {"after a running row",
       true,
       1,
       {"A 03-12 08:00:00 - running", "N 03-12 10:00:00 - 03-12 10:00:00",
        "B 03-12 10:00:00 - 03-12 11:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int mode : {0, 1, 2}) {
      SCOPED_TRACE(mode);
      StartAfresh();
      StoreToday({{u"A", At(8), c.firstRunning ? kRunning : At(9)}, {u"B", At(10), At(11)}});
      const Rows before = Listed();
      ASSERT_TRUE(Create(c.index, mode));
      ExpectUndoRedo(before, c.after);
    }
  }
}

TEST_F(ActivityCommandTest, DeletingMovesTheNeighbourOfTheMode) {
  struct Case {
    const char* name;
    bool firstRunning;
    bool lastRunning;
    int index;
    int mode;
    Rows after;
  };
  // A 08:00-09:00, B 09:30-10:00, C 10:30-11:00 (or running since 10:30).
  const std::vector<Case> cases = {
      {"later finished row, mode 0",
       false,
       false,
       1,
       0,
       {"A 03-12 08:00:00 - 03-12 10:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"later finished row, mode 1",
       false,
       false,
       1,
       1,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "C 03-12 09:30:00 - 03-12 11:00:00"}},
      {"later finished row, mode 2",
       false,
       false,
       1,
       2,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"last finished row, mode 0",
       false,
       false,
       2,
       0,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:30:00 - 03-12 11:00:00"}},
      {"last finished row, mode 1",
       false,
       false,
       2,
       1,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:30:00 - 03-12 10:00:00"}},
      {"first row, mode 0",
       false,
       false,
       0,
       0,
       {"B 03-12 09:30:00 - 03-12 10:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"first row, mode 1",
       false,
       false,
       0,
       1,
       {"B 03-12 08:00:00 - 03-12 10:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"first row, mode 2",
       false,
       false,
       0,
       2,
       {"B 03-12 09:30:00 - 03-12 10:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"first row running, mode 1",
       true,
       false,
       0,
       1,
       {"B 03-12 08:00:00 - 03-12 10:00:00", "C 03-12 10:30:00 - 03-12 11:00:00"}},
      {"running last row, mode 0",
       false,
       true,
       2,
       0,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:30:00 - 03-12 10:00:00"}},
      {"running last row, mode 1",
       false,
       true,
       2,
       1,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:30:00 - 03-12 10:00:00"}},
      {"running last row, mode 2",
       false,
       true,
       2,
       2,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:30:00 - 03-12 10:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"A", At(8), c.firstRunning ? kRunning : At(9)},
                {u"B", At(9, 30), At(10)},
                {u"C", At(10, 30), c.lastRunning ? kRunning : At(11)}});
    const Rows before = Listed();
    ASSERT_TRUE(Delete(c.index, c.mode));
    ExpectUndoRedo(before, c.after);
  }
}

TEST_F(ActivityCommandTest, ModifyingMovesTheNeighboursToAdjoin) {
  struct Case {
    const char* name;
    FILETIME start;
    FILETIME end;
    BOOL adjust;
    Rows after;
  };
  // A 08:00-09:00, B 09:30-10:00, C 10:30-11:00; B is modified.
  const std::vector<Case> cases = {
      {"new times",
       At(9, 15),
       At(10, 45),
       TRUE,
       {"A 03-12 08:00:00 - 03-12 09:15:00", "B 03-12 09:15:00 - 03-12 10:45:00",
        "C 03-12 10:45:00 - 03-12 11:00:00"}},
      {"new times, no adjustment",
       At(9, 15),
       At(10, 45),
       FALSE,
       {"A 03-12 08:00:00 - 03-12 09:00:00", "B 03-12 09:15:00 - 03-12 10:45:00",
        "C 03-12 10:30:00 - 03-12 11:00:00"}},
      // The activity itself does not change: its neighbours move, and are stored.
      {"same times",
       At(9, 30),
       At(10),
       TRUE,
       {"A 03-12 08:00:00 - 03-12 09:30:00", "B 03-12 09:30:00 - 03-12 10:00:00",
        "C 03-12 10:00:00 - 03-12 11:00:00"}},
      // A running activity has no end for the next one to start at.
      {"running again",
       At(9, 30),
       kRunning,
       TRUE,
       {"A 03-12 08:00:00 - 03-12 09:30:00", "B 03-12 09:30:00 - running",
        "C 03-12 10:30:00 - 03-12 11:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"A", At(8), At(9)}, {u"B", At(9, 30), At(10)}, {u"C", At(10, 30), At(11)}});
    const Rows before = Listed();
    ASSERT_TRUE(Modify(1, c.start, c.end, c.adjust));
    ExpectUndoRedo(before, c.after);
  }
}

TEST_F(ActivityCommandTest, AModifyThatChangesNothingWritesNothing) {
  StoreToday({{u"A", At(8), At(9)}, {u"B", At(9), At(10)}});
  ASSERT_TRUE(Modify(1, At(9), At(10)));
  // A write marks the stored record "changed during sync" (position 6).
  CJobListLean stored(true, 100);
  database_.ReadDay(day_, &stored, true);
  for (int i = 0; i < stored.GetCount(); ++i) {
    EXPECT_EQ(stored.GetAt(i)->GetFlags()[6], u'0') << i;
  }
  Empty(stored);
}

TEST_F(ActivityCommandTest, AMergedCreateWritesNothingButItsUndoDeletesTheRecord) {
  // Another process stored an activity; the reload lists it without writing it again.
  StoreToday({{u"A", At(8), At(9)}});
  CJob stored(*Row(0));
  Empty(list_);
  ASSERT_TRUE(sink_->ExecuteCommand(std::make_unique<CCreateActivityCommand>(
      &list_, &database_, &stored, 0, 2, FALSE, FALSE, FALSE, day_, FALSE)));
  EXPECT_EQ(Stored(), Rows{"A 03-12 08:00:00 - 03-12 09:00:00"});
  ASSERT_TRUE(sink_->Undo());
  Expect({});
  ASSERT_TRUE(sink_->Redo());
  Expect({"A 03-12 10:00:00 - running"});
}

TEST_F(ActivityCommandTest, UndoFindsItsActivitiesByIdAfterTheDayWasReloaded) {
  StoreToday({{u"P", At(8), At(9)}});
  ASSERT_TRUE(Create(-1, 0));
  ASSERT_TRUE(Delete(0, 2));
  Reload();  // other objects, same ids
  ASSERT_TRUE(sink_->Undo());
  Expect({"P 03-12 08:00:00 - 03-12 10:00:00", "N 03-12 10:00:00 - running"});
  Reload();
  ASSERT_TRUE(sink_->Undo());
  Expect({"P 03-12 08:00:00 - 03-12 09:00:00"});
}

TEST_F(ActivityCommandTest, UndoAndRedoOfAnActivityNoLongerListedAreRefusedAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(ActivityCommandTest&)> command;
    bool redo;  // the refused step is the redo after an undo
  };
  const std::vector<Case> cases = {
      {"create", [](ActivityCommandTest& t) { ASSERT_TRUE(t.Create(-1, 0)); }, false},
      {"modify", [](ActivityCommandTest& t) { ASSERT_TRUE(t.Modify(0, At(7), At(9))); }, false},
      {"delete", [](ActivityCommandTest& t) { ASSERT_TRUE(t.Delete(0, 0)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"P", At(8), At(9)}});
    c.command(*this);
    if (c.redo) {
      ASSERT_TRUE(sink_->Undo());
    }
    // Another process empties the day; the list is reloaded.
    database_.DeleteAllRecords(true);
    Reload();
    EXPECT_FALSE(c.redo ? sink_->Redo() : sink_->Undo());
    Expect({});
    EXPECT_EQ(sink_->history.GetUndoCount(), c.redo ? 0 : 1);
  }
}

// A redo needs the neighbours it moves; a modify that moves none (a favourite's) does not miss
// neighbours that left the list meanwhile.
TEST_F(ActivityCommandTest, ARedoneModifyNeedsItsFormerNeighboursOnlyWhenItMovesThem) {
  struct Case {
    const char* name;
    BOOL adjust;
    bool redone;
    Rows after;  // once A and C have left
  };
  const std::vector<Case> cases = {
      {"adjusting", TRUE, false, {"B 03-12 09:30:00 - 03-12 10:00:00"}},
      {"not adjusting", FALSE, true, {"B 03-12 09:15:00 - 03-12 10:45:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"A", At(8), At(9)}, {u"B", At(9, 30), At(10)}, {u"C", At(10, 30), At(11)}});
    ASSERT_TRUE(Modify(1, At(9, 15), At(10, 45), c.adjust));
    ASSERT_TRUE(sink_->Undo());
    // Another process deletes A and C; the list is reloaded.
    for (int row : {2, 0}) {
      ASSERT_TRUE(database_.DeleteJob(Row(row), true));
    }
    Reload();
    EXPECT_EQ(sink_->Redo() != FALSE, c.redone);
    Expect(c.after);
  }
}

// The activity is looked for by id on every day: one that another process stored again on
// another day meanwhile is not added a second time.
TEST_F(ActivityCommandTest, AnActivityStoredAgainOnAnotherDayIsNotAddedTwice) {
  struct Case {
    const char* name;
    // Leaves the command's activity unstored, ready to be added again: its id.
    std::function<CStringLean(ActivityCommandTest&)> command;
    bool redo;  // the step that would add it again is the redo
  };
  const std::vector<Case> cases = {
      {"undone delete",
       [](ActivityCommandTest& t) {
         const CStringLean id = t.Row(0)->GetId();
         EXPECT_TRUE(t.Delete(0, 0));
         return id;
       },
       false},
      {"redone create",
       [](ActivityCommandTest& t) {
         std::unique_ptr<CJob> job = t.NewJob();
         const CStringLean id = job->GetId();
         EXPECT_TRUE(t.Create(-1, 0, std::move(job)));
         EXPECT_TRUE(t.sink_->Undo());
         return id;
       },
       true},
  };
  const FILETIME nextDay = LocalDay(kYear, kMonth, kToday + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"P", At(8), At(9)}});
    const Rows before = Stored();
    const CStringLean id = c.command(*this);
    CJob again(true);
    again.SetId(id.GetBuffer());
    again.SetTitle(u"X");
    again.SetStart(At(8, 0, 0, kToday + 1));
    again.SetEnd(At(9, 0, 0, kToday + 1));
    again.SetLocalDayAsFileTime(nextDay);
    ASSERT_NE(database_.AddJob(&again, true), 0u);
    EXPECT_FALSE(c.redo ? sink_->Redo() : sink_->Undo());
    EXPECT_EQ(Stored(), c.redo ? before : Rows{});
    EXPECT_EQ(database_.Read(nullptr, true), c.redo ? 2 : 1) << "stored once, on the next day";
  }
}

// A record that another process deleted already is as good as deleted: the delete goes on.
TEST_F(ActivityCommandTest, DeletingAnActivityWhoseRecordIsGoneTakesOnlyTheRow) {
  StoreToday({{u"P", At(8), At(9)}, {u"Q", At(9), At(10)}});
  ASSERT_TRUE(database_.DeleteJob(Row(0), true));
  EXPECT_TRUE(Delete(0, 2));
  Expect({"Q 03-12 09:00:00 - 03-12 10:00:00"});
}

TEST_F(ActivityCommandTest, ARedoneCreateTakesItsPlaceAfterThePreviousActivityById) {
  StoreToday({{u"A", At(8), At(9)}, {u"B", At(9, 30), At(10)}});
  ASSERT_TRUE(Create(1, 0));  // between A and B
  ASSERT_TRUE(sink_->Undo());
  // Another process adds an activity before A; the reload shows it first.
  CJob early(true);
  early.SetTitle(u"E");
  early.SetStart(At(7));
  early.SetEnd(At(7, 30));
  early.SetLocalDayAsFileTime(day_);
  ASSERT_NE(database_.AddJob(&early, true), 0u);
  Reload();
  ASSERT_TRUE(sink_->Redo());
  Expect({"E 03-12 07:00:00 - 03-12 07:30:00", "A 03-12 08:00:00 - 03-12 09:00:00",
          "N 03-12 09:00:00 - 03-12 09:30:00", "B 03-12 09:30:00 - 03-12 10:00:00"});
}

// With the database closed every write fails: the command takes its change back and is refused.
TEST_F(ActivityCommandTest, ACommandWhoseRecordCannotBeWrittenChangesNothing) {
  struct Case {
    const char* name;
    std::function<BOOL(ActivityCommandTest&)> command;
  };
  const std::vector<Case> cases = {
      {"create", [](ActivityCommandTest& t) { return t.Create(-1, 0); }},
      {"insert", [](ActivityCommandTest& t) { return t.Create(1, 0); }},
      {"modify", [](ActivityCommandTest& t) { return t.Modify(1, At(9, 45), At(10, 15)); }},
      {"delete", [](ActivityCommandTest& t) { return t.Delete(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"A", At(8), At(9)}, {u"B", At(9, 30), kRunning}});
    const Rows before = Listed();
    database_.CloseDatabase();
    EXPECT_FALSE(c.command(*this));
    EXPECT_EQ(Listed(), before);
    EXPECT_FALSE(Row(0)->IsModified());
    EXPECT_FALSE(Row(1)->IsModified());
    EXPECT_FALSE(sink_->history.CanUndo());
    ASSERT_TRUE(database_.OpenIfClosed(false));
    EXPECT_EQ(Stored(), before);
  }
}

TEST_F(ActivityCommandTest, AnUndoWhoseRecordCannotBeWrittenChangesNothing) {
  struct Case {
    const char* name;
    std::function<BOOL(ActivityCommandTest&)> command;
  };
  const std::vector<Case> cases = {
      {"create", [](ActivityCommandTest& t) { return t.Create(-1, 0); }},
      {"modify", [](ActivityCommandTest& t) { return t.Modify(1, At(9, 45), At(10, 15)); }},
      {"delete", [](ActivityCommandTest& t) { return t.Delete(1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    StoreToday({{u"A", At(8), At(9)}, {u"B", At(9, 30), At(10)}});
    const Rows before = Listed();
    ASSERT_TRUE(c.command(*this));
    const Rows after = Listed();
    database_.CloseDatabase();
    EXPECT_FALSE(sink_->Undo());
    EXPECT_EQ(Listed(), after);
    ASSERT_TRUE(database_.OpenIfClosed(false));
    EXPECT_EQ(Stored(), after);
    // Still undoable once the database can be written.
    ASSERT_TRUE(sink_->Undo());
    Expect(before);
  }
}

TEST_F(ActivityCommandTest, TheFailureIsLoggedAsAFailure) {
  const std::filesystem::path logFile = device_.Path() / "Logging" / "QelDev.log.txt";
  std::filesystem::create_directories(logFile.parent_path());
  qel::ResetLogLibraryForTest();
  LoadLogLibrary(u"QelDev", qel::ToDevicePath(logFile).c_str());
  ASSERT_NE(qel::BoundLogEntryPoints().write, nullptr) << "libQelDevLog.so next to the test";

  StoreToday({{u"A", At(8), At(9)}});
  const std::string id = [&] {
    std::string text;
    for (char16_t c : std::u16string(Row(0)->GetId().GetBuffer())) text += static_cast<char>(c);
    return text;
  }();
  database_.CloseDatabase();
  EXPECT_FALSE(Delete(0, 0));
  qel::ResetLogLibraryForTest();

  std::ifstream in(logFile);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("[16] Can't delete activity from database; Activity id = '" + id + "'"),
            std::string::npos)
      << log;
}

// One real wait of ten seconds: another process holds the database's lock.
TEST_F(ActivityCommandTest, ALockThatCannotBeTakenRefusesTheCommand) {
  StoreToday({{u"A", At(8), At(9)}});
  const Rows before = Listed();
  qel::test::MutexHoldingChild holder(u"QelDevJobs");
  ASSERT_TRUE(holder.Holds());
  EXPECT_FALSE(Create(-1, 0));
  EXPECT_EQ(Listed(), before);
  EXPECT_FALSE(sink_->history.CanUndo());
}

}  // namespace
