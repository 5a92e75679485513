// The bottom-bar stack: bars placed at the bottom of the content area, the lowest first,
// stacked again when the area changes size; on a frame, over the bottom of its view.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "GuiTestApplication.h"
#include "QelCommon/QelUtilLean.h"
#include "app/toolbar/BottomBarStack.h"
#include "framework/CommandBar.h"
#include "framework/FrameWnd.h"
#include "framework/Wnd.h"

namespace {

// Remembers a screen resolution for the test's duration.
class ScopedScreen {
 public:
  explicit ScopedScreen(int pixelsPerInch) { Set(pixelsPerInch); }
  // Goes back to 96 pixels per inch, whatever was set before.
  ~ScopedScreen() { Set(96); }

 private:
  static void Set(int pixelsPerInch) {
    qel::SetScreenPixelsPerInch(pixelsPerInch, pixelsPerInch);
    // DetectHighDpi is run again after each change of resolution.
    DetectHighDpi(nullptr);
  }
};

// The geometry of the bar's widget, in its parent's coordinates.
QRect Geometry(const CWnd* bar) { return bar->GetWidget()->geometry(); }

// A shown parent window of 240 by 320 pixels and bars inside it.
class BottomBarStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::EnsureGuiApplication();
    // The parent is shown, so visibility checks on the bars reflect the bars' own state.
    ASSERT_TRUE(parent_.Attach(new QWidget));  // owned by the wrapper
    parent_.GetWidget()->resize(240, 320);
    parent_.GetWidget()->show();
  }

  CWnd* NewBar() {
    auto bar = std::make_unique<CWnd>();
    // Each bar is a child of the parent widget; bars_ keeps the wrappers alive for the whole test.
    bar->Attach(new QWidget(parent_.GetWidget()));  // owned by the wrapper
    bars_.push_back(std::move(bar));
    return bars_.back().get();
  }



  CWnd parent_;
  std::vector<std::unique_ptr<CWnd>> bars_;
};

