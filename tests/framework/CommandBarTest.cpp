// Command bars: buttons with the device's toolbar states, hidden buttons keeping their
// place, updates through the frame's route when idle, and a menu bar inside the bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "TestWindows.h"
#include "framework/CommandBar.h"
#include "framework/WindowResources.h"

namespace {

using qel::test::Program;
using qel::test::TheLog;

// This gives one entry per button, in order, with 0 standing for a separator, so a layout compares
// as a plain list of command ids.
std::vector<int> Commands(const CCommandBar& bar) {
  std::vector<int> ids;
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    TBBUTTON button;
    bar.GetButton(i, &button);
    ids.push_back(button.fsStyle & TBSTYLE_SEP ? 0 : button.idCommand);
  }
  return ids;
}

// This finds the tool button whose action carries nID as its data, skipping separators; it returns
// nullptr when no button has that id, which the tests below do not check.
QToolButton* ButtonOf(const CCommandBar& bar, int nID) {
  for (QAction* action : bar.GetToolBar()->actions()) {
    if (!action->isSeparator() && action->data().toInt() == nID) {
      return qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(action));
    }
  }
  return nullptr;
}

TEST(CommandBar, ToolbarResourceButtonsAndStates) {
  Program program;
  // In the registered list a 0 becomes a separator, as the layout compared below shows.
  qel::WindowResources::RegisterToolbar(2060, {{32788, 0, 32777, 32778, 0, 32783}, 16});
  CCommandBar bar;
  ASSERT_TRUE(bar.Create(program.frame, AFX_IDW_TOOLBAR, WS_CHILD));
  ASSERT_TRUE(bar.LoadToolBar(2060));
  EXPECT_FALSE(bar.GetToolBar()->isVisible()) << "created without WS_VISIBLE";
  EXPECT_EQ(Commands(bar), (std::vector<int>{32788, 0, 32777, 32778, 0, 32783}));
  TBBUTTON button;
  ASSERT_TRUE(bar.GetButton(5, &button));
  // Index 5 is 32783, after the buttons 32788, 32777 and 32778 and two separators, so its image is
  // 3.
  EXPECT_EQ(button.iBitmap, 3) << "images count buttons, not separators";
  EXPECT_EQ(bar.GetState(32777), TBSTATE_ENABLED);

  EXPECT_TRUE(bar.HideButton(32777));
  EXPECT_EQ(bar.CommandToIndex(32777), 2) << "a hidden button keeps its place";
  EXPECT_TRUE(bar.IsButtonHidden(32777));
  EXPECT_FALSE(ButtonOf(bar, 32777)->isVisible());
  EXPECT_TRUE(bar.CheckButton(32778));
  EXPECT_EQ(bar.GetState(32778), TBSTATE_ENABLED | TBSTATE_CHECKED);
  // The state is exactly ENABLED | CHECKED here, so subtracting CHECKED leaves the button enabled
  // and unchecked.
  EXPECT_TRUE(bar.SetState(32778, bar.GetState(32778) - TBSTATE_CHECKED));
  EXPECT_FALSE(bar.IsButtonChecked(32778));
  EXPECT_EQ(bar.GetState(99), -1);
  EXPECT_FALSE(bar.EnableButton(99));

  // Index 4 is the second separator; inserting one separator at index 1 then gives the layout
  // below, and with six entries index 6 is out of range.
  EXPECT_TRUE(bar.DeleteButton(4));
  EXPECT_TRUE(bar.InsertButton(1, TBBUTTON{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0}));
  EXPECT_EQ(Commands(bar), (std::vector<int>{32788, 0, 0, 32777, 32778, 32783}));
  EXPECT_FALSE(bar.DeleteButton(6));
}

