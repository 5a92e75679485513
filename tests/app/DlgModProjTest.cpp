// The projects dialog on a device of its own, driven through its commands and clicks: the list
// and tree views and the stored choice, adding under the selected project, a rename reaching
// the long names below, deletes of whole subtrees (hidden descendants and cycles included) as
// one undo step, the tree following outside changes, and the real sheet leaving no undo step
// when nothing changed.

#include <gtest/gtest.h>

#include "DlgModProjTestSupport.h"

namespace {

using namespace dlg_mod_proj_test;

TEST_F(DlgModProjTest, TheListShowsLongNamesAndTheTreeThreeLevelsWithTheOrphans) {
  dynamic_cast<CProjectLean*>(Project(u"A2"))->SetCostCenter(CStringLean(u"CC1"));
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    EXPECT_EQ(dialog.GetView(), CDlgModTypeTree::kViewList);
    // Sorted by the long name, then by "Centre de coûts", the sort column of a first opening.
    EXPECT_EQ(rows.Column(0),
              (Texts{"Alpha", "Alpha.Analyse", "Alpha.Analyse.Atelier", "Bravo", "Orphelin", "Alpha.Audit"}));
    EXPECT_EQ(rows.Column(1), (Texts{"", "", "", "", "", "CC1"}));
    EXPECT_EQ(tree.Describe(true), "Projets+(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins+(Orphelin)");
    dialog.GetWidget()->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ProjectsListView.png"));
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, TheChosenViewSurvivesReopening) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    EXPECT_TRUE(rows.List().GetWidget()->isVisible());
    EXPECT_FALSE(tree.Tree().GetWidget()->isVisible());
    EXPECT_EQ(Label(dialog), "Projets en vue liste :");
    EXPECT_TRUE(rows.MenuChecked(kListView));
    rows.Command(kTreeView);
    EXPECT_FALSE(rows.List().GetWidget()->isVisible());
    EXPECT_TRUE(tree.Tree().GetWidget()->isVisible());
    EXPECT_EQ(Label(dialog), "Projets en vue arborescente :");
    EXPECT_TRUE(rows.MenuChecked(kTreeView));
    EXPECT_FALSE(rows.MenuChecked(kListView));
    Close(dialog);
  });
  EXPECT_EQ(Stored(u"InitialView"), 1u);
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
    EXPECT_EQ(dialog.GetView(), CDlgModTypeTree::kViewTree);
    rows.Command(kListView);
    Close(dialog);
  });
  EXPECT_EQ(Stored(u"InitialView"), 0u);
  Run([&](Dialog& dialog, ManagedRows&, ShownTree&) {
    EXPECT_EQ(dialog.GetView(), CDlgModTypeTree::kViewList);
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, ANewProjectGoesUnderTheSelectedNodeAndItsNameMustDifferFromItsSiblings) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    // The name of a top-level project, under another parent: accepted, first among its siblings.
    tree.Click("Alpha");
    dialog.onNew = NameTo(u"Bravo");
    rows.Command(kAdd);
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Bravo, Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    EXPECT_EQ(tree.Selected(), "Bravo");
    EXPECT_GE(rows.RowOf("Alpha.Bravo", 0), 0);
    // The same name under the same parent: refused.
    tree.Click("Alpha");
    rows.Command(kAdd);
    // At the top, with the root selected: the top-level "Bravo" is there already.
    tree.Click("Projets");
    rows.Command(kAdd);
    dialog.onNew = NameTo(u"Charlie");
    rows.Command(kAdd);
    // The list view always adds at the top.
    rows.Command(kListView);
    rows.Select(rows.RowOf("Alpha.Analyse", 0));
    dialog.onNew = NameTo(u"Delta");
    rows.Command(kAdd);
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Alpha.Analyse", "Alpha.Analyse.Atelier", "Alpha.Audit", "Alpha.Bravo",
                                     "Bravo", "Charlie", "Delta", "Orphelin"}));
    EXPECT_EQ(rows.Selected(), rows.RowOf("Delta", 0));
    Close(dialog);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 3);
  ASSERT_EQ(boxes.Calls().size(), 2u);
  for (const auto& call : boxes.Calls()) {
    EXPECT_EQ(call.text, u"Ce nom existe déjà.");
    EXPECT_EQ(call.caption, u"Quellorax - Avertissement");
  }
  EXPECT_TRUE(device.IsStored("Charlie", CQelTypeLean::kKindProject));
}