TEST_F(BottomBarStackTest, BarsArePlacedFromTheBottomUp) {
  struct Case {
    const char* what;
    int pixelsPerInch;
    std::vector<int> contentHeights;
    std::vector<QRect> geometries;
    int totalHeight;
  };
  // At 96 pixels per inch a 16-pixel content makes a 24-pixel bar, and at 192 a 32-pixel content
  // makes a 48-pixel one. The lowest bar sits flush at the bottom, 320-24=296, and reaches one
  // pixel past each side. The total counts each bar less its one shared pixel: 24-1=23, and
  // 23+(40-1)=62.
  const std::vector<Case> cases = {
      {"a 16-pixel toolbar", 96, {16}, {QRect(-1, 296, 242, 24)}, 23},
      {"a 32-pixel toolbar on a high-resolution screen", 192, {32}, {QRect(-1, 272, 242, 48)}, 47},
      {"two bars", 96, {16, 32}, {QRect(-1, 296, 242, 24), QRect(-1, 256, 242, 40)}, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedScreen screen(c.pixelsPerInch);
    CBottomBarStack stack;
    stack.Init(&parent_);
    EXPECT_EQ(stack.GetArea(), QRect(0, 0, 240, 320));
    for (std::size_t i = 0; i < c.contentHeights.size(); ++i) {
      CWnd* bar = NewBar();
      // The bar is hidden first, to show that AddBar makes it visible.
      bar->ShowWindow(SW_HIDE);
      // AddBar returns the bar's index, 0 for the lowest.
      EXPECT_EQ(stack.AddBar(bar, c.contentHeights[i]), static_cast<int>(i));
      EXPECT_EQ(Geometry(bar), c.geometries[i]);
      EXPECT_TRUE(bar->IsWindowVisible());
    }
    EXPECT_EQ(stack.GetTotalHeight(), c.totalHeight);
  }
}

TEST_F(BottomBarStackTest, BarsFollowTheAreaWhenItChangesSize) {
  CBottomBarStack stack;
  stack.Init(&parent_);
  CWnd* toolbar = NewBar();
  CWnd* upper = NewBar();
  stack.AddBar(toolbar, 16);
  stack.AddBar(upper, 32);

  parent_.GetWidget()->resize(300, 400);
  EXPECT_EQ(stack.GetArea(), QRect(0, 0, 300, 400));
  // After a resize the lowest bar's top is the new height minus 23, 400-23=377, and the next bar
  // sits 39 above it, 377-39=338.
  EXPECT_EQ(Geometry(toolbar), QRect(-1, 377, 302, 24)) << "bars overlap their neighbour by a pixel";
  EXPECT_EQ(Geometry(upper), QRect(-1, 338, 302, 40));

  upper->MoveWindow(5, 5, 50, 40);
  // A setting change other than SPI_SETSIPINFO leaves the bars where they are.
  stack.OnSettingChange(0, 0);
  EXPECT_EQ(Geometry(upper), QRect(5, 5, 50, 40)) << "only an input-panel change stacks again";
  stack.OnSettingChange(SPI_SETSIPINFO, 0);
  EXPECT_EQ(Geometry(upper), QRect(-1, 338, 302, 40));
}

TEST_F(BottomBarStackTest, RemovingABarHidesIt) {
  CBottomBarStack stack;
  stack.Init(&parent_);
  CWnd* toolbar = NewBar();
  CWnd* upper = NewBar();
  stack.AddBar(toolbar, 16);
  stack.AddBar(upper, 16);
  // Indexes outside 0 to count-1 return null and remove nothing.
  EXPECT_EQ(stack.RemoveBar(2), nullptr);
  EXPECT_EQ(stack.RemoveBar(-1), nullptr);
  EXPECT_EQ(stack.RemoveBar(0), toolbar);
  EXPECT_FALSE(toolbar->IsWindowVisible());
  EXPECT_EQ(stack.GetBarCount(), 1);
  EXPECT_EQ(stack.GetBar(0), upper);
  // One 24-pixel bar less its shared pixel.
  EXPECT_EQ(stack.GetTotalHeight(), 23);

  parent_.GetWidget()->resize(240, 300);
  // The remaining bar's top is 300-23=277.
  EXPECT_EQ(Geometry(upper), QRect(-1, 277, 242, 24)) << "the remaining bar moves down to the bottom";
}

TEST(BottomBarStack, AFramesToolbarLiesOverTheBottomOfItsView) {
  qel::test::EnsureGuiApplication();
  CFrameWnd frame;
  ASSERT_TRUE(frame.LoadFrame(0));
  QMainWindow* window = frame.GetMainWindow();
  auto* view = new QWidget;  // owned by the window
  window->setCentralWidget(view);
  window->resize(320, 400);
  window->show();
  CCommandBar toolbar;
  ASSERT_TRUE(toolbar.Create(&frame, AFX_IDW_TOOLBAR, WS_CHILD));

  CBottomBarStack stack;
  stack.Init(&frame);
  EXPECT_EQ(stack.AddBar(&toolbar, 16), 0);
  // On a frame the bar is moved into the central view and placed over the view's bottom.
  EXPECT_EQ(toolbar.GetWidget()->parentWidget(), view);
  EXPECT_EQ(Geometry(&toolbar), QRect(-1, view->height() - 24, view->width() + 2, 24));
  EXPECT_TRUE(toolbar.IsWindowVisible());

  window->resize(360, 500);
  // After the window's resize the same 23-pixel offset applies, now within the view.
  EXPECT_EQ(Geometry(&toolbar), QRect(-1, view->height() - 23, view->width() + 2, 24));
  stack.RemoveBar(0);
  // The bar is removed from the stack before the frame is destroyed.
  frame.DestroyWindow();
}

}  // namespace
