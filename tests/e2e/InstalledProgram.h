#pragma once
// The built program installed for one test: a fresh device (data folder) and an installation
// folder of its own inside it, holding copies of the program and its logging library, so that
// the program's log file and single-instance mutex belong to this test alone. The device's
// registry records that folder as the installation folder.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/Patience.h"
#include "support/TempDataFolder.h"

namespace qel::test {

class InstalledProgram {
 public:
  // Copies the program under each file name given (the first is "QelDev").
  explicit InstalledProgram(const QStringList& programNames = {QStringLiteral("QelDev")});

  // How a program is started: offscreen, with the test's environment, unless told otherwise.
  struct Launch {
    QString programName = QStringLiteral("QelDev");
    QProcessEnvironment environment;  // variables set over the test's own
    bool keepErrors = false;          // standard error kept for the test instead of passed on
  };

  // Starts the installed program of that name, offscreen.
  std::unique_ptr<QProcess> Start(const QString& programName = QStringLiteral("QelDev")) const;
  std::unique_ptr<QProcess> Start(const Launch& launch) const;
  // Until the window of the class "QelDev" answers on this device, at most the time given.
  bool WaitForMainWindow(int timeoutMs = kPatienceMs) const;
  // Runs tools/qeldev-post with the word; its exit status (-1 when it did not end).
  int Post(const QString& word) const;

  // Records the installation folder in the registry of the current data folder, as the
  // installer would (the constructor does it for the program's own data folder).
  void RecordInstallPath() const;

  // Logging for the module "QelDev": start and stop lines, verbose lines and method entry and
  // exit, so that the log shows what the program did.
  void LogEverything() const;
  QByteArray ReadLog() const;
  // Until the log satisfies the test, at most the time given; whether it did.
  bool WaitForLog(const std::function<bool(const QByteArray&)>& done, int timeoutMs = kPatienceMs) const;
  std::filesystem::path LogFile() const;
  std::filesystem::path InstallFolder() const { return installFolder_; }
  // The data folder the program uses unless a launch names another (QUELLORAX_HOME).
  const std::filesystem::path& DataFolder() const { return device_.Path(); }
  // The name the running program's main window is published under for a later start of the
  // same program file: its path.
  std::u16string InstanceName(const QString& programName) const;

 private:
  TempDataFolder device_;
  std::filesystem::path installFolder_;
};

// Sends SIGTERM and waits for the end; the exit code, or -1000 when it did not end in time.
int CloseAndWait(QProcess& process, int timeoutMs = kPatienceMs);
// The number of lines of the text that contain the part.
int CountLines(const QByteArray& text, const QByteArray& part);
// Until the process's standard error (kept by the launch) holds the part; what it wrote so far.
QByteArray WaitForErrorOutput(QProcess& process, const QByteArray& part, int timeoutMs = kPatienceMs);

}  // namespace qel::test