TEST_F(DlgModProjTest, ARenameRewritesTheLongNamesOfEveryDescendantRow) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Select(rows.RowOf("Alpha", 0));
    dialog.onEdit = NameTo(u"Apex");
    rows.Command(kProperties);
    EXPECT_EQ(rows.Column(0),
              (Texts{"Apex", "Apex.Analyse", "Apex.Analyse.Atelier", "Apex.Audit", "Bravo", "Orphelin"}));
    EXPECT_NE(tree.Find("Apex"), nullptr);
    // The same from the tree, one level down.
    rows.Command(kTreeView);
    tree.Click("Analyse");
    dialog.onEdit = NameTo(u"Étude");
    rows.Command(kProperties);
    EXPECT_EQ(rows.Column(0),
              (Texts{"Apex", "Apex.Audit", "Apex.Étude", "Apex.Étude.Atelier", "Bravo", "Orphelin"}));
    EXPECT_EQ(tree.Describe(), "Projets(Apex(Étude(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    Close(dialog);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 2);
}

TEST_F(DlgModProjTest, DeletingASubtreeInTheListAsksWithBothCountsAndIsOneUndoStepHiddenDescendantsIncluded) {
  AddProject(device, {u"A12", u"Caché", u"A1", u"", u"", false});
  boxes.Answer({IDNO, IDYES});
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    EXPECT_EQ(rows.RowOf("Alpha.Analyse.Caché", 0), -1);
    rows.Select(rows.RowOf("Alpha", 0));
    rows.Command(kDelete);
    EXPECT_EQ(rows.Column(0).size(), 6u);
    rows.Select(rows.RowOf("Alpha", 0));
    rows.Command(kDelete);
    EXPECT_EQ(rows.Column(0), (Texts{"Bravo", "Orphelin"}));
    EXPECT_EQ(tree.Describe(), "Projets(Bravo) Projets orphelins(Orphelin)");
    for (const char16_t* id : {u"A", u"A1", u"A11", u"A12", u"A2"}) {
      EXPECT_EQ(Project(id), nullptr);
    }
    EXPECT_EQ(device.Stored(CQelTypeLean::kKindProject), (Texts{"Bravo", "Orphelin"}));
    EXPECT_EQ(device.sink.history.GetUndoCount(), 1);

    // Undo restores the parents first: each comes back under its parent's node.
    ASSERT_TRUE(device.sink.Undo());
    const auto position = [&](const char16_t* id) { return Projects().IndexOfId(CStringLean(id)); };
    EXPECT_LT(position(u"A"), position(u"A1"));
    EXPECT_LT(position(u"A"), position(u"A2"));
    EXPECT_LT(position(u"A1"), position(u"A11"));
    EXPECT_LT(position(u"A1"), position(u"A12"));
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier, Caché), Audit), Bravo) Projets orphelins(Orphelin)");
    Close(dialog);
  });
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls()[0].text,
            u"Les projets sélectionnés ont des sous-projets non sélectionnés. Vous avez sélectionné 1 projets, et 4 "
            u"sous-projets supplémentaires seront supprimés. Continuer malgré tout ?");
  EXPECT_EQ(boxes.Calls()[0].caption, u"Quellorax");
  EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(DlgModProjTest, InTheTreeADeleteTakesTheSubtreeWithoutAskingAndNeverTheRootOrTheOrphans) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    for (const char* node : {"Projets", "Projets orphelins"}) {
      SCOPED_TRACE(node);
      tree.Click(node);
      EXPECT_FALSE(rows.MenuEnabled(kDelete));
      EXPECT_FALSE(rows.MenuEnabled(kProperties));
      rows.Command(kDelete);
    }
    tree.Click("Analyse");
    EXPECT_TRUE(rows.MenuEnabled(kDelete));
    rows.Command(kDelete);
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Audit), Bravo) Projets orphelins(Orphelin)");
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Alpha.Audit", "Bravo", "Orphelin"}));
    Close(dialog);
  });
  EXPECT_TRUE(boxes.Calls().empty());
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(DlgModProjTest, ProjectsWhoseParentsFormACycleAreDeletedEachOnce) {
  AddProject(device, {u"C1", u"Cycle un", u"C2"});
  AddProject(device, {u"C2", u"Cycle deux", u"C1"});
  AddProject(device, {u"S", u"Soi", u"S"});
  AddProject(device, {u"K", u"Enfant de soi", u"S"});
  boxes.Answer(IDYES);
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    // Both ends of the cycle: nothing more below them, no question.
    rows.Select(rows.RowOf("Cycle deux.Cycle un", 0));
    rows.List().SetItemState(rows.RowOf("Cycle un.Cycle deux", 0), LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(rows.List().GetSelectedCount(), 2u);
    rows.Command(kDelete);
    EXPECT_EQ(Project(u"C1"), nullptr);
    EXPECT_EQ(Project(u"C2"), nullptr);
    // Its own parent, with a child: asked, then both.
    rows.Select(rows.RowOf("Soi", 0));
    rows.Command(kDelete);
    EXPECT_EQ(Project(u"S"), nullptr);
    EXPECT_EQ(Project(u"K"), nullptr);
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    EXPECT_EQ(device.sink.history.GetUndoCount(), 2);
    ASSERT_TRUE(device.sink.Undo());
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_NE(Project(u"C1"), nullptr);
    EXPECT_NE(Project(u"K"), nullptr);
    Close(dialog);
  });
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_NE(boxes.Calls()[0].text.find(u"sélectionné 1 projets, et 1 sous-projets"), std::u16string::npos);
}

