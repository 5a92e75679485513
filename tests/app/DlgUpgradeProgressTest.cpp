// The progress window of the start's long work (the full check of the data files, the first
// start's conversion of older records): up only when the work lasts, with its text and a bar that
// follows it, down at the end; while it is up, nothing else of the program runs.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocalSocket>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QelCommon/JobLean.h"
#include "QelCommon/RegistryKey.h"
#include "DialogTestSupport.h"
#include "WidgetTestSupport.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/WriteFailureNotice.h"
#include "app/dialogs/DlgUpgradeProgress.h"
#include "framework/core/MessageBoxSeam.h"
#include "framework/PublishedWindow.h"
#include "framework/WindowClass.h"
#include "framework/WindowDirectory.h"
#include "framework/WindowRequest.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStore.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/WriteFailures.h"

namespace {

using namespace std::chrono_literals;

QString LabelText(QProgressDialog& window) {
  const QLabel* label = window.findChild<QLabel*>();
  return label ? label->text() : QString();
}

TEST(DlgUpgradeProgress, AShortConversionShowsNothing) {
  qel::test::WidgetApplication();
  CDlgUpgradeProgress progress;  // a second before it shows
  progress.Report(0, 1000);
  progress.Report(500, 1000);
  progress.Report(1000, 1000);
  EXPECT_FALSE(progress.WasShown());
  EXPECT_EQ(progress.Window(), nullptr);
}

TEST(DlgUpgradeProgress, ALongTaskShowsItsTextAndABarUntilItsEnd) {
  qel::test::WidgetApplication();
  const std::vector<std::pair<CDlgUpgradeProgress::Task, const char*>> tasks = {
      {CDlgUpgradeProgress::Task::kConversion, "Mise à jour des données…"},
      {CDlgUpgradeProgress::Task::kCheck, "Vérification des données…"},
  };
  for (const auto& [task, text] : tasks) {
    SCOPED_TRACE(text);
    CDlgUpgradeProgress progress(0ms, task);  // as if a second had passed
    progress.Report(250, 1000);
    ASSERT_TRUE(progress.WasShown());
    QProgressDialog* window = progress.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(LabelText(*window), QString::fromUtf8(text));
    EXPECT_EQ(window->findChild<QPushButton*>(), nullptr) << "the work cannot be cancelled";
    EXPECT_EQ(window->maximum(), 1000);
    EXPECT_EQ(window->value(), 250);
    progress.Report(600, 1000);
    EXPECT_EQ(window->value(), 600);
    progress.Report(1000, 1000);
    EXPECT_EQ(progress.Window(), nullptr) << "taken down at the end";
  }
}

// Activity records of the older format, in the activities' database of the device.
void StoreOlderRecords(int count) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenDatabase(u"QelDevJobs", true));
  qel::ObjectStoreBatch batch(jobs.GetHandle());
  for (int i = 0; i < count; ++i) {
    CJobLean job(true);
    job.SetLocalDayAsFileTime(FILETIME{0, static_cast<DWORD>(30000000 + i / 30)});
    WORD properties = 0;
    qel::RecordValues values = CJobDatabase::AllocPropValArray(properties);
    CJobDatabase::FillPropValArray(values, job, properties);
    ASSERT_NE(CeWriteRecordProps(jobs.GetHandle(), 0, CJobDatabase::kVersion0PropertyCount, values.Data()), 0u);
  }
  ASSERT_TRUE(batch.Commit());
}

// A window of the program's class, which other processes find, whose handlers reach the store:
// each notes whether it ran while the work held the store (it would then lock it a second time).
class StoreReachingWindow : public CWnd {
 public:
  static constexpr UINT kChanged = WM_USER + 102;
  static constexpr WPARAM kPosted = 1;  // the message posted in the process; 0 from another one

  explicit StoreReachingWindow(const bool& working) : working_(working) {
    OnMessage(kChanged, [this](WPARAM wParam, LPARAM) {
      Reach(wParam == kPosted ? "posted message" : "message of another process");
      return 0;
    });
  }
  void OnTimer(UINT_PTR nIDEvent) override {
    KillTimer(nIDEvent);
    Reach("window timer");
  }
  void Reach(const std::string& what) {
    if (working_) {
      inside.push_back(what);
      return;
    }
    CloseHandle(CeFindFirstDatabaseEx(nullptr, 0));
    after.push_back(what);
  }

