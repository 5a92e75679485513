// The hourly-rate exception sheet on real pages with real events: the weekday, holiday and hour
// conditions and how their controls follow one another, the activity type and the flags, what
// each page writes (only what was changed), the Retry/Cancel box about invalid input, the last
// page remembered for the next edit, and a picture of each page.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/RegistryKey.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "app/referencedata/PropSheetHourlyRateException.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace {

using qel::test::ClickControl;
using qel::test::ClickTab;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using qel::test::RunSheet;
using Page1 = CPropHourlyRateExceptionConditions1;
using Page2 = CPropHourlyRateExceptionConditions2;
using Texts = std::vector<std::string>;

// The sheet's two modes. In modify mode the test reads the result from the list the sheet hands
// back through DetachList. In create mode it reads the result from the caller's list itself (see
// Edited).
constexpr int kCreate = CQelTypePropSheet::kModeCreate;
constexpr int kModify = CQelTypePropSheet::kModeModify;
// Caption numbers handed to the sheet's constructor; no test reads the caption back.
constexpr UINT kCaptionCreate = 123;
constexpr UINT kCaptionModify = 124;
// Tab indexes as ClickTab and GetActiveIndex count them: 0 is the rate page, 1 "Conditions 1", 2
// "Conditions 2", in the order the screenshots name them.
constexpr int kConditions1Tab = 1;
constexpr int kConditions2Tab = 2;
// The text of the Retry/Cancel box for invalid hours, compared with the last call the seam
// recorded.
constexpr char16_t kInvalid[] = u"Les paramètres sont invalides. Cliquez sur Réessayer pour corriger les paramètres.";

// That local time of day on 2000-01-01, in UTC, as the exceptions store it.
FILETIME TimeOfDay(WORD hour, WORD minute) { return qel::test::LocalTime(2000, 1, 1, hour, minute); }

// Controls are looked up by dialog id; qobject_cast yields null when the widget at that id is of
// another class. Checked counts only a state of 1 as ticked.
QComboBox* Combo(CPropertyPage& page, int id) { return qobject_cast<QComboBox*>(page.GetDlgItemWidget(id)); }
QLineEdit* Line(CPropertyPage& page, int id) { return qobject_cast<QLineEdit*>(page.GetDlgItemWidget(id)); }
QWidget* Control(CPropertyPage& page, int id) { return page.GetDlgItemWidget(id); }
bool Checked(CPropertyPage& page, int id) { return page.IsDlgButtonChecked(id) == 1; }
// Goes through the test support's click on the button, so the page reacts as it does to a click
// from the user.
void Click(CPropertyPage& page, int id) { qel::test::Click(qobject_cast<QAbstractButton*>(Control(page, id))); }

// Chooses the entry with the keyboard, one step at a time, as the user does.
void Choose(QComboBox* list, int index) {
  // One Down or Up key per step, so the page reacts to every entry passed on the way. Going from
  // Lu (1) to Sa (6) passes Ma, Me, Je and Ve first. The index must name an entry of the list, or
  // the loop never reaches it.
  while (list->currentIndex() < index) {
    QTest::keyClick(list, Qt::Key_Down);
  }
  while (list->currentIndex() > index) {
    QTest::keyClick(list, Qt::Key_Up);
  }
}

// Types over the whole text, as the user does after selecting it.
void Retype(QLineEdit* edit, const char* text) {
  // With the whole text selected, typing replaces it. An empty text types nothing, so Delete is
  // what clears the selection.
  edit->selectAll();
  if (*text == 0) {
    QTest::keyClick(edit, Qt::Key_Delete);
  }
  qel::test::TypeText(edit, QString::fromUtf8(text));
}

// Item texts as UTF-8 strings, so they compare directly with Texts literals such as "Lu" or
// "conseil".
Texts Entries(QComboBox* list) {
  Texts entries;
  for (int i = 0; i < list->count(); ++i) {
    entries.push_back(list->itemText(i).toStdString());
  }
  return entries;
}

