#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

namespace qel::test {

namespace {

constexpr int kKeyDelayMs = 150;  // between keys: a menu that has just opened takes them all

}  // namespace

QString VirtualDisplay::Unavailable() {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      return QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QString::fromLatin1(tool));
    }
  }
  return {};
}

VirtualDisplay::VirtualDisplay() {
  server_ = std::make_unique<QProcess>();
  server_->setProcessChannelMode(QProcess::SeparateChannels);
  // The server writes the number of the display it took to its standard output when it is ready.
  server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("480x640x24")});
  QByteArray number;
  QElapsedTimer timer;
  timer.start();
  while (!number.contains('\n') && timer.elapsed() < 20000 && server_->state() != QProcess::NotRunning) {
    server_->waitForReadyRead(100);
    number += server_->readAllStandardOutput();
  }
  if (number.contains('\n')) {
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
  }
}

VirtualDisplay::~VirtualDisplay() {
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
  if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit) {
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

qulonglong VirtualDisplay::WaitForWindow(const QString& title, int timeoutMs) const {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    const QList<qulonglong> found = Windows(QLatin1Char('^') + title + QLatin1Char('$'));
    if (!found.isEmpty()) {
      return found.front();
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
  QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(kKeyDelayMs)};
  arguments += keys;
  return Tool(arguments);
}

bool VirtualDisplay::Click(qulonglong window, int x, int y) const {
  return Tool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
               QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace qel::test