TEST_F(DlgModProjTest, ATreeFollowsOutsideChangesAndARemovedParentLeavesItsChildrenUnderTheOrphans) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    // A reload removes "Alpha" but not its children.
    device.sink.ExecuteCommand(std::make_unique<CDeleteQelTypeCommand>(0, &Projects(), nullptr, CStringLean(u"A"), FALSE));
    EXPECT_EQ(tree.Describe(), "Projets(Bravo) Projets orphelins(Orphelin, Analyse(Atelier), Audit)");
    EXPECT_EQ(rows.Column(0).size(), 5u);
    // It comes back: its children return under it, the true orphan stays.
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    // The missing parent of the orphan arrives: the orphans node goes.
    AddProject(device, {u"parti", u"Retour"});
    EXPECT_EQ(tree.Describe(), "Projets(Retour(Orphelin), Alpha(Analyse(Atelier), Audit), Bravo)");
    EXPECT_EQ(tree.Selected(), "Retour");
    Close(dialog);
  });
}

// The list view leaves the tree to be made when first needed: from the projects as the
// opening kept them, so that what changed since follows as it would have. The same changes
// give the same tree whether it was made at the opening or not.
class DlgModProjListFirstTest : public DlgModProjTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DlgModProjListFirstTest, ChangesWhileOnlyTheListWasShownReachTheTreeAsIfItHadFollowedThem) {
  const bool treeShownFirst = GetParam();
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    if (treeShownFirst) {
      EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    }
    ASSERT_EQ(dialog.GetView(), CDlgModTypeTree::kViewList);
    Project(u"A1")->SetName(CStringLean(u"Zoo"));   // keeps its place
    Project(u"O")->SetParentId(CStringLean(u"A"));  // last under its new parent
    AddProject(device, {u"A3", u"Achat", u"A"});     // first among its siblings
    rows.Select(rows.RowOf("Bravo", 0));
    rows.Command(kDelete);
    ASSERT_TRUE(device.sink.Undo());  // first under the root again
    EXPECT_EQ(rows.Column(0).size(), 7u);
    EXPECT_EQ(tree.Describe(), "Projets(Bravo, Alpha(Achat, Zoo(Atelier), Audit, Orphelin))");
    EXPECT_EQ(tree.Selected(), "Bravo");
    Close(dialog);
  });
}

