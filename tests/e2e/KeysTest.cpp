// The main window's keys on the built program under a real X server, after the user opened
// "Menu" with a click and closed it with Escape (the menu bar keeps the keyboard then): each
// key runs its command once, as the stored day shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>

#include "InstalledProgram.h"
#include "NewActivityPace.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "ScreenTest.h"

namespace {

using qel::test::InstalledProgram;
using qel::test::kPatienceMs;
using qel::test::WaitUntil;

constexpr QPoint kMenuTitle{25, 8};  // "Menu" in the menu bar, from the window's top-left corner
constexpr char kMainTitle[] = "Quellorax";

// The number of stored activities, whatever their day.
int StoredActivities() {
  CJobDatabase jobs(u"QelDevJobs");
  return jobs.OpenIfClosed(true) ? jobs.Read(nullptr, true) : -1;
}

class MainWindowKeys : public qel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (!ScreenReady()) {
      return;
    }
    launch_.environment = PinnedLookEnvironment();
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", true, false).WriteDword(u"AutoEditActivity", 0);
    program_.LogEverything();  // the attempts to add, for the pace of new activities
    running_ = program_.Start(launch_);
    main_ = screen_->WaitForWindow(QString::fromUtf8(kMainTitle));
    ASSERT_NE(main_, 0u) << "no main window";
    pace_.Started();
  }

  void TearDown() override {
    if (running_ != nullptr) {
      qel::test::CloseAndWait(*running_);
    }
  }

  // Opens "Menu" with a click, closes it with Escape, then presses the key wherever the keyboard
  // went.
  void KeyAfterTheMenu(const QString& key) const {
    const int windows = screen_->CountWindows();
    ASSERT_TRUE(screen_->OpenMenu(main_, kMenuTitle.x(), kMenuTitle.y())) << "no menu; " << SaveScreen();
    ASSERT_TRUE(screen_->Type({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitUntil([&] { return screen_->CountWindows() == windows; }, kPatienceMs)) << "the menu stayed open";
    // A key sent while the closed menu still holds the keyboard would reach the menu, not the window.
    ASSERT_TRUE(WaitUntil([&] { return !screen_->KeyboardGrabbed(); }, kPatienceMs)) << "the menu kept the keyboard";
    ASSERT_TRUE(screen_->Type({key}));
  }

  void ExpectStored(int count, const char* step) const {
    WaitUntil([&] { return StoredActivities() == count; }, kPatienceMs);
    ASSERT_EQ(StoredActivities(), count) << step << "; " << SaveScreen();
  }

  std::string SaveScreen() const {
    const QString file = qel::test::ScreenshotFolder() + QStringLiteral("/MainWindowKeysFailure.png");
    screen_->Grab().save(file);
    return "the screen: " + file.toStdString();
  }

  InstalledProgram program_;
  InstalledProgram::Launch launch_;
  std::unique_ptr<QProcess> running_;
  qulonglong main_ = 0;
  qel::test::NewActivityPace pace_{program_};
};

TEST_F(MainWindowKeys, EachShortcutRunsOnceAfterTheMenuWasClosedWithEscape) {
  // The new activity is the selected row: copied, pasted as a second one (not selected), then
  // deleted; the deletion undone and done again.
  const struct {
    const char* key;
    int stored;
    bool adds;
  } steps[] = {{"ctrl+n", 1, true}, {"ctrl+c", 1, false}, {"ctrl+v", 2, true},
               {"Delete", 1, false}, {"ctrl+z", 2, false}, {"ctrl+y", 1, false}};
  int attempts = 0;  // to add, so far
  for (const auto& step : steps) {
    if (step.adds) {
      ASSERT_TRUE(pace_.WaitUntilItTakesANewActivity(attempts++)) << step.key;
    }
    ASSERT_NO_FATAL_FAILURE(KeyAfterTheMenu(QString::fromLatin1(step.key)));
    ASSERT_NO_FATAL_FAILURE(ExpectStored(step.stored, step.key));
  }
  ASSERT_NO_FATAL_FAILURE(KeyAfterTheMenu(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(running_->waitForFinished(kPatienceMs)) << "Ctrl+Q: the program did not close; " << SaveScreen();
  EXPECT_EQ(running_->exitCode(), 0);
  running_.reset();
}

}  // namespace
