// The date, time and duration format dialogs: each shows the code it is given, its example
// follows every click, OK hands back the chosen code (the given one when nothing was
// clicked) and Cancel leaves the caller's and the stored codes alone.

#include <gtest/gtest.h>

#include <QLabel>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DlgDateFormat.h"
#include "app/dialogs/DlgDurationFormat.h"
#include "app/dialogs/DlgTimeFormat.h"
#include "support/TempDataFolder.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::RunModal;
using qel::test::TextOf;

// device_ is declared before settings_, so the settings object is made after the temporary data
// folder. SetUp makes sure a QApplication exists before any dialog is built.
class FormatDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { qel::test::EnsureGuiApplication(); }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
};

// A control that is not found counts as unchecked, so the lists below record only controls found
// ticked.
bool IsChecked(QWidget* window, int id) {
  const auto* button = FindControl<QAbstractButton>(window, id);
  return button != nullptr && button->isChecked();
}

// A control that is not found counts as disabled, in the same way.
bool IsEnabled(QWidget* window, int id) {
  const QWidget* control = FindControl(window, id);
  return control != nullptr && control->isEnabled();
}

// ---- Date ----

constexpr int kLongDate = 1043, kShortDate = 1044, kDayMonth = 1045, kMonthDay = 1046, kDateExample = 1047;

// One run of the date dialog: the code passed in, what it shows at first, an optional click, and
// what OK hands back.
struct DateCase {
  const char* name;
  DWORD given;
  int checkedRadio;      // 0: none
  const char* example;   // nullptr: not looked at
  int click;             // 0: OK without a click
  DWORD result;
  const char* exampleAfter;
};

