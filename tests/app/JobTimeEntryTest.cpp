// The times page's rules without a window: typed starts and ends read into the activity (the
// 12-hour shift, the neighbours' limits, running again, "Nouveau jour"), untouched fields that
// keep their times in every time format, nothing written on an error, the enabling of "Nouveau
// jour", the spin step of the field under the caret, and the round trip of times whose
// daylight-saving bias differs from today's.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "app/dialogs/JobTimeEntry.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace {

using qel::test::LocalClock;
using qel::test::LocalDay;
using qel::test::LocalTime;
using qel::test::MakeSystemTime;

// Each test hands one of these flag sets to CJobTimeEntry's constructor as its time format; the
// two twelve-hour sets differ only in the marker flag, and both use a two-digit hour.
constexpr DWORD k24Hour = kTimeDefaultFlags;                                 // "HH:mm"
constexpr DWORD k12HourMarker = kTime12HourMarker | kTimeTwoDigitHour;       // "hh:mm tt"
constexpr DWORD k12HourNoMarker = kTime12HourNoMarker | kTimeTwoDigitHour;  // "hh:mm"
constexpr FILETIME kRunning{};

std::string Narrow(const CStringLean& text) {
  // A null buffer is read as an empty text, so a field the entry leaves empty compares equal to ""
  // in the expectations rather than being decoded from a null pointer.
  return QString::fromUtf16(text.GetBuffer() != nullptr ? text.GetBuffer() : u"").toStdString();
}

// "MM-DD HH:MM" of a stored time, "running" for 0.
std::string Clock(const FILETIME& utc) {
  // Only the first 11 characters are compared: the date, a blank and the clock to the minute. The
  // cases need not spell out anything LocalClock adds after them, and a running activity is
  // compared whole.
  const std::string text = LocalClock(utc);
  return text == "running" ? text : text.substr(0, 11);
}

// The fields as the page starts them, with these texts typed over the start and the end (null:
// that field is not touched).
CJobTimeEntry::Fields TypedFields(const CJobTimeEntry& entry, const char16_t* start, const char16_t* end) {
  // The three flags are, in order, startEdited, endEdited and newDay, as the other tests' brace
  // lists show. A null text keeps the page's initial text and an edited flag of false, the way the
  // page reports a field the user never touched.
  CJobTimeEntry::Fields fields{entry.GetInitialStartText(), entry.GetInitialEndText(), false, false, false};
  if (start != nullptr) {
    fields.startText = CStringLean(start);
    fields.startEdited = true;
  }
  if (end != nullptr) {
    fields.endText = CStringLean(end);
    fields.endEdited = true;
  }
  return fields;
}

// A day of activities as the document lists them, and the copy of one that the sheet edits.
class Day {
 public:
  // Each pair becomes an activity on the given day. The modified flag is cleared after the setters
  // so that a test's IsModified check sees only what Apply changed, not the setup.
  Day(FILETIME localDay, const std::vector<std::pair<FILETIME, FILETIME>>& times) {
    for (const auto& [start, end] : times) {
      auto job = std::make_unique<CJob>(true);
      job->SetLocalDayAsFileTime(localDay);
      job->SetStart(start);
      job->SetEnd(end);
      job->SetModified(false);
      m_list.AddJob(job.get());
      m_jobs.push_back(std::move(job));
    }
  }

  // A copy of the activity at the index, not modified, as the day view hands it to the sheet.
  CJob& Edit(int index) {
    // Each call replaces the previous copy, so a reference returned by an earlier call no longer
    // refers to a live object. Every test therefore takes one copy per day and uses it at once.
    m_copy = std::make_unique<CJob>(*m_list.GetAt(index), false);
    return *m_copy;
  }
  const CJobListLean& List() const { return m_list; }

 private:
  std::vector<std::unique_ptr<CJob>> m_jobs;  // outlives the list, which never deletes them
  // Because it is declared after m_jobs, the list is destroyed before the activities its entries
  // point to.
  CJobListLean m_list{false, 100};
  std::unique_ptr<CJob> m_copy;
};

class JobTimeEntryTest : public ::testing::Test {
 protected:
  // Minutes default to 0, so At(20) is 20:00 and At(21, 30) is 21:30, local time on the day the
  // fixture clock stands at.
  static FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

  // Every test starts in Paris with the clock at 09:00 on 12 March 2024, as MakeSystemTime builds
  // it. Tests that need another day or zone set the clock or open another zone on top of these.
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
};

// --- Reading typed times ---

