#include "framework/CloseRequests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include "framework/WinApp.h"
#include "framework/Wnd.h"

namespace qel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How soon a request that closed a modal window looks again.
constexpr int kModalRetryMs = 50;

// The signal handler only writes a byte here; the loop reads it (the self-pipe pattern).
int g_pipe[2] = {-1, -1};
bool g_pending = false;

void OnSignal(int /*signal*/) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

void Drain() {
  char bytes[64];
  while (::read(g_pipe[0], bytes, sizeof(bytes)) > 0) {
  }
}

}  // namespace

void CloseRequests::Install() {
  if (g_pipe[0] != -1 || QApplication::instance() == nullptr || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QApplication::instance());  // owned by it
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    Drain();
    Request();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    ::sigaction(signal, &action, nullptr);
  }
}

void CloseRequests::Request() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The code that opened it goes on once its loop ends, and may open another one: asked again
    // a moment later until no modal window is left, then the main window is closed. What the
    // user changed is stored when it is made, so nothing waits for an answer.
    modal->close();
    QTimer::singleShot(kModalRetryMs, QApplication::instance(), [] { Request(); });
    return;
  }
  CWnd* mainWindow = AfxGetMainWnd();
  CWinApp* app = AfxGetApp();
  if (mainWindow != nullptr && mainWindow->GetSafeHwnd() != nullptr && app != nullptr && app->IsRunning()) {
    mainWindow->PostMessage(WM_CLOSE);
    return;
  }
  g_pending = true;
}

void CloseRequests::OnMessageLoopStart() {
  if (!g_pending) {
    return;
  }
  g_pending = false;
  QTimer::singleShot(0, QApplication::instance(), [] { Request(); });
}

}  // namespace qel
