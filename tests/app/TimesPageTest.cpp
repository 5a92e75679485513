// The activity sheet's page "Heures" with real events, in every time format the options offer:
// what the fields show can be left, typed back or spun up and down and gives back the stored
// times, one spin press moves a time by exactly its step, on ordinary days, across midnight, for
// an activity listed on the day before the one it began on, and on the two days of the
// daylight-saving changes; typed hours and the 12-hour reading on those days.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/PropJobTimes.h"
#include "app/dialogs/PropSheetJob.h"
#include "framework/UpDownControl.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"
#include "wince/TimeZone.h"

namespace {

using qel::test::FindControl;
using qel::test::LocalDay;
using qel::test::LocalTime;
using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;

constexpr FILETIME kRunning{};
constexpr UINT kCaption = 65126;  // "Modifier une activité"
constexpr ULONGLONG kMinute = qel::kTicksPerMinute;

// Every time code the time format dialog can produce, and the default.
constexpr DWORD kTimeCodes[] = {1, 8, 12, 72, 74, 76, 16, 20, 80, 84, 32, 36, 96, 100};

// A UTC moment, for the times of the repeated hour that a local time does not name alone.
FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  return MakeFileTime(MakeSystemTime(year, month, day, hour, minute));
}

FILETIME Later(const FILETIME& time, ULONGLONG ticks) {
  return time.dwLowDateTime == 0 && time.dwHighDateTime == 0 ? time
                                                                : qel::TicksToFileTime(qel::FileTimeToTicks(time) + ticks);
}

// "MM-DD HH:MM:SS +offset" of a stored time, so that the two moments of a repeated hour differ.
std::string Moment(const FILETIME& utc) {
  const std::string clock = qel::test::LocalClock(utc);
  if (clock == "running") {
    return clock;
  }
  return clock + " +" + std::to_string(qel::UtcOffsetSecondsAt(qel::FileTimeToTicks(utc)) / 3600);
}

// A day of activities as the document lists them (each one's day is the listed day).
struct DayCase {
  const char* what;
  FILETIME day;
  SYSTEMTIME clock;  // UTC, on that day
  std::vector<std::pair<FILETIME, FILETIME>> times;
};

std::vector<DayCase> Days() {
  return {
      {"ordinary day, the day's only activity in the afternoon", LocalDay(2024, 3, 12),
       MakeSystemTime(2024, 3, 12, 17),
       {{LocalTime(2024, 3, 12, 14, 0), LocalTime(2024, 3, 12, 16, 45)}}},
      {"activity across midnight", LocalDay(2024, 3, 12), MakeSystemTime(2024, 3, 12, 23),
       {{LocalTime(2024, 3, 12, 20, 0), LocalTime(2024, 3, 12, 22, 0)},
        {LocalTime(2024, 3, 12, 23, 10), LocalTime(2024, 3, 13, 0, 50)}}},
      {"activity after midnight listed on the day before", LocalDay(2024, 3, 12), MakeSystemTime(2024, 3, 13, 1),
       {{LocalTime(2024, 3, 12, 22, 0), LocalTime(2024, 3, 12, 23, 30)},
        {LocalTime(2024, 3, 13, 0, 30), LocalTime(2024, 3, 13, 1, 15)}}},
      {"spring-forward day (02:00 is 03:00)", LocalDay(2024, 3, 31), MakeSystemTime(2024, 3, 31, 13),
       {{LocalTime(2024, 3, 31, 0, 30), LocalTime(2024, 3, 31, 1, 45)},
        {LocalTime(2024, 3, 31, 1, 45), LocalTime(2024, 3, 31, 14, 30)}}},
      // 03:00 summer time is 02:00 again: 02:10 and 02:40 of the second pass.
      {"autumn day, in the repeated hour", LocalDay(2024, 10, 27), MakeSystemTime(2024, 10, 27, 9),
       {{Utc(2024, 10, 26, 23, 0), Utc(2024, 10, 27, 1, 10)}, {Utc(2024, 10, 27, 1, 10), Utc(2024, 10, 27, 1, 40)}}},
  };
}

class TimesPageTest : public ::testing::Test {
 protected:
  // A refused time is answered with Cancel: the sheet closes with the times as they were.
  void SetUp() override {
    boxes_.SetResponder([](const qel::MessageBoxSeam::Call&) { return IDCANCEL; });
  }