// Each test gets a fresh device, message-box seam, rate and list of exceptions, so no registry
// value or box answer is shared with another test.
class ExceptionSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four activity types. The later checks show that only "conseil" and "Voyage" are offered:
    // "Caché", added with two more arguments, and "Prédéfini" never appear.
    device.AddWorkType(u"CE-1-2-3-4", u"Voyage");
    device.AddWorkType(u"WT14", u"conseil");
    device.AddWorkType(u"CE-1-2-3-5", u"Caché", true, false);
    device.AddWorkType(u"WT58", u"Prédéfini");
    // The rate's unit is what the rate page shows next to the amount ("EUR").
    rate->SetName(CStringLean(u"Standard"));
    rate->SetUnit(CStringLean(u"EUR"));
  }

  // An exception of the rate in a list of its own (the caller's list of a sheet).
  CHourlyRateExceptionLean* AddException(const std::function<void(CHourlyRateExceptionLean&)>& setup = {}) {
    // Owned by the rate so the sheet can reach it. The flag is cleared after setup, so only a
    // change made by the sheet marks the exception modified, which the twelve-hour test relies on.
    auto* exception = new CHourlyRateExceptionLean(true);
    exception->SetOwner(rate.get());
    if (setup) {
      setup(*exception);
    }
    exception->SetModified(false);
    items.AddType(exception);
    return exception;
  }
  // In modify mode the detached list is kept in edited, so the returned reference stays valid
  // until the next call or the end of the test; a second call frees the previous list.
  CHourlyRateExceptionLean& Edited(CPropSheetHourlyRateException& sheet, int mode) {
    if (mode == kModify) {
      edited.reset(sheet.DetachList(true));
      return *static_cast<CHourlyRateExceptionLean*>(edited->GetAt(0));
    }
    return *static_cast<CHourlyRateExceptionLean*>(items.GetAt(0));
  }
  // The two hours "Conditions 1" shows for the list's exception.
  Texts ShownHours() {
    // Opens a second sheet in modify mode, reads both hour fields of "Conditions 1" and cancels,
    // so reading writes nothing.
    Texts hours;
    CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
    RunSheet(sheet, [&](QWidget* window) {
      ClickTab(window, kConditions1Tab);
      for (const int id : {Page1::kFirstTimeEdit, Page1::kLastTimeEdit}) {
        hours.push_back(Line(sheet.GetConditions1Page(), id)->text().toStdString());
      }
      qel::test::PressCancel(window);
    });
    return hours;
  }
  // The device's description of the exception's conditions, such as "Lu - Ve, 08:00 - 12:00", or
  // "" when there are none.
  std::string Conditions(const CHourlyRateExceptionLean& exception) {
    CStringLean text;
    device.settings->DescribeRateConditions(text, &exception);
    return Narrow(text);
  }

  // Members are destroyed in reverse order: edited and items, which hold exceptions, go before the
  // rate they name as owner, and the device goes last.
  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
  std::unique_ptr<CHourlyRateLean> rate = std::make_unique<CHourlyRateLean>(true);
  CQelTypeListLean items{true, 100};
  std::unique_ptr<CQelTypeListLean> edited;
};

// Weekday 0 is "Lu" and 4 is "Ve". A list entry sits one row below its weekday because the empty
// entry comes first: row 3 ("Me") is stored as weekday 2, as the test of a too-large hour shows.
void MondayToFridayMorning(CHourlyRateExceptionLean& exception) {
  exception.SetWeekdayFrom(0);
  exception.SetWeekdayTo(4);
  exception.SetTimeFrom(TimeOfDay(8, 0));
  exception.SetTimeTo(TimeOfDay(12, 0));
}

// A new exception opens on the rate page with "0.00", and its conditions start unticked with the
// weekday list and holidays disabled. Ticking fills in Lu to Ve, and OK stores just that, with no
// box shown.
TEST_F(ExceptionSheetTest, CheckingTheConditionsOfANewExceptionOffersMondayToFriday) {
  AddException();
  CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       EXPECT_EQ(sheet.GetActiveIndex(), 0);
                       EXPECT_EQ(Line(sheet.GetRatePage(), 1107)->text(), QStringLiteral("0.00"));
                       ClickTab(window, kConditions1Tab);
                       Page1& page = sheet.GetConditions1Page();
                       EXPECT_EQ(Entries(Combo(page, Page1::kFirstWeekdayList)),
                                 (Texts{"", "Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"}));
                       EXPECT_FALSE(Checked(page, Page1::kConditionsCheck));
                       EXPECT_FALSE(Control(page, Page1::kFirstWeekdayList)->isEnabled());
                       EXPECT_FALSE(Control(page, Page1::kHolidaysCheck)->isEnabled());
                       Click(page, Page1::kConditionsCheck);
                       EXPECT_EQ(Combo(page, Page1::kFirstWeekdayList)->currentText(), QStringLiteral("Lu"));
                       EXPECT_EQ(Combo(page, Page1::kLastWeekdayList)->currentText(), QStringLiteral("Ve"));
                       EXPECT_TRUE(Control(page, Page1::kHolidaysCheck)->isEnabled());
                       EXPECT_TRUE(Control(page, Page1::kFirstTimeEdit)->isEnabled());
                       qel::test::PressOK(window);
                     }),
            IDOK);
  // GetResult is 1 after OK and 2 after Cancel (see the Cancel test).
  EXPECT_EQ(sheet.GetResult(), 1);
  EXPECT_EQ(Conditions(Edited(sheet, kCreate)), "Lu - Ve");
  EXPECT_TRUE(boxes.Calls().empty());
}

