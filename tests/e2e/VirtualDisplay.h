#pragma once
// A screen of its own for a test that uses the program as a person does, with keys and clicks:
// an X server in memory (Xvfb, listening on no network) with a window manager (openbox) that
// frames, activates and focuses the windows as on a desktop, xdotool to type, click and look for
// windows, and qel-screen-grab to take a picture of the screen. Where Xvfb, openbox or xdotool is
// missing the reason is given and the test is skipped.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "support/Patience.h"

namespace qel::test {

class VirtualDisplay {
 public:
  // Why there can be no virtual display here; empty when there can.
  static QString Unavailable();

  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // False when the server or its window manager did not start.
  bool Running() const { return !display_.isEmpty() && manager_ != nullptr; }
  // The display's name (":12") for a program of this process.
  const QString& Name() const { return display_; }
  // What a program started on this display needs in its environment.
  QProcessEnvironment Environment() const;

  // The visible window whose title is exactly the text, other than the one given; 0 when none
  // is shown within the time.
  qulonglong WaitForWindow(const QString& title, int timeoutMs = kPatienceMs, qulonglong other = 0) const;
  // Whether a visible window with exactly that title is shown now.
  bool IsShown(const QString& title) const;
  // Types the keys (xdotool names: "ctrl+n", "End", "Return"), into the window given (which gets
  // the keyboard first), else wherever the keyboard is (an open menu).
  bool Type(const QStringList& keys, qulonglong window = 0) const;
  // Writes the text wherever the keyboard is (letters of the server's keyboard map: xdotool drops
  // the others).
  bool Write(const QString& text) const;
  // Clicks at the point of the window.
  bool Click(qulonglong window, int x, int y) const;
  // Clicks the point of the window (a menu bar's title) and waits until a menu is shown and
  // takes the keys; false when none opened within the time.
  bool OpenMenu(qulonglong window, int x, int y, int timeoutMs = kPatienceMs) const;
  // Whether a client holds the keyboard now (an open menu does once it takes the keys).
  bool KeyboardGrabbed() const;
  // Moves the mouse to the point of the window, without a click.
  bool MoveMouse(qulonglong window, int x, int y) const;
  // What the screen shows; a null image when it cannot be taken.
  QImage Grab() const;
  // The visible windows, open menus included (a menu has no title).
  int CountWindows() const;

 private:
  void StartServer(int number);
  bool Tool(const QStringList& arguments, QByteArray* output = nullptr) const;
  QList<qulonglong> Windows(const QString& titlePattern) const;

  void StartWindowManager();

  std::unique_ptr<QProcess> server_;
  QTemporaryDir managerHome_;
  std::unique_ptr<QProcess> manager_;
  QString display_;
};

// Until done() answers true, asked every 50 ms, at most the time given; whether it did.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kPatienceMs);

}  // namespace qel::test
