// Window classes and windows found by class across processes: registration, the search among
// this process's windows, and the local server through which another process finds a window,
// posts it the messages it accepts from outside and brings it to the front. The other process
// is played by a thread that talks to the window's socket only (never to its widgets), while
// the test's thread runs the event loop.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "FrameworkTestSupport.h"
#include "framework/PublishedWindow.h"
#include "framework/RemoteWindow.h"
#include "framework/WindowClass.h"
#include "framework/WindowDirectory.h"
#include "framework/WindowFunctions.h"
#include "framework/WindowRequest.h"
#include "framework/Wnd.h"
#include "support/TempDataFolder.h"

namespace {

// Tests also look it up in other letter cases, since class names match without regard to case.
constexpr WCHAR kClass[] = u"QelTestWindow";
constexpr UINT kAccepted = WM_USER + 102;
// This message has a handler too, so any delivery of it shows up in unexpected.
constexpr UINT kNotAccepted = WM_USER + 7;

class Window : public CWnd {
 public:
  Window() {
    OnMessage(kAccepted, [this](WPARAM wParam, LPARAM lParam) {
      received.push_back({wParam, lParam});
      return 0;
    });
    OnMessage(kNotAccepted, [this](WPARAM, LPARAM) {
      ++unexpected;
      return 0;
    });
  }
  // With a parent the window is created as a child of it.
  BOOL CreateTopLevel(LPCWSTR className, CWnd* parent = nullptr) {
    return Create(className, u"Fenêtre", WS_VISIBLE, RECT{0, 0, 80, 60}, parent, 0);
  }

  std::vector<std::pair<WPARAM, LPARAM>> received;
  int unexpected = 0;
};

WNDCLASSW ClassOf(LPCWSTR name) {
  WNDCLASSW windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = name;
  return windowClass;
}

// Runs the other process's part on a thread while this thread keeps the event loop going.
template <class Result>
Result AsOtherProcess(std::function<Result()> work) {
  // The packaged task carries the thread's result to this thread through the future. The loop
  // polls with a zero wait so this thread keeps handling events, which the window's server needs
  // in order to answer the other thread.
  std::packaged_task<Result()> task(std::move(work));
  std::future<Result> result = task.get_future();
  std::thread other(std::move(task));
  EXPECT_TRUE(qel::test::RunLoopUntil(
      [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  other.join();
  return result.get();
}

class WindowClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::Application();
    WNDCLASSW windowClass = ClassOf(kClass);
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  // Runs even if the test already unregistered the class; its result is not checked.
  void TearDown() override { UnregisterClassW(kClass, nullptr); }

  // Each test gets its own temporary data folder, and with it its own window directory.
  qel::test::TempDataFolder device_;
};

TEST_F(WindowClassTest, ClassesAreRegisteredOncePerNameWhateverTheCase) {
  WNDCLASSW again = ClassOf(u"qeltestWINDOW");
  // A name differing only in case counts as taken.
  EXPECT_EQ(RegisterClassW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_TRUE(AfxRegisterClass(&again)) << "the framework's registration accepts a registered class";

  WNDCLASSW found;
  // Found in upper case, and read back with the spelling it was registered with.
  ASSERT_TRUE(GetClassInfoW(nullptr, u"QELTESTWINDOW", &found));
  EXPECT_EQ(std::u16string(found.lpszClassName), u"QelTestWindow");
  EXPECT_EQ(found.style, static_cast<UINT>(CS_DBLCLKS));

  WNDCLASSW unnamed = ClassOf(nullptr);
  EXPECT_EQ(RegisterClassW(&unnamed), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  // Unregistering a second time fails.
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowClassTest, FindsTopLevelWindowsOfThisProcessByClassAndTitle) {
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);
  Window frame;
  ASSERT_TRUE(frame.CreateTopLevel(u"QelOtherClass"));
  Window child;
  ASSERT_TRUE(child.CreateTopLevel(kClass, &frame));
  // Only top-level windows count, so a child of kClass is not found.
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr) << "a child window is not found";

  Window window;
  ASSERT_TRUE(window.CreateTopLevel(kClass));
  EXPECT_EQ(FindWindowW(u"QELTESTWINDOW", nullptr), window.GetSafeHwnd());
  EXPECT_EQ(FindWindowW(kClass, u"Fenêtre"), window.GetSafeHwnd());
  EXPECT_EQ(FindWindowW(kClass, u"Autre"), nullptr);

  window.DestroyWindow();
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr) << "a destroyed window is not found any more";
  frame.DestroyWindow();
}

TEST_F(WindowClassTest, AnotherProcessPostsOnlyTheAcceptedMessagesAndTheirParametersArriveAsZero) {
  Window window;
  ASSERT_TRUE(window.CreateTopLevel(kClass));
  qel::PublishedWindow::AllowMessages(window.GetWidget(), {kAccepted});

  // Filled on the other thread and returned whole, so only plain values cross between threads.
  struct Answers {
    bool found;
    BOOL accepted;
    BOOL refused;
    DWORD refusedError;
  };
  const Answers answers = AsOtherProcess<Answers>([] {
    Answers result{};
    const HWND remote = qel::RemoteWindow::Find(kClass);
    result.found = remote != nullptr && qel::RemoteWindow::IsRemote(remote);
    result.accepted = PostMessageW(remote, kAccepted, 0x1234, 0x5678);
    result.refused = PostMessageW(remote, kNotAccepted, 0, 0);
    // Read right after the refused post, before any other call could change it.
    result.refusedError = GetLastError();
    return result;
  });
  EXPECT_TRUE(answers.found);
  EXPECT_TRUE(answers.accepted);
  EXPECT_FALSE(answers.refused);
  EXPECT_EQ(answers.refusedError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The accepted post reaches the window through this thread's event loop, so the test waits for
  // it.
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return !window.received.empty(); }));
  EXPECT_EQ(window.received, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}))
      << "nothing another process passes can be a pointer here";
  EXPECT_EQ(window.unexpected, 0);
  window.DestroyWindow();
}