// What the user does on the page "Conditions 1" of an exception for Monday to Friday, 8 to 12.
struct Conditions1Case {
  // what names the case in the trace; conditionsOn is the expected state of the conditions box
  // after the steps; stored is the expected description after OK.
  const char* what;
  std::function<void(Page1&)> steps;
  bool conditionsOn;
  std::string stored;
};

// The list entries shown, and whether "Jours fériés" may be ticked.
void ExpectWeekdays(Page1& page, const char* first, const char* last, bool holidaysEnabled) {
  // The holidays box is expected to be enabled only while a weekday is chosen.
  EXPECT_EQ(Combo(page, Page1::kFirstWeekdayList)->currentText().toStdString(), first);
  EXPECT_EQ(Combo(page, Page1::kLastWeekdayList)->currentText().toStdString(), last);
  EXPECT_EQ(Control(page, Page1::kHolidaysCheck)->isEnabled(), holidaysEnabled);
}

// Each case starts from a fresh Monday-to-Friday, 8-to-12 exception opened in modify mode. The old
// exception is deleted first, so the sheet always edits one exception.
TEST_F(ExceptionSheetTest, TheFirstWeekdayIsNeverAfterTheLastAndEmptiedConditionsAreRemoved) {
  const std::vector<Conditions1Case> cases = {
      {"Sa chosen as first moves the last to Sa",
       [](Page1& page) {
         // The first moves past the last (Ve), so the last follows to Sa and the hours are kept.
         Choose(Combo(page, Page1::kFirstWeekdayList), 6);
         ExpectWeekdays(page, "Sa", "Sa", true);
       },
       true, "Sa, 08:00 - 12:00"},
      {"Me chosen as last after a first Ve moves the first to Me",
       [](Page1& page) {
         // First Ve equals the last Ve. Moving the last up through Je to Me pulls the first along
         // at each step, ending on Me - Me.
         Choose(Combo(page, Page1::kFirstWeekdayList), 5);
         Choose(Combo(page, Page1::kLastWeekdayList), 3);
         ExpectWeekdays(page, "Me", "Me", true);
       },
       true, "Me, 08:00 - 12:00"},
      {"the empty first weekday empties the last and unticks the holidays",
       [](Page1& page) {
         // Holidays are ticked first, so the case can show that emptying the first weekday also
         // unticks them.
         Click(page, Page1::kHolidaysCheck);
         Choose(Combo(page, Page1::kFirstWeekdayList), 0);
         ExpectWeekdays(page, "", "", false);
         EXPECT_FALSE(Checked(page, Page1::kHolidaysCheck));
       },
       true, "08:00 - 12:00"},
      {"the empty last weekday empties the first",
       [](Page1& page) {
         Choose(Combo(page, Page1::kLastWeekdayList), 0);
         ExpectWeekdays(page, "", "", false);
       },
       true, "08:00 - 12:00"},
      {"both hours erased",
       [](Page1& page) {
         // Only the hours go; the weekdays alone still keep the conditions on.
         Retype(Line(page, Page1::kFirstTimeEdit), "");
         Retype(Line(page, Page1::kLastTimeEdit), "");
       },
       true, "Lu - Ve"},
      {"everything emptied",
       [](Page1& page) {
         // Weekdays and hours all emptied: the page unticks the conditions itself and disables
         // their controls, and nothing is stored.
         Choose(Combo(page, Page1::kFirstWeekdayList), 0);
         Retype(Line(page, Page1::kFirstTimeEdit), "");
         Retype(Line(page, Page1::kLastTimeEdit), "");
         EXPECT_FALSE(Control(page, Page1::kFirstWeekdayList)->isEnabled());
         EXPECT_FALSE(Control(page, Page1::kLastTimeEdit)->isEnabled());
       },
       false, ""},
      {"the box unticked", [](Page1& page) { Click(page, Page1::kConditionsCheck); }, false, ""},
  };
  for (const Conditions1Case& c : cases) {
    SCOPED_TRACE(c.what);
    items.RemoveAll(true);
    AddException(MondayToFridayMorning);
    CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
    ASSERT_EQ(RunSheet(sheet,
                       [&](QWidget* window) {
                         ClickTab(window, kConditions1Tab);
                         Page1& page = sheet.GetConditions1Page();
                         EXPECT_TRUE(Checked(page, Page1::kConditionsCheck));
                         c.steps(page);
                         EXPECT_EQ(Checked(page, Page1::kConditionsCheck), c.conditionsOn);
                         qel::test::PressOK(window);
                       }),
              IDOK);
    // The description after OK must match the case; no case raises a box (checked after the loop).
    EXPECT_EQ(Conditions(Edited(sheet, kModify)), c.stored);
  }
  EXPECT_TRUE(boxes.Calls().empty());
}

