// The projects dialog's list columns: the opening sort with its mark over a stored layout, long
// names shown whole, header clicks sorting by their column as the locale orders the texts, and a
// list of thousands of projects spelling only the rows it shows.

#include <gtest/gtest.h>

#include "DlgModProjTestSupport.h"

namespace {

using namespace dlg_mod_proj_test;

TEST_F(DlgModProjTest, TheListOpensSortedWithTheMarkOnItsSortColumnAndLongNamesWholeOverAStoredLayout) {
  AddProject(device, {u"L", u"Réorganisation des entrepôts régionaux", u"A11", u"Logistique générale"});
  {
    // A layout stored by the list at its default widths, before any row needed more.
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKey, true, false);
    key.WriteString(u"ActiveColumns", CStringLean(u"Col00;Col01"));
    key.WriteString(u"ColumnOrder", CStringLean(u"Col00;Col08;Col01;Col02;Col03;Col04;Col05;Col06;Col07;Col09"));
    key.WriteDword(u"Col00", 50);
    key.WriteDword(u"Col01", 50);
  }
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
    EXPECT_EQ(rows.Column(0).back(), "Alpha.Analyse.Atelier.Réorganisation des entrepôts régionaux");
    EXPECT_EQ(CutCells(rows.List()), QStringList());
    EXPECT_EQ(CutHeaders(rows.List()), QStringList());
    const QHeaderView* header = rows.List().GetListView()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 1) << "sorted by the long name, then by Centre de coûts";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    Close(dialog);
  });
}

TEST_F(DlgModProjTest, NamesSortAsWordsOfTheLocaleInTheListAndAmongSiblings) {
  AddProject(device, {u"Z", u"Zulu", u"", u"École"});
  AddProject(device, {u"E", u"été"});
  AddProject(device, {u"Q", u"Équipe"});
  AddProject(device, {u"A3", u"Étude", u"A"});
  dynamic_cast<CProjectLean*>(Project(u"B"))->SetCostCenter(CStringLean(u"zone"));
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    // By the cost centres, then by the long names; accented letters beside their base letters.
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Alpha.Analyse", "Alpha.Analyse.Atelier", "Alpha.Audit", "Alpha.Étude",
                                     "Équipe", "été", "Orphelin", "Zulu", "Bravo"}));
    EXPECT_EQ(rows.Column(1).back(), "zone");
    EXPECT_EQ(tree.Describe(),
              "Projets(Alpha(Analyse(Atelier), Audit, Étude), Bravo, Équipe, été, Zulu) Projets orphelins(Orphelin)");
    Close(dialog);
  });
}

// The list of thousands of projects spells the cells it shows (and those read), not a long name
// per project at the opening.
TEST_F(DlgModProjTest, AListOfThousandsSpellsTheRowsItShows) {
  class Counting : public CDlgModProj {
   public:
    using CDlgModProj::CDlgModProj;
    CString GetCellText(const CListColumn* column, const CQelTypeLean& item) override {
      ++spelt;
      return CDlgModProj::GetCellText(column, item);
    }
    int spelt = 0;
  };
  std::vector<std::u16string> ids;
  for (int index = 0; index < 3000; ++index) {
    ids.push_back(u"P" + QString::number(index).toStdU16String());
  }
  for (std::size_t index = 0; index < ids.size(); ++index) {  // listed only: no store write each
    auto* project = new CProjectLean(false);
    project->SetId(CStringLean(ids[index].c_str()));
    project->SetName(CStringLean(ids[index].c_str()));
    project->SetParentId(CStringLean(index % 2 == 1 ? ids[index - 1].c_str() : u""));
    Projects().AddType(project);
  }
  Run([](Dialog& dialog, ManagedRows&, ShownTree&) { Close(dialog); });  // fits the widths and stores them
  Counting dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
  RunModal(dialog, [&](QWidget* window) {
    ManagedRows rows{dialog, dialog.GetListCtrl()};
    window->grab();
    EXPECT_GT(dialog.spelt, 0);
    // The rows in view and the bounded sample each fit of the widths measures, not the 6,000 cells.
    EXPECT_LT(dialog.spelt, 1000) << "cells spelt to show the list";
    const int last = rows.List().GetItemCount() - 1;
    EXPECT_EQ(last, 3005);
    EXPECT_EQ(Narrow(rows.List().GetItemText(last, 0)), "P998.P999") << "sorted by the long names";
    dialog.EndDialog(IDCANCEL);
  });
}

// A header click sorts by its column, the same column again the other way, rows of equal texts
// in the order they stood; the opening sorts by the long names, then by the stored sort column
// in its stored direction.
TEST_F(DlgModProjTest, HeaderClicksAndTheOpeningSortByTheColumnsAsLstrcmpiWOrdersTheirTexts) {
  const std::pair<const char16_t*, const char16_t*> centres[] = {{u"A", u"cc2"}, {u"A1", u"CC1"}, {u"A2", u"cc1"},
                                                                  {u"B", u"Cc2"}};
  for (const auto& [id, centre] : centres) {
    dynamic_cast<CProjectLean*>(Project(id))->SetCostCenter(CStringLean(centre));
  }
  const auto click = [](Dialog& dialog, int column) {
    NMLISTVIEW header{};
    header.hdr.idFrom = CDlgModTypeTree::kList;
    header.hdr.code = LVN_COLUMNCLICK;
    header.iSubItem = column;
    dialog.SendMessage(WM_NOTIFY, CDlgModTypeTree::kList, reinterpret_cast<LPARAM>(&header));
  };
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha.Analyse.Atelier", "Orphelin", "Alpha.Analyse", "Alpha.Audit", "Alpha", "Bravo"}));
    click(dialog, 0);
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Alpha.Analyse", "Alpha.Analyse.Atelier", "Alpha.Audit", "Bravo", "Orphelin"}));
    click(dialog, 0);
    EXPECT_EQ(rows.Column(0), (Texts{"Orphelin", "Bravo", "Alpha.Audit", "Alpha.Analyse.Atelier", "Alpha.Analyse", "Alpha"}));
    click(dialog, 1);
    EXPECT_EQ(rows.Column(0), (Texts{"Orphelin", "Alpha.Analyse.Atelier", "Alpha.Audit", "Alpha.Analyse", "Bravo", "Alpha"}));
    click(dialog, 1);
    EXPECT_EQ(rows.Column(0), (Texts{"Bravo", "Alpha", "Alpha.Audit", "Alpha.Analyse", "Orphelin", "Alpha.Analyse.Atelier"}));
    Close(dialog);
  });
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree&) {
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Bravo", "Alpha.Analyse", "Alpha.Audit", "Alpha.Analyse.Atelier", "Orphelin"}));
    Close(dialog);
  });
}

}  // namespace