TEST_F(WindowClassTest, AnotherProcessBringsTheWindowToTheFront) {
  Window other;
  ASSERT_TRUE(other.CreateTopLevel(u"QelOtherClass"));
  Window window;
  ASSERT_TRUE(window.CreateTopLevel(kClass));
  other.ShowWindow(SW_SHOW);
  // The target starts minimised, behind another active window, so the remote call has something to
  // undo.
  window.ShowWindow(SW_SHOWMINIMIZED);
  other.GetWidget()->activateWindow();
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return QApplication::activeWindow() == other.GetWidget(); }));

  EXPECT_TRUE(AsOtherProcess<BOOL>([] { return SetForegroundWindow(qel::RemoteWindow::Find(kClass)); }));
  EXPECT_TRUE(qel::test::RunLoopUntil([&] { return QApplication::activeWindow() == window.GetWidget(); }));
  EXPECT_FALSE(window.GetWidget()->isMinimized());
  window.DestroyWindow();
  other.DestroyWindow();
}

TEST_F(WindowClassTest, AGoneWindowIsNotFoundAndItsHandleIsRefused) {
  auto window = std::make_unique<Window>();
  ASSERT_TRUE(window->CreateTopLevel(kClass));
  // The handle is taken while the window lives, to be used after it is gone.
  const HWND remote = AsOtherProcess<HWND>([] { return qel::RemoteWindow::Find(kClass); });
  ASSERT_NE(remote, nullptr);
  window->DestroyWindow();
  window.reset();
  // Flushes deferred deletions, so nothing of the window is still pending when the other thread
  // searches.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(AsOtherProcess<HWND>([] { return qel::RemoteWindow::Find(kClass); }), nullptr);
  const DWORD error = AsOtherProcess<DWORD>([remote] {
    // Returns 0 on success, otherwise the error of the failed post.
    return PostMessageW(remote, kAccepted, 0, 0) ? DWORD{0} : GetLastError();
  });
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowClassTest, ASocketLeftByAProcessThatEndedIsTakenOver) {
  const QString path = qel::WindowDirectory::SocketPath(kClass);
  ASSERT_FALSE(path.isEmpty());
  {  // a socket file nobody listens on any more, as after a crash
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most size-1 bytes are copied, so sun_path stays
    // terminated.
    std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
    // bind leaves the socket file on disk; nothing ever listens on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  Window window;
  ASSERT_TRUE(window.CreateTopLevel(kClass));
  // The new window must still be found through that path.
  EXPECT_NE(AsOtherProcess<HWND>([] { return qel::RemoteWindow::Find(kClass); }), nullptr);
  window.DestroyWindow();
}

TEST_F(WindowClassTest, ASecondLiveWindowOfTheClassIsNotPublished) {
  Window first;
  ASSERT_TRUE(first.CreateTopLevel(kClass));
  Window second;
  ASSERT_TRUE(second.CreateTopLevel(kClass));
  // The first window already holds the class's name, so the second cannot be published under it.
  EXPECT_FALSE(qel::PublishedWindow::Publish(second.GetWidget(), kClass));
  second.DestroyWindow();
  first.DestroyWindow();
}

// A record that is not one of ours ends the connection; the requests before it in the stream
// are answered first.
TEST_F(WindowClassTest, ARecordThatIsNotOneOfOursEndsTheConnectionAfterTheAnswersBeforeIt) {
  // One case: the messages posted before the foreign record, the answer bytes expected back (one
  // per request), and how many accepted messages the window should get.
  struct Case {
    const char* name;
    std::vector<UINT> requests;  // posted before the foreign record
    QByteArray answers;
    size_t received;
  };
  const std::vector<Case> cases = {
      {"foreign record alone", {}, QByteArray(), 0},
      {"three requests first", {kAccepted, kNotAccepted, kAccepted}, QByteArray("\1\0\1", 3), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    ASSERT_TRUE(window.CreateTopLevel(kClass));
    qel::PublishedWindow::AllowMessages(window.GetWidget(), {kAccepted});
    const QString path = qel::WindowDirectory::SocketPath(kClass);
    const QByteArray answers = AsOtherProcess<QByteArray>([path, requests = c.requests] {
      QLocalSocket socket;
      socket.connectToServer(path);
      if (!socket.waitForConnected(qel::test::kPatienceMs)) {
        // These markers can never equal the expected answers, so a timeout fails the comparison.
        return QByteArray("not connected");
      }
      QByteArray stream;
      for (UINT message : requests) {
        qel::WindowRequest request;
        request.message = message;
        stream += request.Encode();
      }
      // As long as a real record, so it is refused for its content and not for being short.
      stream += QByteArray(qel::WindowRequest::kSize, 'x');
      socket.write(stream);
      socket.waitForBytesWritten(qel::test::kPatienceMs);
      // The server, not this side, must end the connection.
      if (!socket.waitForDisconnected(qel::test::kPatienceMs)) {
        return QByteArray("still connected");
      }
      return socket.readAll();
    });
    EXPECT_EQ(answers, c.answers);
    EXPECT_TRUE(qel::test::RunLoopUntil([&] { return window.received.size() == c.received; }));
    EXPECT_EQ(window.unexpected, 0);
    window.DestroyWindow();
  }
}

TEST(WindowDirectory, IsPrivateToTheUserAndSeparateForEachDevice) {
  QString firstPath;
  {
    qel::test::TempDataFolder device;
    const std::filesystem::path folder = qel::WindowDirectory::Folder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    // lstat does not follow a symbolic link, so the folder itself must be a directory, mode 0700,
    // owned by the effective user.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    firstPath = qel::WindowDirectory::SocketPath(u"QelDev");
    // The socket name is the class name in lower case.
    EXPECT_TRUE(firstPath.endsWith(u"/qeldev"));
    // Removes the folder if nothing else is left in it.
    qel::WindowDirectory::RemoveIfEmpty(firstPath);
  }
  qel::test::TempDataFolder otherDevice;
  // Another data folder gives another socket path for the same class.
  EXPECT_NE(qel::WindowDirectory::SocketPath(u"QelDev"), firstPath);
}

TEST_F(WindowClassTest, TheFolderIsMadeByTheFirstWindowOnlyAndGoesWithTheLast) {
  // A search for the class comes first, to show it makes no folder.
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);
  // With false, Folder reports an empty path instead of making the folder.
  EXPECT_TRUE(qel::WindowDirectory::Folder(false).empty()) << "a search makes no folder";
  Window first;
  ASSERT_TRUE(first.CreateTopLevel(kClass));
  const std::filesystem::path folder = qel::WindowDirectory::Folder(false);
  ASSERT_FALSE(folder.empty());
  Window second;
  ASSERT_TRUE(second.CreateTopLevel(u"QelOtherClass"));
  ASSERT_TRUE(qel::PublishedWindow::Publish(second.GetWidget(), u"QelOtherClass"));
  first.DestroyWindow();
  // The folder stays while the window of another class is still published in it.
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "another window is still published there";
  second.DestroyWindow();
  // Destroying the last published window removes the folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(WindowDirectory, NamesThatAreNoPlainFileNamesAreHashed) {
  EXPECT_EQ(qel::WindowDirectory::SocketName(u"QelDev"), u"qeldev");
  const QString path = qel::WindowDirectory::SocketName(u"/opt/quellorax/QelDev");
  // A name with slashes is replaced by a '#'-prefixed hash with no slash, different for different
  // paths; ".", ".." style names are hashed too.
  EXPECT_TRUE(path.startsWith(u'#'));
  EXPECT_FALSE(path.contains(u'/'));
  EXPECT_NE(path, qel::WindowDirectory::SocketName(u"/opt/other/QelDev"));
  EXPECT_TRUE(qel::WindowDirectory::SocketName(u"..").startsWith(u'#'));
}

}  // namespace
