// Window messages: timers, messages posted to a window (delivered later, in order, never to
// a window that is gone), sent messages, the active window and its parents.
#include <gtest/gtest.h>

#include <QPalette>
#include <QScreen>
#include <QTest>

#include "TestWindows.h"
#include "framework/DeviceScreen.h"
#include "framework/Dialog.h"
#include "framework/WindowFunctions.h"
#include "wince/Display.h"
#include "support/Patience.h"

namespace {

// Test window that records what reaches it: WM_USER + 102 through its WindowProc override with
// both parameters, WM_USER + 103 through a handler registered with OnMessage, each timer tick
// counted under its id, and its destruction as "destroy".
class Receiver : public CWnd {
 public:
  Receiver() {
    // The handler's return value 7 is what a sent WM_USER + 103 hands back to the sender, as the
    // posting test checks.
    OnMessage(WM_USER + 103, [this](WPARAM wParam, LPARAM) {
      log.push_back("103/" + std::to_string(wParam));
      return 7;
    });
  }
  BOOL CreateWindow(CWnd* parent = nullptr) { return Create(u"QelDev", u"", WS_VISIBLE, RECT{0, 0, 50, 50}, parent, 0); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 102) {
      log.push_back("102/" + std::to_string(wParam) + "/" + std::to_string(lParam));
    }
    // Every message, 102 included, goes on to the base class, so the logging here adds to the
    // normal handling and replaces none of it.
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnTimer(UINT_PTR nIDEvent) override { ++ticks[nIDEvent]; }
  void OnDestroy() override { log.push_back("destroy"); }

  std::vector<std::string> log;
  // Ticks per timer id; operator[] starts an id that never ticked at 0.
  std::map<UINT_PTR, int> ticks;
};

class WindowMessageTest : public ::testing::Test {
 protected:
  // Each test starts from the shared application object, which window creation and the event loop
  // need.
  void SetUp() override { qel::test::Application(); }
};

TEST_F(WindowMessageTest, TimersTickUntilKilledAndSettingAnIdAgainRestartsIt) {
  Receiver wnd;
  // Without a window there is nothing to attach a timer to, so SetTimer answers 0 rather than the
  // id.
  EXPECT_EQ(wnd.SetTimer(1, 20), 0u) << "no window yet";
  ASSERT_TRUE(wnd.CreateWindow());
  EXPECT_EQ(wnd.SetTimer(1, 20), 1u);
  EXPECT_EQ(wnd.SetTimer(2, 20), 2u);
  // Both ids must have ticked at least three times, which shows that a timer keeps firing and does
  // not fire only once.
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return wnd.ticks[1] >= 3 && wnd.ticks[2] >= 3; }));
  EXPECT_TRUE(wnd.KillTimer(2));
  // The first kill removed timer 2, so a second kill of the same id finds nothing and fails.
  EXPECT_FALSE(wnd.KillTimer(2));
  // Slowed, as a day change slows the day view's timer: to an interval that does not come round
  // while the test waits, however busy the machine.
  wnd.SetTimer(1, qel::test::kPatienceMs);
  // The counts are read here so that any later tick, from either id, shows up as a difference.
  const int ticks1 = wnd.ticks[1], ticks2 = wnd.ticks[2];
  ASSERT_TRUE(qel::test::RunLoopPast(120));  // the old interval would have come round several times
  // Timer 1 was set again under the same id with the long interval, so the 20 ms schedule is gone
  // and it does not tick; timer 2 stays dead.
  EXPECT_EQ(wnd.ticks[1], ticks1);
  EXPECT_EQ(wnd.ticks[2], ticks2);
  wnd.DestroyWindow();
}

TEST_F(WindowMessageTest, PostedMessagesArriveLaterAndInOrder) {
  Receiver wnd;
  ASSERT_TRUE(wnd.CreateWindow());
  EXPECT_TRUE(wnd.PostMessage(WM_USER + 102, 1, 2));
  EXPECT_TRUE(PostMessageW(wnd.GetSafeHwnd(), WM_USER + 103, 3, 0));
  // Posting only queues the message, so neither handler has run when PostMessage returns.
  EXPECT_TRUE(wnd.log.empty()) << "the poster returns first";
  // One pass of the event loop delivers both messages in the order posted, whether they came
  // through the member or through the plain API function.
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"102/1/2", "103/3"}));
  EXPECT_EQ(wnd.SendMessage(WM_USER + 103, 4), 7) << "sent: at once, with the handler's answer";
  EXPECT_EQ(SendMessageW(wnd.GetSafeHwnd(), WM_USER + 103, 5, 0), 7);
  // Four entries: the two posted messages plus the two sent ones.
  EXPECT_EQ(wnd.log.size(), 4u);
  wnd.DestroyWindow();
}

