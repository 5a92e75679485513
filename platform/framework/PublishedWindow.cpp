/*
 * Publishes a window on a local socket named after it so other processes of the same user can
 * bring it forward or post it allowed messages. A process-wide table maps each socket path to its
 * publication, a QObject child of the window that is deleted with it and leaves the table in its
 * destructor. Each accepted connection is checked for the peer's user, then read as fixed-size
 * requests, each answered with one byte.
 */
#include "framework/PublishedWindow.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>

#include <map>
#include <vector>

#include "framework/WindowDirectory.h"
#include "framework/WindowMessageEvent.h"
#include "framework/WindowRequest.h"
#include "framework/Wnd.h"

namespace qel {

namespace {

constexpr char kAllowedMessages[] = "qelMessagesFromOtherProcesses";
constexpr int kProbeTimeoutMs = 500;

// The windows this process publishes, by socket path.
std::map<QString, PublishedWindow*>& Publications() {
  static std::map<QString, PublishedWindow*> publications;
  return publications;
}

// SO_PEERCRED gives the credentials of the connected peer; a short answer or another effective
// user ID refuses it.
bool PeerIsThisUser(const QLocalSocket* socket) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  const auto descriptor = static_cast<int>(socket->socketDescriptor());
  return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
         peer.uid == ::geteuid();
}

// A server that accepts a connection is alive; a socket file left by a process that ended
// refuses it.
bool SomeoneAnswers(const QString& path) {
  QLocalSocket probe;
  probe.connectToServer(path);
  const bool answered = probe.waitForConnected(kProbeTimeoutMs);
  probe.abort();
  return answered;
}

}  // namespace

bool PublishedWindow::Publish(QWidget* window, std::u16string_view name) {
  const QString path = WindowDirectory::SocketPath(name);
  if (window == nullptr || path.isEmpty()) {
    return false;
  }
  auto& publications = Publications();
  if (const auto it = publications.find(path); it != publications.end()) {
    // A window still wrapped by a CWnd keeps the name, and the new publication is refused.
    if (it->second->StillPublishing()) {
      return false;
    }
    delete it->second;  // a destroyed window whose widget has not gone yet
  }
  auto* publication = new PublishedWindow(window, path);  // owned by the window
  bool listening = publication->Listen(path);
  if (!listening && WindowDirectory::Folder(false).empty()) {
    // Another process's last window removed the folder meanwhile: it is made again, once.
    listening = !WindowDirectory::SocketPath(name).isEmpty() && publication->Listen(path);
  }
  if (!listening) {
    delete publication;
    return false;
  }
  // Entered only once listening, so a failed publication never appears in the table.
  publications[path] = publication;
  return true;
}

void PublishedWindow::AllowMessages(QWidget* window, const std::vector<UINT>& messages) {
  if (window == nullptr) {
    return;
  }
  QList<uint> allowed(messages.begin(), messages.end());
  window->setProperty(kAllowedMessages, QVariant::fromValue(allowed));
}

bool PublishedWindow::IsAllowed(const QWidget* window, UINT message) {
  // A window without the property yields an empty list, so no message is allowed.
  return window != nullptr && window->property(kAllowedMessages).value<QList<uint>>().contains(message);
}

void PublishedWindow::Withdraw(QWidget* window) {
  if (window == nullptr) {
    return;
  }
  // Collected first because each delete erases its entry, which would break iteration over the
  // map.
  std::vector<PublishedWindow*> withdrawn;
  for (const auto& [path, publication] : Publications()) {
    if (publication->window_ == window) {
      withdrawn.push_back(publication);
    }
  }
  for (PublishedWindow* publication : withdrawn) {
    delete publication;  // leaves the table itself
  }
}

PublishedWindow::PublishedWindow(QWidget* window, QString key)
    : QObject(window), window_(window), key_(std::move(key)) {
  QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
}

PublishedWindow::~PublishedWindow() {
  auto& publications = Publications();
  // Only its own entry is erased: a publication that failed to listen was never entered, and the
  // path may belong to another.
  if (const auto it = publications.find(key_); it != publications.end() && it->second == this) {
    publications.erase(it);
  }
  // Only a server that listened owns a socket file to remove.
  if (server_.isListening()) {
    server_.close();  // removes the socket file
    WindowDirectory::RemoveIfEmpty(key_);
  }
}

bool PublishedWindow::StillPublishing() const {
  // After a window is destroyed its widget may remain for a while; it is no longer published once
  // no CWnd wraps it.
  return window_ != nullptr && CWnd::FromWidget(window_) != nullptr;
}

bool PublishedWindow::Listen(const QString& path) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(path)) {
    return true;
  }
  // Address in use with nobody answering means a socket file left behind: it is removed and
  // listening is tried once more.
  if (server_.serverError() != QAbstractSocket::AddressInUseError || SomeoneAnswers(path)) {
    return false;
  }
  QLocalServer::removeServer(path);
  return server_.listen(path);
}

void PublishedWindow::OnNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // Bytes that arrived before the readyRead connection are read now.
    if (socket->bytesAvailable() > 0) {
      OnReadyRead(socket);
    }
  }
}

void PublishedWindow::OnReadyRead(QLocalSocket* socket) {
  // Only whole requests are read: with one and a half requests buffered, one is handled and the
  // rest waits for more bytes.
  while (socket->bytesAvailable() >= WindowRequest::kSize) {
    const std::optional<WindowRequest> request = WindowRequest::Decode(socket->read(WindowRequest::kSize));
    if (!request) {
      // Not one of ours: nothing more from it is read, but the answers to the requests before
      // it still go out before the connection ends (an abort would throw them away).
      QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
      socket->disconnectFromServer();
      return;
    }
    const char answer = Handle(request->kind, request->message);
    socket->write(&answer, 1);
  }
}

char PublishedWindow::Handle(quint32 kind, UINT message) {
  QWidget* window = window_;
  // A window that is gone or no longer wrapped refuses everything.
  if (window == nullptr || !StillPublishing()) {
    return WindowRequest::kRefused;
  }
  switch (kind) {
    case WindowRequest::kSetForeground:
      // A minimized window is restored before it is shown, raised and activated.
      if (window->isMinimized()) {
        window->showNormal();
      }
      window->show();
      window->raise();
      window->activateWindow();
      return WindowRequest::kAccepted;
    case WindowRequest::kPostMessage:
      if (!IsAllowed(window, message)) {
        return WindowRequest::kRefused;
      }
      // Only the message number crosses processes; wParam and lParam are 0.
      QCoreApplication::postEvent(window, new WindowMessageEvent(message, 0, 0));
      return WindowRequest::kAccepted;
    default:
      return WindowRequest::kRefused;
  }
}

}  // namespace qel