struct HoursCase {
  const char* what;
  const char* first;
  const char* last;
  // invalid is true when OK must raise the Retry/Cancel box.
  bool invalid;
};

// The box keeps a running count, so each case compares against the count it found before running.
TEST_F(ExceptionSheetTest, HoursNeedBothEndsAsValidTimesOfDayAndRetryKeepsTheSheet) {
  const std::vector<HoursCase> cases = {
      {"a first hour alone", "8", "", true},
      {"a last hour alone", "", "17", true},
      {"an hour above 23", "25", "12", true},
      {"minutes above 59", "8:60", "12", true},
      {"seconds above 59", "8:00:75", "12", true},
      {"letters only", "abc", "12", true},
      {"both ends", "8", "12:30", false},
  };
  for (const HoursCase& c : cases) {
    SCOPED_TRACE(c.what);
    items.RemoveAll(true);
    AddException();
    const std::size_t before = boxes.Calls().size();
    // The seam answers Retry to every box, which keeps the sheet open for the valid retry.
    boxes.Answer(IDRETRY);
    CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
    ASSERT_EQ(RunSheet(sheet,
                       [&](QWidget* window) {
                         ClickTab(window, kConditions1Tab);
                         Page1& page = sheet.GetConditions1Page();
                         Click(page, Page1::kConditionsCheck);
                         // A new exception's hour fields are empty, so keyClicks gives exactly the
                         // case's text. In the valid case "8" and "12:30" already store 08:00 -
                         // 12:30, the same result the retried cases reach.
                         QTest::keyClicks(Line(page, Page1::kFirstTimeEdit), QString::fromUtf8(c.first));
                         QTest::keyClicks(Line(page, Page1::kLastTimeEdit), QString::fromUtf8(c.last));
                         // A time typed alone keeps the conditions on without a weekday.
                         Choose(Combo(page, Page1::kFirstWeekdayList), 0);
                         EXPECT_TRUE(Checked(page, Page1::kConditionsCheck));
                         qel::test::PressOK(window);
                         if (c.invalid) {
                           EXPECT_TRUE(window->isVisible());
                           // Retry returns to the failing page, "Conditions 1".
                           EXPECT_EQ(sheet.GetActiveIndex(), kConditions1Tab);
                           Retype(Line(page, Page1::kFirstTimeEdit), "08:00");
                           Retype(Line(page, Page1::kLastTimeEdit), "12:30");
                           qel::test::PressOK(window);
                         }
                       }),
              IDOK);
    // One box per invalid case and none for the valid one.
    ASSERT_EQ(boxes.Calls().size(), before + (c.invalid ? 1 : 0));
    if (c.invalid) {
      EXPECT_EQ(boxes.Calls().back().text, kInvalid);
      EXPECT_EQ(boxes.Calls().back().type, static_cast<UINT>(MB_RETRYCANCEL));
    }
    EXPECT_EQ(sheet.GetResult(), 1);
    EXPECT_EQ(Conditions(Edited(sheet, kCreate)), "08:00 - 12:30");
  }
  // Clears the Retry answer once the loop is over.
  boxes.Answer({});
}

// "8" with no last hour is invalid, and the flags page comes later in the sheet. With Cancel as
// the box's answer, the run ends as IDCANCEL on the first OK.
TEST_F(ExceptionSheetTest, CancelInTheBoxClosesTheSheetAtOnceAndNoLaterPageApplies) {
  AddException();
  CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
  boxes.Answer(IDCANCEL);
  EXPECT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       ClickTab(window, kConditions1Tab);
                       Click(sheet.GetConditions1Page(), Page1::kConditionsCheck);
                       QTest::keyClicks(Line(sheet.GetConditions1Page(), Page1::kFirstTimeEdit), "8");
                       ClickTab(window, kConditions2Tab);
                       Click(sheet.GetConditions2Page(), Page2::kFlagsCheck);
                       qel::test::PressOK(window);
                     }),
            IDCANCEL);
  EXPECT_EQ(sheet.GetResult(), 2);
  EXPECT_EQ(boxes.Calls().size(), 1u);
  // The flags page comes after the failing page: it wrote nothing.
  EXPECT_EQ(Edited(sheet, kCreate).GetFlagCondition(0), -1);
  EXPECT_EQ(Edited(sheet, kCreate).GetFlagCondition(1), -1);

  // The next run of the sheet starts afresh: a valid OK is a valid OK.
  EXPECT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       ClickTab(window, kConditions2Tab);
                       Click(sheet.GetConditions2Page(), Page2::kFlagsCheck);
                       qel::test::PressOK(window);
                     }),
            IDOK);
  EXPECT_EQ(sheet.GetResult(), 1);
  // What the cancelled run wrote into the caller's list stays there; the caller throws it away.
  EXPECT_EQ(Conditions(Edited(sheet, kCreate)), "Lu - Ve, Revue = Non, Facturée = Non");
}

