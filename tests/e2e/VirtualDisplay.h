#pragma once
// A screen of its own for a test that uses the program as a person does, with keys and clicks:
// an X server in memory (Xvfb, listening on no network) that the program is started on, and
// xdotool to type, click and look for windows. Where either is missing the reason is given and
// the test is skipped.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QList>
#include <QStringList>

#include <memory>

namespace qel::test {

class VirtualDisplay {
 public:
  // Why there can be no virtual display here; empty when there can.
  static QString Unavailable();

  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // False when the server did not start.
  bool Running() const { return !display_.isEmpty(); }
  // What a program started on this display needs in its environment.
  QProcessEnvironment Environment() const;

  // The visible window whose title is exactly the text; 0 when none is shown within the time.
  qulonglong WaitForWindow(const QString& title, int timeoutMs = 20000) const;
  // Whether a visible window with exactly that title is shown now.
  bool IsShown(const QString& title) const;
  // Types the keys (xdotool names: "ctrl+n", "End", "Return"), into the window given (which gets
  // the keyboard first), else wherever the keyboard is (an open menu).
  bool Type(const QStringList& keys, qulonglong window = 0) const;
  // Clicks at the point of the window.
  bool Click(qulonglong window, int x, int y) const;
  // The visible windows, open menus included (a menu has no title).
  int CountWindows() const;

 private:
  bool Tool(const QStringList& arguments, QByteArray* output = nullptr) const;
  QList<qulonglong> Windows(const QString& titlePattern) const;

  std::unique_ptr<QProcess> server_;
  QString display_;
};

}  // namespace qel::test
