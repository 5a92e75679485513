// The projects dialog as a picker: it answers the selected project and nothing for the root or
// the orphans; an invisible project hides its descendants until hidden projects are shown,
// unless the picker was given them checked.

#include <gtest/gtest.h>

#include "DlgModProjTestSupport.h"

namespace {

using namespace dlg_mod_proj_test;

struct PickCase {
  const char* what;
  bool treeView;
  const char* node;  // the node or row to select, null for none
  Texts answer;
};

TEST_F(DlgModProjTest, ThePickerAnswersTheSelectedProjectAndNothingForTheRootOrTheOrphans) {
  const std::vector<PickCase> cases = {
      {"a row of the list", false, "Bravo", {"Bravo"}},
      {"no row", false, nullptr, {}},
      {"a node of the tree", true, "Analyse", {"Analyse"}},
      {"the root", true, "Projets", {}},
      {"the orphans", true, "Projets orphelins", {}},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    CQelTypeListLean selection(false, 100);
    selection.AddType(Project(u"A2"));
    std::string preselected;
    const INT_PTR result = Run(
        [&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
          rows.Command(c.treeView ? kTreeView : kListView);
          // The caller's project comes up selected, its path opened.
          preselected = c.treeView ? tree.Selected() : Narrow(rows.List().GetItemText(rows.Selected(), 0));
          if (c.treeView) {
            tree.Click(c.node);
          } else if (c.node != nullptr) {
            rows.Select(rows.RowOf(c.node, 0));
          } else {
            rows.List().SetItemState(-1, 0, LVIS_SELECTED);
          }
          dialog.SendMessage(WM_COMMAND, IDOK, 0);
        },
        0, &selection);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(preselected, c.treeView ? "Audit" : "Alpha.Audit");
    Texts answer;
    for (int i = 0; i < selection.GetCount(); ++i) {
      answer.push_back(Narrow(selection.GetAt(i)->GetName()));
    }
    EXPECT_EQ(answer, c.answer);
  }
  // Cancel leaves the caller's list as it was.
  CQelTypeListLean selection(false, 100);
  selection.AddType(Project(u"B"));
  Run(
      [&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
        rows.Select(rows.RowOf("Alpha", 0));
        Close(dialog);
      },
      0, &selection);
  ASSERT_EQ(selection.GetCount(), 1);
  EXPECT_EQ(selection.GetAt(0), Project(u"B"));
}

TEST_F(DlgModProjTest, AnInvisibleProjectHidesItsDescendantsUnlessThePickerChecksThem) {
  AddProject(device, {u"H", u"Caché", u"", u"", u"", false});
  AddProject(device, {u"HC", u"Sous caché", u"H"});
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    EXPECT_EQ(rows.RowOf("Caché.Sous caché", 0), -1);
    EXPECT_EQ(tree.Find("Sous caché"), nullptr);
    rows.Command(CDlgModTypeTree::kCmdShowHidden);
    EXPECT_EQ(tree.Describe(),
              "Projets(Alpha(Analyse(Atelier), Audit), Bravo, Caché(Sous caché)) Projets orphelins(Orphelin)");
    rows.Command(CDlgModTypeTree::kCmdShowHidden);
    Close(dialog);
  });
  CQelTypeListLean selection(false, 100);
  selection.AddType(Project(u"HC"));
  Run(
      [&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
        EXPECT_EQ(rows.Checked(0), (Texts{"Caché.Sous caché"}));
        EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin, Sous caché)");
        Close(dialog);
      },
      CDlgModTypeTree::kFlagCheckBoxes, &selection);
}

}  // namespace