// With this time format the hours 8:00 and 13:30 are shown as "8:00 AM" and "1:30 PM". OK without
// changes must leave the exception unmodified, so the shown text reads back as the same times.
TEST_F(ExceptionSheetTest, ATwelveHourClockWithoutMarkerShowsTheHoursWithTheMarker) {
  device.settings->SetTimeFormat(0x10);
  AddException([](CHourlyRateExceptionLean& exception) {
    exception.SetTimeFrom(TimeOfDay(8, 0));
    exception.SetTimeTo(TimeOfDay(13, 30));
  });
  CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       ClickTab(window, kConditions1Tab);
                       Page1& page = sheet.GetConditions1Page();
                       EXPECT_EQ(Line(page, Page1::kFirstTimeEdit)->text(), QStringLiteral("8:00 AM"));
                       EXPECT_EQ(Line(page, Page1::kLastTimeEdit)->text(), QStringLiteral("1:30 PM"));
                       EXPECT_TRUE(Checked(page, Page1::kConditionsCheck));
                       // No weekday is set, so holidays cannot be ticked even though the hours
                       // keep the conditions on.
                       EXPECT_FALSE(Control(page, Page1::kHolidaysCheck)->isEnabled());
                       qel::test::PressOK(window);
                     }),
            IDOK);
  EXPECT_FALSE(Edited(sheet, kModify).IsModified());
}

struct SeasonCase {
  const char* what;
  SYSTEMTIME written;  // the clock (UTC) when the hours are typed
  SYSTEMTIME read;     // and when they are shown again
};

TEST_F(ExceptionSheetTest, HoursWrittenInOneSeasonReadTheSameInTheOther) {
  // Paris is one hour ahead of UTC in January and two in July, so each case writes in one season
  // and reads in the other.
  const qel::test::ScopedTestTimeZone paris("Europe/Paris");
  const std::vector<SeasonCase> cases = {
      {"written in January, read in July", qel::test::MakeSystemTime(2024, 1, 15, 9),
       qel::test::MakeSystemTime(2024, 7, 15, 9)},
      {"written in July, read in January", qel::test::MakeSystemTime(2024, 7, 15, 9),
       qel::test::MakeSystemTime(2025, 1, 15, 9)},
  };
  for (const SeasonCase& c : cases) {
    SCOPED_TRACE(c.what);
    items.RemoveAll(true);
    AddException();
    {
      // The clock for writing holds only inside this block, before the clock for reading is set.
      const qel::test::ScopedTestClock clock(c.written);
      CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
      ASSERT_EQ(RunSheet(sheet,
                         [&](QWidget* window) {
                           ClickTab(window, kConditions1Tab);
                           Page1& page = sheet.GetConditions1Page();
                           Click(page, Page1::kConditionsCheck);
                           QTest::keyClicks(Line(page, Page1::kFirstTimeEdit), "8");
                           QTest::keyClicks(Line(page, Page1::kLastTimeEdit), "12");
                           qel::test::PressOK(window);
                         }),
                IDOK);
    }
    // In create mode the sheet wrote into the caller's list, so the exception is read there. Local
    // 8:00 must become 07:00 UTC and 12:00 become 11:00, whichever season the clock was in when
    // typed.
    const auto& exception = *static_cast<CHourlyRateExceptionLean*>(items.GetAt(0));
    // The stored form: the time of day on 2000-01-01 in UTC by the zone's standard offset.
    EXPECT_EQ(qel::FileTimeToTicks(exception.GetTimeFrom()),
              qel::FileTimeToTicks(qel::test::MakeFileTime(qel::test::MakeSystemTime(2000, 1, 1, 7))));
    EXPECT_EQ(qel::FileTimeToTicks(exception.GetTimeTo()),
              qel::FileTimeToTicks(qel::test::MakeFileTime(qel::test::MakeSystemTime(2000, 1, 1, 11))));
    // Both the description and a reopened sheet must show 08:00 - 12:00 again in the other season.
    const qel::test::ScopedTestClock clock(c.read);
    EXPECT_EQ(Conditions(exception), "Lu - Ve, 08:00 - 12:00");
    EXPECT_EQ(ShownHours(), (Texts{"08:00", "12:00"}));
  }
}

