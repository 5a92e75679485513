// Command targets without windows: handler tables, update handlers and the rule that a
// disabled or unhandled command does not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/CmdTarget.h"
#include "framework/core/CmdUI.h"

namespace {

// The using declarations make CCmdTarget's registration methods public here, so each test
// registers handlers on a target from outside it.
class Target : public CCmdTarget {
 public:
  using CCmdTarget::OnCommand;
  using CCmdTarget::OnCommandRange;
  using CCmdTarget::OnUpdateCommandUI;
  using CCmdTarget::OnUpdateCommandUIRange;
};

// A second target behind the first, as a document stands behind its view.
class Chain : public Target {
 public:
  explicit Chain(CCmdTarget* next) : m_next(next) {}
  // The target's own table comes first, then the next target: the || stops at the first TRUE, so a
  // command this target handles never reaches the next one.
  BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override {
    return CCmdTarget::OnCmdMsg(nID, nCode, pCmdUI) || m_next->OnCmdMsg(nID, nCode, pCmdUI);
  }

 private:
  // This pointer is not owned; the target it points to must outlive this one, which the test below
  // ensures by declaring it first.
  CCmdTarget* m_next;
};

class Doc : public CCmdTarget {
 public:
  Doc() {
    OnCommand(1, &Doc::OnFirst);
    OnUpdateCommandUI(1, &Doc::OnUpdateFirst);
  }
  void OnFirst() { ++runs; }
  void OnUpdateFirst(CCmdUI* ui) { ui->Enable(enabled); }
  int runs = 0;
  BOOL enabled = TRUE;
};

TEST(CmdTarget, MemberHandlersRunAndTheirUpdateHandlerGuardsThem) {
  Doc doc;
  EXPECT_TRUE(doc.RunCommand(1));
  // Now that the update handler disables command 1, RunCommand refuses it and returns FALSE, so
  // runs stays at 1 from the first call.
  doc.enabled = FALSE;
  EXPECT_FALSE(doc.RunCommand(1));
  EXPECT_EQ(doc.runs, 1);
}

TEST(CmdTarget, UnhandledCommandIsDisabledAndDoesNotRun) {
  Target target;
  bool ran = false;
  target.OnUpdateCommandUI(5, [](CCmdUI* ui) { ui->Enable(TRUE); });  // enabled, but nothing runs it
  target.OnCommand(6, [&] { ran = true; });

  // The second argument of DoUpdate turns on disabling an item that nothing handles; command 7 has
  // neither a handler nor an update handler.
  CCmdUI unhandled(7);
  unhandled.DoUpdate(&target, TRUE);
  EXPECT_FALSE(unhandled.IsEnabled());
  CCmdUI kept(7, TRUE);
  kept.DoUpdate(&target, FALSE);
  EXPECT_TRUE(kept.IsEnabled()) << "without auto-disabling an unhandled item keeps its state";
  CCmdUI handled(6, FALSE);
  handled.DoUpdate(&target, TRUE);
  EXPECT_TRUE(handled.IsEnabled()) << "a handler without update handler is enabled";

  // An update handler that enables 5 is not enough: RunCommand needs a handler, so it returns
  // FALSE.
  EXPECT_FALSE(target.RunCommand(5));
  EXPECT_FALSE(target.RunCommand(7));
  EXPECT_TRUE(target.RunCommand(6));
  EXPECT_TRUE(ran);
}

TEST(CmdTarget, RangesAndLaterRegistrationsWin) {
  Target target;
  std::vector<std::string> log;
  target.OnCommandRange(10, 20, [&](UINT id) { log.push_back("range " + std::to_string(id)); });
  target.OnCommand(15, [&] { log.push_back("single 15"); });
  target.OnUpdateCommandUIRange(10, 20, [](CCmdUI* ui) { ui->SetCheck(ui->m_nID % 2); });

  // The range covers 10 to 20 inclusive: 20 still logs, 21 logs nothing, and 15 goes to the later
  // single registration.
  for (UINT id : {10u, 15u, 20u, 21u}) {
    target.RunCommand(id);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"range 10", "single 15", "range 20"}));

  // 13 % 2 is 1, so the range's update handler checks the item; DoUpdate reports it handled, and
  // the item records that its check changed.
  CCmdUI odd(13);
  EXPECT_TRUE(odd.DoUpdate(&target, TRUE));
  EXPECT_EQ(odd.GetCheck(), 1);
  EXPECT_TRUE(odd.IsCheckChanged());
}

TEST(CmdTarget, RouteStopsAtTheFirstHandlerUnlessItContinuesRouting) {
  Target back;
  Chain front(&back);
  std::vector<std::string> log;
  front.OnCommand(1, [&] { log.push_back("front 1"); });
  back.OnCommand(1, [&] { log.push_back("back 1"); });
  back.OnCommand(2, [&] { log.push_back("back 2"); });
  // Front's update handler sets the text, then continues routing, so back's update handler also
  // runs and disables 2; the text stays, and back's handler for 2 never runs.
  front.OnUpdateCommandUI(2, [](CCmdUI* ui) {
    ui->SetText(u"devant");
    ui->ContinueRouting();
  });
  back.OnUpdateCommandUI(2, [](CCmdUI* ui) { ui->Enable(FALSE); });

  front.RunCommand(1);
  front.RunCommand(2);
  EXPECT_EQ(log, std::vector<std::string>{"front 1"}) << "2 was disabled further down the route";

  CCmdUI state(2);
  state.DoUpdate(&front, TRUE);
  EXPECT_FALSE(state.IsEnabled());
  EXPECT_EQ(state.GetText(), u"devant");
}

TEST(CmdTarget, HandlerMayRegisterWhileItRuns) {
  Target target;
  int runs = 0;
  target.OnCommand(1, [&] {
    ++runs;
    // Registering while the handler runs replaces it for later calls only: the first run adds 1,
    // the second runs the new handler and adds 10, giving 11.
    target.OnCommand(1, [&] { runs += 10; });
  });
  target.RunCommand(1);
  target.RunCommand(1);
  EXPECT_EQ(runs, 11);
}

}  // namespace