struct TypedCase {
  const char* what;
  DWORD flags;
  int index;  // of the edited activity in the day 18:00-20:00, 20:00-21:30
  const char16_t* start;  // null: the start field is not touched
  const char16_t* end;    // null: the end field is not touched
  // This is 0 when Apply accepts the fields, and otherwise the code of the refused field,
  // kStartInvalid or kEndInvalid. A start after the unchanged end is reported on the end, not on
  // the start.
  UINT error;
  // These are the expected times in Clock form after Apply, with "running" for a cleared end. On
  // an error they equal the stored times.
  std::string startAfter;
  std::string endAfter;
};

// Traced on the second activity (20:00-21:30) after 18:00-20:00. On a twelve-hour clock "09:00"
// would fall before the previous end, so it becomes 21:00; that is still before 21:30, so it is
// accepted. "09:00a" keeps 09:00, which is before the previous start at 18:00, so it is refused.
// On a 24-hour clock "1900" lies inside 18:00-20:00 and is accepted, which shows that only the
// previous start bounds a new start.
TEST_F(JobTimeEntryTest, TypedTimesAreReadIntoTheActivityOrRefusedWithoutAChange) {
  const std::vector<TypedCase> cases = {
      {"12-hour clock: a morning hour before the previous end is the evening", k12HourMarker, 1, u"09:00", nullptr, 0,
       "03-12 21:00", "03-12 21:30"},
      {"12-hour clock without the marker shifts the same way", k12HourNoMarker, 1, u"9", nullptr, 0, "03-12 21:00",
       "03-12 21:30"},
      {"the morning marker keeps the morning, before the previous start", k12HourMarker, 1, u"09:00a", nullptr,
       CJobTimeEntry::kStartInvalid, "03-12 20:00", "03-12 21:30"},
      {"24-hour clock: before the previous start", k24Hour, 1, u"09:00", nullptr, CJobTimeEntry::kStartInvalid,
       "03-12 20:00", "03-12 21:30"},
      {"a start inside the previous activity is accepted", k24Hour, 1, u"1900", nullptr, 0, "03-12 19:00",
       "03-12 21:30"},
      {"an empty start", k24Hour, 1, u"  ", nullptr, CJobTimeEntry::kStartInvalid, "03-12 20:00", "03-12 21:30"},
      {"an hour out of range", k24Hour, 1, u"25:00", nullptr, CJobTimeEntry::kStartInvalid, "03-12 20:00",
       "03-12 21:30"},
      {"a start after the unchanged end", k24Hour, 1, u"22:00", nullptr, CJobTimeEntry::kEndInvalid, "03-12 20:00",
       "03-12 21:30"},
      {"an end before the new start keeps the start", k24Hour, 1, u"20:30", u"20:15", CJobTimeEntry::kEndInvalid,
       "03-12 20:00", "03-12 21:30"},
      {"12-hour clock: an end typed in the morning is the evening", k12HourMarker, 1, nullptr, u"10", 0, "03-12 20:00",
       "03-12 22:00"},
      {"emptying the end of the last activity makes it run", k24Hour, 1, nullptr, u"", 0, "03-12 20:00", "running"},
      {"emptying the end of another activity", k24Hour, 0, nullptr, u" ", CJobTimeEntry::kEndInvalid, "03-12 18:00",
       "03-12 20:00"},
      {"start and end together", k24Hour, 0, u"17", u"1945", 0, "03-12 17:00", "03-12 19:45"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh day per case keeps a change or a refusal in one case out of the next.
    Day day(LocalDay(2024, 3, 12), {{At(18), At(20)}, {At(20), At(21, 30)}});
    CJob& job = day.Edit(c.index);
    // The entry edits the copy and reads the neighbours from the day's list, using the copy's
    // index in that list.
    CJobTimeEntry entry(&job, &day.List(), c.index, c.flags);
    EXPECT_EQ(entry.Apply(TypedFields(entry, c.start, c.end)), c.error);
    EXPECT_EQ(Clock(job.GetStart()), c.startAfter);
    EXPECT_EQ(Clock(job.GetEnd()), c.endAfter);
    // The modified flag is checked only on a refusal; for an accepted case the stored times are
    // checked instead.
    if (c.error != 0) {
      EXPECT_FALSE(job.IsModified()) << "an error leaves the activity as it was";
    }
  }
}

// The time codes of a 12-hour clock the time format dialog gives, with and without the marker.
constexpr DWORD kTwelveHourCodes[] = {16, 20, 32, 36, 80, 84, 96, 100};

struct HalfDayCase {
  const char* what;
  std::vector<std::pair<FILETIME, FILETIME>> day;  // the last activity is edited
  const char16_t* start;                           // null: not touched
  const char16_t* end;                             // null: not touched
  std::string startAfter;
  std::string endAfter;
};

// On a twelve-hour clock an hour typed without a or p has two readings, h and h + 12, and the
// cases show which one Apply keeps. With no earlier activity, "12:30" stays noon. After an
// activity ending at 21:00, "12:30" falls past midnight on 13 March, and an end of "01:00" follows
// it there. "5:30h" as the end of a 09:00 start becomes 17:30. An hour above 12, such as "17h",
// has only one reading.
TEST_F(JobTimeEntryTest, OnATwelveHourClockATimeWithoutAOrPNamesItsHourFirstAndTheOneTwelveHoursLater) {
  const std::vector<HalfDayCase> cases = {
      {"12:30 as the start of the day's first activity is noon", {{At(9), At(14)}}, u"12:30", nullptr, "03-12 12:30",
       "03-12 14:00"},
      {"and typed without the separator", {{At(9), At(14)}}, u"1230", nullptr, "03-12 12:30", "03-12 14:00"},
      {"12:30 after an evening activity is half past midnight", {{At(18), At(20)}, {At(20), At(21)}}, u"12:30",
       u"01:00", "03-13 00:30", "03-13 01:00"},
      {"9h after an evening activity is 21:00, as 9 is", {{At(18), At(20)}, {At(20), At(21, 30)}}, u"9h", nullptr,
       "03-12 21:00", "03-12 21:30"},
      {"9 h with a blank", {{At(18), At(20)}, {At(20), At(21, 30)}}, u"9 h", nullptr, "03-12 21:00", "03-12 21:30"},
      {"5:30h as the end of a 09:00 start is 17:30", {{At(9), At(10)}}, nullptr, u"5:30h", "03-12 09:00",
       "03-12 17:30"},
      {"17h is read as it stands", {{At(9), At(10)}}, nullptr, u"17h", "03-12 09:00", "03-12 17:00"},
  };
  // Each case runs under each of the eight twelve-hour codes, so the reading must not depend on
  // how the dialog spelled the format.
  for (const DWORD flags : kTwelveHourCodes) {
    for (const HalfDayCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", time code " + std::to_string(flags));
      Day day(LocalDay(2024, 3, 12), c.day);
      // The last activity of each day is the one edited, so only an earlier neighbour bounds its
      // start.
      const int index = static_cast<int>(c.day.size()) - 1;
      CJob& job = day.Edit(index);
      CJobTimeEntry entry(&job, &day.List(), index, flags);
      // Every combination of case and code must be accepted.
      EXPECT_EQ(entry.Apply(TypedFields(entry, c.start, c.end)), 0u);
      EXPECT_EQ(Clock(job.GetStart()), c.startAfter);
      EXPECT_EQ(Clock(job.GetEnd()), c.endAfter);
    }
  }
  // The marker names one half of the day, and a 24-hour clock reads the hour as it stands.
  const std::vector<std::pair<DWORD, const char16_t*>> oneReading = {
      {k12HourMarker, u"9a"}, {k12HourNoMarker, u"9 am"}, {k24Hour, u"9h"}, {k24Hour, u"9"}};
  // With only one reading, 9 o'clock lies before the previous start at 18:00. Each of these is
  // therefore refused as kStartInvalid instead of being moved into the evening.
  for (const auto& [flags, typed] : oneReading) {
    SCOPED_TRACE(QString::fromUtf16(typed).toStdString() + ", time code " + std::to_string(flags));
    Day day(LocalDay(2024, 3, 12), {{At(18), At(20)}, {At(20), At(21, 30)}});
    CJob& job = day.Edit(1);
    CJobTimeEntry entry(&job, &day.List(), 1, flags);
    // Only the start is edited; the end keeps its initial text and an edited flag of false.
    EXPECT_EQ(entry.Apply({CStringLean(typed), entry.GetInitialEndText(), true, false, false}),
              CJobTimeEntry::kStartInvalid);
  }
  // On a 24-hour clock, "1230" without a separator is read directly as 12:30, on a day with no
  // earlier activity to bound it.
  Day day(LocalDay(2024, 3, 12), {{At(9), At(14)}});
  CJob& job = day.Edit(0);
  CJobTimeEntry entry(&job, &day.List(), 0, k24Hour);
  EXPECT_EQ(entry.Apply({CStringLean(u"1230"), entry.GetInitialEndText(), true, false, false}), 0u);
  EXPECT_EQ(Clock(job.GetStart()), "03-12 12:30");
}