struct TypeAndFlagsCase {
  const char* what;
  // setup runs on the exception before the sheet opens; steps run on "Conditions 2".
  std::function<void(CHourlyRateExceptionLean&)> setup;
  std::function<void(Page2&)> steps;
  std::string stored;
};

// Each case edits a fresh exception in modify mode. Ticking the type takes row 1, the first by
// name ("conseil"); row 2 is "Voyage". A flag's row is its value plus one: row 2 of flag 2 stores
// "Oui".
TEST_F(ExceptionSheetTest, TheActivityTypeAndTheFlagsAreOfferedAndWritten) {
  const std::vector<TypeAndFlagsCase> cases = {
      {"ticking the type takes the first one by name", {},
       [](Page2& page) {
         EXPECT_FALSE(Control(page, Page2::kWorkTypeList)->isEnabled());
         Click(page, Page2::kWorkTypeCheck);
         EXPECT_EQ(Combo(page, Page2::kWorkTypeList)->currentText(), QStringLiteral("conseil"));
       },
       "conseil"},
      {"another type chosen", {},
       [](Page2& page) {
         Click(page, Page2::kWorkTypeCheck);
         Choose(Combo(page, Page2::kWorkTypeList), 2);
       },
       "Voyage"},
      {"the type of a legacy number is shown and unticking removes it",
       [](CHourlyRateExceptionLean& exception) { exception.SetWorkTypeNumber(CStringLean(u"14")); },
       [](Page2& page) {
         EXPECT_TRUE(Checked(page, Page2::kWorkTypeCheck));
         EXPECT_EQ(Combo(page, Page2::kWorkTypeList)->currentText(), QStringLiteral("conseil"));
         Click(page, Page2::kWorkTypeCheck);
       },
       ""},
      {"choosing the empty type unticks the box",
       [](CHourlyRateExceptionLean& exception) { exception.SetWorkTypeNumber(CStringLean(u"14")); },
       [](Page2& page) {
         Choose(Combo(page, Page2::kWorkTypeList), 0);
         EXPECT_FALSE(Checked(page, Page2::kWorkTypeCheck));
       },
       ""},
      {"ticking the flags chooses Non for both", {},
       [](Page2& page) {
         Click(page, Page2::kFlagsCheck);
         EXPECT_EQ(Combo(page, Page2::kFlag1List)->currentText(), QStringLiteral("Non"));
       },
       "Revue = Non, Facturée = Non"},
      {"Oui for flag 2",
       [](CHourlyRateExceptionLean& exception) { exception.SetFlagCondition(0, 0); },
       [](Page2& page) { Choose(Combo(page, Page2::kFlag2List), 2); }, "Revue = Non, Facturée = Oui"},
      {"unticking the flags removes both conditions",
       [](CHourlyRateExceptionLean& exception) {
         exception.SetFlagCondition(0, 0);
         exception.SetFlagCondition(1, 1);
       },
       [](Page2& page) {
         Click(page, Page2::kFlagsCheck);
         EXPECT_EQ(Combo(page, Page2::kFlag1List)->currentIndex(), 0);
       },
       ""},
      {"emptying both flag lists unticks the box",
       [](CHourlyRateExceptionLean& exception) { exception.SetFlagCondition(1, 1); },
       [](Page2& page) {
         Choose(Combo(page, Page2::kFlag2List), 0);
         EXPECT_FALSE(Checked(page, Page2::kFlagsCheck));
       },
       ""},
  };
  for (const TypeAndFlagsCase& c : cases) {
    SCOPED_TRACE(c.what);
    items.RemoveAll(true);
    AddException(c.setup);
    CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
    ASSERT_EQ(RunSheet(sheet,
                       [&](QWidget* window) {
                         ClickTab(window, kConditions2Tab);
                         Page2& page = sheet.GetConditions2Page();
                         // Neither hidden nor built-in types are offered.
                         EXPECT_EQ(Entries(Combo(page, Page2::kWorkTypeList)), (Texts{"", "conseil", "Voyage"}));
                         EXPECT_EQ(Entries(Combo(page, Page2::kFlag1List)), (Texts{"", "Non", "Oui"}));
                         EXPECT_EQ(qel::test::TextOf(qobject_cast<QLabel*>(Control(page, Page2::kFlag1Static))),
                                   "Revue :");
                         EXPECT_EQ(qel::test::TextOf(qobject_cast<QLabel*>(Control(page, Page2::kFlag2Static))),
                                   "Facturée :");
                         c.steps(page);
                         qel::test::PressOK(window);
                       }),
              IDOK);
    EXPECT_EQ(Conditions(Edited(sheet, kModify)), c.stored);
  }
}

