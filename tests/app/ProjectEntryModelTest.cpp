#include "app/controls/ProjectEntryModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>

#include <string>
#include <vector>

#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "WidgetTestSupport.h"

namespace {

class ProjectEntryModelTest : public ::testing::Test {
 protected:
  CProjectLean* Add(const char16_t* id, const char16_t* name, const char16_t* parent = u"") {
    auto* project = new CProjectLean(false);  // owned by the list
    project->SetId(CStringLean(id));
    project->SetName(CStringLean(name));
    project->SetParentId(CStringLean(parent));
    projects.AddType(project);
    return project;
  }
  // Every project of the list, in list order, under "<Défaut>".
  void Fill() {
    std::vector<const CQelTypeLean*> listed;
    for (int index = 0; index < projects.GetCount(); ++index) {
      listed.push_back(projects.GetAt(index));
    }
    model->Assign(QStringLiteral("<Défaut>"), listed, &projects, CStringLean(u" / "));
  }

  QApplication& app = qel::test::WidgetApplication();  // before the list's widget
  CQelTypeListLean projects{true, 100};
  QComboBox combo;
  CProjectEntryModel* model = new CProjectEntryModel(QStringLiteral("<inconnu>"), &combo);  // owned by the list
};

// The list's own calls read and change the entries as on its default model; a project's entry
// carries its id and shows its long name.
TEST_F(ProjectEntryModelTest, TheListsOwnCallsReadAndChangeTheEntries) {
  combo.setModel(model);
  Add(u"A", u"Alpha");
  Add(u"B", u"Beta", u"A");
  Fill();
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("<Défaut>"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("Alpha / Beta"));
  EXPECT_EQ(combo.itemData(2).toString(), QStringLiteral("B"));
  for (const QString& id : {QStringLiteral("B"), QString(), QStringLiteral("A"), QStringLiteral("Z")}) {
    EXPECT_EQ(model->RowOf(id), combo.findData(id)) << id.toStdString();  // finds what the list's own search finds
  }
  EXPECT_EQ(model->RowOf(QString()), 0);
  EXPECT_EQ(model->RowOf(QStringLiteral("Z")), -1);

  combo.addItem(QStringLiteral("Caché"), QStringLiteral("H"));  // after the listed ones
  ASSERT_EQ(combo.count(), 4);
  EXPECT_EQ(model->RowOf(QStringLiteral("H")), 3);
  combo.setCurrentIndex(3);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Caché"));
  EXPECT_EQ(combo.currentData().toString(), QStringLiteral("H"));

  combo.setItemText(1, QStringLiteral("Alpha 2"));
  combo.setItemData(1, QStringLiteral("A2"));
  combo.removeItem(2);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("Alpha 2"));
  EXPECT_EQ(model->RowOf(QStringLiteral("A2")), 1) << "an entry stands for its new data";
  EXPECT_EQ(model->RowOf(QStringLiteral("A")), -1);
  EXPECT_EQ(combo.currentIndex(), 2);  // the current entry moved up with its row

  combo.clear();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.currentIndex(), -1);
}

// A long name is spelt when the entry is first shown, from the list as it then stands: a
// project renamed before shows its new name, one taken out of the list (deleted with it) shows
// the text for a gone project, and a shown entry keeps its text.
TEST_F(ProjectEntryModelTest, ALongNameIsMadeFromTheListAsItStandsWhenFirstShown) {
  combo.setModel(model);
  Add(u"A", u"Alpha");
  Add(u"B", u"Beta", u"A");
  Add(u"C", u"Gamma", u"A");
  Fill();
  EXPECT_EQ(combo.itemText(2), QStringLiteral("Alpha / Beta"));
  projects.FindById(CStringLean(u"A"))->SetName(CStringLean(u"Alef"));
  EXPECT_EQ(combo.itemText(3), QStringLiteral("Alef / Gamma"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("Alpha / Beta")) << "a shown entry keeps its text";

  Fill();
  projects.RemoveAt(projects.IndexOf(projects.FindById(CStringLean(u"B"))), false);  // the list deletes it
  Add(u"D", u"Delta", u"C");
  EXPECT_EQ(combo.itemText(2), QStringLiteral("<inconnu>"));
  EXPECT_EQ(combo.itemData(2).toString(), QStringLiteral("B")) << "the entry still stands for its id";
  EXPECT_EQ(combo.itemText(3), QStringLiteral("Alef / Gamma"));
  EXPECT_EQ(combo.count(), 4) << "a project added later is not listed";
}

// Opening a list of many projects looks only at the entries it shows: the others are still made
// from the list as it stands when they are first shown, and the list opens below its field.
TEST_F(ProjectEntryModelTest, OpeningAListOfManyProjectsSpellsOnlyTheEntriesItShows) {
  QComboBox list;
  CProjectEntryModel* installed = CProjectEntryModel::InstallOn(list, QStringLiteral("<inconnu>"));
  std::vector<const CQelTypeLean*> listed{Add(u"R", u"Racine")};
  constexpr int kProjects = 2000;
  for (int i = 0; i < kProjects; ++i) {
    const std::u16string id = u"P" + QString::number(i).toStdU16String();
    listed.push_back(Add(id.c_str(), id.c_str(), u"R"));
  }
  installed->Assign(QStringLiteral("<Défaut>"), listed, &projects, CStringLean(u" / "));
  list.show();
  list.showPopup();
  QApplication::processEvents();
  EXPECT_TRUE(list.view()->isVisible());
  EXPECT_EQ(list.style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &list), 0) << "opens below its field";

  projects.FindById(CStringLean(u"R"))->SetName(CStringLean(u"Renommée"));
  EXPECT_EQ(list.itemText(kProjects / 2 + 1), QStringLiteral("Renommée / P999")) << "not spelt by the opening";
  EXPECT_EQ(list.itemText(1), QStringLiteral("Racine")) << "shown in the opened list";
  list.hidePopup();
}

}  // namespace