// The edited flags are set while the texts equal the initial ones. In every format, kTimeStandard
// included, Apply must then leave both times at 14:00 and 17:45 and leave the modified flag unset.
TEST_F(JobTimeEntryTest, FieldsShownAgainUnchangedKeepTheirTimesInEveryTimeFormat) {
  for (const DWORD flags : {k24Hour, k12HourMarker, k12HourNoMarker, DWORD{kTimeStandard}}) {
    SCOPED_TRACE(flags);
    Day day(LocalDay(2024, 3, 12), {{At(13), At(14)}, {At(14), At(17, 45)}});
    CJob& job = day.Edit(1);
    CJobTimeEntry entry(&job, &day.List(), 1, flags);
    // The user changed the texts and put them back, and ticked "Nouveau jour" twice.
    EXPECT_EQ(entry.Apply({entry.GetInitialStartText(), entry.GetInitialEndText(), true, true, false}), 0u);
    EXPECT_EQ(Clock(job.GetStart()), "03-12 14:00");
    EXPECT_EQ(Clock(job.GetEnd()), "03-12 17:45");
    // A modified flag here would mark the activity as changed although the user put everything
    // back.
    EXPECT_FALSE(job.IsModified());
  }
}

TEST_F(JobTimeEntryTest, NewDayPutsTheEndOnTheNextCalendarDayAcrossTheYear) {
  // The clock moves to New Year's Eve so that the activity is today's. 23:00-23:30 ends on the
  // same day, so the box starts unticked.
  clock_.Set(MakeSystemTime(2023, 12, 31, 20));
  Day day(LocalDay(2023, 12, 31), {{LocalTime(2023, 12, 31, 23), LocalTime(2023, 12, 31, 23, 30)}});
  CJob& job = day.Edit(0);
  CJobTimeEntry entry(&job, &day.List(), 0, k24Hour);
  EXPECT_FALSE(entry.IsInitiallyNextDay());
  // The end "01:30" with newDay set lands on 1 January 2024, so the day, the month and the year
  // all roll over.
  EXPECT_EQ(entry.Apply({entry.GetInitialStartText(), CStringLean(u"01:30"), false, true, true}), 0u);
  SYSTEMTIME end{};
  // The fields are compared after the stored time is converted back to the local time the page
  // shows.
  ASSERT_TRUE(GetShownLocalTime(job.GetEnd(), end));
  EXPECT_EQ(end.wYear, 2024);
  EXPECT_EQ(end.wMonth, 1);
  EXPECT_EQ(end.wDay, 1);
  EXPECT_EQ(end.wHour, 1);
  EXPECT_EQ(end.wMinute, 30);
}