TEST_F(ExceptionSheetTest, WithoutATypeToOfferTheTypeBoxIsDisabled) {
  // Every visible type is hidden, leaving only the empty entry, and with it the type box cannot be
  // ticked.
  for (int i = device.settings->GetWorkTypes()->GetCount() - 1; i >= 0; --i) {
    if (device.settings->GetWorkTypes()->GetAt(i)->IsVisible()) {
      device.settings->GetWorkTypes()->GetAt(i)->SetVisible(false);
    }
  }
  AddException();
  CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
  RunSheet(sheet, [&](QWidget* window) {
    ClickTab(window, kConditions2Tab);
    EXPECT_EQ(Entries(Combo(sheet.GetConditions2Page(), Page2::kWorkTypeList)), (Texts{""}));
    EXPECT_FALSE(Control(sheet.GetConditions2Page(), Page2::kWorkTypeCheck)->isEnabled());
    qel::test::PressCancel(window);
  });
}

TEST_F(ExceptionSheetTest, AnHourBeyondWhatADateHoldsShowsNoTextAndStaysUnlessHoursAreTyped) {
  constexpr FILETIME kHighHalfOnly{0, 0xFFFFFFFF};  // written by another program
  qel::test::ScopedTestTimeZone paris("Europe/Paris");  // whose offset would carry it round to 1601
  AddException([&](CHourlyRateExceptionLean& exception) {
    MondayToFridayMorning(exception);
    exception.SetTimeTo(kHighHalfOnly);
  });
  // The unreadable end shows as an empty field while the start still shows 08:00.
  EXPECT_EQ(ShownHours(), (Texts{"08:00", ""}));
  CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       ClickTab(window, kConditions1Tab);
                       // Row 3 ("Me") as last weekday; the hours are not touched.
                       Choose(Combo(sheet.GetConditions1Page(), Page1::kLastWeekdayList), 3);
                       qel::test::PressOK(window);
                     }),
            IDOK);
  const CHourlyRateExceptionLean& exception = Edited(sheet, kModify);
  // The untouched end hour is stored unchanged, since no hour was typed, and no box is raised over
  // the empty field.
  EXPECT_EQ(qel::FileTimeToTicks(exception.GetTimeTo()), qel::FileTimeToTicks(kHighHalfOnly));
  EXPECT_EQ(exception.GetWeekdayTo(), 2);
  EXPECT_TRUE(boxes.Calls().empty());
}

