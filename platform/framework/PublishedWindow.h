#pragma once
// A top-level window that other processes of the device can find and reach: a local server
// in the window directory (qel::WindowDirectory), named after the window's class, that lives
// as long as the window. Only processes of the same user get through: the folder has mode
// 0700 and every connection's peer is checked (SO_PEERCRED) before anything it sends is read.
//
// Another process may bring the window to the front, and may post it the messages the window
// accepts from other processes (AllowMessages); those arrive with wParam and lParam 0, since
// nothing another process passes can be a pointer or handle valid here. Other messages are
// refused.

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string_view>
#include <vector>

#include "framework/core/WinUser.h"

class QLocalSocket;

namespace qel {

class PublishedWindow : public QObject {
 public:
  // Publishes the window under the name until the window or its wrapper goes. False when
  // another live window already answers under that name (here or in another process), or
  // the window directory cannot be used. A window of this process that was destroyed (its
  // wrapper let it go) gives its name up to the new one.
  static bool Publish(QWidget* window, std::u16string_view name);
  // The messages other processes may post to the window, replacing any given before.
  static void AllowMessages(QWidget* window, const std::vector<UINT>& messages);
  static bool IsAllowed(const QWidget* window, UINT message);
  // The window is being destroyed: whatever it publishes goes at once, before the widget.
  static void Withdraw(QWidget* window);

  ~PublishedWindow() override;

 private:
  PublishedWindow(QWidget* window, QString key);
  bool Listen(const QString& path);
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  char Handle(quint32 kind, UINT message);
  bool StillPublishing() const;

  QPointer<QWidget> window_;
  QString key_;
  QLocalServer server_;
};

}  // namespace qel
