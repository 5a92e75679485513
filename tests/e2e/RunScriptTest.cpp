// scripts/run on a machine without a display: it says at once how to use the program through a
// virtual screen and an SSH tunnel, and neither installs nor builds anything first.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/Patience.h"

namespace {

TEST(RunScript, WithoutADisplayGivesItsHintWithinSecondsBeforeAnyBuild) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString buildFolder = scratch.filePath(QStringLiteral("build"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(variable));
  }
  environment.insert(QStringLiteral("QEL_BUILD_DIR"), buildFolder);

  QProcess run;
  run.setProcessEnvironment(environment);
  QElapsedTimer timer;
  timer.start();
  run.start(QStringLiteral("bash"), {QStringLiteral(QEL_SOURCE_DIR "/scripts/run")});
  ASSERT_TRUE(run.waitForFinished(qel::test::kPatienceMs)) << "no hint from the script";
  EXPECT_LT(timer.elapsed(), 30000) << "far less than an install or a build takes";
  EXPECT_EQ(run.exitCode(), 1);
  const QString hint = QString::fromUtf8(run.readAllStandardError());
  EXPECT_TRUE(hint.contains(QStringLiteral("no display found"))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(QStringLiteral("scripts/run --headless"))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(QStringLiteral("ssh -L 5900:localhost:5900"))) << hint.toStdString();
  EXPECT_TRUE(run.readAllStandardOutput().isEmpty()) << "nothing else ran";
  EXPECT_FALSE(QFileInfo::exists(buildFolder)) << "nothing was built";
}

}  // namespace
