// scripts/run on a machine without a display: it says at once how to use the program through a
// virtual screen and an SSH tunnel, and neither installs nor builds anything first. With
// --headless it serves the program on a virtual screen whose secrets never stand on a command
// line, where every local user could read them.

#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"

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

// Writes an executable script into the folder.
void WriteTool(const QString& folder, const QString& name, const QByteArray& text) {
  QFile file(folder + u'/' + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Every process's command line, its arguments joined by blanks.
std::vector<std::string> CommandLines() {
  std::vector<std::string> lines;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string line(std::istreambuf_iterator<char>(in), {});
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The processes whose parent is the given one, by their ids.
std::vector<pid_t> Children(qint64 parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string pid, name, state;
    qint64 ppid = 0;
    if (in >> pid >> name >> state >> ppid && ppid == parent) {
      children.push_back(static_cast<pid_t>(std::stol(pid)));
    }
  }
  return children;
}

TEST(RunScript, TheVirtualScreensSecretsNeverStandOnACommandLine) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")) || !QFileInfo::exists(QStringLiteral("/usr/bin/xauth"))) {
    GTEST_SKIP() << "no virtual screen here";
  }
  qel::test::TempDataFolder device;
  QTemporaryDir tools;
  ASSERT_TRUE(tools.isValid());
  const QString record = tools.filePath(QStringLiteral("x11vnc.record"));
  // The VNC server, the package check and the build stand in for the real ones: the server
  // records its arguments and the password it was given, and says its port as x11vnc does.
  WriteTool(tools.path(), QStringLiteral("x11vnc"),
            "#!/bin/bash\n"
            "printf 'args: %s\\n' \"$*\" >>'" + record.toUtf8() + "'\n"
            "while (($#)); do\n"
            "  if [[ $1 == -passwdfile ]]; then file=${2#rm:}; printf 'password: %s\\n' \"$(head -n1 \"$file\")\" >>'" +
                record.toUtf8() + "'; rm -f \"$file\"; fi\n"
            "  shift\n"
            "done\n"
            "echo PORT=5900\n"
            "exec sleep 600\n");
  WriteTool(tools.path(), QStringLiteral("dpkg-query"), "#!/bin/sh\necho 'install ok installed'\n");
  WriteTool(tools.path(), QStringLiteral("cmake"), "#!/bin/sh\nexit 0\n");

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PATH"), tools.path() + u':' + environment.value(QStringLiteral("PATH")));
  environment.insert(QStringLiteral("QEL_BUILD_DIR"), QFileInfo(QStringLiteral(QEL_PROGRAM)).absolutePath() +
                                                          QStringLiteral("/.."));
  environment.insert(QStringLiteral("QEL_VNC_PORT"), QStringLiteral("5900"));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start(QStringLiteral("bash"), {QStringLiteral(QEL_SOURCE_DIR "/scripts/run"), QStringLiteral("--headless")});
  ASSERT_TRUE(run.waitForStarted(qel::test::kPatienceMs));
  // Whatever the test's end, nothing the script started outlives it.
  struct Cleanup {
    QProcess& run;
    ~Cleanup() {
      if (run.state() == QProcess::NotRunning) {
        return;
      }
      for (const pid_t child : Children(run.processId())) {
        ::kill(child, SIGTERM);
      }
      run.waitForFinished(5000);
    }
  } cleanup{run};

  QByteArray output;
  const QByteArray marker = "the password of this session is ";
  QElapsedTimer timer;
  timer.start();
  while (!output.contains(marker) || !output.mid(output.indexOf(marker)).contains('\n')) {
    ASSERT_LT(timer.elapsed(), qel::test::kPatienceMs) << output.toStdString();
    ASSERT_EQ(run.state(), QProcess::Running) << output.toStdString();
    run.waitForReadyRead(200);
    output += run.readAllStandardOutput();
  }
  const QByteArray rest = output.mid(output.indexOf(marker) + marker.size());
  const std::string password = rest.left(rest.indexOf('\n')).trimmed().toStdString();
  ASSERT_EQ(password.size(), 8u);

  for (const std::string& line : CommandLines()) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
  QFile recorded(record);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const std::string seen = recorded.readAll().toStdString();
  EXPECT_NE(seen.find("password: " + password), std::string::npos) << "the server got it from its file: " << seen;
  const std::string arguments = seen.substr(0, seen.find('\n'));
  ASSERT_TRUE(arguments.starts_with("args: ")) << seen;
  EXPECT_EQ(arguments.find(password), std::string::npos) << seen;

  // The program on the virtual screen ends; the script ends with it and takes its servers along.
  timer.restart();
  bool ended = false;
  while (!ended && timer.elapsed() < qel::test::kPatienceMs) {
    for (const pid_t child : Children(run.processId())) {
      std::ifstream in("/proc/" + std::to_string(child) + "/comm");
      std::string name;
      in >> name;
      if (name == "QelDev") {
        ::kill(child, SIGTERM);
      }
    }
    ended = run.waitForFinished(500);
  }
  EXPECT_TRUE(ended) << "the script ends with the program";
}

}  // namespace
