// Commands routed view -> document -> frame -> application, and the rule that a command its
// update handler disables does not run, whether it comes from a menu, a button or a shortcut.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "TestWindows.h"
#include "framework/CommandBar.h"
#include "framework/Menu.h"

namespace {

using qel::test::Log;
using qel::test::Program;
using qel::test::TheLog;

// One row of the table: which of the four targets get a handler for the row's command, and the
// single log entry expected from sending it.
struct RouteCase {
  const char* name;
  bool view, doc, frame, app;
  std::string expected;  // who runs it, or "" for nobody
};

TEST(Routing, FirstTargetOnTheRouteRunsTheCommand) {
  const std::vector<RouteCase> cases = {
      {"all four", true, true, true, true, "view"},   {"document onward", false, true, true, true, "doc"},
      {"frame and app", false, false, true, true, "frame"}, {"application only", false, false, false, true, "app"},
      {"view and app", true, false, false, true, "view"},   {"nobody", false, false, false, false, ""},
  };
  Program program;
  UINT nID = 40000;
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case takes a fresh ID (the first is 40001), because handlers from earlier cases stay
    // registered on the same program and would also be found on the route.
    ++nID;
    if (c.view) program.view->Handle(nID, "view");
    if (c.doc) program.doc->Handle(nID, "doc");
    if (c.frame) program.frame->Handle(nID, "frame");
    if (c.app) program.app->Handle(nID, "app");
    // Cleared after the handlers are added and before the send, so only the command's own effect
    // is compared.
    TheLog().clear();
    // Sent to the frame, not the view: the rows only pass if the frame hands the command to the
    // view and document before running its own or the application's handler.
    program.frame->SendMessage(WM_COMMAND, nID);
    // For the "nobody" row the log must stay empty: an unhandled command logs nothing at all.
    EXPECT_EQ(TheLog(), c.expected.empty() ? Log{} : Log{c.expected + " ran"});
  }
}

// Only the document has an update handler and only the application has the command handler, so the
// document's answer alone decides whether the application's handler may run.
TEST(Routing, UpdateHandlerOfAnEarlierTargetDecidesForALaterHandler) {
  Program program;
  program.app->Handle(32780, "app");
  bool canUndo = false;
  program.doc->HandleUpdate(32780, [&](CCmdUI* ui) { ui->Enable(canUndo); });
  // canUndo is still false here, so this send must leave no "app ran" entry.
  program.frame->SendMessage(WM_COMMAND, 32780);
  canUndo = true;
  program.frame->SendMessage(WM_COMMAND, 32780);
  EXPECT_EQ(TheLog().back(), "app ran");
  // back() alone would pass if both sends ran; the count proves the disabled send ran nothing.
  EXPECT_EQ(std::count(TheLog().begin(), TheLog().end(), "app ran"), 1);
}

// A command (41000) that the document handles and may disable, reachable from the menu
// bar, a bottom toolbar button and Ctrl+N.
class SourcesTest : public ::testing::Test {
 protected:
  static constexpr UINT kCommand = 41000;

  // The log is cleared last, so entries from building the program and the bars never count in
  // Runs.
  void SetUp() override {
    program.doc->Handle(kCommand, "doc");
    // The lambda reads the field each time the route asks, so tests change the command's state by
    // assigning enabled, without registering again.
    program.doc->HandleUpdate(kCommand, [this](CCmdUI* ui) { ui->Enable(enabled); });
    // The third argument is the key text; later tests press Ctrl+N and expect it after a tab in
    // the item's text.
    menu.LoadMenu({qel::MenuItem::Popup(u"&Fichier", {qel::MenuItem::Command(kCommand, u"Nouvelle activité", u"Ctrl+N")})});
    program.frame->SetMenu(&menu);
    ASSERT_TRUE(bar.Create(program.frame));
    bar.SetButtons({kCommand});
    TheLog().clear();
  }

  // The first action of the first popup, which is the only command item.
  QAction* MenuItem() const { return menu.GetSubMenu(0)->GetQMenu()->actions().front(); }
  // qobject_cast gives null if the bar's widget for its first action is not a QToolButton.
  QToolButton* Button() const {
    return qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(bar.GetToolBar()->actions().front()));
  }
  // Counts only "doc ran" entries, so other log lines never change the result.
  int Runs() const { return static_cast<int>(std::count(TheLog().begin(), TheLog().end(), "doc ran")); }

  Program program;
  CMenu menu;
  CCommandBar bar;
  bool enabled = true;
};