// What the user does on the page of an activity that another program stored with a time no date
// holds, and the times after OK.
struct BeyondAnyDateCase {
  const char* what;
  FILETIME start;
  FILETIME end;
  std::function<void(CJobTimeEntry&, CJobTimeEntry::Fields&)> steps;
  std::string startAfter;
  std::string endAfter;
};

TEST_F(JobTimeEntryTest, ATimeBeyondAnyDateShowsNoTextAndStaysUntilATimeIsTyped) {
  // FILETIME lists its low half first. kHighHalfOnly therefore has only the upper 32 bits set and
  // kMinusOne has all 64 set; both are stored times that no date holds.
  constexpr FILETIME kMinusOne{0xFFFFFFFF, 0xFFFFFFFF};
  constexpr FILETIME kHighHalfOnly{0, 0xFFFFFFFF};
  using Field = CJobTimeEntry::Field;
  // This is a press with the caret at 0, in the hour field; -1 is up and 1 is down, as in the
  // repeated-hour cases. The field is marked edited and takes the spun text, as a press on the
  // page would do.
  const auto spin = [](Field field, int delta) {
    return [field, delta](CJobTimeEntry& entry, CJobTimeEntry::Fields& fields) {
      (field == Field::kStart ? fields.startEdited : fields.endEdited) = true;
      (field == Field::kStart ? fields.startText : fields.endText) = entry.Spin(field, fields, 0, 0, delta).text;
    };
  };
  const auto typeStart = [](const char16_t* text) {
    return [text](CJobTimeEntry&, CJobTimeEntry::Fields& fields) {
      fields.startText = CStringLean(text);
      fields.startEdited = true;
    };
  };
  const auto typeEnd = [](const char16_t* text) {
    return [text](CJobTimeEntry&, CJobTimeEntry::Fields& fields) {
      fields.endText = CStringLean(text);
      fields.endEdited = true;
    };
  };
  // Ticking the box also marks the end as edited, because the box acts on the end.
  const auto tickNewDay = [](CJobTimeEntry&, CJobTimeEntry::Fields& fields) {
    fields.newDay = true;
    fields.endEdited = true;
  };
  // In an expectation, "kept" means the stored ticks must come back unchanged rather than matching
  // a clock text.
  const std::string kept = "kept";
  const std::vector<BeyondAnyDateCase> cases = {
      {"an end of 0xFFFFFFFF00000000, untouched", At(9), kHighHalfOnly, nullptr, "03-12 09:00", kept},
      {"the end spun up", At(9), kHighHalfOnly, spin(Field::kEnd, -1), "03-12 09:00", kept},
      {"the end spun down", At(9), kHighHalfOnly, spin(Field::kEnd, 1), "03-12 09:00", kept},
      {"\"Nouveau jour\" ticked", At(9), kHighHalfOnly, tickNewDay, "03-12 09:00", kept},
      {"the end typed", At(9), kHighHalfOnly, typeEnd(u"1030"), "03-12 09:00", "03-12 10:30"},
      {"a start and an end of -1, untouched", kMinusOne, kMinusOne, nullptr, kept, kept},
      {"the start spun", kMinusOne, kMinusOne, spin(Field::kStart, -1), kept, kept},
      {"the start typed, on the activity's day", kMinusOne, kMinusOne, typeStart(u"0815"), "03-12 08:15", kept},
  };
  for (const BeyondAnyDateCase& c : cases) {
    SCOPED_TRACE(c.what);
    Day day(LocalDay(2024, 3, 12), {{c.start, c.end}});
    CJob& job = day.Edit(0);
    CJobTimeEntry entry(&job, &day.List(), 0, k24Hour);
    // A time kept this way is one the page shows as an empty field.
    if (c.startAfter == kept) {
      EXPECT_EQ(Narrow(entry.GetInitialStartText()), "");
    }
    if (c.endAfter == kept) {
      EXPECT_EQ(Narrow(entry.GetInitialEndText()), "");
    }
    // The fields start as the page fills them. The steps, when given, act on them as the user
    // would.
    CJobTimeEntry::Fields fields{entry.GetInitialStartText(), entry.GetInitialEndText(), false, false, false};
    if (c.steps) {
      c.steps(entry, fields);
    }
    // Apply must accept every case. Spinning an empty field or ticking the box alone leaves the
    // stored value in place; only a typed time replaces it, and a typed start lands on the
    // activity's own day.
    EXPECT_EQ(entry.Apply(fields), 0u);
    const auto after = [&kept](const FILETIME& now, const FILETIME& stored, const std::string& expected) {
      // A kept value is compared as raw ticks, and a typed one by its clock text.
      return expected == kept ? qel::FileTimeToTicks(now) == qel::FileTimeToTicks(stored) : Clock(now) == expected;
    };
    EXPECT_TRUE(after(job.GetStart(), c.start, c.startAfter)) << Clock(job.GetStart());
    EXPECT_TRUE(after(job.GetEnd(), c.end, c.endAfter)) << Clock(job.GetEnd());
  }
}