TEST_F(FormatDialogTest, DateDialogShowsTheStyleAndReturnsTheClickedOne) {
  // Code 7 matches no radio, so none is checked. Without a click, OK returns 7 as given; a click
  // on month and day replaces it with 3.
  const std::vector<DateCase> cases = {
      {"long date untouched", 1, kLongDate, "mardi 8 février 2005", 0, 1, nullptr},
      {"short date to day and month", 0, kShortDate, "08/02/2005", kDayMonth, 2, "08/02"},
      {"month and day to long date", 3, kMonthDay, "02/08", kLongDate, 1, "mardi 8 février 2005"},
      {"day and month to short date", 2, kDayMonth, "08/02", kShortDate, 0, "08/02/2005"},
      {"a style the radios cannot show comes back unchanged", 7, 0, nullptr, 0, 7, nullptr},
      {"a style the radios cannot show is replaced by a click", 7, 0, nullptr, kMonthDay, 3, "02/08"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDlgDateFormat dialog(c.given, settings_.get(), nullptr);
    std::vector<int> checked;
    std::string example, exampleAfter;
    // RunModal calls the lambda with the dialog's window, and the lambda ends the dialog itself
    // with OK. What it reads is copied into locals and checked after the dialog has closed.
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      for (int radio : {kLongDate, kShortDate, kDayMonth, kMonthDay}) {
        if (IsChecked(window, radio)) {
          checked.push_back(radio);
        }
      }
      example = TextOf(FindControl<QLabel>(window, kDateExample));
      // Every case saves to the same file, so only the last case's picture remains.
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DateFormat.png"));
      if (c.click != 0) {
        // The example is read again right after the click and before OK, so it must follow the
        // click at once.
        ClickControl(window, c.click);
        exampleAfter = TextOf(FindControl<QLabel>(window, kDateExample));
      }
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Exactly the expected radio is checked, or none when checkedRadio is 0.
    EXPECT_EQ(checked, c.checkedRadio != 0 ? std::vector<int>{c.checkedRadio} : std::vector<int>{});
    if (c.example != nullptr) {
      EXPECT_EQ(example, c.example);
    }
    if (c.exampleAfter != nullptr) {
      EXPECT_EQ(exampleAfter, c.exampleAfter);
    }
    // GetFormat still answers after the dialog has closed.
    EXPECT_EQ(dialog.GetFormat(), c.result);
  }
}

// ---- Time ----

constexpr int kStandard = 1045, kCustom = 1046, kSeconds = 1047, kTwelveHours = 1048, kAmPm = 1049,
              kLeadingZero = 1050, kTimeExample = 1051;

// The look of the time dialog at one moment, read the same way before and after the click.
struct TimeState {
  std::vector<int> checked;  // of the radios and boxes, in id order
  // Only the four boxes are looked at here; the two radios are not checked for being enabled.
  std::vector<int> enabled;  // of the four boxes, in id order
  std::string example;

  static TimeState Read(QWidget* window) {
    TimeState state;
    for (int id : {kStandard, kCustom, kSeconds, kTwelveHours, kAmPm, kLeadingZero}) {
      if (IsChecked(window, id)) {
        state.checked.push_back(id);
      }
    }
    for (int id : {kSeconds, kTwelveHours, kAmPm, kLeadingZero}) {
      if (IsEnabled(window, id)) {
        state.enabled.push_back(id);
      }
    }
    state.example = TextOf(FindControl<QLabel>(window, kTimeExample));
    return state;
  }
};

struct TimeCase {
  const char* name;
  DWORD given;
  TimeState before;
  int click;  // 0: OK without a click
  TimeState after;
  DWORD result;
};

TEST_F(FormatDialogTest, TimeDialogShowsTheCodeEnablesTheBoxesAndReturnsTheClickedCode) {
  // When leaving the 12-hour clock, 0x20 + 4 + 0x40 is 100 and the result 8 + 4 + 0x40 is 76; the
  // marker stays ticked but disabled, and the example drops PM. Choosing standard from 74 keeps
  // the leading-zero box ticked while all four boxes are disabled, and OK returns 1.
  const std::vector<TimeCase> cases = {
      {"the default 74 shows a custom format with the leading zero", 74,
       {{kCustom, kLeadingZero}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25"}, 0, {}, 74},
      {"seconds added to 74 make 76", 74,
       {{kCustom, kLeadingZero}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25"}, kSeconds,
       {{kCustom, kSeconds, kLeadingZero}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25:10"}, 76},
      {"standard disables the boxes; custom starts from 8", 1, {{kStandard}, {}, "13:25:10"}, kCustom,
       {{kCustom}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25"}, 8},
      {"the 12-hour clock enables the marker", 8, {{kCustom}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25"},
       kTwelveHours, {{kCustom, kTwelveHours}, {kSeconds, kTwelveHours, kAmPm, kLeadingZero}, "1:25"}, 16},
      {"the marker on the 12-hour clock makes 32", 16,
       {{kCustom, kTwelveHours}, {kSeconds, kTwelveHours, kAmPm, kLeadingZero}, "1:25"}, kAmPm,
       {{kCustom, kTwelveHours, kAmPm}, {kSeconds, kTwelveHours, kAmPm, kLeadingZero}, "1:25 PM"}, 32},
      {"leaving the 12-hour clock disables the ticked marker and counts from 8", 0x20 + 4 + 0x40,
       {{kCustom, kSeconds, kTwelveHours, kAmPm, kLeadingZero}, {kSeconds, kTwelveHours, kAmPm, kLeadingZero},
        "01:25:10 PM"},
       kTwelveHours, {{kCustom, kSeconds, kAmPm, kLeadingZero}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25:10"},
       8 + 4 + 0x40},
      {"standard chosen from a custom code gives 1", 74,
       {{kCustom, kLeadingZero}, {kSeconds, kTwelveHours, kLeadingZero}, "13:25"}, kStandard,
       {{kStandard, kLeadingZero}, {}, "13:25:10"}, 1},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDlgTimeFormat dialog(c.given, settings_.get(), nullptr);
    TimeState before, after;
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      before = TimeState::Read(window);
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/TimeFormat.png"));
      if (c.click != 0) {
        ClickControl(window, c.click);
        after = TimeState::Read(window);
      }
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(before.checked, c.before.checked);
    EXPECT_EQ(before.enabled, c.before.enabled);
    EXPECT_EQ(before.example, c.before.example);
    // after stays empty when there is no click, so it is compared only after a click.
    if (c.click != 0) {
      EXPECT_EQ(after.checked, c.after.checked);
      EXPECT_EQ(after.enabled, c.after.enabled);
      EXPECT_EQ(after.example, c.after.example);
    }
    EXPECT_EQ(dialog.GetFormat(), c.result);
  }
}

// ---- Duration ----

constexpr int kDurationSeconds = 1048, kQuarter = 1049, kUnitNames = 1050, kDurationExample = 1047;

// clicks are applied in their order, while ticked and tickedAfter list the boxes in id order.
struct DurationCase {
  const char* name;
  DWORD given;
  std::vector<int> ticked;
  const char* example;
  std::vector<int> clicks;
  std::vector<int> tickedAfter;
  const char* exampleAfter;
  DWORD result;
};

// Scans in a fixed order, so the result does not depend on the order of the clicks. "every box"
// clicks seconds, names and quarter, yet expects seconds, quarter and names.
std::vector<int> TickedBoxes(QWidget* window) {
  std::vector<int> ticked;
  for (int id : {kDurationSeconds, kQuarter, kUnitNames}) {
    if (IsChecked(window, id)) {
      ticked.push_back(id);
    }
  }
  return ticked;
}

TEST_F(FormatDialogTest, DurationDialogBuildsTheFlagsFromTheBoxes) {
  // Without a click, 582 | 0x10000 comes back whole. The first click rebuilds the flags from the
  // boxes, so ticking seconds gives 590 and the unknown bit is gone. 622 and 1206 each show two
  // boxes ticked, and unticking one gives 614 in both.
  const std::vector<DurationCase> cases = {
      {"582 ticks nothing; the quarter makes 1174", 582, {}, "5:39", {kQuarter}, {kQuarter}, "5,75", 1174},
      {"seconds and quarters", 582, {}, "5:39", {kQuarter, kDurationSeconds}, {kDurationSeconds, kQuarter}, "5:39,75",
       1182},
      {"unit names", 582, {}, "5:39", {kUnitNames}, {kUnitNames}, "5 h, 39 min", 614},
      {"every box", 582, {}, "5:39", {kDurationSeconds, kUnitNames, kQuarter},
       {kDurationSeconds, kQuarter, kUnitNames}, "5 h, 39,75 min", 1214},
      {"622 shows seconds and names; without seconds 614", 622, {kDurationSeconds, kUnitNames}, "5 h, 39 min, 46 s",
       {kDurationSeconds}, {kUnitNames}, "5 h, 39 min", 614},
      {"1206 shows quarters and names; without the quarter 614", 1206, {kQuarter, kUnitNames}, "5,75 h", {kQuarter},
       {kUnitNames}, "5 h, 39 min", 614},
      {"unknown bits come back without a click", 582 | 0x10000, {}, nullptr, {}, {}, nullptr, 582 | 0x10000},
      {"unknown bits are lost at the first click", 582 | 0x10000, {}, nullptr, {kDurationSeconds},
       {kDurationSeconds}, "5:39:46", 590},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDlgDurationFormat dialog(c.given, settings_.get(), nullptr);
    std::vector<int> ticked, tickedAfter;
    std::string example, exampleAfter;
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      // Read before any click, so this is how the given code is shown.
      ticked = TickedBoxes(window);
      example = TextOf(FindControl<QLabel>(window, kDurationExample));
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DurationFormat.png"));
      for (int id : c.clicks) {
        ClickControl(window, id);
      }
      // Read even when there are no clicks, but compared only when there were some.
      tickedAfter = TickedBoxes(window);
      exampleAfter = TextOf(FindControl<QLabel>(window, kDurationExample));
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ticked, c.ticked);
    if (c.example != nullptr) {
      EXPECT_EQ(example, c.example);
    }
    if (!c.clicks.empty()) {
      EXPECT_EQ(tickedAfter, c.tickedAfter);
      EXPECT_EQ(exampleAfter, c.exampleAfter);
    }
    EXPECT_EQ(dialog.GetFlags(), c.result);
  }
}

// ---- Cancel ----

struct CancelCase {
  const char* name;
  // Builds the dialog on the given settings and returns it as a CDialog, so one loop runs all
  // three kinds.
  std::function<std::unique_ptr<CDialog>(CQelDevSettings*)> make;
  // A control that changes the choice, clicked before Cancel.
  int click;
};

TEST_F(FormatDialogTest, CancelAfterClicksEndsWithCancelAndStoresNothing) {
  // Each dialog starts from 1, 74 or 582, the codes a fresh settings object is expected to read
  // afterwards.
  const std::vector<CancelCase> cases = {
      {"date", [](CQelDevSettings* s) { return std::make_unique<CDlgDateFormat>(1, s, nullptr); }, kShortDate},
      {"time", [](CQelDevSettings* s) { return std::make_unique<CDlgTimeFormat>(74, s, nullptr); }, kStandard},
      {"duration", [](CQelDevSettings* s) { return std::make_unique<CDlgDurationFormat>(582, s, nullptr); },
       kQuarter},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDialog> dialog = c.make(settings_.get());
    const INT_PTR result = RunModal(*dialog, [&](QWidget* window) {
      ClickControl(window, c.click);
      ClickControl(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // A new settings object reads what is stored, so a dialog that stored its click despite Cancel
    // would show here. All three codes are checked whichever dialog ran.
    CQelDevSettings reread;
    EXPECT_EQ(reread.GetDateFormat(), 1u);
    EXPECT_EQ(reread.GetTimeFormat(), 74u);
    EXPECT_EQ(reread.GetDurationFormat(), 582u);
  }
}

}  // namespace