  // Lists the day's activities, edits a copy of the one at the index in the sheet while action
  // works on its window, and answers the copy.
  std::unique_ptr<CJob> Edit(const DayCase& day, int index, bool running, DWORD timeCode,
                             const std::function<void(QWidget*)>& action) {
    clock_.Set(day.clock);
    device_.settings->SetTimeFormat(timeCode);
    std::vector<std::unique_ptr<CJob>> jobs;
    CJobListLean list(false, 100);
    for (std::size_t i = 0; i < day.times.size(); ++i) {
      auto job = std::make_unique<CJob>(true);
      job->SetLocalDayAsFileTime(day.day);
      job->SetStart(day.times[i].first);
      job->SetEnd(running && static_cast<int>(i) == index ? kRunning : day.times[i].second);
      job->SetModified(false);
      list.AddJob(job.get());
      jobs.push_back(std::move(job));
    }
    auto copy = std::make_unique<CJob>(*jobs[static_cast<std::size_t>(index)], false);
    CPropSheetJob sheet(nullptr, FALSE, copy.get(), &list, index, device_.settings.get(), kCaption, nullptr, 0);
    qel::test::RunSheet(sheet, action);
    return copy;
  }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
  qel::test::ReferenceDevice device_;
  qel::MessageBoxSeam boxes_;
};

QLineEdit* Field(QWidget* window, int id) { return FindControl<QLineEdit>(window, id); }