// --- "Nouveau jour" ---

struct NewDayCase {
  const char* what;
  std::vector<std::pair<FILETIME, FILETIME>> times;
  int index;
  const char16_t* endText;
  bool enabled;
};

// An unticked box is enabled only in two cases: for the day's last activity with a valid end, or
// for an earlier activity whose next activity ends on the following day (23:00 to 00:30 on 13
// March). An empty end or an unreadable one such as "99" disables it.
TEST_F(JobTimeEntryTest, NewDayMayBeTickedForTheLastActivityOfADayOrBeforeOneEndingTomorrow) {
  const FILETIME tomorrow = LocalTime(2024, 3, 13, 0, 30);
  const std::vector<NewDayCase> cases = {
      {"the last activity with an end", {{At(8), At(9)}, {At(9), At(10)}}, 1, u"10:00", true},
      {"the last activity with an empty end", {{At(8), At(9)}, {At(9), At(10)}}, 1, u"", false},
      {"the last activity with an invalid end", {{At(8), At(9)}, {At(9), At(10)}}, 1, u"99", false},
      {"an activity before the last", {{At(8), At(9)}, {At(9), At(10)}}, 0, u"09:00", false},
      {"an activity before one that ends tomorrow", {{At(8), At(9)}, {At(23), tomorrow}}, 0, u"09:00", true},
  };
  for (const NewDayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Day day(LocalDay(2024, 3, 12), c.times);
    CJobTimeEntry entry(&day.Edit(c.index), &day.List(), c.index, k24Hour);
    EXPECT_EQ(entry.IsNewDayCheckEnabled(false, CStringLean(c.endText)), c.enabled);
    // Once ticked, the box stays enabled whatever the end text is.
    EXPECT_TRUE(entry.IsNewDayCheckEnabled(true, CStringLean(c.endText))) << "a ticked box stays enabled";
  }
  Day none(LocalDay(2024, 3, 12), {{At(8), At(9)}});
  // Without a list the entry sees no neighbours and keeps the box disabled.
  EXPECT_FALSE(CJobTimeEntry(&none.Edit(0), nullptr, 0, k24Hour).IsNewDayCheckEnabled(false, CStringLean(u"09:00")));
}

