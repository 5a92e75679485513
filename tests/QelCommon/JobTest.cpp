/*
 * Tests the full job record: the copy buffer's round trip through an archive, the refusal of an
 * archive that is cut short, copying and assignment, and start and end times read and written as
 * local calendar times under a Paris clock with daylight saving. The fixture fixes the clock at
 * 14:30:00.500 on 19 June 2011. It also empties the shared job buffer before and after each test,
 * so a copy never leaks into another test. Helpers gather every archived field into one struct and
 * compare the fields one by one, treating a null string and an empty string as different.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "QelCommon/ArchiveLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "support/LocalFileTimes.h"
#include "wince/CrtTime.h"

namespace {

using qel::test::CountingListener;
using qel::test::LocalSeconds;
using qel::test::MakeSystemTime;
using qel::test::ParisClock;
using qel::test::Text;
using qel::test::Ticks;
using qel::test::Utc;

// Cuts each UTF-16 unit down to a char, so it only suits ASCII text such as the generated ids
// matched below.
std::string Narrow(const CStringLean& s) {
  const std::u16string text = Text(s);
  return std::string(text.begin(), text.end());
}

// Every field the archive carries, and what a paste must show of it.
struct ArchivedFields {
  CStringLean projectId, workTypeId, collaborationTypeId;
  ULONGLONG start, end;
  std::u16string persons;
  std::u16string flags;
  CStringLean title, comment;
  int spareNumber;
  bool flag1, flag2, flag3;
  int spareNumber2;
  CStringLean category;
  ULONGLONG localDay;
};

// Times are turned into tick counts so that they can be compared as plain integers.
ArchivedFields FieldsOf(const CJobLean& job) {
  return {job.GetProjectId(),      job.GetWorkTypeId(),   job.GetCollaborationTypeId(),
          Ticks(job.GetStart()),   Ticks(job.GetEnd()),   Text(job.GetPersonsText()),
          job.GetFlags(),          job.GetTitle(),        job.GetComment(),
          job.GetSpareNumber(),    job.GetFlag(0),        job.GetFlag(1),
          job.GetFlag3(),          job.GetSpareNumber2(), job.GetCategory(),
          Ticks(job.GetLocalDay())};
}

// Equal texts, and equally null or not.
void ExpectSameString(const CStringLean& actual, const CStringLean& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(Text(actual), Text(expected));
  // Needed because one case sets the comment to "" and the project id to null, and a paste must
  // keep that difference.
  EXPECT_EQ(actual.IsNull(), expected.IsNull());
}

void ExpectSameFields(const ArchivedFields& actual, const ArchivedFields& expected) {
  ExpectSameString(actual.projectId, expected.projectId, "project id");
  ExpectSameString(actual.workTypeId, expected.workTypeId, "work-type id");
  ExpectSameString(actual.collaborationTypeId, expected.collaborationTypeId,
                   "collaboration-type id");
  EXPECT_EQ(actual.start, expected.start);
  EXPECT_EQ(actual.end, expected.end);
  EXPECT_EQ(actual.persons, expected.persons);
  EXPECT_EQ(actual.flags, expected.flags);
  ExpectSameString(actual.title, expected.title, "title");
  ExpectSameString(actual.comment, expected.comment, "comment");
  EXPECT_EQ(actual.spareNumber, expected.spareNumber);
  EXPECT_EQ(actual.flag1, expected.flag1);
  EXPECT_EQ(actual.flag2, expected.flag2);
  EXPECT_EQ(actual.flag3, expected.flag3);
  EXPECT_EQ(actual.spareNumber2, expected.spareNumber2);
  ExpectSameString(actual.category, expected.category, "category");
  EXPECT_EQ(actual.localDay, expected.localDay);
}

class JobTest : public ::testing::Test {
 protected:
  // The buffer is global state reached through free functions, so it is cleared on both sides of
  // each test.
  JobTest() : clock_(MakeSystemTime(2011, 6, 19, 14, 30, 0, 500)) { qel::ClearJobBuffer(); }
  ~JobTest() override { qel::ClearJobBuffer(); }

  ParisClock clock_;
};

// ---------------------------------------------------------------------------------------------
// Copy buffer

struct RoundTripCase {
  const char* name;
  // Sets fields on the source record before it is copied to the buffer.
  std::function<void(CJob&)> fill;
};

TEST_F(JobTest, APasteCarriesEveryArchivedFieldUnderANewId) {
  const std::vector<RoundTripCase> cases = {
      {"every field set",
       [](CJob& job) {
         job.SetProjectId(CStringLean(u"12"));
         job.SetWorkTypeId(CStringLean(u"CE-1f-2e-3-4d"));
         job.SetCollaborationTypeId(CStringLean(u"CT1"));
         job.SetStart(Utc(2011, 6, 19, 7, 15, 30));
         job.SetEnd(Utc(2011, 6, 19, 9, 45));
         job.SetPersonsText(u"7; CE-a-b-c-d; PE3");
         job.SetFlags(u"1101111010101010101");
         job.SetTitle(u"Réunion « équipe »");
         job.SetComment(u"première ligne\r\ndeuxième ligne\t€");
         job.SetSpareNumber(-123456);
         job.SetSpareNumber2(0x7FFFFFFF);
         job.SetCategory(u"{4D1} Clients réguliers");
         job.SetLocalDayAsFileTime(Utc(2011, 6, 19));
       }},
      {"running, texts null and empty, nothing set",
       [](CJob& job) {
         job.ClearEnd();
         job.SetComment(u"");
         job.SetProjectId(CStringLean());
       }},
      {"flags only in their own positions",
       [](CJob& job) {
         job.SetFlag(1, true);
         job.SetFlag3(true);
         // Written this way because the literal 2147483648 does not fit in an int, so -2147483648
         // would not be an int expression.
         job.SetSpareNumber2(-2147483647 - 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case because the Advance below moves the clock; without the reset the second
    // case would paste at 14:32.
    clock_.Set(MakeSystemTime(2011, 6, 19, 14, 30, 0, 500));
    CJob source(true);
    c.fill(source);
    // Puts the source's last-modified time in 2010 so that the check below can tell the paste's
    // own stamp apart from the source's.
    source.SetLastModified(Utc(2010, 1, 1, 12, 0), false);
    CopyJobToBuffer(source);
    ASSERT_TRUE(IsJobBufferFilled());

    // Moves the clock from 14:30:00.500 to 14:31:00.500. The expected stamp is 14:31:00, without
    // the clock's 500 ms.
    clock_.Advance(60'000);
    std::unique_ptr<CJob> pasted = PasteJobFromBuffer();
    ASSERT_NE(pasted, nullptr);
    ExpectSameFields(FieldsOf(*pasted), FieldsOf(source));
    EXPECT_EQ(Text(pasted->GetCategoryId()), Text(source.GetCategoryId()));
    EXPECT_EQ(Text(pasted->GetCategoryName()), Text(source.GetCategoryName()));
    EXPECT_EQ(pasted->IsRunning(), source.IsRunning());
    // A new id and the time of the paste, not the source's.
    EXPECT_NE(Text(pasted->GetId()), Text(source.GetId()));
    EXPECT_TRUE(
        std::regex_match(Narrow(pasted->GetId()), std::regex("CE(-(0|[1-9a-f][0-9a-f]{0,7})){4}")));
    EXPECT_EQ(Ticks(pasted->GetLastModified()), Ticks(Utc(2011, 6, 19, 14, 31)));
    EXPECT_FALSE(pasted->IsModified());
    // A paste starts unchanged for reloading and is not attached to any listener.
    EXPECT_EQ(pasted->GetReloadState(), CJob::kReloadUnchanged);
    EXPECT_EQ(pasted->GetListener(), nullptr);
  }
}

// In the flags string, setting both sync flags and the changed-during-sync flag gives ones at
// positions 2, 4, 5 and 6, counting from 0. Clearing the two sync flags turns positions 4 and 5
// back to 0 and leaves positions 2 and 6.
TEST_F(JobTest, PastedSynchronisationFlagsMirrorTheirPositionsAndClearForWriting) {
  CJob source(true);
  source.SetSyncFlag(0, true);
  source.SetSyncFlag(1, true);
  source.SetChangedDuringSync(true);
  CopyJobToBuffer(source);

  std::unique_ptr<CJob> pasted = PasteJobFromBuffer();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(std::u16string(pasted->GetFlags()), u"0010111000000000000");
  EXPECT_TRUE(pasted->GetSyncFlag(0));
  EXPECT_TRUE(pasted->GetSyncFlag(1));
  EXPECT_TRUE(pasted->IsChangedDuringSync());
  // What the commands do before they write a record.
  pasted->SetSyncFlag(0, false);
  pasted->SetSyncFlag(1, false);
  EXPECT_EQ(std::u16string(pasted->GetFlags()), u"0010001000000000000");
}

// Pasting does not empty the buffer, and each paste gets a fresh id.
TEST_F(JobTest, TheBufferCanBePastedAgainAndEachPasteHasItsOwnId) {
  CJob source(true);
  source.SetTitle(u"Copie");
  CopyJobToBuffer(source);

  std::unique_ptr<CJob> first = PasteJobFromBuffer();
  std::unique_ptr<CJob> second = PasteJobFromBuffer();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(Text(first->GetId()), Text(second->GetId()));
  EXPECT_EQ(Text(first->GetTitle()), u"Copie");
  EXPECT_EQ(Text(second->GetTitle()), u"Copie");
  EXPECT_TRUE(IsJobBufferFilled());
}

// The second copy replaces the first, and the buffer holds the text as it was at copy time.
TEST_F(JobTest, AnEmptyBufferPastesNothingAndACopyReplacesWhatItHeld) {
  EXPECT_FALSE(IsJobBufferFilled());
  EXPECT_EQ(PasteJobFromBuffer(), nullptr);

  CJob first(true);
  first.SetTitle(u"premier");
  CJob second(true);
  second.SetTitle(u"second");
  CopyJobToBuffer(first);
  CopyJobToBuffer(second);
  // A change of the source after the copy does not reach the buffer.
  second.SetTitle(u"changé");

  std::unique_ptr<CJob> pasted = PasteJobFromBuffer();
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(Text(pasted->GetTitle()), u"second");
}

// Loading a prefix of the stored block fails for lengths 0, 3, half of the block and all but its
// last byte. The whole block loads and is read exactly to its end.
TEST_F(JobTest, AnArchiveThatEndsEarlyIsRefused) {
  CJob source(true);
  source.SetTitle(u"Titre");
  source.SetCategory(u"1 Catégorie");
  CArchiveLean stored;
  source.Store(stored);
  const std::vector<BYTE>& block = stored.GetBlock();

  for (std::size_t length : {std::size_t{0}, std::size_t{3}, block.size() / 2, block.size() - 1}) {
    SCOPED_TRACE(length);
    CArchiveLean loading(std::vector<BYTE>(block.begin(), block.begin() + length));
    CJob target(false);
    EXPECT_FALSE(target.Load(loading));
  }
  CArchiveLean whole(block);
  CJob target(false);
  EXPECT_TRUE(target.Load(whole));
  EXPECT_TRUE(whole.IsAtEnd());
  EXPECT_EQ(Text(target.GetTitle()), u"Titre");
}

// ---------------------------------------------------------------------------------------------
// Construction and copying

struct CopyCase {
  const char* name;
  bool makeNew;
  bool sameId;
};

// makeNew decides only the id. Both copies keep the source's 2010 last-modified time even though
// the clock moved 10 seconds, and neither copy starts modified.
TEST_F(JobTest, ACopyOfAnyRecordKeepsOrRenewsTheIdAndIsNotModified) {
  const std::vector<CopyCase> cases = {
      {"same id", false, true},
      {"new id", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJobLean source(true);
    source.SetTitle(u"Source");
    source.SetPersonsText(u"PE1; PE2");
    source.SetFlag(0, true);
    source.SetLastModified(Utc(2010, 5, 6, 7, 8, 9), false);

    clock_.Advance(10'000);
    const CJob copy(source, c.makeNew);
    EXPECT_EQ(Text(copy.GetId()) == Text(source.GetId()), c.sameId);
    EXPECT_FALSE(copy.GetId().IsNull());
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(Ticks(copy.GetLastModified()), Ticks(Utc(2010, 5, 6, 7, 8, 9)));
    ExpectSameFields(FieldsOf(copy), FieldsOf(source));
  }
}

// The copy constructor keeps the id and sync flags but not the listener, and it resets the reload
// state to unchanged.
TEST_F(JobTest, TheCopyConstructorMakesAnExactCopyWithTheSameId) {
  CJob source(true);
  source.SetTitle(u"Source");
  source.SetSyncFlag(0, true);
  source.SetReloadState(CJob::kReloadChanged);
  CountingListener listener;
  source.SetListener(&listener);

  const CJob copy(source);
  EXPECT_EQ(Text(copy.GetId()), Text(source.GetId()));
  EXPECT_EQ(std::u16string(copy.GetFlags()), std::u16string(source.GetFlags()));
  EXPECT_TRUE(copy.GetSyncFlag(0));
  EXPECT_EQ(Ticks(copy.GetLastModified()), Ticks(source.GetLastModified()));
  EXPECT_FALSE(copy.IsModified());
  EXPECT_EQ(copy.GetListener(), nullptr);
  EXPECT_EQ(copy.GetReloadState(), CJob::kReloadUnchanged);
}

// Assignment copies the id and the last-modified time, marks the target modified and notifies the
// target's own listener. Self-assignment makes no further call.
TEST_F(JobTest, AssignmentTakesTheValuesAndTellsTheTargetsListener) {
  CJob source(true);
  source.SetTitle(u"Source");
  source.SetLastModified(Utc(2010, 5, 6, 7, 8, 9), false);
  CJob target(true);
  target.SetModified(false);
  CountingListener listener;
  target.SetListener(&listener);

  target = source;
  EXPECT_EQ(Text(target.GetId()), Text(source.GetId()));
  EXPECT_EQ(Text(target.GetTitle()), u"Source");
  EXPECT_TRUE(target.IsModified());
  EXPECT_EQ(Ticks(target.GetLastModified()), Ticks(Utc(2010, 5, 6, 7, 8, 9)));
  EXPECT_GT(listener.calls, 0);

  const int calls = listener.calls;
  target = target;
  EXPECT_EQ(listener.calls, calls);
}

// ---------------------------------------------------------------------------------------------
// Times as local calendar times

TEST_F(JobTest, StartAndEndTimesAreLocalCalendarTimes) {
  CJob job(false);
  CountingListener listener;
  job.SetListener(&listener);
  clock_.Advance(1000);

  job.SetStartTime(LocalSeconds(2011, 6, 19, 9, 15));
  job.SetEndTime(LocalSeconds(2011, 6, 19, 10, 45, 30));
  // Paris in summer: two hours ahead of UTC.
  EXPECT_EQ(Ticks(job.GetStart()), Ticks(Utc(2011, 6, 19, 7, 15)));
  EXPECT_EQ(Ticks(job.GetEnd()), Ticks(Utc(2011, 6, 19, 8, 45, 30)));
  EXPECT_EQ(job.GetStartTime(), LocalSeconds(2011, 6, 19, 9, 15));
  EXPECT_EQ(job.GetEndTime(), LocalSeconds(2011, 6, 19, 10, 45, 30));
  EXPECT_EQ(job.GetDuration(), 5430);
  EXPECT_TRUE(job.IsModified());
  EXPECT_EQ(listener.calls, 2);

  job.SetStartTime(LocalSeconds(2011, 6, 19, 9, 15));
  EXPECT_EQ(listener.calls, 2);

  job.SetEndTime(0);
  EXPECT_TRUE(job.IsRunning());
  EXPECT_EQ(job.GetEndTime(), 0);
  EXPECT_FALSE(job.EndsOnNextDay());
  EXPECT_EQ(listener.calls, 3);
}

// The clock is in winter while the start is a summer date. Converting to local time and back with
// the same bias returns the same instant, so the record stays unmodified.
TEST_F(JobTest, TimesOfASummerDateReadInWinterGoBackUnchanged) {
  clock_.Set(MakeSystemTime(2011, 1, 10, 12, 0));
  CJob job(false);
  job.SetStart(Utc(2011, 6, 19, 7, 15));
  job.SetModified(false);
  // Read with the bias in effect now and written back the same way: the start stays.
  job.SetStartTime(job.GetStartTime());
  EXPECT_EQ(Ticks(job.GetStart()), Ticks(Utc(2011, 6, 19, 7, 15)));
  EXPECT_FALSE(job.IsModified());
}

struct NextDayCase {
  const char* name;
  __time64_t start;
  __time64_t end;
  bool nextDay;
};

// Only the day right after the start counts: two days later gives false. The cases over the
// 25-hour day of 30 October and the 23-hour day of 27 March show that whole calendar days are
// compared, not a 24-hour span.
TEST_F(JobTest, EndsOnNextDayComparesCalendarDays) {
  const std::vector<NextDayCase> cases = {
      {"23:00 to 01:00", LocalSeconds(2011, 6, 19, 23, 0), LocalSeconds(2011, 6, 20, 1, 0), true},
      {"00:10 to 23:50", LocalSeconds(2011, 6, 19, 0, 10), LocalSeconds(2011, 6, 19, 23, 50), false},
      {"two days later", LocalSeconds(2011, 6, 19, 23, 0), LocalSeconds(2011, 6, 21, 1, 0), false},
      {"over the 25-hour day", LocalSeconds(2011, 10, 30, 0, 30), LocalSeconds(2011, 10, 31, 0, 10), true},
      {"over the 23-hour day", LocalSeconds(2011, 3, 26, 23, 30), LocalSeconds(2011, 3, 27, 23, 50), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.Set(MakeSystemTime(2011, 11, 2, 12, 0));  // winter: the bias in effect now is +1
    CJob job(false);
    job.SetStartTime(c.start);
    job.SetEndTime(c.end);
    EXPECT_EQ(job.EndsOnNextDay(), c.nextDay);
  }
}

}  // namespace
