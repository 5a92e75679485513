#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace qel::test {

namespace {

constexpr int kKeyDelayMs = 150;  // between keys, as a person types them
constexpr int kTypeDelayMs = 20;  // between the characters of a text typed into an edit

}  // namespace

QString VirtualDisplay::Unavailable() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      return QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QString::fromLatin1(tool));
    }
  }
  return {};
}

VirtualDisplay::VirtualDisplay() {
  // A display number of its own, far from the ones other servers took and gave back a moment
  // ago: a server that is ending still removes its files under the number it had.
  for (int attempt = 0; attempt < 20 && display_.isEmpty(); ++attempt) {
    StartServer(QRandomGenerator::global()->bounded(1000, 30000));
  }
  if (!display_.isEmpty()) {
    StartWindowManager();
  }
}

// The server writes the number of its display to its standard output once it is ready; it ends
// at once when the number is taken.
void VirtualDisplay::StartServer(int number) {
  server_ = std::make_unique<QProcess>();
  server_->setProcessChannelMode(QProcess::SeparateChannels);
  // The screen is a small desktop's: the program's windows fit on it with their frames. Keys do
  // not repeat: xdotool presses and releases a key in two steps, and on a busy machine it may be
  // held up between them long enough for the server to repeat the key (a second "Down" in a
  // menu, a second Ctrl+N).
  server_->start(QStringLiteral("Xvfb"), {QLatin1Char(':') + QString::number(number), QStringLiteral("-displayfd"),
                                          QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                          QStringLiteral("-r"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24")});
  QByteArray written;
  QElapsedTimer timer;
  timer.start();
  while (!written.contains('\n') && timer.elapsed() < kPatienceMs && server_->state() != QProcess::NotRunning) {
    server_->waitForReadyRead(100);
    written += server_->readAllStandardOutput();
  }
  if (written.contains('\n')) {
    display_ = QLatin1Char(':') + QString::fromLatin1(written.trimmed());
  } else {
    server_->kill();
    server_->waitForFinished();
  }
}

// openbox, with its own empty configuration folders (the defaults of /etc/xdg, never the user's),
// runs its start-up command once it manages the screen: the command leaves a mark in a folder.
void VirtualDisplay::StartWindowManager() {
  manager_ = std::make_unique<QProcess>();
  manager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    environment.insert(QString::fromLatin1(folder), managerHome_.path());
  }
  manager_->setProcessEnvironment(environment);
  const QString mark = managerHome_.filePath(QStringLiteral("ready"));
  manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                              QStringLiteral("touch ") + mark});
  if (!WaitUntil([&] { return QFileInfo::exists(mark) || manager_->state() == QProcess::NotRunning; }, kPatienceMs) ||
      manager_->state() == QProcess::NotRunning) {
    manager_->kill();
    manager_->waitForFinished();
    manager_.reset();
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (manager_ != nullptr) {
    manager_->terminate();
    if (!manager_->waitForFinished(5000)) {
      manager_->kill();
      manager_->waitForFinished();
    }
  }
  server_->terminate();
  if (!server_->waitForFinished(5000)) {
    server_->kill();
    server_->waitForFinished();
  }
}

QProcessEnvironment VirtualDisplay::Environment() const {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("DISPLAY"), display_);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

bool VirtualDisplay::Tool(const QStringList& arguments, QByteArray* output) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(kPatienceMs) || tool.exitStatus() != QProcess::NormalExit) {
    return false;
  }
  if (output != nullptr) {
    *output = tool.readAllStandardOutput();
  }
  return tool.exitCode() == 0;
}

QList<qulonglong> VirtualDisplay::Windows(const QString& pattern) const {
  QByteArray found;
  Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}, &found);
  QList<qulonglong> windows;
  for (const QByteArray& line : found.split('\n')) {
    if (!line.trimmed().isEmpty()) {
      windows << line.trimmed().toULongLong();
    }
  }
  return windows;
}

bool VirtualDisplay::IsShown(const QString& title) const {
  return !Windows(QLatin1Char('^') + title + QLatin1Char('$')).isEmpty();
}

qulonglong VirtualDisplay::WaitForWindow(const QString& title, int timeoutMs, qulonglong other) const {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    for (const qulonglong window : Windows(QLatin1Char('^') + title + QLatin1Char('$'))) {
      if (window != other) {
        return window;
      }
    }
    QThread::msleep(50);
  }
  return 0;
}

int VirtualDisplay::CountWindows() const { return static_cast<int>(Windows(QStringLiteral(".*")).size()); }

bool VirtualDisplay::Type(const QStringList& keys, qulonglong window) const {
  if (window != 0 && !Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)})) {
    return false;
  }
  // A chord ("ctrl+a") is held modifier first, a moment before and after its key: sent as one
  // key, a busy server now and then delivered the letter without its modifier.
  const QString pause = QString::number(kKeyDelayMs / 1000.0);
  QStringList arguments;
  for (const QString& key : keys) {
    QStringList parts = key.split(QLatin1Char('+'));
    const QString last = parts.takeLast();
    if (parts.isEmpty()) {
      arguments << QStringLiteral("key") << last;
    } else {
      arguments << QStringLiteral("keydown") << parts << QStringLiteral("sleep") << pause << QStringLiteral("key")
                << last << QStringLiteral("sleep") << pause << QStringLiteral("keyup") << parts;
    }
    arguments << QStringLiteral("sleep") << pause;
  }
  return Tool(arguments);
}

bool VirtualDisplay::Write(const QString& text) const {
  return Tool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(kTypeDelayMs), text});
}

bool VirtualDisplay::Click(qulonglong window, int x, int y) const {
  return Tool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
               QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool VirtualDisplay::OpenMenu(qulonglong window, int x, int y, int timeoutMs) const {
  const int windowsBefore = CountWindows();
  // A menu takes the keyboard a moment after it is shown; keys sent before go elsewhere.
  return Click(window, x, y) && WaitUntil([&] { return CountWindows() > windowsBefore; }, timeoutMs) &&
         WaitUntil([&] { return KeyboardGrabbed(); }, timeoutMs);
}

bool VirtualDisplay::KeyboardGrabbed() const {
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral(QEL_KEYBOARD_GRABBED), {});
  return probe.waitForFinished(kPatienceMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool VirtualDisplay::MoveMouse(qulonglong window, int x, int y) const {
  return Tool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
               QString::number(y)});
}

QImage VirtualDisplay::Grab() const {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("screen.png"));
  QProcess camera;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(Environment());
  camera.setProcessEnvironment(environment);
  camera.start(QStringLiteral(QEL_SCREEN_GRAB), {file});
  if (!camera.waitForFinished(kPatienceMs) || camera.exitStatus() != QProcess::NormalExit || camera.exitCode() != 0) {
    return {};
  }
  return QImage(file);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) {
      return false;
    }
    QThread::msleep(50);
  }
  return true;
}

}  // namespace qel::test