TEST_F(JobTimeEntryTest, NewDayComparesLocalDatesNearMidnightInEveryZone) {
  // Auckland is 13 hours ahead: the day's first activity at 00:30 local lies on the previous UTC
  // date, the last one at 14:00 local on this one; by local dates both are 12 March.
  qel::test::ScopedTestTimeZone auckland("Pacific/Auckland");
  // LocalTime follows the zone opened just above, so these are Auckland times.
  const auto at = [](WORD hour, WORD minute) { return LocalTime(2024, 3, 12, hour, minute); };
  Day day(LocalDay(2024, 3, 12), {{at(0, 30), at(1, 0)}, {at(14, 0), at(23, 30)}});
  CJobTimeEntry entry(&day.Edit(1), &day.List(), 1, k24Hour);
  // The box is enabled because both activities share the local date of 12 March, although their
  // UTC dates differ.
  EXPECT_TRUE(entry.IsNewDayCheckEnabled(false, CStringLean(u"01:00")));

  // An activity from 23:00 to 00:30 the next day shows the box ticked.
  Day late(LocalDay(2024, 3, 12), {{at(23, 0), LocalTime(2024, 3, 13, 0, 30)}});
  // The box starts ticked because the end falls on 13 March while the activity's day is 12 March.
  EXPECT_TRUE(CJobTimeEntry(&late.Edit(0), &late.List(), 0, k24Hour).IsInitiallyNextDay());
}

// --- Spin buttons ---

// A press of the start field's spin button with that text in the field.
CJobTimeEntry::SpinResult SpinStart(CJobTimeEntry& entry, const char16_t* text, int selectionStart, int selectionEnd,
                                    int delta) {
  // Only the start is edited. The end keeps the page's text, so Spin receives a complete set of
  // fields as the page would pass it.
  const CJobTimeEntry::Fields fields{CStringLean(text), entry.GetInitialEndText(), true, false, false};
  return entry.Spin(CJobTimeEntry::Field::kStart, fields, selectionStart, selectionEnd, delta);
}

struct SpinCase {
  const char* what;
  const char16_t* text;
  int selectionStart;
  int selectionEnd;
  int delta;
  std::string after;
  int startAfter;
  int endAfter;
};

// A delta of -1 steps up and 1 steps down. The step wraps within its own field: 23 up gives 00,
// and 10:59 up gives 10:00 with the hour left at 10. A text that is not in display form is only
// reformatted, not stepped: "930" becomes "09:30" and "abc" becomes "00:00".
TEST_F(JobTimeEntryTest, TheSpinStepsTheFieldUnderTheCaretAndWrapsWithoutCarry) {
  const std::vector<SpinCase> cases = {
      {"up on the hour of 23:15", u"23:15", 1, 1, -1, "00:15", 1, 1},
      {"down on the hour of 00:15", u"00:15", 0, 0, 1, "23:15", 0, 0},
      {"down on the minutes of 10:00", u"10:00", 4, 4, 1, "10:59", 4, 4},
      {"up on the minutes of 10:59", u"10:59", 5, 5, -1, "10:00", 5, 5},
      {"the caret at the end of the hour steps the hour", u"10:00", 2, 2, -1, "11:00", 2, 2},
      {"a hand-typed entry is only tidied", u"930", 3, 3, -1, "09:30", 3, 3},
      {"an invalid entry is tidied to what was read", u"abc", 0, 0, -1, "00:00", 0, 0},
  };
  // One entry serves every case; each press builds its fields afresh from the case's text, so no
  // case feeds the next.
  Day day(LocalDay(2024, 3, 12), {{At(8), At(9)}});
  CJobTimeEntry entry(&day.Edit(0), &day.List(), 0, k24Hour);
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CJobTimeEntry::SpinResult result = SpinStart(entry, c.text, c.selectionStart, c.selectionEnd, c.delta);
    // Every case here keeps the selection it had, including the tidied "930" with its caret at 3.
    EXPECT_EQ(Narrow(result.text), c.after);
    EXPECT_EQ(result.selectionStart, c.startAfter);
    EXPECT_EQ(result.selectionEnd, c.endAfter);
  }
}

