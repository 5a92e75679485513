/*
 * Installs the built program into a folder of its own inside a temporary data folder, then drives
 * it from tests. The constructor copies the executables and the logging library and records the
 * folder in the registry, so it must run before any Start. Start launches offscreen with the
 * caller's variables laid over the system environment. WaitForMainWindow and WaitForLog poll every
 * 50 ms until their condition holds or the time runs out. The free functions stop a process,
 * collect its standard error and count matching lines.
 */
#include "InstalledProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "QelCommon/RegistryKey.h"
#include "framework/RemoteWindow.h"
#include "wince/DevicePath.h"
#include "wince/Registry.h"

namespace qel::test {

namespace {

void CopyExecutable(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Overwriting lets a repeated name or a leftover file be replaced instead of throwing; the
  // permissions then give the owner read, write and execute rights and take all rights from group
  // and others.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

}  // namespace

InstalledProgram::InstalledProgram(const QStringList& programNames) {
  installFolder_ = device_.Path() / "install";
  std::filesystem::create_directories(installFolder_);
  for (const QString& name : programNames) {
    CopyExecutable(QEL_PROGRAM, installFolder_ / name.toStdString());
  }
  // The logging library sits beside the program under its own file name.
  CopyExecutable(QEL_LOG_LIBRARY, installFolder_ / std::filesystem::path(QEL_LOG_LIBRARY).filename());
  RecordInstallPath();
}

void InstalledProgram::RecordInstallPath() const {
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
  // The folder is stored as a device path with a trailing backslash appended.
  key.WriteString(u"InstallPath", CStringLean((qel::ToDevicePath(installFolder_) + u"\\").c_str()));
}

std::unique_ptr<QProcess> InstalledProgram::Start(const QString& programName) const {
  Launch launch;
  launch.programName = programName;
  return Start(launch);
}

std::unique_ptr<QProcess> InstalledProgram::Start(const Launch& launch) const {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString((installFolder_ / launch.programName.toStdString()).string()));
  // With keepErrors, standard output is passed on while standard error stays readable through the
  // QProcess; otherwise both are passed on, and the read channel set below follows the same
  // choice.
  process->setProcessChannelMode(launch.keepErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // These go in after the offscreen setting, so a launch can override QT_QPA_PLATFORM.
  environment.insert(launch.environment);
  process->setProcessEnvironment(environment);
  process->setReadChannel(launch.keepErrors ? QProcess::StandardError : QProcess::StandardOutput);
  process->start();
  process->waitForStarted(kPatienceMs);
  return process;
}

bool InstalledProgram::WaitForMainWindow(int timeoutMs) const {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (qel::RemoteWindow::Find(u"QelDev") != nullptr) {
      return true;
    }
    QThread::msleep(50);
  }
  return false;
}

std::u16string InstalledProgram::InstanceName(const QString& programName) const {
  return (installFolder_ / programName.toStdString()).u16string();
}

int InstalledProgram::Post(const QString& word) const {
  QProcess post;
  post.setProcessChannelMode(QProcess::ForwardedChannels);
  post.start(QStringLiteral(QEL_POST_TOOL), {word});
  // Returns -1 both when the tool outlasts the patience and when it ends by a crash.
  if (!post.waitForFinished(kPatienceMs) || post.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  return post.exitCode();
}

void InstalledProgram::LogEverything() const {
  CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\Logging", true, false);
  for (LPCWSTR name : {u"Enabled", u"LevelProtocol", u"LevelErrors", u"LevelVerbose", u"LevelEnterLeave"}) {
    key.WriteDword(name, 1);
  }
}

std::filesystem::path InstalledProgram::LogFile() const { return installFolder_ / "Logging" / "QelDev.log.txt"; }

QByteArray InstalledProgram::ReadLog() const {
  QFile file(QString::fromStdString(LogFile().string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool InstalledProgram::WaitForLog(const std::function<bool(const QByteArray&)>& done, int timeoutMs) const {
  QElapsedTimer timer;
  timer.start();
  while (!done(ReadLog())) {
    // The time is checked only after done has run, so done sees the log at least once, even with a
    // zero timeout.
    if (timer.elapsed() > timeoutMs) {
      return false;
    }
    QThread::msleep(50);
  }
  return true;
}

int CloseAndWait(QProcess& process, int timeoutMs) {
  // If terminate is ignored, the process is killed and waited for without a limit; both a timeout
  // and an abnormal exit give -1000.
  process.terminate();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return -1000;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
}

QByteArray WaitForErrorOutput(QProcess& process, const QByteArray& part, int timeoutMs) {
  QByteArray errors;
  QElapsedTimer timer;
  timer.start();
  while (!errors.contains(part) && timer.elapsed() < timeoutMs) {
    // When no data arrives within 100 ms and the process has ended, the remaining output is read
    // once and the loop stops.
    if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning) {
      errors += process.readAllStandardError();
      break;
    }
    errors += process.readAllStandardError();
  }
  return errors;
}

int CountLines(const QByteArray& text, const QByteArray& part) {
  int count = 0;
  // Text after the last newline counts as a line too, and any '\r' stays part of the line.
  for (const QByteArray& line : text.split('\n')) {
    count += line.contains(part) ? 1 : 0;
  }
  return count;
}

}  // namespace qel::test