INSTANTIATE_TEST_SUITE_P(TreeMadeAtTheOpeningOrLater, DlgModProjListFirstTest, ::testing::Bool());

// The tree control holds the nodes of the open branches only; a project deep in branches the
// user never opened is made in the control as soon as it must be shown, selected or found.
TEST_F(DlgModProjTest, ProjectsDeepInBranchesNeverOpenedAreMadeWhenShownAndFollowEveryChange) {
  AddProject(device, {u"A111", u"Atome", u"A11"});
  AddProject(device, {u"B1", u"Bis", u"B"});
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    CQelDevTreeCtrl& control = tree.Tree();
    // "Projets", its two projects, "Projets orphelins" and its project.
    EXPECT_EQ(control.GetCount(), 5U);
    const HTREEITEM alpha = control.GetChildItem(control.GetRootItem());
    const HTREEITEM bravo = control.GetNextSiblingItem(alpha);
    ASSERT_EQ(Narrow(control.GetItemText(bravo)), "Bravo");
    EXPECT_TRUE(control.ItemHasChildren(alpha));
    EXPECT_FALSE(control.IsExpanded(alpha));
    dialog.GetWidget()->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ProjectsTreeViewClosed.png"));

    // Changes below closed branches wait for them; the last project of one leaving it takes its
    // button along.
    Project(u"A111")->SetName(CStringLean(u"Atomes"));
    device.sink.ExecuteCommand(std::make_unique<CDeleteQelTypeCommand>(0, &Projects(), nullptr, CStringLean(u"B1"), FALSE));
    EXPECT_FALSE(control.ItemHasChildren(bravo));
    EXPECT_EQ(control.GetCount(), 5U);

    // A project added three closed levels down is shown, selected, with the path to it open.
    AddProject(device, {u"A112", u"Azote", u"A11"});
    EXPECT_EQ(tree.Selected(), "Azote");
    for (const char* open : {"Alpha", "Analyse", "Atelier"}) {
      EXPECT_TRUE(control.IsExpanded(tree.Find(open))) << open;
    }
    EXPECT_TRUE(rows.ToolbarEnabled(kDelete));

    // Deleted in the tree with what hangs below it, and restored by one undo.
    tree.Click("Atelier");
    rows.Command(kDelete);
    EXPECT_EQ(tree.Find("Azote"), nullptr);
    EXPECT_EQ(Project(u"A111"), nullptr);
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier(Azote, Atomes)), Audit), Bravo) Projets orphelins(Orphelin)");

    // Moved into a closed branch that had no projects.
    Project(u"A111")->SetParentId(CStringLean(u"B"));
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier(Azote)), Audit), Bravo(Atomes)) Projets orphelins(Orphelin)");
    EXPECT_TRUE(control.ItemHasChildren(bravo));
    dialog.GetWidget()->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ProjectsTreeViewMoved.png"));
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, TwoStoredProjectsOfOneIdShowEachOnceAndOneLeavingTakesOnlyItsOwnRowAndNode) {
  // Another program stored a second "B"; the one that leaves is the one shown second.
  AddProject(device, {u"B", u"Bis"});
  CQelTypeLean* bravo = Projects().GetAt(Projects().IndexOf(Project(u"A2")) + 1);
  ASSERT_EQ(bravo->GetName(), CStringLean(u"Bravo"));
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bis, Bravo) Projets orphelins(Orphelin)");
    bravo->SetName(CStringLean(u"Charlie"));
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bis, Charlie) Projets orphelins(Orphelin)");
    Projects().RemoveAt(Projects().IndexOf(bravo), true);
    delete bravo;
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bis) Projets orphelins(Orphelin)");
    const Texts shown = rows.Column(0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Bis"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Charlie"), 0);
    // The next project placed under it finds the kept one's node.
    AddProject(device, {u"B1", u"Bas", u"B"});
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bis(Bas)) Projets orphelins(Orphelin)");
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, AProjectAddedFromOutsideIsSelectedAndTheCommandsFollowIt) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    tree.Click("Projets");
    EXPECT_FALSE(rows.ToolbarEnabled(kDelete));
    EXPECT_FALSE(rows.ToolbarEnabled(kProperties));
    AddProject(device, {u"Z", u"Zulu"});
    ASSERT_EQ(tree.Selected(), "Zulu");
    EXPECT_TRUE(rows.ToolbarEnabled(kDelete));
    EXPECT_TRUE(rows.ToolbarEnabled(kProperties));
    // The selection is remembered too: a refill keeps it.
    rows.Command(CDlgModTypeTree::kCmdShowHidden);
    EXPECT_EQ(tree.Selected(), "Zulu");
    Close(dialog);
  });
}