TEST(CommandBar, IdleUpdateAsksTheFramesRoute) {
  Program program;
  CCommandBar bar;
  ASSERT_TRUE(bar.Create(program.frame));
  // Each command covers one case: 1095 gets an update handler that checks it, 32780 an enabling
  // update handler in the document, and 32999 no handler at all.
  bar.SetButtons({1095, 1096, 32780, 32999});
  bool mode0 = true;
  program.view->Handle(1095, "mode 0");
  program.view->HandleUpdate(1095, [&](CCmdUI* ui) { ui->SetCheck(mode0 ? 1 : 0); });
  program.view->Handle(1096, "mode 1");  // no update handler: enabled, checked state untouched
  bar.CheckButton(1096);
  bool canUndo = false;
  program.doc->Handle(32780, "undo");
  program.doc->HandleUpdate(32780, [&](CCmdUI* ui) { ui->Enable(canUndo); });

  // The states change only while the loop runs its idle updates, which ask the frame's route about
  // each button.
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return bar.IsButtonChecked(1095) && !bar.IsButtonEnabled(32780); }));
  EXPECT_FALSE(bar.IsButtonEnabled(32999)) << "nothing handles it";
  EXPECT_TRUE(bar.IsButtonEnabled(1096));
  EXPECT_TRUE(bar.IsButtonChecked(1096));

  // Changing the captured values and waiting again shows that the idle updates keep running, not
  // only once.
  mode0 = false;
  canUndo = true;
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return !bar.IsButtonChecked(1095) && bar.IsButtonEnabled(32780); }));
  EXPECT_TRUE(ButtonOf(bar, 32780)->isEnabled());
  TheLog().clear();
  // The click sends 32780 along the frame's route to the document's handler.
  QTest::mouseClick(ButtonOf(bar, 32780), Qt::LeftButton);
  EXPECT_EQ(TheLog(), qel::test::Log{"undo ran"});
}

TEST(CommandBar, ClickOnAPlainButtonKeepsTheCheckedStateItWasGiven) {
  Program program;
  CCommandBar bar;
  ASSERT_TRUE(bar.Create(program.frame));
  bar.SetButtons({1097});
  program.view->Handle(1097, "mode 2");
  bar.CheckButton(1097);
  // The handler has no update handler, so nothing resets the check, and the click itself does not
  // toggle it.
  QTest::mouseClick(ButtonOf(bar, 1097), Qt::LeftButton);
  EXPECT_TRUE(bar.IsButtonChecked(1097));
  EXPECT_TRUE(ButtonOf(bar, 1097)->isChecked());
}

TEST(CommandBar, MenuBarInsideTheBarRoutesToItsOwner) {
  Program program;
  CCommandBar bar;
  ASSERT_TRUE(bar.Create(program.frame));
  bar.SetButtons({32780});
  ASSERT_TRUE(bar.InsertMenuBar({qel::MenuItem::Popup(
      u"Menu", {qel::MenuItem::Command(32815, u"Nouvelle activité"), qel::MenuItem::Command(32999, u"Rien")})}));
  program.doc->Handle(32815, "new");
  QAction* first = bar.GetToolBar()->actions().front();
  ASSERT_NE(first->menu(), nullptr) << "the menu comes before the buttons";
  EXPECT_EQ(bar.GetButtonCount(), 1);

  QMenu* popup = first->menu();
  // Opening the popup updates its items: 32815 has a handler in the document and is enabled, while
  // 32999 has none.
  popup->popup(QPoint(5, 5));
  EXPECT_TRUE(popup->actions()[0]->isEnabled());
  EXPECT_FALSE(popup->actions()[1]->isEnabled()) << "updated through the frame's route";
  TheLog().clear();
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[0]).center());
  EXPECT_EQ(TheLog(), qel::test::Log{"new ran"});
}

TEST(CommandBar, ACommandMayDestroyTheBarItCameFrom) {
  Program program;
  auto bar = std::make_unique<CCommandBar>();
  ASSERT_TRUE(bar->Create(program.frame));
  bar->SetButtons({32001});
  // As a toolbar rebuild does: the command destroys the bar whose button sent it.
  program.frame->HandleWith(32001, [&] {
    // The bar is destroyed and freed while the click on its own button is still being delivered;
    // the checks below need the click to finish and idle updates to go on without it.
    bar->DestroyWindow();
    bar.reset();
    TheLog().push_back("rebuilt");
  });
  QTest::mouseClick(ButtonOf(*bar, 32001), Qt::LeftButton);
  EXPECT_EQ(bar, nullptr);
  EXPECT_EQ(TheLog().back(), "rebuilt");
  EXPECT_TRUE(qel::test::RunLoopUntilIdle()) << "idle updates skip the bar that is gone";
}

}  // namespace
