// A working day recorded on the built program under a real X server, as a user records it:
// clicks and keys sent from outside the program to its toolbar, its menus, the favourites
// dialog and the activity sheet (which opens on each new activity: AutoEditActivity is on).
// The day takes a favourite, a split, a resume, an undo and a redo. Closed with "Quitter" and
// started again, the program shows the same day with the same total.
//
// The places clicked are those of the program's windows in Qt's Fusion style at 96 dpi, taken
// from each window's top-left corner; the test pins both. Each step waits for the stored day
// to show its effect, so a step that went wrong fails where it went wrong.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InstalledProgram.h"
#include "NewActivityPace.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "ScreenTest.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"

namespace {

using qel::test::InstalledProgram;
using qel::test::kPatienceMs;
using qel::test::WaitUntil;
using Rows = std::vector<std::string>;

// The virtual screen, which the main window fills.
constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 640;
// --- Places in the program's windows, from their top-left corner ---
// Main window: the menu bar's "Menu", the day's rows, the toolbar along the bottom edge.
constexpr QPoint kMenuTitle{25, 8};
constexpr int kRowX = 30;
constexpr int kFirstRowY = 69;
constexpr int kRowPitch = 14;
constexpr int kToolbarFromBottom = 12;
constexpr int kFavoriteButtonX = 14;
constexpr int kUndoButtonX = 160;
constexpr int kRedoButtonX = 185;
constexpr int kResumeButtonX = 217;
// The toolbar's row is left out when two pictures of the day are compared: undo and redo are
// enabled before the program is closed, and not after it started again.
constexpr int kToolbarHeight = 26;
// Favourites dialog: its first favourite.
constexpr QPoint kFirstFavorite{35, 85};
// Activity sheet, opened on "Heures" (the test always leaves it there, and it remembers it).
constexpr QPoint kHoursTab{43, 24};
constexpr QPoint kCommentTab{188, 24};
constexpr QPoint kStartEdit{168, 101};
constexpr QPoint kEndEdit{168, 153};
constexpr QPoint kTitleEdit{128, 109};
// Where the mouse rests while the screen is taken: on the day's date, which does not change
// under it.
constexpr QPoint kMouseAway{470, 30};

constexpr char kMainTitle[] = "Quellorax";
constexpr char kSheetTitle[] = "Modifier une activité";

// A fixed zone in which the test's wall clock reads between 15:00 and 16:00, so that the day
// never crosses midnight and the times typed below lie before now.
std::string AfternoonZone() {
  const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
  int offset = 15 - utcHour;  // hours east of UTC
  if (offset > 14) {
    offset -= 24;
  }
  if (offset < -12) {
    offset += 24;
  }
  // The zone names of the database count the other way round: Etc/GMT-3 is three hours east.
  return offset == 0 ? "Etc/GMT" : (offset > 0 ? "Etc/GMT-" : "Etc/GMT+") + std::to_string(std::abs(offset));
}

// "HH:MM-HH:MM title" of a stored activity; a running one has no end.
std::string RowOf(const CJobLean& job) {
  const std::string start = qel::test::LocalClock(job.GetStart()).substr(6, 5);
  const std::string end = job.IsRunning() ? std::string() : qel::test::LocalClock(job.GetEnd()).substr(6, 5);
  return start + "-" + end + " " + QString::fromUtf16(job.GetTitle().GetBuffer()).toStdString();
}

// A row matches a pattern of the same text in which '*' stands for any character: times that
// depend on when the test ran.
bool Matches(const Rows& rows, const Rows& patterns) {
  return std::equal(rows.begin(), rows.end(), patterns.begin(), patterns.end(),
                    [](const std::string& row, const std::string& pattern) {
                      return std::equal(row.begin(), row.end(), pattern.begin(), pattern.end(),
                                        [](char c, char p) { return p == '*' || c == p; });
                    });
}

std::string Show(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) {
    text += "\n  " + row;
  }
  return text;
}