TEST_F(SourcesTest, MenuItemChosenWithTheMouse) {
  // Runs true then false; only the enabled round may run the command, so the total must be 1.
  for (bool state : {true, false}) {
    enabled = state;
    QMenuBar* menuBar = program.frame->GetMainWindow()->menuBar();
    ASSERT_TRUE(qel::test::RunLoopUntil([&] { return menuBar->isVisible(); }));
    QAction* popup = menuBar->actions().front();
    // Starts opposite to the expected value, so the check fails if the popup hook never ran.
    bool wasEnabled = !state;
    bool chosen = false;
    // Set before the click at the menu bar, since that click is what opens the popup the hook
    // inspects.
    qel::test::WhenPopup([&](QMenu* open) {
      QAction* item = open->actions().front();
      wasEnabled = item->isEnabled();
      chosen = true;
      QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(item).center());
      // Closing here lets the next round start with no popup left open.
      open->close();
    });
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(popup).center());
    ASSERT_TRUE(qel::test::RunLoopUntil([&] { return chosen; }));
    EXPECT_EQ(wasEnabled, state) << "the menu asked the route when it opened";
  }
  EXPECT_EQ(Runs(), 1);
}

// Both sources are forced to look enabled while the handler says no; nothing may run. Once
// enabled, each source runs the command once, giving 2.
TEST_F(SourcesTest, StaleItemsAndButtonsStillAskBeforeRunning) {
  enabled = false;
  MenuItem()->setEnabled(true);  // as if the state were from before the change
  MenuItem()->trigger();
  bar.EnableButton(kCommand, TRUE);
  QTest::mouseClick(Button(), Qt::LeftButton);
  EXPECT_EQ(Runs(), 0);
  enabled = true;
  MenuItem()->trigger();
  QTest::mouseClick(Button(), Qt::LeftButton);
  EXPECT_EQ(Runs(), 2);
}

// No click changes the button's state here: the wait only ends once the idle update has asked the
// handler, and a click on the disabled button runs nothing, giving 1 in all.
TEST_F(SourcesTest, ToolbarButtonFollowsTheIdleUpdate) {
  enabled = false;
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return !Button()->isEnabled(); }));
  QTest::mouseClick(Button(), Qt::LeftButton);
  enabled = true;
  ASSERT_TRUE(qel::test::RunLoopUntil([&] { return Button()->isEnabled(); }));
  QTest::mouseClick(Button(), Qt::LeftButton);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(SourcesTest, ShortcutGoesThroughTheRoute) {
  QWidget* window = program.frame->GetWidget();
  enabled = false;
  // The first press happens while the handler disables the command, so only the second may run it.
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
  enabled = true;
  QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Runs(), 1);
}

// A menu bar that kept the keyboard after its menu was closed with Escape, the view, or the
// window itself: each key runs its command once.
TEST_F(SourcesTest, ShortcutRunsOnceWhateverHasTheFocus) {
  QMenuBar* menuBar = program.frame->GetMainWindow()->menuBar();
  QWidget* view = program.view->GetWidget();
  // Without a focus policy the view would not take the focus, and the wait below would time out.
  view->setFocusPolicy(Qt::StrongFocus);
  for (QWidget* focus : std::initializer_list<QWidget*>{menuBar, view, program.frame->GetWidget()}) {
    SCOPED_TRACE(focus->metaObject()->className());
    // Cleared per round, so each widget is judged on its own key press.
    TheLog().clear();
    focus->setFocus();
    // Waits until the focus has really arrived, so the key goes to the intended widget.
    ASSERT_TRUE(qel::test::RunLoopUntil([&] { return QApplication::focusWidget() == focus; }));
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
    // Exactly 1 catches both a key that was lost and a key handled twice.
    EXPECT_EQ(Runs(), 1);
  }
}

// The item shows its keys after its text, also once its update handler renamed it.
TEST_F(SourcesTest, MenuItemShowsItsKeysAlsoAfterItsUpdateHandlerRenamedIt) {
  // A tab separates the item's text from its keys.
  EXPECT_EQ(MenuItem()->text(), QStringLiteral("Nouvelle activité\tCtrl+N"));
  // The new handler answers with a new text on every ask.
  program.doc->HandleUpdate(kCommand, [](CCmdUI* ui) { ui->SetText(u"Nouvelle activité maintenant"); });
  // Emitting aboutToShow makes the menu ask the route, as opening it would, without showing it on
  // screen.
  emit menu.GetSubMenu(0)->GetQMenu()->aboutToShow();
  EXPECT_EQ(MenuItem()->text(), QStringLiteral("Nouvelle activité maintenant\tCtrl+N"));
}

}  // namespace
