// The new-day calendar opens on the local today and one tap on a day ends it with that day;
// the About box shows the program's version and build date, and in its close-at-once mode it
// ends by itself without ever being shown or painted.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "DialogTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DlgAbout.h"
#include "app/dialogs/DlgNewDay.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;
using qel::test::RunModal;
using qel::test::TextOf;

// Control id under which FindControl looks up the calendar in the new-day dialog's window.
constexpr int kCalendar = 1041;

// Fixture giving each test a fresh temporary data folder and a settings object; device_ is
// declared first, so the folder exists before the settings are constructed and outlives them.
class DialogWithSettings : public ::testing::Test {
 protected:
  // Widgets cannot be created before the GUI application exists, so every test makes sure of it
  // first.
  void SetUp() override { qel::test::EnsureGuiApplication(); }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
};

// Taps the day of the shown month in the calendar's grid, as the user does.
bool TapDay(QCalendarWidget* calendar, int day) {
  // The calendar's day grid is its QTableView child; a null calendar or a calendar without that
  // child gives false, which the caller asserts on.
  auto* grid = calendar != nullptr ? calendar->findChild<QTableView*>() : nullptr;
  if (grid == nullptr) {
    return false;
  }
  const QAbstractItemModel* model = grid->model();
  // Days of the neighbouring months share the grid; from the 15th to the 22nd a number is unique.
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      // Cells are scanned row by row and the first cell whose text is the decimal day is clicked,
      // so the day chosen must be one the neighbouring months cannot repeat.
      if (model->data(index, Qt::DisplayRole).toString() == QString::number(day)) {
        // The click goes to the viewport, where the view receives its mouse events, at the centre
        // of the cell's rectangle; one click is expected to end the dialog.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        return true;
      }
    }
  }
  // No cell showed the number, so nothing was clicked.
  return false;
}

// One case: nowUtc is set on the test clock, today is the local date the calendar must select on
// opening, tapDay is the day clicked and chosen is the day GetChosenDay must then return.
struct NewDayCase {
  const char* name;
  SYSTEMTIME nowUtc;
  QDate today;  // local
  int tapDay;
  SYSTEMTIME chosen;
};

// For each case the clock is fixed, the dialog is built and run, and both the date it opens on and
// the day one tap returns are checked.
TEST_F(DialogWithSettings, NewDayOpensOnTheLocalTodayAndOneTapPicksTheDay) {
  const std::vector<NewDayCase> cases = {
      {"a morning", MakeSystemTime(2024, 3, 12, 9), QDate(2024, 3, 12), 20, MakeSystemTime(2024, 3, 20)},
      {"late evening in UTC is already tomorrow in Paris", MakeSystemTime(2024, 3, 12, 23, 30), QDate(2024, 3, 13), 18,
       MakeSystemTime(2024, 3, 18)},
  };
  for (const NewDayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock is scoped to one iteration and set before the dialog is constructed, so the dialog
    // reads c.nowUtc as the current time.
    qel::test::ScopedTestClock clock(c.nowUtc);
    CDlgNewDay dialog(settings_.get(), nullptr);
    QDate shown;
    bool tapped = false;
    // The selection is read before the tap, since the tap ends the dialog and its window.
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      auto* calendar = FindControl<QCalendarWidget>(window, kCalendar);
      shown = calendar != nullptr ? calendar->selectedDate() : QDate();
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/NewDay.png"));
      tapped = TapDay(calendar, c.tapDay);
    });
    // In the second case 23:30 UTC on 12 March must open on 13 March, so the dialog turns UTC into
    // the local day before selecting it.
    EXPECT_EQ(shown, c.today);
    // Without a tap the result and the chosen day would mean nothing, so the iteration stops here.
    ASSERT_TRUE(tapped);
    EXPECT_EQ(result, IDOK);
    // FILETIME has no equality operator, so its two halves are compared one by one.
    const FILETIME expected = MakeFileTime(c.chosen);
    EXPECT_EQ(dialog.GetChosenDay().dwHighDateTime, expected.dwHighDateTime);
    EXPECT_EQ(dialog.GetChosenDay().dwLowDateTime, expected.dwLowDateTime);
  }
}

