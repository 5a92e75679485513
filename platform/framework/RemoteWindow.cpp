/*
 * Maps names that other processes publish to window handles, and carries requests to those
 * windows. Find turns the name into a socket path, checks that something listens there, and
 * records the path in a process-wide table. The address of a table entry serves as the handle.
 * Send looks the path back up from the handle, opens a new connection for each request, writes the
 * encoded request and waits for a one-byte answer. The table is guarded by its mutex, and entries
 * are never removed, so a handle stays usable for the life of the process.
 */
#include "framework/RemoteWindow.h"

#include <QLocalSocket>

#include <memory>
#include <mutex>
#include <vector>

#include "framework/WindowDirectory.h"

namespace qel {

namespace {

// Limits on how long a caller blocks: up to 1 s to reach the server, then up to 5 s each for the
// write and for the answer.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;

struct RemoteEntry {
  QString path;
};

struct RemoteTable {
  std::mutex lock;
  // Held through unique_ptr so each entry's address, which is its handle, stays put when the
  // vector grows.
  std::vector<std::unique_ptr<RemoteEntry>> entries;
};

RemoteTable& Table() {
  static RemoteTable table;
  return table;
}

HWND HandleOf(const RemoteEntry* entry) { return reinterpret_cast<HWND>(const_cast<RemoteEntry*>(entry)); }

// The entry's socket path; empty for a handle that is no remote window.
QString PathOf(HWND hWnd) {
  RemoteTable& table = Table();
  std::lock_guard guard(table.lock);
  for (const auto& entry : table.entries) {
    if (HandleOf(entry.get()) == hWnd) {
      return entry->path;
    }
  }
  return {};
}

HWND Remember(const QString& path) {
  RemoteTable& table = Table();
  std::lock_guard guard(table.lock);
  // A path already recorded gives back its old entry, so one name always maps to one handle.
  for (const auto& entry : table.entries) {
    if (entry->path == path) {
      return HandleOf(entry.get());
    }
  }
  table.entries.push_back(std::make_unique<RemoteEntry>(RemoteEntry{path}));
  return HandleOf(table.entries.back().get());
}

bool Connect(QLocalSocket& socket, const QString& path) {
  socket.connectToServer(path);
  return socket.waitForConnected(kConnectTimeoutMs);
}

}  // namespace

HWND RemoteWindow::Find(std::u16string_view name) {
  const QString path = WindowDirectory::SocketPath(name, false);
  if (path.isEmpty()) {
    return nullptr;
  }
  QLocalSocket socket;
  if (!Connect(socket, path)) {
    return nullptr;
  }
  // The connection only proves that a server answers; it is dropped without sending anything.
  socket.abort();
  return Remember(path);
}

bool RemoteWindow::IsRemote(HWND hWnd) { return hWnd != nullptr && !PathOf(hWnd).isEmpty(); }

BOOL RemoteWindow::Send(HWND hWnd, const WindowRequest& request) {
  const QString path = PathOf(hWnd);
  QLocalSocket socket;
  if (path.isEmpty() || !Connect(socket, path)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  socket.write(request.Encode());
  char answer = WindowRequest::kRefused;
  // A byte that is already buffered is read without waiting again; any failed step leaves answered
  // false.
  const bool answered = socket.waitForBytesWritten(kAnswerTimeoutMs) &&
                        (socket.bytesAvailable() > 0 || socket.waitForReadyRead(kAnswerTimeoutMs)) &&
                        socket.read(&answer, 1) == 1;
  socket.abort();
  if (!answered) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Any byte other than kAccepted, including the kRefused start value, counts as a refusal.
  if (answer != WindowRequest::kAccepted) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace qel
