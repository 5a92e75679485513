// The window-class socket: another process of the user connects to the main window's local
// server and sends whatever it likes. Besides the sanitizers' findings it checks what the window
// answers: one answer byte (accepted or refused) for every whole request up to the first record
// that is not one of ours, and then the end of the connection; and that a posted message arrives
// with wParam and lParam 0.
//
// Input: the first byte gives the size of the pieces in which the rest is sent.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/PublishedWindow.h"
#include "framework/WindowClass.h"
#include "framework/WindowDirectory.h"
#include "framework/WindowRequest.h"
#include "framework/Wnd.h"
#include "support/TempDataFolder.h"

namespace {

constexpr WCHAR kClass[] = u"QelDev";
constexpr UINT kAccepted = WM_USER + 102;
constexpr int kPatienceMs = 5000;

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

class Window : public CWnd {
 public:
  Window() {
    OnMessage(kAccepted, [this](WPARAM wParam, LPARAM lParam) {
      Require(wParam == 0 && lParam == 0);
      ++received;
      return 0;
    });
  }
  int received = 0;
};

struct Device {
  std::unique_ptr<QApplication> application;
  std::unique_ptr<qel::test::TempDataFolder> folder;
  std::unique_ptr<Window> window;
  QString path;
};

// Made once and never destroyed: the process ends with the window still up, as the program
// would on a signal, without running Qt's teardown after the fuzzer's exit.
Device& TheDevice() {
  static Device* device = new Device;
  return *device;
}

// What the window owes the stream: an answer per whole request before the first foreign record,
// and whether such a record ends the connection.
struct Expected {
  int answers = 0;
  bool ends = false;
};

Expected ExpectedFor(std::string_view stream) {
  Expected expected;
  for (size_t at = 0; at + qel::WindowRequest::kSize <= stream.size(); at += qel::WindowRequest::kSize) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data() + at);
    const uint32_t magic = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    if (magic != qel::WindowRequest::kMagic) {
      expected.ends = true;
      break;
    }
    ++expected.answers;
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  Device& device = TheDevice();
  device.application = std::make_unique<QApplication>(*argc, *argv);
  device.folder = std::make_unique<qel::test::TempDataFolder>();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(TheDevice().folder->Path(), ignored);
  });
  WNDCLASSW windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kClass;
  RegisterClassW(&windowClass);
  device.window = std::make_unique<Window>();
  device.window->Create(kClass, u"Quellorax", WS_VISIBLE, RECT{0, 0, 80, 60}, nullptr, 0);
  qel::PublishedWindow::AllowMessages(device.window->GetWidget(), {kAccepted, WM_USER + 101, WM_USER + 103});
  device.path = qel::WindowDirectory::SocketPath(kClass);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Device& device = TheDevice();
  if (size == 0) {
    return 0;
  }
  const size_t piece = 1 + data[0] % 64;
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const Expected expected = ExpectedFor(stream);

  // A plain socket, as any other program of the user may use: what it receives is exactly what
  // the window sent.
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(device.path);
  std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof(address.sun_path) - 1));
  Require(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
  std::string answers;
  bool ended = false;
  const auto receive = [&] {
    char buffer[256];
    for (;;) {
      const ssize_t got = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (got > 0) {
        answers.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        ended = true;
      }
      return;
    }
  };
  for (size_t at = 0; at < stream.size() && !ended; at += piece) {
    const std::string part = stream.substr(at, piece);
    if (::send(client, part.data(), part.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
      break;
    }
    QCoreApplication::processEvents();
    receive();
  }
  QElapsedTimer clock;
  clock.start();
  const auto done = [&] { return expected.ends ? ended : answers.size() >= static_cast<size_t>(expected.answers); };
  while (!done() && clock.elapsed() < kPatienceMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    receive();
  }
  ::close(client);
  QCoreApplication::processEvents();
  Require(answers.size() == static_cast<size_t>(expected.answers));
  Require(!expected.ends || ended);
  for (char answer : answers) {
    Require(answer == qel::WindowRequest::kAccepted || answer == qel::WindowRequest::kRefused);
  }
  return 0;
}