// What a reopened dialog shows follows every change of the projects made since the last opening,
// though the long names and their order are kept from one opening to the next.
TEST_F(DlgModProjTest, AReopenedDialogShowsTheProjectsAsTheyStandNow) {
  struct Case {
    const char* what;
    std::function<void()> change;  // made after the case before
    Texts longNames;               // by the cost centres (all empty), then by the long names
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {},
       {"Alpha", "Alpha.Analyse", "Alpha.Analyse.Atelier", "Alpha.Audit", "Bravo", "Orphelin"}},
      {"a parent renamed", [this] { Project(u"A")->SetName(CStringLean(u"Zoé")); },
       {"Bravo", "Orphelin", "Zoé", "Zoé.Analyse", "Zoé.Analyse.Atelier", "Zoé.Audit"}},
      {"a project moved", [this] { Project(u"A1")->SetParentId(CStringLean(u"B")); },
       {"Bravo", "Bravo.Analyse", "Bravo.Analyse.Atelier", "Orphelin", "Zoé", "Zoé.Audit"}},
      {"a project added", [this] { AddProject(device, {u"C", u"Charlie", u"B"}); },
       {"Bravo", "Bravo.Analyse", "Bravo.Analyse.Atelier", "Bravo.Charlie", "Orphelin", "Zoé", "Zoé.Audit"}},
      {"a project deleted",
       [this] {
         device.sink.ExecuteCommand(
             std::make_unique<CDeleteQelTypeCommand>(0, &Projects(), nullptr, CStringLean(u"A2"), FALSE));
       },
       {"Bravo", "Bravo.Analyse", "Bravo.Analyse.Atelier", "Bravo.Charlie", "Orphelin", "Zoé"}},
      {"a cost centre given", [this] { dynamic_cast<CProjectLean*>(Project(u"B"))->SetCostCenter(CStringLean(u"a")); },
       {"Bravo.Analyse", "Bravo.Analyse.Atelier", "Bravo.Charlie", "Orphelin", "Zoé", "Bravo"}},
  };
  Run([&](Dialog& dialog, ManagedRows&, ShownTree&) { Close(dialog); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
      EXPECT_EQ(rows.Column(0), c.longNames);
      Close(dialog);
    });
  }
}