TEST_F(JobTimeEntryTest, TheSelectionFollowsATextThatChangesLength) {
  Day day(LocalDay(2024, 3, 12), {{At(8), At(9)}});
  CJobTimeEntry entry(&day.Edit(0), &day.List(), 0, kTime24Hour);  // "H:mm": one or two hour digits
  // The caret at 4 is in the minutes, so 30 steps to 31 and the text keeps its length of 4.
  CJobTimeEntry::SpinResult result = SpinStart(entry, u"9:30", 4, 4, -1);
  EXPECT_EQ(Narrow(result.text), "9:31");
  // The caret at 0 steps the hour from 9 to 10. The text grows by one character, and the collapsed
  // caret moves from 0 to 1.
  result = SpinStart(entry, u"9:30", 0, 0, -1);
  EXPECT_EQ(Narrow(result.text), "10:30");
  EXPECT_EQ(result.selectionStart, 1) << "a collapsed selection moves whole";
  EXPECT_EQ(result.selectionEnd, 1);
  // A selection over the whole text, 0 to 4, becomes 0 to 5: its start stays and its end follows
  // the longer text.
  result = SpinStart(entry, u"9:30", 0, 4, -1);
  EXPECT_EQ(Narrow(result.text), "10:30");
  EXPECT_EQ(result.selectionStart, 0) << "only the later end moves";
  EXPECT_EQ(result.selectionEnd, 5);
}

TEST_F(JobTimeEntryTest, TheCaretFieldFollowsTheTimeSeparator) {
  // Each pair is a caret position and the field index it should give. A caret just before a
  // separator still belongs to the field on its left, and one just after it belongs to the next
  // field, so 2 gives 0 and 3 gives 1.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {8, 2}};
  for (const auto& [caret, field] : cases) {
    EXPECT_EQ(CJobTimeEntry::GetCaretField(CStringLean(u"10:20:30"), caret), field) << caret;
  }
  // With no separator the whole text is field 0, even with the caret at its end.
  EXPECT_EQ(CJobTimeEntry::GetCaretField(CStringLean(u"10"), 2), 0);
}

// --- Daylight saving ---

// A UTC moment, for the times of the repeated hour that a local time does not name alone.
FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  // Taken this way, UTC 00:20 and 01:20 on 27 October name the two passes of 02:20 Paris time.
  return qel::test::MakeFileTime(MakeSystemTime(year, month, day, hour, minute));
}

struct RepeatedHourCase {
  const char* what;
  FILETIME start;  // UTC
  FILETIME end;
  CJobTimeEntry::Field field;
  int caret;  // 0: the hour, 4: the minute
  int firstDelta;  // -1 up, 1 down; the second press is the opposite
};

// Traced on the first case: a start at UTC 00:20 shows 02:20 in the first pass. After a press up
// and a press down the text reads "02:20" again, and Apply must store UTC 00:20, not the 01:20 of
// the second pass. In the minute cases the minute wraps without carry, so 02:00 down gives 02:59
// and then up gives 02:00.
TEST_F(JobTimeEntryTest, APressAndTheOppositePressGiveBackTheStoredMomentInTheRepeatedHour) {
  // On 27 October 2024 Paris goes from 03:00 summer time back to 02:00: 02:00 to 02:59 come
  // twice, first at +2 (UTC 00:00-00:59), then at +1 (UTC 01:00-01:59).
  clock_.Set(MakeSystemTime(2024, 10, 27, 9));
  const auto utc = [](WORD day, WORD hour, WORD minute) { return Utc(2024, 10, day, hour, minute); };
  using Field = CJobTimeEntry::Field;
  const std::vector<RepeatedHourCase> cases = {
      {"the start's hour, first pass, up then down", utc(27, 0, 20), utc(27, 3, 0), Field::kStart, 0, -1},
      {"the start's hour, first pass, down then up", utc(27, 0, 20), utc(27, 3, 0), Field::kStart, 0, 1},
      {"the start's hour, second pass, down then up", utc(27, 1, 20), utc(27, 3, 0), Field::kStart, 0, 1},
      {"the start's hour, second pass, up then down", utc(27, 1, 20), utc(27, 3, 0), Field::kStart, 0, -1},
      {"the end's hour, second pass, down then up", utc(26, 23, 30), utc(27, 1, 50), Field::kEnd, 0, 1},
      {"the end's hour, second pass, up then down", utc(26, 23, 30), utc(27, 1, 50), Field::kEnd, 0, -1},
      {"the end's hour after a start in the second pass", utc(27, 1, 20), utc(27, 1, 50), Field::kEnd, 0, 1},
      {"the end's hour, first pass, up then down", utc(26, 23, 30), utc(27, 0, 50), Field::kEnd, 0, -1},
      {"the start's minute, first pass, down to 02:59 then up", utc(27, 0, 0), utc(27, 3, 0), Field::kStart, 4, 1},
      {"the start's minute, second pass, up then down", utc(27, 1, 59), utc(27, 3, 0), Field::kStart, 4, -1},
      {"the end's minute, second pass, down then up", utc(26, 23, 30), utc(27, 1, 0), Field::kEnd, 4, 1},
  };
  for (const RepeatedHourCase& c : cases) {
    SCOPED_TRACE(c.what);
    Day day(LocalDay(2024, 10, 27), {{c.start, c.end}});
    CJob& job = day.Edit(0);
    CJobTimeEntry entry(&job, &day.List(), 0, k24Hour);
    CJobTimeEntry::Fields fields{entry.GetInitialStartText(), entry.GetInitialEndText(), false, false, false};
    // The reference binds to the field inside fields, so each spun text is what the next press and
    // Apply see.
    CStringLean& text = c.field == Field::kStart ? fields.startText : fields.endText;
    (c.field == Field::kStart ? fields.startEdited : fields.endEdited) = true;
    const CStringLean before = text;
    // The second press is the opposite of the first, so the text must end where it began.
    for (const int delta : {c.firstDelta, -c.firstDelta}) {
      text = entry.Spin(c.field, fields, c.caret, c.caret, delta).text;
    }
    EXPECT_EQ(Narrow(text), Narrow(before));
    EXPECT_EQ(entry.Apply(fields), 0u);
    // The ticks are compared exactly; a reading that picked the other pass would be an hour off.
    EXPECT_EQ(qel::FileTimeToTicks(job.GetStart()), qel::FileTimeToTicks(c.start));
    EXPECT_EQ(qel::FileTimeToTicks(job.GetEnd()), qel::FileTimeToTicks(c.end));
    // The activity must not be marked modified, since the moment read back is the one that was
    // stored.
    EXPECT_FALSE(job.IsModified());
  }
}

