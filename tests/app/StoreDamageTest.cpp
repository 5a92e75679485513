// A page of the store that goes bad while the store is still marked sound (so the start does not
// read every page): the program meets the damage while it runs. It tells the user once, in one
// box that names the file, says what could not be read or stored and that the next start checks
// the file; a day whose activities could not be read is never shown as an empty day, and what
// would change it is refused with a message; every change refused afterwards says that it was
// not stored.

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramTestKit.h"
#include "QelCommon/Job.h"
#include "QelCommon/RegistryKey.h"
#include "app/QelDevDoc.h"
#include "app/QelDevView.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/DamagedPages.h"
#include "support/ScopedTestClock.h"
#include "wince/DataFolder.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/SoundFileMark.h"

namespace {

namespace fs = std::filesystem;

using document_test::LocalDay;
using document_test::LocalTime;
using qel::test::MakeSystemTime;

constexpr UINT kIdNewActivity = CQelDevDoc::kIdNewActivity;

fs::path StoreFile() { return qel::DataFolder() / qel::ObjectStoreConnection::kFileName; }

class StoreDamage : public ::testing::Test {
 protected:
  // Tuesday 12 March 2024, 10:00 in Paris.
  static FILETIME Day(WORD day) { return LocalDay(2024, 3, day); }
  static FILETIME At(WORD day, WORD hour, WORD minute = 0) { return LocalTime(2024, 3, day, hour, minute); }

  void SetUp() override {
    qel::test::WidgetApplication();
    // A device the program has used before: its records are in the current format.
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
    key.WriteDword(u"DatabaseVersion", CJobDatabase::kCurrentDatabaseVersion);
    // Its reference data made by an earlier start.
    program_test::Program firstStart;
    ASSERT_TRUE(firstStart.started);
  }

  // Two activities of the day.
  void StoreDay(WORD day) {
    device_.store->Add(u"Mail", Day(day), At(day, 8), At(day, 9));
    device_.store->Add(u"Code", Day(day), At(day, 9), At(day, 10));
  }
  // Two activities of the day whose pages go bad: each fills most of a page, after a record of
  // 1 March as large, so that no other record shares their pages. Without `more`, theirs are
  // the store's last pages, where new records go.
  void StoreDamagedDay(WORD day, bool more) {
    const std::u16string filler(1500, u'-');
    const std::u16string title = kDamagedTitle + std::u16string(1500, u'x');
    device_.store->Add(filler.c_str(), Day(1), At(1, 8), At(1, 9));
    device_.store->Add(title.c_str(), Day(day), At(day, 8), At(day, 9));
    device_.store->Add(title.c_str(), Day(day), At(day, 9), At(day, 10));
    if (more) {
      device_.store->Add(filler.c_str(), Day(1), At(1, 9), At(1, 10));
    }
  }

  // The pages of the damaged day go bad after the start last found the store sound.
  void DamageTheStore() {
    device_.store.reset();
    ASSERT_GT(qel::test::DamagePagesHolding(StoreFile(), kDamagedTitle), 0);
    qel::SoundFileMark::Make(StoreFile());
  }

  std::vector<std::string> Boxes() const { return program_test::BoxTexts(boxes_); }

  std::string TotalLine(const program_test::Program& program) const {
    CString text;
    program.view->GetDlgItem(CQelDevView::kIdTotalLine)->GetWindowText(text);
    return text.ToQString().toStdString();
  }

  std::string FileName() const { return StoreFile().string(); }