TEST_F(DlgModProjTest, AutomaticExpansionIsStoredAndAppliesFromTheNextBuild) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    EXPECT_FALSE(rows.MenuChecked(kAutoExpand));
    rows.Command(kAutoExpand);
    EXPECT_TRUE(rows.MenuChecked(kAutoExpand));
    EXPECT_EQ(tree.Describe(true), "Projets+(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins+(Orphelin)");
    Close(dialog);
  });
  EXPECT_EQ(Stored(u"AutoExpandTree"), 1u);
  Run([&](Dialog& dialog, ManagedRows&, ShownTree& tree) {
    EXPECT_EQ(tree.Describe(true), "Projets+(Alpha+(Analyse+(Atelier), Audit), Bravo) Projets orphelins+(Orphelin)");
    dialog.GetWidget()->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ProjectsTreeView.png"));
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, TheContextMenuOffersDeleteOnlyOnAProject) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    rows.Command(kTreeView);
    tree.Click("Projets");
    qel::test::PopupChoice onRoot = qel::test::ChooseInPopup(QStringLiteral("Supprimer"));
    dialog.OnTapAndHold(4, 4, tree.Find("Projets"));
    EXPECT_FALSE(*onRoot.enabled);
    tree.Click("Audit");
    qel::test::PopupChoice onProject = qel::test::ChooseInPopup(QStringLiteral("Supprimer"));
    dialog.OnTapAndHold(4, 4, tree.Find("Audit"));
    EXPECT_TRUE(*onProject.enabled);
    EXPECT_EQ(tree.Find("Audit"), nullptr);
    Close(dialog);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(DlgModProjTest, LargeIconsLeaveShowHiddenToTheMenu) {
  const auto buttons = [&](BOOL large) {
    device.settings->SetUseLargeIcons(large);
    std::vector<UINT> commands;
    Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
      CCommandBar* bar = dialog.GetCommandBar();
      for (int index = 0; index < bar->GetButtonCount(); ++index) {
        TBBUTTON button;
        bar->GetButton(index, &button);
        commands.push_back((button.fsStyle & TBSTYLE_SEP) != 0 ? 0U : static_cast<UINT>(button.idCommand));
      }
      EXPECT_NE(rows.dialog.GetCommandBar()->GetMenu()->GetMenuState(CDlgModTypeTree::kCmdShowHidden, MF_BYCOMMAND),
                static_cast<UINT>(-1));
      Close(dialog);
    });
    return commands;
  };
  EXPECT_EQ(buttons(FALSE), (std::vector<UINT>{kAdd, kProperties, kDelete, 0, CDlgModTypeTree::kCmdShowHidden, 0,
                                               kListView, kTreeView}));
  EXPECT_EQ(buttons(TRUE), (std::vector<UINT>{kAdd, kProperties, kDelete, 0, kListView, kTreeView}));
}

TEST_F(DlgModProjTest, TheRealSheetWithoutAChangeLeavesNoUndoStep) {
  auto* alpha = dynamic_cast<CProjectLean*>(Project(u"A"));
  alpha->SetCostCenter(CStringLean(u"CC1"));
  alpha->SetHourlyRateId(CStringLean(u"R1"));
  CDlgModProj dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
  ManagedRows rows{dialog, dialog.GetListCtrl()};
  RunModal(dialog, [&](QWidget*) {
    // One project, then two at once (their cost centres and rates differ).
    rows.Select(rows.RowOf("Alpha", 0));
    for (int run = 0; run < 2; ++run) {
      qel::test::WhenNestedModal(dialog.GetWidget(), [](QWidget* window) {
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window));
        ASSERT_NE(sheet, nullptr);
        for (int page = 0; page < 3; ++page) {
          sheet->SetActivePage(page);
        }
        sheet->PressButton(PSBTN_OK);
      });
      rows.Command(kProperties);
      rows.List().SetItemState(rows.RowOf("Bravo", 0), LVIS_SELECTED, LVIS_SELECTED);
    }
    // The cost centres of the listed projects are offered.
    EXPECT_EQ(dialog.GetCostCenters(), (CPropProjectBilling::CostCenters{u"", u"CC1"}));
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
}

}  // namespace
