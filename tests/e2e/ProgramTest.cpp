// The built program from outside, as a user and other processes meet it: started twice, told
// by another process that stored data changed, closed by the system (SIGTERM), with its log.
#include <gtest/gtest.h>

#include <QThread>

#include "InstalledProgram.h"
#include "framework/RemoteWindow.h"

namespace {

using qel::test::CloseAndWait;
using qel::test::CountLines;
using qel::test::InstalledProgram;

constexpr char kStartLine[] = "QelDev.exe version 1.0 build 1 started.";
constexpr char kStopLine[] = "QelDev.exe stopped.";

TEST(Program, ClosedBySigtermLogsOneStartAndOneStopLineInItsLoggingFolder) {
  InstalledProgram program;
  auto running = program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());
  EXPECT_TRUE(std::filesystem::is_directory(program.InstallFolder() / "Logging"));
  EXPECT_EQ(CloseAndWait(*running), 0);

  const QByteArray log = program.ReadLog();
  EXPECT_EQ(CountLines(log, kStartLine), 1) << log.toStdString();
  EXPECT_EQ(CountLines(log, kStopLine), 1) << log.toStdString();
  EXPECT_TRUE(log.trimmed().endsWith(kStopLine)) << log.toStdString();
  EXPECT_EQ(program.Post(QStringLiteral("activities")), 2) << "no window is left behind";
}

TEST(Program, ASecondStartBringsTheFirstToTheFrontAndEndsWithMinusOne) {
  InstalledProgram program;
  auto first = program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());

  auto second = program.Start();
  ASSERT_TRUE(second->waitForFinished(qel::test::kPatienceMs)) << "the second start did not end";
  EXPECT_EQ(second->exitCode(), 255) << "exit code -1";

  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(program.Post(QStringLiteral("activities")), 0) << "the first still answers";
  EXPECT_EQ(CountLines(program.ReadLog(), kStartLine), 1) << "the second never reached the program's start-up";
  EXPECT_EQ(CloseAndWait(*first), 0);
  EXPECT_EQ(CountLines(program.ReadLog(), kStopLine), 1);
}

TEST(Program, AnotherCopyOfTheProgramFindsTheWindowClassAndSaysAlreadyRunning) {
  // A second file of the program in the same folder: another module path, so the framework's
  // own test lets it through, and the program's window class test stops it.
  InstalledProgram program({QStringLiteral("QelDev"), QStringLiteral("QelDev-copy")});
  auto first = program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());

  auto copy = program.Start(QStringLiteral("QelDev-copy"));
  ASSERT_TRUE(program.WaitForLog([](const QByteArray& log) { return CountLines(log, kStartLine) == 2; }))
      << "the copy never logged its start";
  EXPECT_EQ(copy->state(), QProcess::Running) << "the copy waits in its message box";
  EXPECT_EQ(CountLines(program.ReadLog(), kStopLine), 0);
  // A program whose message loop runs can be found by its module path; the copy has none.
  EXPECT_NE(qel::RemoteWindow::Find(program.InstanceName(QStringLiteral("QelDev"))), nullptr);
  EXPECT_EQ(qel::RemoteWindow::Find(program.InstanceName(QStringLiteral("QelDev-copy"))), nullptr);

  EXPECT_EQ(CloseAndWait(*copy), 2) << "the close request closes the box, then the start-up ends, refused";
  EXPECT_EQ(CountLines(program.ReadLog(), kStopLine), 1);
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(program.Post(QStringLiteral("activities")), 0) << "the first is untouched";

  EXPECT_EQ(CloseAndWait(*first), 0);
  EXPECT_EQ(CountLines(program.ReadLog(), kStartLine), 2);
  EXPECT_EQ(CountLines(program.ReadLog(), kStopLine), 2);
}

TEST(Program, ChangeMessagesFromAnotherProcessReachTheDayViewAndTheSettings) {
  InstalledProgram program;
  program.LogEverything();
  auto running = program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());
  const int reloadsBefore = CountLines(program.ReadLog(), "[enter] CQelDevDoc::Reload");

  ASSERT_EQ(program.Post(QStringLiteral("activities")), 0);
  ASSERT_EQ(program.Post(QStringLiteral("types")), 0);
  ASSERT_EQ(program.Post(QStringLiteral("favourites")), 0);
  // The view gets the messages posted by the main window: they run a moment later.
  EXPECT_TRUE(program.WaitForLog([](const QByteArray& log) {
    return CountLines(log, "[leave] CQelDevView::WindowProc") >= 2;
  }));
  EXPECT_EQ(CloseAndWait(*running), 0);

  const QByteArray log = program.ReadLog();
  EXPECT_EQ(CountLines(log, "[enter] CQelDevDoc::Reload"), reloadsBefore + 1) << log.toStdString();
  EXPECT_EQ(CountLines(log, "[enter] CQelDevView::WindowProc"), 2) << log.toStdString();
  EXPECT_EQ(CountLines(log, "Notifying view"), 2) << log.toStdString();
  EXPECT_EQ(CountLines(log, "[enter] CQelDevMainWnd::WindowProc"), 3) << log.toStdString();
}

TEST(Program, PostToolNeedsOneKnownWordAndARunningProgram) {
  InstalledProgram program;
  EXPECT_EQ(program.Post(QStringLiteral("activities")), 2);
  EXPECT_EQ(program.Post(QStringLiteral("activity")), 1);
}

}  // namespace