  static inline const std::u16string kDamagedTitle = u"Page abîmée ";

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  program_test::Device device_;
};

TEST_F(StoreDamage, ADamagedPageOfTheShownDayIsToldOnceAndTheDayIsShownAsUnreadable) {
  StoreDay(11);
  StoreDamagedDay(12, true);
  DamageTheStore();

  program_test::Program program;
  ASSERT_TRUE(program.started);
  const std::vector<std::string> told = Boxes();
  ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
  EXPECT_EQ(told[0], "Le fichier « " + FileName() +
                         " » est endommagé : les activités du mardi 12 mars 2024 n'ont pas pu être lues.\n"
                         "Quellorax le vérifiera en entier à son prochain démarrage.");
  EXPECT_FALSE(qel::SoundFileMark::Holds(StoreFile())) << "the next start reads every page";

  EXPECT_EQ(program.List().GetItemCount(), 0);
  EXPECT_EQ(TotalLine(program), "Activités illisibles : le fichier est endommagé.");

  // What would add to the day refuses at once, with the reason, and changes nothing.
  clock_.Advance(2000);
  program.Command(kIdNewActivity);
  CopyJobToBuffer(CJob(true));
  clock_.Advance(2000);
  program.Command(CQelDevView::kIdPasteActivity);
  const std::vector<std::string> refused = Boxes();
  ASSERT_EQ(refused.size(), 3u) << testing::PrintToString(refused);
  EXPECT_EQ(refused[1], std::string("L'action « Créer une activité » n'a pas été faite : les activités de ce jour n'ont "
                                    "pas pu être lues, car le fichier est endommagé.\nRien n'a été modifié ni enregistré."));
  EXPECT_EQ(refused[2], refused[1]);
  EXPECT_EQ(program.List().GetItemCount(), 0);
  EXPECT_EQ(TotalLine(program), "Activités illisibles : le fichier est endommagé.");
  EXPECT_FALSE(program.doc->GetHistory().CanUndo());
}

// Damage met by a change of a day that was read (the page where new records go went bad) is
// told once, naming the change; every change refused afterwards says it was not stored. None of
// them changes the day.
TEST_F(StoreDamage, EveryChangeRefusedForTheDamageSaysItWasNotStored) {
  StoreDay(11);
  StoreDay(12);
  StoreDamagedDay(1, false);
  DamageTheStore();

  program_test::Program program;
  ASSERT_TRUE(program.started);
  program.Command(CQelDevDoc::kIdPreviousDay);
  ASSERT_TRUE(Boxes().empty());
  const std::vector<document_test::Row> shown = document_test::RowsOf(*program.doc->GetJobList());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(TotalLine(program), "Total: 2:00");

  const std::string damaged = "Le fichier « " + FileName() + " » est endommagé : ";
  const std::string damageEnd = "\nQuellorax le vérifiera en entier à son prochain démarrage.";
  const auto notStored = [this](const std::string& change) {
    return "La modification « " + change + " » n'a pas pu être enregistrée dans « " + FileName() +
           " » : le fichier est endommagé.\nElle n'a pas été faite : rien n'en a été enregistré, et les données "
           "restent telles qu'elles étaient enregistrées auparavant.";
  };
  struct Case {
    const char* what;
    UINT command;
    std::string told;
  };
  const std::vector<Case> cases = {
      // After the question before adding to a past day.
      {"the first change", kIdNewActivity,
       damaged + "la modification « Créer une activité » n'a pas pu y être enregistrée ; elle n'a pas été faite." +
           damageEnd},
      {"a delete", CQelDevView::kIdDeleteActivity, notStored("Supprimer une activité")},
      {"a flag", CQelDevView::kIdFlag1, notStored("Modifier une activité")},
      {"another new activity", kIdNewActivity, notStored("Créer une activité")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Boxes().size();
    boxes_.Answer(IDYES);
    clock_.Advance(2000);
    program.view->SelectRow(0);
    program.Command(c.command);
    const std::vector<std::string> told = Boxes();
    ASSERT_FALSE(told.empty());
    EXPECT_GT(told.size(), before);
    EXPECT_EQ(told.back(), c.told);
    EXPECT_LE(told.size() - before, 2u) << "the question, then the refusal";
    EXPECT_EQ(document_test::RowsOf(*program.doc->GetJobList()), shown);
    EXPECT_EQ(program.List().GetItemCount(), 2);
    EXPECT_FALSE(program.doc->GetHistory().CanUndo());
  }
}

}  // namespace