// Places the caret in the minutes (after "h:m", "hh:m" or "HH:m") and presses the spin's arrow.
void Spin(QWidget* window, int editId, int spinId, bool up, int caret = 4) {
  QLineEdit* edit = Field(window, editId);
  auto* spin = FindControl<qel::UpDownControl>(window, spinId);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(spin, nullptr);
  edit->setFocus();
  edit->setCursorPosition(caret);
  QTest::mouseClick(up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
}

struct Action {
  const char* what;
  // Done on each field that shows a time.
  std::function<void(QWidget* window, int editId, int spinId)> onField;
  ULONGLONG moved;  // what the stored times move by
};

TEST_F(TimesPageTest, WhatAFieldShowsGivesBackTheStoredTimeAndASpinMovesItByExactlyOneStep) {
  const std::vector<Action> actions = {
      {"untouched", [](QWidget*, int, int) {}, 0},
      {"typed back as shown",
       [](QWidget* window, int editId, int) { qel::test::TypeInto(window, editId, Field(window, editId)->text()); }, 0},
      {"spun up then down",
       [](QWidget* window, int editId, int spinId) {
         Spin(window, editId, spinId, true);
         Spin(window, editId, spinId, false);
       },
       0},
      {"spun up once", [](QWidget* window, int editId, int spinId) { Spin(window, editId, spinId, true); }, kMinute},
  };
  for (const DayCase& day : Days()) {
    const int index = static_cast<int>(day.times.size()) - 1;
    for (const bool running : {true, false}) {
      for (const DWORD code : kTimeCodes) {
        for (const Action& action : actions) {
          SCOPED_TRACE(std::string(day.what) + (running ? ", running" : ", ended") + ", time code " +
                       std::to_string(code) + ", " + action.what);
          const std::size_t boxesBefore = boxes_.Calls().size();
          std::string shownStart;
          std::string shownEnd;
          const auto job = Edit(day, index, running, code, [&](QWidget* window) {
            shownStart = Field(window, CPropJobTimes::kStartEdit)->text().toStdString();
            shownEnd = Field(window, CPropJobTimes::kEndEdit)->text().toStdString();
            action.onField(window, CPropJobTimes::kStartEdit, CPropJobTimes::kStartSpin);
            if (!running) {
              action.onField(window, CPropJobTimes::kEndEdit, CPropJobTimes::kEndSpin);
            }
            qel::test::PressOK(window);
          });
          SCOPED_TRACE("shown " + shownStart + " - " + shownEnd);
          const FILETIME end = running ? kRunning : day.times[static_cast<std::size_t>(index)].second;
          EXPECT_EQ(Moment(job->GetStart()), Moment(Later(day.times[static_cast<std::size_t>(index)].first, action.moved)));
          EXPECT_EQ(Moment(job->GetEnd()), Moment(Later(end, action.moved)));
          EXPECT_EQ(boxes_.Calls().size(), boxesBefore) << "a time was refused";
        }
      }
    }
  }
}

// What the user does on the page, and the stored times after OK.
struct EntryCase {
  const char* what;
  DayCase day;  // the last activity is edited
  bool running;
  DWORD timeCode;
  std::function<void(QWidget* window)> steps;
  std::string start;
  std::string end;
};

TEST_F(TimesPageTest, TypedAndSpunTimesOnTheDaysOfTheChangesAndAfterMidnight) {
  const auto spring = [](WORD hour, WORD minute) { return LocalTime(2024, 3, 31, hour, minute); };
  const DayCase springAfternoon{"spring-forward day", LocalDay(2024, 3, 31), MakeSystemTime(2024, 3, 31, 16),
                                {{spring(0, 30), spring(1, 15)}, {spring(14, 0), spring(15, 0)}}};
  const DayCase springNight{"spring-forward day", LocalDay(2024, 3, 31), MakeSystemTime(2024, 3, 31, 16),
                            {{spring(0, 30), spring(1, 15)}, {spring(3, 30), spring(4, 0)}}};
  const DayCase springBeforeTheChange{"spring-forward day", LocalDay(2024, 3, 31), MakeSystemTime(2024, 3, 31, 16),
                                      {{spring(0, 30), spring(1, 15)}, {spring(1, 30), spring(4, 0)}}};
  const DayCase morning{"ordinary day", LocalDay(2024, 3, 12), MakeSystemTime(2024, 3, 12, 12),
                        {{LocalTime(2024, 3, 12, 11, 0), LocalTime(2024, 3, 12, 11, 30)}}};
  const DayCase listedTheDayBefore = Days()[2];
  const DayCase autumn = Days()[4];
  const DayCase acrossMidnight{"across midnight", LocalDay(2024, 3, 12), MakeSystemTime(2024, 3, 12, 23),
                               {{LocalTime(2024, 3, 12, 23, 10), LocalTime(2024, 3, 13, 0, 45)}}};
  const auto typeEnd = [](const char* text) {
    return [text](QWidget* window) { qel::test::TypeInto(window, CPropJobTimes::kEndEdit, QString::fromUtf8(text)); };
  };
  const auto typeStart = [](const char* text) {
    return [text](QWidget* window) { qel::test::TypeInto(window, CPropJobTimes::kStartEdit, QString::fromUtf8(text)); };
  };
  const auto spinStartHour = [](bool up) {
    return [up](QWidget* window) { Spin(window, CPropJobTimes::kStartEdit, CPropJobTimes::kStartSpin, up, 0); };
  };
  const std::vector<EntryCase> cases = {
      {"12-hour clock: a morning end in the skipped hour is the afternoon's wall-clock time", springAfternoon, false,
       16, typeEnd("234"), "03-31 14:00:00 +2", "03-31 14:34:00 +2"},
      {"the same with two-digit hours and seconds", springAfternoon, false, 84, typeEnd("234"), "03-31 14:00:00 +2",
       "03-31 14:34:00 +2"},
      {"the same on the clock with the marker, typed without it", springAfternoon, false, 32, typeEnd("234"),
       "03-31 14:00:00 +2", "03-31 14:34:00 +2"},
      {"the hour spin goes down past the skipped hour", springNight, true, 74, spinStartHour(false),
       "03-31 01:30:00 +1", "running"},
      {"and up past it", springBeforeTheChange, true, 74, spinStartHour(true), "03-31 03:30:00 +2", "running"},
      {"12-hour clock: down past it", springNight, true, 16, spinStartHour(false), "03-31 01:30:00 +1", "running"},
      {"a start typed after midnight for an activity listed the day before", listedTheDayBefore, false, 74,
       typeStart("0040"), "03-13 00:40:00 +1", "03-13 01:15:00 +1"},
      {"and its end", listedTheDayBefore, false, 74, typeEnd("120"), "03-13 00:30:00 +1", "03-13 01:20:00 +1"},
      {"an end typed in the repeated hour after a start in its second pass", autumn, false, 74, typeEnd("0245"),
       "10-27 02:10:00 +1", "10-27 02:45:00 +1"},
      {"the same on a 12-hour clock", autumn, false, 16, typeEnd("245"), "10-27 02:10:00 +1", "10-27 02:45:00 +1"},
      {"the hour of a start in the repeated hour's second pass spun down and up again", autumn, false, 74,
       [spinStartHour](QWidget* window) {
         spinStartHour(false)(window);
         spinStartHour(true)(window);
       },
       "10-27 02:10:00 +1", "10-27 02:40:00 +1"},
      {"12-hour clock: 12:50 typed on the next day (as it shows 00:50) is that day's noon", acrossMidnight, false, 16,
       typeEnd("1250"), "03-12 23:10:00 +1", "03-13 12:50:00 +1"},
      {"and with the marker left out", acrossMidnight, false, 96, typeEnd("12:50"), "03-12 23:10:00 +1",
       "03-13 12:50:00 +1"},
      {"with the morning marker it is 00:50", acrossMidnight, false, 16, typeEnd("1250a"), "03-12 23:10:00 +1",
       "03-13 00:50:00 +1"},
      {"12-hour clock: 12:30 after a morning start is noon", morning, false, 16, typeEnd("1230"),
       "03-12 11:00:00 +1", "03-12 12:30:00 +1"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t boxesBefore = boxes_.Calls().size();
    const int index = static_cast<int>(c.day.times.size()) - 1;
    const auto job = Edit(c.day, index, c.running, c.timeCode, [&c](QWidget* window) {
      c.steps(window);
      qel::test::PressOK(window);
    });
    EXPECT_EQ(Moment(job->GetStart()), c.start);
    EXPECT_EQ(Moment(job->GetEnd()), c.end);
    EXPECT_EQ(boxes_.Calls().size(), boxesBefore) << "a time was refused";
  }
}

}  // namespace