  std::vector<std::string> inside;
  std::vector<std::string> after;

 private:
  const bool& working_;
};

// What qeldev-post sends to the program's window, written into its socket.
void SendAsQelDevPost(QLocalSocket& socket) {
  socket.connectToServer(qel::WindowDirectory::SocketPath(u"QelDev", false));
  ASSERT_TRUE(socket.waitForConnected(qel::test::kPatienceMs));
  qel::WindowRequest request;
  request.message = StoreReachingWindow::kChanged;
  socket.write(request.Encode());
  ASSERT_TRUE(socket.waitForBytesWritten(qel::test::kPatienceMs));
}

// The window is painted while the work holds the store: a message posted to a window, a window's
// timer, a timer of Qt and a message of another process that came meanwhile are handled after the
// window is taken down, never inside; a write the work saw refused is told then, once (its box
// runs an event loop of its own).
TEST(DlgUpgradeProgress, NothingElseOfTheProgramRunsWhileTheWindowIsUp) {
  qel::test::WidgetApplication();
  qel::test::TempDataFolder device;
  const std::filesystem::path store = "/home/ann/.local/share/Quellorax/objectstore.sqlite3";
  WriteFailureNotice notice;
  qel::MessageBoxSeam boxes;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"QelDev";
  ASSERT_TRUE(AfxRegisterClass(&windowClass));
  bool working = false;
  StoreReachingWindow window(working);
  ASSERT_TRUE(window.Create(u"QelDev", u"Quellorax", 0, RECT{0, 0, 100, 100}, nullptr, 0));
  boxes.SetResponder([&window](const qel::MessageBoxSeam::Call&) {
    window.Reach("box of the refused write");
    return IDOK;
  });
  qel::PublishedWindow::AllowMessages(window.GetWidget(), {StoreReachingWindow::kChanged});
  ASSERT_TRUE(window.PostMessage(StoreReachingWindow::kChanged, StoreReachingWindow::kPosted));
  ASSERT_NE(window.SetTimer(1, 1), 0u);
  QTimer::singleShot(1, [&window] { window.Reach("Qt timer"); });
  QLocalSocket otherProcess;
  SendAsQelDevPost(otherProcess);

  working = true;
  {
    CDlgUpgradeProgress progress(0ms);
    constexpr int kSteps = 1000;  // each one moves the bar, and the window is painted
    for (int done = 0; done < kSteps; ++done) {
      progress.Report(done, kSteps);
      if (done == kSteps / 2) {
        qel::ReportWriteFailure(store, ERROR_DISK_FULL);
      }
    }
    ASSERT_TRUE(progress.WasShown());
    working = false;
    progress.Report(kSteps, kSteps);
  }
  EXPECT_EQ(window.inside, std::vector<std::string>{});
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return window.after.size() == 5; }))
      << testing::PrintToString(window.after);
  QCoreApplication::processEvents();
  std::sort(window.after.begin(), window.after.end());
  EXPECT_EQ(window.after, (std::vector<std::string>{"Qt timer", "box of the refused write", "message of another process",
                                                    "posted message", "window timer"}))
      << "each handled once the window is down";
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, WriteFailureNotice::Text(store, ERROR_DISK_FULL).ToQString().toStdU16String());
  window.DestroyWindow();
}

// Driven by a real conversion of older records: the bar moves on while it runs.
TEST(DlgUpgradeProgress, FollowsARealConversion) {
  qel::test::WidgetApplication();
  qel::test::TempDataFolder device;
  StoreOlderRecords(9000);
  CDlgUpgradeProgress progress(0ms);
  std::vector<int> values;
  const CJobDatabase::UpgradeProgress shown = progress.Callback();
  CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) {
    shown(done, total);
    if (QProgressDialog* window = progress.Window()) {
      values.push_back(window->value());
      if (values.size() == 2) {
        window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/upgrade-progress.png"));
      }
    }
  });
  EXPECT_TRUE(progress.WasShown());
  EXPECT_EQ(progress.Window(), nullptr);
  ASSERT_GE(values.size(), 2u);
  EXPECT_LT(values.front(), values.back());
  EXPECT_EQ(CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", false, false).ReadDword(u"DatabaseVersion", 0),
            CJobDatabase::kCurrentDatabaseVersion);
}

}  // namespace