// Cancel ends the dialog with IDCANCEL and leaves both halves of the chosen day at zero.
TEST_F(DialogWithSettings, NewDayCancelledChoosesNoDay) {
  CDlgNewDay dialog(settings_.get(), nullptr);
  const INT_PTR result = RunModal(dialog, [](QWidget* window) { ClickControl(window, IDCANCEL); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.GetChosenDay().dwHighDateTime, 0u);
  EXPECT_EQ(dialog.GetChosenDay().dwLowDateTime, 0u);
}

// ---- About ----

constexpr int kProductStatic = 1034, kVersionStatic = 1032, kDateStatic = 1033;

// Counts its paints; reads the version of another file when told.
class ObservedAbout : public CDlgAbout {
 public:
  // An empty programFile keeps the base class's program path; any other path replaces it.
  ObservedAbout(CQelDevSettings* settings, BOOL closeAtOnce, QString programFile = {})
      : CDlgAbout(settings, closeAtOnce), m_programFile(std::move(programFile)) {}

  // Public counters, read by the tests once RunModal has returned.
  int paints = 0;
  int inits = 0;

 protected:
  // Counting here shows the dialog was initialised even in the mode where it is never shown.
  BOOL OnInitDialog() override {
    ++inits;
    return CDlgAbout::OnInitDialog();
  }
  void OnPaint() override {
    ++paints;
    CDlgAbout::OnPaint();
  }
  // The QString's UTF-16 buffer is handed over as a wide string and wrapped in a CStringLean.
  CStringLean GetProgramFilePath() const override {
    if (m_programFile.isEmpty()) {
      return CDlgAbout::GetProgramFilePath();
    }
    return CStringLean(reinterpret_cast<LPCWSTR>(m_programFile.utf16()));
  }

 private:
  QString m_programFile;
};

// In close-at-once mode initialisation runs exactly once, yet the action never runs, nothing is
// painted, the version text stays empty and no widget remains; the result is IDCANCEL.
TEST_F(DialogWithSettings, AboutInCloseAtOnceModeEndsWithoutShowingOrPainting) {
  ObservedAbout about(settings_.get(), TRUE);
  bool shown = false;
  const INT_PTR result = RunModal(about, [&](QWidget* window) {
    shown = true;
    // Runs only if the dialog gets shown, so reaching it makes shown true and fails the test.
    window->close();
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(about.inits, 1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(about.paints, 0);
  EXPECT_EQ(about.GetVersionText(), CString()) << "the texts are not even read";
  EXPECT_EQ(about.GetWidget(), nullptr);
}

// Pixels of the placeholder's rectangle that differ from the dialog's background.
int InkIn(const QImage& image, const QWidget* placeholder, const QWidget* window) {
  // A missing placeholder counts as no ink, which makes the caller's EXPECT_GT fail.
  if (placeholder == nullptr) {
    return 0;
  }
  // The placeholder's top-left is mapped into window coordinates so the rectangle indexes the
  // grabbed image.
  const QRect rect(placeholder->mapTo(window, QPoint(0, 0)), placeholder->size());
  // The colour one pixel in from the bottom-left corner is taken as the background.
  const QRgb background = image.pixel(1, image.height() - 2);
  int ink = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // Each differing pixel counts one; a 100 by 20 rectangle entirely in the background colour
      // gives 0.
      ink += image.pixel(x, y) != background ? 1 : 0;
    }
  }
  return ink;
}

TEST_F(DialogWithSettings, AboutShowsTheProgramVersionAndBuildDateAndDrawsTheProductLine) {
  ObservedAbout about(settings_.get(), FALSE);
  std::string version, date;
  int productInk = 0;
  const INT_PTR result = RunModal(about, [&](QWidget* window) {
    // Texts and the image are taken before OK is clicked, while the dialog window still exists.
    version = TextOf(FindControl<QLabel>(window, kVersionStatic));
    date = TextOf(FindControl<QLabel>(window, kDateStatic));
    const QImage image = window->grab().toImage();
    productInk = InkIn(image, FindControl(window, kProductStatic), window);
    image.save(qel::test::ScreenshotFolder() + QStringLiteral("/About.png"));
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(version, "1.2 (build 34)") << "the test program carries the file version 1.2.0.34";
  // The pattern asks for a word, a one- or two-digit day, a word and a four-digit year, as in
  // "mardi 8 février 2005"; the Unicode option lets \w match accented letters such as é.
  EXPECT_TRUE(QRegularExpression(u"^\\w+ \\d{1,2} \\w+ \\d{4}$"_qs, QRegularExpression::UseUnicodePropertiesOption).match(QString::fromStdString(date)).hasMatch())
      << date << " is not a long date";
  // A shown dialog must have painted at least once, unlike the close-at-once case.
  EXPECT_GT(about.paints, 0);
  EXPECT_GT(productInk, 0) << "the product line is drawn in its placeholder";
}

// A file from which no version can be read makes the dialog show every version field as zero.
TEST_F(DialogWithSettings, AboutOfAFileWithoutVersionShowsZeros) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The file is created in a temporary folder that is deleted with folder at the end of the test.
  const QString plainFile = folder.filePath(u"QelDev.exe"_qs);
  QFile file(plainFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Plain text, so the file carries no version.
  file.write("not a program");
  file.close();
  ObservedAbout about(settings_.get(), FALSE, plainFile);
  std::string version;
  RunModal(about, [&](QWidget* window) {
    version = TextOf(FindControl<QLabel>(window, kVersionStatic));
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(version, "0.0 (build 0)");
}

}  // namespace
