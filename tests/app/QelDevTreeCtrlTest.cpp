// The program's tree: tap-and-hold (held, or a right click) reported to the first owner with the
// item under the point; on empty space the selection is cleared and no item is reported.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <vector>

#include "WidgetTestSupport.h"
#include "app/controls/QelDevTreeCtrl.h"
#include "app/controls/TreeCtrlOwner.h"
#include "framework/TreeView.h"

namespace {

using qel::test::HostWindow;
using qel::test::RunLoopPast;
using qel::test::RunLoopUntil;

// Keeps every tap-and-hold the tree reports, with its point and item, so a test can count the
// reports and check their values.
class RecordingTreeOwner : public CTreeCtrlOwner {
 public:
  struct Hold {
    int x;
    int y;
    HTREEITEM item;
  };
  void OnTapAndHold(int x, int y, HTREEITEM hItem) override { holds.push_back({x, y, hItem}); }
  std::vector<Hold> holds;
};

class TreeControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree fills the 300 by 260 host; "Projets" is expanded so its two children have rows to
    // press on.
    host = std::make_unique<HostWindow>(300, 260);
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS,
                            RECT{0, 0, 300, 260}, host.get(), 1091));
    projects = tree.InsertItem(u"Projets");
    internal = tree.InsertItem(u"Interne", projects);
    customer = tree.InsertItem(u"Client", projects);
    tree.Expand(projects, TVE_EXPAND);
    tree.AddOwner(&owner);
    tree.GetWidget()->show();
  }

  POINT CentreOf(HTREEITEM item) {
    RECT rect;
    // TRUE asks for the text rectangle; 20 pixels in from its left and halfway down lands on the
    // item's label, in tree coordinates.
    tree.GetItemRect(item, &rect, TRUE);
    return POINT{rect.left + 20, (rect.top + rect.bottom) / 2};
  }
  // QTest needs viewport coordinates, so the scroll offset is taken off; the owner must still
  // receive the point in tree coordinates.
  QPoint InSurface(POINT point) { return QPoint(point.x, point.y) - tree.GetTreeView()->ViewportOffset(); }
  QWidget* Surface() { return tree.GetTreeView()->viewport(); }

  std::unique_ptr<HostWindow> host;
  CQelDevTreeCtrl tree;
  RecordingTreeOwner owner;
  HTREEITEM projects = nullptr;
  HTREEITEM internal = nullptr;
  HTREEITEM customer = nullptr;
};

TEST_F(TreeControl, TapAndHoldOnAnItemSelectsAndReportsIt) {
  struct Case {
    const char* name;
    Qt::MouseButton button;
    bool waits;
  };
  for (const Case& c : {Case{"held", Qt::LeftButton, true}, Case{"right click", Qt::RightButton, false}}) {
    SCOPED_TRACE(c.name);
    owner.holds.clear();
    // Starting from another selected item shows that the hold itself moves the selection.
    tree.SelectItem(projects);
    const POINT point = CentreOf(customer);
    QTest::mousePress(Surface(), c.button, {}, InSurface(point));
    // A left press reports only after the hold time, so nothing is there right after the press; a
    // right press is not waited for and still reports exactly once.
    if (c.waits) {
      EXPECT_TRUE(owner.holds.empty());
      ASSERT_TRUE(RunLoopUntil([&] { return !owner.holds.empty(); }));
    }
    QTest::mouseRelease(Surface(), c.button, {}, InSurface(point));
    ASSERT_EQ(owner.holds.size(), 1U);
    EXPECT_EQ(owner.holds[0].item, customer);
    EXPECT_EQ(owner.holds[0].x, point.x);
    EXPECT_EQ(owner.holds[0].y, point.y);
    EXPECT_EQ(tree.GetSelectedItem(), customer);
  }
}

TEST_F(TreeControl, TapAndHoldOnEmptySpaceClearsTheSelectionAndReportsNoItem) {
  tree.SelectItem(internal);
  RECT last;
  tree.GetItemRect(customer, &last, FALSE);
  // 60 pixels below the last row's whole rectangle is inside the 260-pixel tree but on no item.
  const POINT below{40, last.bottom + 60};
  QTest::mousePress(Surface(), Qt::LeftButton, {}, InSurface(below));
  ASSERT_TRUE(RunLoopUntil([&] { return !owner.holds.empty(); }));
  QTest::mouseRelease(Surface(), Qt::LeftButton, {}, InSurface(below));
  ASSERT_EQ(owner.holds.size(), 1U);
  EXPECT_EQ(owner.holds[0].item, nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(TreeControl, AShortTapSelectsWithoutTapAndHold) {
  QTest::mouseClick(Surface(), Qt::LeftButton, {}, InSurface(CentreOf(internal)));
  // Waits past the hold time with a 200 ms margin, so a report would have arrived by then.
  ASSERT_TRUE(RunLoopPast(qel::TapAndHoldGesture::kHoldMilliseconds + 200));
  EXPECT_TRUE(owner.holds.empty());
  EXPECT_EQ(tree.GetSelectedItem(), internal);
}

}  // namespace