struct RoundTripCase {
  const char* zone;
  SYSTEMTIME clock;  // UTC
  QDate date;        // of the activity, whose bias differs from the clock's
};

// The clock and the activity fall in opposite seasons. Paris is seen in winter looking at July,
// and the reverse. Sydney is seen in its winter looking at January, when it keeps summer time, and
// the reverse.
TEST_F(JobTimeEntryTest, ATimeWhoseBiasDiffersFromTodaysIsShownAndReadBackUnchanged) {
  const std::vector<RoundTripCase> cases = {
      {"Europe/Paris", MakeSystemTime(2024, 1, 10, 9), QDate(2024, 7, 15)},
      {"Europe/Paris", MakeSystemTime(2024, 7, 10, 9), QDate(2024, 1, 15)},
      {"Australia/Sydney", MakeSystemTime(2024, 7, 10, 1), QDate(2024, 1, 15)},
      {"Australia/Sydney", MakeSystemTime(2024, 1, 10, 1), QDate(2024, 7, 15)},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString());
    qel::test::ScopedTestTimeZone zone(c.zone);
    clock_.Set(c.clock);
    // The true instants of 14:00 and 15:30 on that date, as the zone database says.
    const auto instant = [&c](int hour, int minute) {
      // The instant comes from Qt's zone data, independently of the code under test, and is then
      // turned into FILETIME ticks from the Unix epoch offset.
      const QDateTime local(c.date, QTime(hour, minute), QTimeZone(c.zone));
      return qel::TicksToFileTime(qel::kUnixEpochTicks +
                                  static_cast<ULONGLONG>(local.toMSecsSinceEpoch()) * qel::kTicksPerMillisecond);
    };
    // The activity's day is the same calendar date, taken as a local day.
    const FILETIME day = LocalDay(static_cast<WORD>(c.date.year()), static_cast<WORD>(c.date.month()),
                                  static_cast<WORD>(c.date.day()));
    Day activities(day, {{instant(14, 0), instant(15, 30)}});
    CJob& job = activities.Edit(0);
    CJobTimeEntry entry(&job, &activities.List(), 0, k24Hour);
    // The time is shown with the activity's own bias. For example, 14:00 in July in Paris is 12:00
    // UTC; showing it with January's one-hour bias would give 13:00.
    EXPECT_EQ(Narrow(entry.GetInitialStartText()), "14:00");
    EXPECT_EQ(Narrow(entry.GetInitialEndText()), "15:30");
    // Typed again in another form, so that both are read.
    EXPECT_EQ(entry.Apply({CStringLean(u"1400"), CStringLean(u"1530"), true, true, false}), 0u);
    // The time is read back with that same bias, so the ticks equal the instant exactly.
    EXPECT_EQ(qel::FileTimeToTicks(job.GetStart()), qel::FileTimeToTicks(instant(14, 0)));
    EXPECT_EQ(qel::FileTimeToTicks(job.GetEnd()), qel::FileTimeToTicks(instant(15, 30)));
    EXPECT_FALSE(job.IsModified());
  }
}

}  // namespace