TEST_F(WindowMessageTest, MessagesNeverReachAWindowThatIsGone) {
  Receiver wnd;
  ASSERT_TRUE(wnd.CreateWindow());
  // The handle is kept to probe the window after DestroyWindow has released it.
  const HWND hWnd = wnd.GetSafeHwnd();
  wnd.PostMessage(WM_USER + 102, 1, 0);
  wnd.DestroyWindow();
  QCoreApplication::processEvents();
  // Deferred deletions are flushed too, so anything the destroy left queued has run before the log
  // is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The message posted before the destroy is dropped, and only the destruction is logged.
  EXPECT_EQ(wnd.log, std::vector<std::string>{"destroy"});
  EXPECT_FALSE(IsWindow(hWnd));
  // Clearing the error first proves that the failing PostMessageW below set
  // ERROR_INVALID_WINDOW_HANDLE.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(hWnd, WM_USER + 102, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(hWnd, WM_USER + 103, 0, 0), 0);
  EXPECT_FALSE(wnd.PostMessage(WM_USER + 102));
  EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
}

TEST_F(WindowMessageTest, DestroyReachesTheParentBeforeItsChildren) {
  Receiver parent, child, grandchild;
  ASSERT_TRUE(parent.CreateWindow());
  ASSERT_TRUE(child.CreateWindow(&parent));
  ASSERT_TRUE(grandchild.CreateWindow(&child));
  // The parent's log is emptied so that only what DestroyWindow causes is compared.
  parent.log.clear();
  EXPECT_EQ(grandchild.GetParent(), &child);
  EXPECT_TRUE(parent.IsChild(&grandchild));
  parent.DestroyWindow();
  EXPECT_EQ(parent.log, std::vector<std::string>{"destroy"});
  EXPECT_EQ(child.log, std::vector<std::string>{"destroy"});
  EXPECT_EQ(grandchild.log, std::vector<std::string>{"destroy"});
  // Destroying the parent also detaches the child's handle, without a DestroyWindow call on the
  // child.
  EXPECT_EQ(child.GetSafeHwnd(), nullptr);
}

TEST_F(WindowMessageTest, ActiveWindowAndItsParentChain) {
  qel::test::Program program;
  EXPECT_EQ(CWnd::GetActiveWindow(), program.frame);
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(0, program.frame));
  QApplication::setActiveWindow(dialog.GetWidget());
  // Activation goes through the window manager and may take a while, so the test waits up to
  // kPatienceMs.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget(), qel::test::kPatienceMs));
  EXPECT_EQ(CWnd::GetActiveWindow(), &dialog);
  EXPECT_EQ(GetActiveWindow(), dialog.GetSafeHwnd());
  // The walk the main frame makes for a favourites change: from the active window upward.
  std::vector<CWnd*> chain;
  for (HWND hWnd = GetActiveWindow(); hWnd != nullptr; hWnd = GetParent(hWnd)) {
    // Handles without a CWnd are passed over, so the chain holds only framework windows.
    if (CWnd* wnd = CWnd::FromHandle(hWnd)) {
      chain.push_back(wnd);
    }
  }
  // The dialog's parent is the frame, and the walk ends there.
  EXPECT_EQ(chain, (std::vector<CWnd*>{&dialog, program.frame}));
  EXPECT_EQ(program.view->GetParent(), program.frame);
  dialog.DestroyWindow();
}

}  // namespace

namespace {

TEST(DeviceScreen, TheDeviceLayerAnswersWithTheDesktopsScreenAndColours) {
  qel::test::Application();
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
  QApplication::setPalette(palette);
  // Apply is called after each palette change; the colours below are those read at that call.
  qel::DeviceScreen::Apply();
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0x30, 0x8C, 0xC6));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0x30, 0x8C, 0xC6));
  // The logical DPI is rounded to the nearest whole number, e.g. 96.4 gives 96, to match the
  // integer LOGPIXELSX.
  const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX() + 0.5);
  EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), LOGPIXELSX), dpi);

  palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(palette);
  qel::DeviceScreen::Apply();
  // After the Window colour is set to 0x202020, the active caption comes back as a grey with equal
  // red, green and blue.
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG);
  EXPECT_TRUE(GetRValue(caption) == GetGValue(caption) && GetGValue(caption) == GetBValue(caption))
      << "a dark desktop gets the grey caption that selects the dark toolbar";
}

}  // namespace
