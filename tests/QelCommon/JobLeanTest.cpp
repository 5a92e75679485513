/*
 * Tests the job type. A job is built with a ParisClock, which sets its times and its local day.
 * Most setters stamp the last-modified time to the whole second, set the modified mark and tell
 * the listener once, while a repeated value does nothing. The tests cover the 19-character flag
 * string, whose positions hold two flags, flag 3, two sync flags and the changed-during-sync mark.
 * They also cover loading stored values between BeginLoad and EndLoad, ids given a kind prefix,
 * person lists split from text, and a category split at its first space.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringTokenizerLean.h"

namespace {

using qel::test::CountingListener;
using qel::test::MakeSystemTime;
using qel::test::ParisClock;
using qel::test::Text;
using qel::test::Ticks;
using qel::test::Utc;

// A new job's flag string: 19 characters with '1' only at position 2, which none of the flag
// getters tested here read.
constexpr char16_t kDefaultFlags[] = u"0010000000000000000";

// Turns each UTF-16 unit into one char, which keeps ASCII text intact.
std::string Narrow(const CStringLean& s) {
  const std::u16string text = Text(s);
  return std::string(text.begin(), text.end());
}

std::vector<std::u16string> Ids(const CStringArrayLean& array) {
  std::vector<std::u16string> ids;
  for (int i = 0; i < array.GetCount(); ++i) {
    ids.push_back(Text(array.GetAt(i)));
  }
  return ids;
}

// Builds a string array from the given ids, in order.
CStringArrayLean Array(const std::vector<std::u16string>& ids) {
  CStringArrayLean array(100, 0);
  for (const auto& id : ids) {
    array.Add(CStringLean(id.c_str()), 0);
  }
  return array;
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST(JobLeanConstruction, WithoutNewIdHasNullIdEmptyTypesAndEndedAtConstruction) {
  // The clock time has milliseconds, and the job's times drop them.
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30, 15, 789));
  const CJobLean job(false);

  const FILETIME now = Utc(2011, 6, 19, 14, 30, 15);  // milliseconds cleared
  EXPECT_TRUE(job.GetId().IsNull());
  EXPECT_TRUE(job.GetWorkTypeId().IsEmpty());
  EXPECT_TRUE(job.GetProjectId().IsEmpty());
  EXPECT_TRUE(job.GetCollaborationTypeId().IsEmpty());
  EXPECT_TRUE(job.GetTitle().IsNull());
  EXPECT_TRUE(job.GetComment().IsNull());
  EXPECT_TRUE(job.GetCategory().IsNull());
  // Start and end both hold the construction time, so the job has an end and is not running.
  EXPECT_EQ(Ticks(job.GetStart()), Ticks(now));
  EXPECT_EQ(Ticks(job.GetEnd()), Ticks(now));
  EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(now));
  EXPECT_FALSE(job.IsRunning());
  // 16:30 in Paris: the local day is 19 June, local midnight written as it is.
  EXPECT_EQ(Ticks(job.GetLocalDay()), Ticks(Utc(2011, 6, 19)));
  EXPECT_EQ(std::u16string(job.GetFlags()), kDefaultFlags);
  // The two spare numbers start at 23 and -1.
  EXPECT_EQ(job.GetSpareNumber(), 23);
  EXPECT_EQ(job.GetSpareNumber2(), -1);
  EXPECT_EQ(job.GetPersons().GetCount(), 0);
  EXPECT_FALSE(job.IsModified());
  EXPECT_EQ(job.GetListener(), nullptr);
}

TEST(JobLeanConstruction, LocalDayFollowsTheLocalCalendarNotUtc) {
  // 23:30 UTC on 19 June is 01:30 on 20 June in Paris.
  ParisClock clock(MakeSystemTime(2011, 6, 19, 23, 30));
  const CJobLean job(false);
  EXPECT_EQ(Ticks(job.GetLocalDay()), Ticks(Utc(2011, 6, 20)));
}

TEST(JobLeanConstruction, WithNewIdGetsADeviceMadeIdOfItsOwn) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  const CJobLean first(true);
  const CJobLean second(true);
  // "CE" then four dash-led groups, each 0 or one to eight lowercase hex digits without a leading
  // zero.
  const std::regex deviceId("CE(-(0|[1-9a-f][0-9a-f]{0,7})){4}");
  EXPECT_TRUE(std::regex_match(Narrow(first.GetId()), deviceId)) << Narrow(first.GetId());
  EXPECT_TRUE(std::regex_match(Narrow(second.GetId()), deviceId)) << Narrow(second.GetId());
  // Two jobs made at the same clock time still get different ids.
  EXPECT_NE(Text(first.GetId()), Text(second.GetId()));
  EXPECT_FALSE(first.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Stamping setters

struct SetterCase {
  const char* name;
  // Applies one change to the job.
  std::function<void(CJobLean&)> change;
  // Tells whether the change shows in the job's getters.
  std::function<bool(const CJobLean&)> changed;
};

TEST(JobLeanStamping, EveryChangeStampsMarksAndNotifiesOnceAndARepeatDoesNothing) {
  const FILETIME otherTime = Utc(2011, 6, 18, 8, 0);
  // Each setter with a value that differs from a new job's. ClearEnd and SetEnd with a zero time
  // both leave the job running.
  const std::vector<SetterCase> cases = {
      {"SetId", [](CJobLean& j) { j.SetId(u"CE-1-2-3-4"); },
       [](const CJobLean& j) { return j.GetId() == u"CE-1-2-3-4"; }},
      {"SetSpareNumber", [](CJobLean& j) { j.SetSpareNumber(7); },
       [](const CJobLean& j) { return j.GetSpareNumber() == 7; }},
      {"SetTitle", [](CJobLean& j) { j.SetTitle(u"Réunion"); },
       [](const CJobLean& j) { return j.GetTitle() == u"Réunion"; }},
      {"SetComment", [](CJobLean& j) { j.SetComment(u"ligne 1\nligne 2"); },
       [](const CJobLean& j) { return j.GetComment() == u"ligne 1\nligne 2"; }},
      {"SetWorkTypeId", [](CJobLean& j) { j.SetWorkTypeId(CStringLean(u"14")); },
       [](const CJobLean& j) { return j.GetWorkTypeId() == u"14"; }},
      {"SetProjectId", [](CJobLean& j) { j.SetProjectId(CStringLean(u"CE-a-b-c-d")); },
       [](const CJobLean& j) { return j.GetProjectId() == u"CE-a-b-c-d"; }},
      {"SetCollaborationTypeId", [](CJobLean& j) { j.SetCollaborationTypeId(CStringLean(u"2")); },
       [](const CJobLean& j) { return j.GetCollaborationTypeId() == u"2"; }},
      {"SetStart", [&](CJobLean& j) { j.SetStart(otherTime); },
       [&](const CJobLean& j) { return Ticks(j.GetStart()) == Ticks(otherTime); }},
      {"SetEnd", [&](CJobLean& j) { j.SetEnd(otherTime); },
       [&](const CJobLean& j) { return Ticks(j.GetEnd()) == Ticks(otherTime); }},
      {"ClearEnd", [](CJobLean& j) { j.ClearEnd(); },
       [](const CJobLean& j) { return j.IsRunning(); }},
      {"SetEnd to zero", [](CJobLean& j) { j.SetEnd(FILETIME{}); },
       [](const CJobLean& j) { return j.IsRunning(); }},
      {"SetPersons",
       [](CJobLean& j) {
         j.SetPersons(Array({u"PE1", u"PE2"}));
       },
       [](const CJobLean& j) { return j.GetPersons().GetCount() == 2; }},
      {"SetPersonsText", [](CJobLean& j) { j.SetPersonsText(u"3; CE-9-8-7-6"); },
       [](const CJobLean& j) { return j.GetPersonsText() == u"3; CE-9-8-7-6"; }},
      {"SetFlag3", [](CJobLean& j) { j.SetFlag3(true); },
       [](const CJobLean& j) { return j.GetFlag3() && j.GetFlags()[3] == u'1'; }},
      {"SetSpareNumber2", [](CJobLean& j) { j.SetSpareNumber2(0); },
       [](const CJobLean& j) { return j.GetSpareNumber2() == 0; }},
      {"SetCategory", [](CJobLean& j) { j.SetCategory(u"12 Clients"); },
       [](const CJobLean& j) { return j.GetCategory() == u"12 Clients"; }},
      {"SetLocalDayAsFileTime", [](CJobLean& j) { j.SetLocalDayAsFileTime(Utc(2011, 6, 1)); },
       [](const CJobLean& j) { return Ticks(j.GetLocalDay()) == Ticks(Utc(2011, 6, 1)); }},
      {"SetFlag 0", [](CJobLean& j) { j.SetFlag(0, true); },
       [](const CJobLean& j) { return j.GetFlag(0) && j.GetFlags()[0] == u'1'; }},
      {"SetFlag 1", [](CJobLean& j) { j.SetFlag(1, true); },
       [](const CJobLean& j) { return j.GetFlag(1) && j.GetFlags()[1] == u'1'; }},
      {"SetFlags", [](CJobLean& j) { j.SetFlags(u"1110000000000000000"); },
       [](const CJobLean& j) { return j.GetFlag(0) && j.GetFlag(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock starts at 250 ms past the second.
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30, 0, 250));
    CJobLean job(false);
    CountingListener listener;
    job.SetListener(&listener);

    // After 2500 ms the clock is at 14:30:02.750, and the stamp drops the 750 ms.
    clock.Advance(2500);  // 14:30:02.750
    c.change(job);
    EXPECT_TRUE(c.changed(job));
    EXPECT_TRUE(job.IsModified());
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 30, 2)));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastItem, &job);

    // The same change five seconds later neither restamps nor notifies, so a repeated value is
    // found and ignored.
    clock.Advance(5000);
    c.change(job);
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 30, 2)));
    EXPECT_EQ(listener.calls, 1);
  }
}

struct NoChangeCase {
  const char* name;
  std::function<void(CJobLean&)> setup;
  std::function<void(CJobLean&)> same;
};

TEST(JobLeanStamping, AValueThatIsAlreadyStoredNeitherStampsNorNotifies) {
  // In each case the second call stores nothing new. Persons are compared as a set, flag indexes
  // other than 0 and 1 are ignored, a null flag string is ignored, and only the first 19
  // characters of a flag string count.
  const std::vector<NoChangeCase> cases = {
      {"same title", [](CJobLean& j) { j.SetTitle(u"Titre"); },
       [](CJobLean& j) { j.SetTitle(u"Titre"); }},
      {"same start", [](CJobLean&) {}, [](CJobLean& j) { j.SetStart(j.GetStart()); }},
      {"persons in another order", [](CJobLean& j) { j.SetPersonsText(u"PE1; PE2"); },
       [](CJobLean& j) { j.SetPersonsText(u"PE2 PE1"); }},
      {"same persons as an array in another order",
       [](CJobLean& j) { j.SetPersonsText(u"PE1; PE2"); },
       [](CJobLean& j) {
         j.SetPersons(Array({u"PE2", u"PE1"}));
       }},
      {"flag index 2", [](CJobLean&) {}, [](CJobLean& j) { j.SetFlag(2, true); }},
      {"flag index -1", [](CJobLean&) {}, [](CJobLean& j) { j.SetFlag(-1, true); }},
      {"flag already set", [](CJobLean& j) { j.SetFlag(0, true); },
       [](CJobLean& j) { j.SetFlag(0, true); }},
      {"ClearEnd while running", [](CJobLean& j) { j.ClearEnd(); },
       [](CJobLean& j) { j.ClearEnd(); }},
      {"same flag string", [](CJobLean&) {}, [](CJobLean& j) { j.SetFlags(kDefaultFlags); }},
      {"null flag string", [](CJobLean&) {}, [](CJobLean& j) { j.SetFlags(nullptr); }},
      {"longer flag string with the same first 19", [](CJobLean&) {},
       [](CJobLean& j) { j.SetFlags(u"0010000000000000000111"); }},
      {"same category", [](CJobLean& j) { j.SetCategory(u"1 A"); },
       [](CJobLean& j) { j.SetCategory(u"1 A"); }},
      {"same local day", [](CJobLean&) {},
       [](CJobLean& j) { j.SetLocalDayAsFileTime(j.GetLocalDay()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    c.setup(job);
    // The setup's own changes are cleared, so the checks below see only the second call.
    job.SetModified(false);
    // Taken before the second call, to show that the stored order of the persons stays.
    const std::u16string personsBefore = Text(job.GetPersonsText());
    const FILETIME stamped = job.GetLastModified();
    CountingListener listener;
    job.SetListener(&listener);

    clock.Advance(3000);
    c.same(job);
    EXPECT_FALSE(job.IsModified());
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(stamped));
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(Text(job.GetPersonsText()), personsBefore);
  }
}

TEST(JobLeanStamping, SetModifiedTellsTheListenerEvenWhenTheTimeStaysAndFalseStaysQuiet) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  CountingListener listener;
  job.SetListener(&listener);

  // Within the same second as construction, the stamp keeps its value but the listener is still
  // told.
  job.SetModified(true);  // same second as construction: the time does not change
  EXPECT_TRUE(job.IsModified());
  EXPECT_EQ(listener.calls, 1);

  clock.Advance(1000);
  job.SetModified(true);
  EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 30, 1)));
  EXPECT_EQ(listener.calls, 2);

  // Clearing the mark leaves the time alone and tells no one.
  job.SetModified(false);
  EXPECT_FALSE(job.IsModified());
  EXPECT_EQ(listener.calls, 2);
}

// A stored record is loaded through the setters without stamps or notifications, and ends
// modified with the stored time, or the time of loading when none is stored.
TEST(JobLeanStamping, ALoadedRecordKeepsTheStoredTimeAndTellsNobody) {
  const FILETIME stored = Utc(2010, 1, 2, 3, 4, 5);
  // Once with a stored time and once with a zero time, which makes EndLoad use the clock.
  for (const FILETIME& storedTime : {stored, FILETIME{}}) {
    SCOPED_TRACE(Ticks(storedTime));
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    // A job built for stored values does not read the clock: its start is zero and its id is empty
    // but not null.
    CJobLean job(CJobLean::ForStoredValues{});
    CountingListener listener;
    job.SetListener(&listener);
    EXPECT_EQ(Ticks(job.GetStart()), 0u) << "the clock is not read";
    EXPECT_TRUE(job.GetId().IsEmpty());
    EXPECT_FALSE(job.GetId().IsNull());

    // Between BeginLoad and EndLoad the setters neither stamp nor notify.
    job.BeginLoad();
    job.SetTitle(u"Reunion");
    job.SetFlags(u"1000001000000000000");
    job.SetPersonsText(u"PE1; PE2");
    clock.Advance(2000);
    job.EndLoad(storedTime);

    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(job.IsModified());
    EXPECT_EQ(Narrow(job.GetTitle()), "Reunion");
    EXPECT_TRUE(job.GetFlag(0));
    // Position 6 of the loaded flag string sets the changed-during-sync mark.
    EXPECT_TRUE(job.IsChangedDuringSync());
    EXPECT_EQ(Narrow(job.GetPersonsText()), "PE1; PE2");
    // With no stored time, the stamp is the clock time at EndLoad: 14:30 plus 2000 ms, so
    // 14:30:02.
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(storedTime.dwHighDateTime ? stored : Utc(2011, 6, 19, 14, 30, 2)));

    // Once loaded, a change stamps and notifies again.
    job.SetTitle(u"Autre");
    // No clock advance since EndLoad, so the new stamp is again 14:30:02.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 30, 2)));
  }
}

struct LastModifiedCase {
  const char* name;
  // Whether the time passed is the one already stored.
  bool sameTime;
  bool force;
  int expectedCalls;
};

TEST(JobLeanStamping, SetLastModifiedNotifiesWhenTheTimeChangesOrWhenForced) {
  const std::vector<LastModifiedCase> cases = {
      {"new time", false, false, 1},
      {"new time, forced", false, true, 1},
      {"same time", true, false, 0},
      {"same time, forced", true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    CountingListener listener;
    job.SetListener(&listener);
    // The new time has milliseconds, and SetLastModified stores them as given, unlike the stamping
    // setters.
    const FILETIME time = c.sameTime ? job.GetLastModified() : Utc(2010, 1, 2, 3, 4, 5, 6);
    job.SetLastModified(time, c.force);
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(time));
    // SetLastModified never sets the modified mark; it only tells the listener when the time
    // differs or when forced.
    EXPECT_FALSE(job.IsModified());
    EXPECT_EQ(listener.calls, c.expectedCalls);
  }
}

// ---------------------------------------------------------------------------------------------
// Flags

struct SilentCase {
  const char* name;
  std::function<void(CJobLean&)> set;
  std::u16string flags;
  bool sync1;
  bool sync2;
  bool changedDuringSync;
};

TEST(JobLeanFlags, SynchronisationSettersWriteTheirPositionSilently) {
  // Sync flag 0 writes position 4, sync flag 1 position 5, and changed-during-sync position 6.
  // Sync index 2 writes nothing.
  const std::vector<SilentCase> cases = {
      {"sync flag 0", [](CJobLean& j) { j.SetSyncFlag(0, true); }, u"0010100000000000000", true,
       false, false},
      {"sync flag 1", [](CJobLean& j) { j.SetSyncFlag(1, true); }, u"0010010000000000000", false,
       true, false},
      {"sync flag 2 does nothing", [](CJobLean& j) { j.SetSyncFlag(2, true); }, kDefaultFlags,
       false, false, false},
      {"changed during sync", [](CJobLean& j) { j.SetChangedDuringSync(true); },
       u"0010001000000000000", false, false, true},
      {"set and cleared again",
       [](CJobLean& j) {
         j.SetSyncFlag(0, true);
         j.SetSyncFlag(0, false);
       },
       kDefaultFlags, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    const FILETIME stamped = job.GetLastModified();
    CountingListener listener;
    job.SetListener(&listener);
    // The clock moves four seconds, so any stamp would show in the last-modified check.
    clock.Advance(4000);

    c.set(job);
    EXPECT_EQ(std::u16string(job.GetFlags()), c.flags);
    EXPECT_EQ(job.GetSyncFlag(0), c.sync1);
    EXPECT_EQ(job.GetSyncFlag(1), c.sync2);
    EXPECT_EQ(job.IsChangedDuringSync(), c.changedDuringSync);
    EXPECT_FALSE(job.IsModified());
    EXPECT_EQ(Ticks(job.GetLastModified()), Ticks(stamped));
    EXPECT_EQ(listener.calls, 0);
  }
}

TEST(JobLeanFlags, SetFlagsWithChangedDuringSyncStampsWhereTheSilentSetterDoesNot) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean viaFlags(false);
  CJobLean viaSetter(false);
  CountingListener flagsListener;
  CountingListener setterListener;
  viaFlags.SetListener(&flagsListener);
  viaSetter.SetListener(&setterListener);
  clock.Advance(2000);

  // The same flag string reached through SetFlags counts as a change: it stamps, marks and
  // notifies, while the sync setter writes position 6 silently.
  viaFlags.SetFlags(u"0010001000000000000");
  viaSetter.SetChangedDuringSync(true);

  EXPECT_EQ(std::u16string(viaFlags.GetFlags()), std::u16string(viaSetter.GetFlags()));
  EXPECT_TRUE(viaFlags.IsChangedDuringSync());
  EXPECT_TRUE(viaFlags.IsModified());
  EXPECT_EQ(Ticks(viaFlags.GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 30, 2)));
  EXPECT_EQ(flagsListener.calls, 1);
  EXPECT_FALSE(viaSetter.IsModified());
  EXPECT_EQ(setterListener.calls, 0);
}

struct FlagTextCase {
  const char* name;
  const char16_t* text;
  std::u16string stored;
  // flag 1, flag 2, flag 3, sync 1, sync 2, changed during sync
  bool flags[6];
};

TEST(JobLeanFlags, AFlagTextOfAnyLengthIsCutOrPaddedToNineteenAndReadAgain) {
  // Short texts are padded with '0' and long ones cut to 19 characters. Any character other than
  // '0' reads as set: in u"x0.y", 'x' at position 0 sets flag 0 and 'y' at position 3 sets flag 3.
  const std::vector<FlagTextCase> cases = {
      {"nineteen",
       u"1101110000000000001",
       u"1101110000000000001",
       {true, true, true, true, true, false}},
      {"short", u"0000001", u"0000001000000000000", {false, false, false, false, false, true}},
      {"empty", u"", u"0000000000000000000", {false, false, false, false, false, false}},
      {"long",
       u"01000000000000000001111111",
       u"0100000000000000000",
       {false, true, false, false, false, false}},
      {"other characters count as set",
       u"x0.y",
       u"x0.y000000000000000",
       {true, false, true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    job.SetFlags(c.text);
    EXPECT_EQ(std::u16string(job.GetFlags()), c.stored);
    EXPECT_EQ(std::u16string(job.GetFlags()).size(), 19u);
    EXPECT_EQ(job.GetFlag(0), c.flags[0]);
    EXPECT_EQ(job.GetFlag(1), c.flags[1]);
    EXPECT_EQ(job.GetFlag3(), c.flags[2]);
    EXPECT_EQ(job.GetSyncFlag(0), c.flags[3]);
    EXPECT_EQ(job.GetSyncFlag(1), c.flags[4]);
    EXPECT_EQ(job.IsChangedDuringSync(), c.flags[5]);
    // Each text differs from the default string, so each counts as a change.
    EXPECT_TRUE(job.IsModified());
  }
}

TEST(JobLeanFlags, IndexesBeyondTheTwoFlagsReadFalse) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  job.SetFlags(u"1111111111111111111");
  // Every position is '1', yet indexes other than 0 and 1 read false for both flag kinds.
  for (int index : {-1, 2, 3, 18, 19, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(job.GetFlag(index));
    EXPECT_FALSE(job.GetSyncFlag(index));
  }
  EXPECT_TRUE(job.GetFlag(0));
  EXPECT_TRUE(job.GetFlag(1));
}

// Clearing flag 0, flag 3 and sync flag 1 writes '0' at positions 0, 3 and 5.
TEST(JobLeanFlags, ClearingAFlagWritesZeroAtItsPosition) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  job.SetFlags(u"1111111111111111111");
  job.SetFlag(0, false);
  job.SetFlag3(false);
  job.SetSyncFlag(1, false);
  EXPECT_EQ(std::u16string(job.GetFlags()), u"0110101111111111111");
}

// ---------------------------------------------------------------------------------------------
// Ids

struct NormalizedCase {
  std::u16string raw;
  std::u16string workType;
  std::u16string project;
  std::u16string collaborationType;
};

TEST(JobLeanIds, ShortIdsGetTheirKindPrefixAndOthersStayAsTheyAre) {
  // In these cases ids of one and of nine digits get the prefix WT, PR or CT. A ten-digit id, an
  // id starting with "CE" and an empty id stay as they are.
  const std::vector<NormalizedCase> cases = {
      {u"5", u"WT5", u"PR5", u"CT5"},
      {u"123456789", u"WT123456789", u"PR123456789", u"CT123456789"},
      {u"1234567890", u"1234567890", u"1234567890", u"1234567890"},
      {u"CE-12ab-3-0-ff", u"CE-12ab-3-0-ff", u"CE-12ab-3-0-ff", u"CE-12ab-3-0-ff"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.raw.begin(), c.raw.end()));
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    job.SetWorkTypeId(CStringLean(c.raw.c_str()));
    job.SetProjectId(CStringLean(c.raw.c_str()));
    job.SetCollaborationTypeId(CStringLean(c.raw.c_str()));
    EXPECT_EQ(Text(job.GetWorkTypeIdNormalized()), c.workType);
    EXPECT_EQ(Text(job.GetProjectIdNormalized()), c.project);
    EXPECT_EQ(Text(job.GetCollaborationTypeIdNormalized()), c.collaborationType);
    // The raw id stays as it was stored.
    EXPECT_EQ(Text(job.GetWorkTypeId()), c.raw);
  }
}

// ---------------------------------------------------------------------------------------------
// Persons

struct PersonsCase {
  const char* name;
  const char16_t* text;
  std::vector<std::u16string> ids;
  std::u16string joined;
};

TEST(JobLeanPersons, APersonsTextSplitsAtAnyRunOfSemicolonsAndBlanks) {
  // Any run of ';' and blanks splits ids, with no empty ids, and the text is joined again with ";
  // ". Null reads as empty.
  const std::vector<PersonsCase> cases = {
      {"joined by semicolon and blank", u"PE1; PE2", {u"PE1", u"PE2"}, u"PE1; PE2"},
      {"single blank", u"PE1 PE2", {u"PE1", u"PE2"}, u"PE1; PE2"},
      {"run of separators", u"PE1;;  ; PE2", {u"PE1", u"PE2"}, u"PE1; PE2"},
      {"leading blanks, trailing separator",
       u"  7; CE-1-2-3-4; ",
       {u"7", u"CE-1-2-3-4"},
       u"7; CE-1-2-3-4"},
      {"one id", u"3", {u"3"}, u"3"},
      {"empty", u"", {}, u""},
      {"null", nullptr, {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
    CJobLean job(false);
    // A person is stored first, so the empty and null cases show that they clear the list.
    job.SetPersonsText(u"X");
    job.SetPersonsText(c.text);
    EXPECT_EQ(Ids(job.GetPersons()), c.ids);
    EXPECT_EQ(Text(job.GetPersonsText()), c.joined);
  }
}

// The persons are split as the string tokenizer splits at the separators, white space included.
TEST(JobLeanPersons, TheSplitIsTheTokenizersSplit) {
  const std::vector<const char16_t*> texts = {
      u"PE1; PE2", u";PE1", u" ;PE1", u"PE1;\t;PE2", u"PE1\tPE2; PE3", u"\r\nPE1 ;\n PE2\t",
      u";;", u" \t ", u"PE1;", u"a;b c;;d  e", u"\u00e9t\u00e9; x",
  };
  for (const char16_t* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
    CStringArrayLean expected;
    // The expected list comes from the tokenizer with u"; " as separators, so tabs, CR and LF must
    // split the persons the same way.
    CStringTokenizerLean(text).Split(expected, u"; ", true, true);
    CJobLean job(false);
    job.SetPersonsText(text);
    EXPECT_EQ(Ids(job.GetPersons()), Ids(expected));
  }
}

TEST(JobLeanPersons, TheSamePersonsInAnotherOrderKeepTheStoredOrder) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  job.SetPersonsText(u"PE1; PE2");
  // The same persons in another order keep the stored order and text.
  job.SetPersonsText(u"PE2; PE1");
  EXPECT_EQ(Text(job.GetPersonsText()), u"PE1; PE2");
  // A different set replaces the stored list in its new order.
  job.SetPersonsText(u"PE2; PE1; PE3");
  EXPECT_EQ(Text(job.GetPersonsText()), u"PE2; PE1; PE3");
}

TEST(JobLeanPersons, SetPersonsSharesTheArrayAndALaterChangeOfTheCallersArrayDoesNotReachIt) {
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  CStringArrayLean persons = Array({u"PE1"});
  job.SetPersons(persons);
  // Adding to the caller's array afterwards leaves the job's list at one person.
  persons.Add(CStringLean(u"PE2"), 0);
  EXPECT_EQ(Ids(job.GetPersons()), std::vector<std::u16string>{u"PE1"});
}

// ---------------------------------------------------------------------------------------------
// Category

struct CategoryStep {
  const char16_t* text;
  std::u16string category;
  std::u16string id;
  std::u16string name;
};

TEST(JobLeanCategory, TheTextSplitsAtItsFirstSpaceAndATextWithoutOneKeepsIdAndName) {
  // Text before the first space is the id and text after it the name. A text with no space changes
  // only the category text and keeps the previous id and name, and a leading space gives an empty
  // id.
  const std::vector<CategoryStep> steps = {
      {u"12 Clients", u"12 Clients", u"12", u"Clients"},
      {u"Autre", u"Autre", u"12", u"Clients"},
      {u"7 Mes clients favoris", u"7 Mes clients favoris", u"7", u"Mes clients favoris"},
      {u" Interne", u" Interne", u"", u"Interne"},
      {u"9 ", u"9 ", u"9", u""},
  };
  ParisClock clock(MakeSystemTime(2011, 6, 19, 14, 30));
  CJobLean job(false);
  // Before any category is set, id and name are null rather than empty.
  EXPECT_TRUE(job.GetCategoryId().IsNull());
  EXPECT_TRUE(job.GetCategoryName().IsNull());
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.category.begin(), step.category.end()));
    job.SetCategory(step.text);
    EXPECT_EQ(Text(job.GetCategory()), step.category);
    EXPECT_EQ(Text(job.GetCategoryId()), step.id);
    EXPECT_EQ(Text(job.GetCategoryName()), step.name);
  }
}

}  // namespace
