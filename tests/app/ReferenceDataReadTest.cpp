// The program while another process holds the reference-data database longer than it waits: the
// start shows what it could read and says in a box that the rest could not be read; a reload
// asked for meanwhile deletes nothing from the lists and says so; the store keeps every item.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "ProgramTestKit.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/QelDevSettings.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"

namespace {

class ReferenceDataRead : public ::testing::Test {
 protected:
  std::vector<std::string> Boxes() const { return program_test::BoxTexts(boxes_); }

  static int StoredCount() {
    CQelTypeDatabase database(u"QelDevTypes");
    return database.OpenIfClosed(false) ? database.Read(nullptr, true) : -1;
  }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  program_test::Device device_;
};

TEST_F(ReferenceDataRead, WhileAnotherProcessHoldsTheDatabaseNothingIsTakenAsGoneAndTheUserIsTold) {
  {
    program_test::Program firstStart;  // the predefined items
    ASSERT_TRUE(firstStart.started);
  }
  program_test::Device::StoreNamed<CProjectLean>(u"PR1", u"Chantier");
  const int stored = StoredCount();
  ASSERT_GT(stored, 1);
  boxes_.SetResponder([](const qel::MessageBoxSeam::Call&) { return IDOK; });

  auto holder = std::make_unique<qel::test::MutexHoldingChild>(u"QelDevTypes");
  ASSERT_TRUE(holder->Holds());
  program_test::Program program;
  ASSERT_TRUE(program.started);
  EXPECT_EQ(program.settings->GetProjects()->GetCount(), 0);
  std::vector<std::string> told = Boxes();
  ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
  EXPECT_EQ(told[0],
            "Les données de référence (types d'activité, projets, personnes, types de collaboration, taux "
            "horaires) n'ont pas pu être lues en entier, car un autre programme l'utilise.\nLes listes ne "
            "montrent que ce qui a pu être lu ; rien n'a été modifié ni enregistré. Quellorax relira ces "
            "données à son prochain démarrage.");

  // A project the lists know of by now, and a reload that cannot read the store.
  auto known = std::make_unique<CProjectLean>(false);
  known->SetId(CStringLean(u"PR1"));
  known->SetName(CStringLean(u"Chantier"));
  program.settings->GetProjects()->AddType(known.release());
  program.view->SendMessage(CQelDevView::kMsgReferenceDataChanged, 0, 0);
  told = Boxes();
  ASSERT_EQ(told.size(), 2u) << testing::PrintToString(told);
  EXPECT_EQ(told[1],
            "Les données de référence modifiées par un autre programme n'ont pas pu être lues, car un autre "
            "programme l'utilise.\nLes listes restent telles qu'elles étaient ; rien n'a été modifié ni "
            "enregistré.");
  EXPECT_EQ(program.settings->GetProjects()->GetCount(), 1) << "nothing unread is taken as gone";
  EXPECT_FALSE(program.doc->GetHistory().CanUndo());
  holder.reset();
  EXPECT_EQ(StoredCount(), stored) << "the store keeps every item";
}

}  // namespace