class WorkingDay : public qel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (!ScreenReady()) {
      return;
    }
    launch_.environment = PinnedLookEnvironment();
    launch_.environment.insert(QStringLiteral("TZ"), QString::fromStdString(zoneName_));
    program_.LogEverything();  // the attempts to add, for the pace of new activities
  }

  void TearDown() override {
    if (running_ != nullptr) {
      qel::test::CloseAndWait(*running_);
    }
  }

  // What the user chose and kept before this day: a favourite, and each new activity offered
  // in its sheet.
  static void StoreHabits() {
    CJobDatabase favorites(u"QelDevFavJobs");
    ASSERT_TRUE(favorites.OpenIfClosed(true));
    CJob courrier(true);
    courrier.SetTitle(u"Courrier");
    courrier.SetWorkTypeId(CStringLean(u"0"));
    courrier.SetCategory((std::u16string(kDefaultFavoriteCategoryId) + u" Activités favorites").c_str());
    courrier.SetStart(qel::test::LocalTime(1999, 1, 1, 0));
    courrier.SetEnd(qel::test::LocalTime(1999, 1, 1, 0));
    ASSERT_NE(favorites.AddJob(&courrier, true), 0u);
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", true, false).WriteDword(u"AutoEditActivity", 1);
  }

  void StartProgram() {
    running_ = program_.Start(launch_);
    main_ = screen_->WaitForWindow(QString::fromUtf8(kMainTitle));
    ASSERT_NE(main_, 0u) << "no main window";
    pace_.Started();
  }

  // The stored activities in their order.
  static Rows StoredDay() {
    CJobDatabase jobs(u"QelDevJobs");
    CJobListLean list(true, 100);
    if (!jobs.OpenIfClosed(true) || jobs.Read(&list, true) < 0) {
      return {};
    }
    list.SortByTime();
    std::vector<std::unique_ptr<CJobLean>> records;  // the list never deletes its records
    for (int index = 0; index < list.GetCount(); ++index) {
      records.emplace_back(list.GetAt(index));
    }
    list.RemoveAll(false);
    Rows rows;
    for (const auto& record : records) {
      rows.push_back(RowOf(*record));
    }
    return rows;
  }

  // Until the stored day matches the patterns; shows the day when it does not.
  void ExpectDay(const Rows& patterns, const char* step) const {
    Rows rows;
    WaitUntil(
        [&] {
          rows = StoredDay();
          return Matches(rows, patterns);
        },
        kPatienceMs);
    ASSERT_TRUE(Matches(rows, patterns)) << step << ": the stored day is" << Show(rows) << "\nexpected"
                                         << Show(patterns) << "\nthe screen: " << SaveScreen();
  }

  // The screen as it was when a step failed; the file's path.
  std::string SaveScreen() const {
    const QString file = qel::test::ScreenshotFolder() + QStringLiteral("/WorkingDayFailure.png");
    screen_->Grab().save(file);
    return file.toStdString();
  }

  // --- The user's gestures ---
  void ClickRow(int row) const { ASSERT_TRUE(screen_->Click(main_, kRowX, kFirstRowY + row * kRowPitch)); }
  void ClickToolbar(int x) const { ASSERT_TRUE(screen_->Click(main_, x, kScreenHeight - kToolbarFromBottom)); }
  void Keys(const QStringList& keys) const { ASSERT_TRUE(screen_->Type(keys, main_)); }
  // Opens "Menu" and walks it with the keys.
  void ClickMenu(const QStringList& keys) const {
    ASSERT_TRUE(screen_->OpenMenu(main_, kMenuTitle.x(), kMenuTitle.y(), kPatienceMs))
        << "no menu opened; the screen: " << SaveScreen();
    ASSERT_TRUE(screen_->Type(keys));
  }
  // Before the next gesture that asks for a new activity: the program takes it once the attempts
  // to add so far are behind it by a second.
  void WaitUntilItTakesANewActivity() {
    ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(attempts_)) << "the screen: " << SaveScreen();
    ++attempts_;
  }
  // Fills the sheet that opened and closes it with OK: the title (when given) on
  // "Commentaire", then the start and the end (when given) on "Heures".
  void FillSheet(const char* title, const char* start, const char* end = nullptr) const {
    const QString caption = QString::fromUtf8(kSheetTitle);
    const qulonglong sheet = screen_->WaitForWindow(caption, kPatienceMs);
    ASSERT_NE(sheet, 0u) << "no activity sheet; the screen: " << SaveScreen();
    if (title != nullptr) {
      ASSERT_TRUE(screen_->Click(sheet, kCommentTab.x(), kCommentTab.y()));
      TypeInto(sheet, kTitleEdit, title);
      ASSERT_TRUE(screen_->Click(sheet, kHoursTab.x(), kHoursTab.y()));
    }
    ASSERT_TRUE(screen_->Click(sheet, kStartEdit.x(), kStartEdit.y()));  // the keyboard in the sheet
    if (start != nullptr) {
      TypeInto(sheet, kStartEdit, start);
    }
    if (end != nullptr) {
      TypeInto(sheet, kEndEdit, end);
    }
    ASSERT_TRUE(screen_->Type({QStringLiteral("Return")}));
    WaitUntil([&] { return !screen_->IsShown(caption); }, kPatienceMs);
    ASSERT_FALSE(screen_->IsShown(caption)) << "the sheet stayed open; the screen: " << SaveScreen();
  }
  void TypeInto(qulonglong window, QPoint edit, const char* text) const {
    ASSERT_TRUE(screen_->Click(window, edit.x(), edit.y()));
    ASSERT_TRUE(screen_->Type({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(screen_->Write(QString::fromUtf8(text)));
  }
  // The main window without its toolbar, once two pictures in a row agree.
  QImage SteadyDay() const {
    screen_->MoveMouse(main_, kMouseAway.x(), kMouseAway.y());
    QImage previous;
    QImage shown;
    WaitUntil([&] {
      previous = shown;
      shown = DayPicture();
      return !shown.isNull() && shown == previous;
    });
    return shown;
  }
  QImage DayPicture() const { return screen_->Grab().copy(QRect(0, 0, kScreenWidth, kScreenHeight - kToolbarHeight)); }

  const std::string zoneName_ = AfternoonZone();
  qel::test::ScopedTestTimeZone zone_{zoneName_.c_str()};
  InstalledProgram program_;
  InstalledProgram::Launch launch_;
  std::unique_ptr<QProcess> running_;
  qulonglong main_ = 0;
  qel::test::NewActivityPace pace_{program_};
  int attempts_ = 0;  // to add, so far
};

TEST_F(WorkingDay, ADayRecordedThroughToolbarMenusAndSheetIsShownAgainAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(StoreHabits());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const QString down = QStringLiteral("Down");

  // Menu > "Créer et supprimer" > "Nouvelle activité".
  ASSERT_NO_FATAL_FAILURE(WaitUntilItTakesANewActivity());
  ASSERT_NO_FATAL_FAILURE(ClickMenu({down, QStringLiteral("Right"), QStringLiteral("Return")}));
  ASSERT_NO_FATAL_FAILURE(FillSheet("Planning", "0800"));
  const Rows first = {"08:00- Planning"};
  ASSERT_NO_FATAL_FAILURE(ExpectDay(first, "new activity"));

  // The toolbar's favourite: one tap on "Courrier".
  ASSERT_NO_FATAL_FAILURE(WaitUntilItTakesANewActivity());
  ASSERT_NO_FATAL_FAILURE(ClickToolbar(kFavoriteButtonX));
  const qulonglong favorites = screen_->WaitForWindow(QString::fromUtf8(kMainTitle), kPatienceMs, main_);
  ASSERT_NE(favorites, 0u) << "no favourites dialog; the screen: " << SaveScreen();
  ASSERT_TRUE(screen_->Click(favorites, kFirstFavorite.x(), kFirstFavorite.y()));
  ASSERT_NO_FATAL_FAILURE(FillSheet(nullptr, "0830"));
  const Rows favorite = {"08:00-08:30 Planning", "08:30- Courrier"};
  ASSERT_NO_FATAL_FAILURE(ExpectDay(favorite, "favourite"));

  // Three more through the menu's shortcut.
  const char* const more[][2] = {{"Documentation", "0900"}, {"Pause midi", "1200"}, {"Revue de code", "1300"}};
  for (const auto& [title, start] : more) {
    ASSERT_NO_FATAL_FAILURE(WaitUntilItTakesANewActivity());
    ASSERT_NO_FATAL_FAILURE(Keys({QStringLiteral("ctrl+n")}));
    ASSERT_NO_FATAL_FAILURE(FillSheet(title, start));
  }
  const Rows five = {"08:00-08:30 Planning", "08:30-09:00 Courrier", "09:00-12:00 Documentation",
                     "12:00-13:00 Pause midi", "13:00- Revue de code"};
  ASSERT_NO_FATAL_FAILURE(ExpectDay(five, "three more"));

  // The toolbar's undo takes the sheet's change back, its redo makes it again.
  ASSERT_NO_FATAL_FAILURE(ClickToolbar(kUndoButtonX));
  const Rows undone = {"08:00-08:30 Planning", "08:30-09:00 Courrier", "09:00-12:00 Documentation",
                       "12:00-**:** Pause midi", "**:**- "};
  ASSERT_NO_FATAL_FAILURE(ExpectDay(undone, "undo"));
  ASSERT_NO_FATAL_FAILURE(ClickToolbar(kRedoButtonX));
  ASSERT_NO_FATAL_FAILURE(ExpectDay(five, "redo"));

  // Menu > "Créer et supprimer" > "Fractionner & insérer une activité" on "Documentation"; the
  // call that came in the middle ends at 11:00.
  ASSERT_NO_FATAL_FAILURE(ClickRow(2));
  ASSERT_NO_FATAL_FAILURE(ClickMenu({down, QStringLiteral("Right"), down, down, down, QStringLiteral("Return")}));
  ASSERT_NO_FATAL_FAILURE(FillSheet("Appel client", nullptr, "1100"));
  const Rows split = {"08:00-08:30 Planning",   "08:30-09:00 Courrier", "09:00-10:30 Documentation",
                      "10:30-11:00 Appel client", "11:00-12:00 Documentation", "12:00-13:00 Pause midi",
                      "13:00- Revue de code"};
  ASSERT_NO_FATAL_FAILURE(ExpectDay(split, "split"));

  // The toolbar's resume on "Documentation", then Menu > "Mettre à jour l'heure de fin" on the
  // new last row ends the day.
  ASSERT_NO_FATAL_FAILURE(WaitUntilItTakesANewActivity());
  ASSERT_NO_FATAL_FAILURE(ClickRow(2));
  ASSERT_NO_FATAL_FAILURE(ClickToolbar(kResumeButtonX));
  Rows day = split;
  day.back() = "13:00-**:** Revue de code";
  day.push_back("**:**- Documentation");
  ASSERT_NO_FATAL_FAILURE(ExpectDay(day, "resume"));
  ASSERT_NO_FATAL_FAILURE(ClickRow(7));
  ASSERT_NO_FATAL_FAILURE(ClickMenu({down, down, down, down, QStringLiteral("Return")}));
  day.back() = "**:**-**:** Documentation";
  ASSERT_NO_FATAL_FAILURE(ExpectDay(day, "end of the day"));
  const Rows stored = StoredDay();

  const QImage before = SteadyDay();
  ASSERT_FALSE(before.isNull()) << "no picture of the screen";
  screen_->Grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/WorkingDay.png"));

  // "Quitter" through its shortcut, and the program once more.
  ASSERT_NO_FATAL_FAILURE(Keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(running_->waitForFinished(kPatienceMs)) << "the program did not close";
  EXPECT_EQ(running_->exitCode(), 0);
  running_.reset();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(ClickRow(7));  // selected, as it was
  screen_->MoveMouse(main_, kMouseAway.x(), kMouseAway.y());
  QImage after;
  WaitUntil([&] {
    after = DayPicture();
    return after == before;
  });
  screen_->Grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/WorkingDayAgain.png"));
  EXPECT_EQ(StoredDay(), stored);
  EXPECT_TRUE(after == before) << "the day or its total looks different after the restart: compare "
                               << qel::test::ScreenshotFolder().toStdString() << "/WorkingDay.png and WorkingDayAgain.png";

  ASSERT_NO_FATAL_FAILURE(Keys({QStringLiteral("ctrl+q")}));
  EXPECT_TRUE(running_->waitForFinished(kPatienceMs));
  running_.reset();
}

}  // namespace