// Typed amounts the rate page refuses, and the warning each gets.
const std::pair<const char*, std::u16string> kRefusedAmounts[] = {
    {"-2", u"Le taux ne doit pas être négatif."},
    {"85,5x", u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."},
    {"8 5", u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."},
    {"1.234,50", u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."},
    {"€85", u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."},
    {"x85", u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."},
    {"30000000", u"Le taux ne doit pas dépasser 21474836.47."},
};

// The types are offered in the order of lstrcmpiW: names that differ only in case in the order of
// the list.
TEST_F(ExceptionSheetTest, TheActivityTypesAreOfferedInWordOrder) {
  // Two names that differ from existing ones only in case. Each pair keeps the order it was added
  // in: "conseil" (WT14) before "Conseil" (WT15), "Voyage" before "voyage".
  device.AddWorkType(u"WT15", u"Conseil");
  device.AddWorkType(u"WT16", u"voyage");
  AddException();
  CPropSheetHourlyRateException sheet(&items, kCreate, device.settings.get(), kCaptionCreate, nullptr, 0);
  RunSheet(sheet, [&](QWidget* window) {
    ClickTab(window, kConditions2Tab);
    EXPECT_EQ(Entries(Combo(sheet.GetConditions2Page(), Page2::kWorkTypeList)),
              (Texts{"", "conseil", "Conseil", "Voyage", "voyage"}));
    qel::test::PressCancel(window);
  });
}

// The rate page shows 45 as "45.00", the rate's unit and the comment. Changing them must leave the
// weekday and hour conditions as they were.
TEST_F(ExceptionSheetTest, TheRatePageWritesOnlyTheRateAndTheComment) {
  AddException([](CHourlyRateExceptionLean& exception) {
    MondayToFridayMorning(exception);
    exception.SetRate(45);
    exception.SetComment(CStringLean(u"matin"));
  });
  CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
  // Retry keeps the sheet open after each refused amount, so the loop can try the next one on the
  // same run.
  boxes.Answer(IDRETRY);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget* window) {
                       CPropHourlyRateExceptionRate& page = sheet.GetRatePage();
                       EXPECT_EQ(Line(page, 1107)->text(), QStringLiteral("45.00"));
                       EXPECT_EQ(qel::test::TextOf(qobject_cast<QLabel*>(Control(page, 1109))), "EUR");
                       EXPECT_EQ(Line(page, 1108)->text(), QStringLiteral("matin"));
                       // Refused, never read up to a stray character: a negative amount, and
                       // texts that are not one whole amount.
                       for (const auto& [refused, message] : kRefusedAmounts) {
                         Retype(Line(page, 1107), refused);
                         qel::test::PressOK(window);
                         EXPECT_TRUE(window->isVisible()) << refused;
                         ASSERT_FALSE(boxes.Calls().empty());
                         EXPECT_EQ(boxes.Calls().back().text, message) << refused;
                       }
                       // Accepted with a comma; the exception's name then holds the amount written
                       // with a point and two decimals, "50.50".
                       Retype(Line(page, 1107), "50,5");  // the French decimal comma
                       Retype(Line(page, 1108), "soir");
                       qel::test::PressOK(window);
                     }),
            IDOK);
  // One warning per refused amount and none for the accepted one.
  EXPECT_EQ(boxes.Calls().size(), std::size(kRefusedAmounts));
  CHourlyRateExceptionLean& exception = Edited(sheet, kModify);
  EXPECT_EQ(Narrow(exception.GetName()), "50.50");
  EXPECT_EQ(Narrow(exception.GetComment()), "soir");
  EXPECT_EQ(Conditions(exception), "Lu - Ve, 08:00 - 12:00");
}

// The first edit opens on the rate page. Leaving on "Conditions 2" makes the next edit open there,
// while a new exception opens on the rate page all the same. Every run has the context-help
// button.
TEST_F(ExceptionSheetTest, TheLastPageIsTheFirstOfTheNextEditButANewExceptionStartsOnTheFirst) {
  AddException(MondayToFridayMorning);
  struct Run {
    int mode;
    int expectedStart;
  };
  for (const Run& run : {Run{kModify, 0}, Run{kModify, kConditions2Tab}, Run{kCreate, 0}}) {
    CPropSheetHourlyRateException sheet(&items, run.mode, device.settings.get(), kCaptionModify, nullptr, 0);
    RunSheet(sheet, [&](QWidget* window) {
      EXPECT_EQ(sheet.GetActiveIndex(), run.expectedStart);
      EXPECT_NE(sheet.GetExStyle() & WS_EX_CONTEXTHELP, 0u);
      ClickTab(window, kConditions2Tab);
      qel::test::PressCancel(window);
    });
  }
  // The fallback 7 is no tab index, so only a stored value can match "Conditions 2".
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModHourlyRate", false, true);
  EXPECT_EQ(key.ReadDword(u"DefaultTabIndex", 7), static_cast<DWORD>(kConditions2Tab));
}

// Each tab is grabbed at 320 by 360 into the screenshot folder under its page's name; every save
// must succeed.
TEST_F(ExceptionSheetTest, Screenshots) {
  AddException([](CHourlyRateExceptionLean& exception) {
    MondayToFridayMorning(exception);
    exception.SetRate(52.5f);
    exception.SetComment(CStringLean(u"Heures de matinée"));
    exception.SetWorkTypeNumber(CStringLean(u"14"));
    exception.SetFlagCondition(0, 1);
  });
  CPropSheetHourlyRateException sheet(&items, kModify, device.settings.get(), kCaptionModify, nullptr, 0);
  RunSheet(sheet, [&](QWidget* window) {
    window->resize(320, 360);
    for (const auto& [tab, name] : {std::pair{0, "HourlyRateExceptionRate"}, std::pair{1, "HourlyRateExceptionConditions1"},
                                    std::pair{2, "HourlyRateExceptionConditions2"}}) {
      ClickTab(window, tab);
      const QString file = qel::test::ScreenshotFolder() + QStringLiteral("/%1.png").arg(QString::fromUtf8(name));
      EXPECT_TRUE(window->grab().save(file));
    }
    qel::test::PressCancel(window);
  });
}

}  // namespace
