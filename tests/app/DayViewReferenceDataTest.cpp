// The day view's rows and the reference data: the names of types, projects and persons follow
// changes made elsewhere, renames, the reference commands with their undo, and the management
// dialogs; a fresh device shows French type names on the program's own rows.

#include <gtest/gtest.h>

#include "DayViewTestSupport.h"

namespace {

using namespace day_view_test;

// Checks that the day view's cell texts follow reference data: after a posted reference-data
// message, on a fresh device's own rows, after renames in the settings lists, after modify and
// delete commands with their undo and redo, and after a management dialog writes the project
// separator. Each test stores types and activities before Open starts the program, then reads
// cells through Cell, which gives "<hidden>" for a column left out by ShowColumns. Changes that
// reach the view through posted messages or commands are awaited with RunLoopUntil, while a rename
// in a settings list is expected in the cells at once.
TEST_F(DayViewTest, ReferenceDataChangedElsewhereRefillsTheRows) {
  ShowColumns(u"Col00;Col01;Col03;Col10");
  const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
  // The job points at work type "12" while no such type is stored yet, so the cell shows the
  // unknown marker with that number.
  store_->Change(Today(), mail, [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"12")); });
  Open();
  EXPECT_EQ(Cell(0, CDayRowTexts::kColWorkType), "<inconnu> (No. = '12')");

  // Written straight into the type database, which the running program is not told about; the
  // stored id "WT12" is what the job's "12" resolves to once the view reloads.
  StoreType(CQelTypeLean::kKindWorkType, u"WT12", u"Réunion");
  view_->PostMessage(CQelDevView::kMsgReferenceDataChanged);
  // The message is posted, not sent, so the loop must run before the cell can change; the
  // expectation fails if the loop gives up first.
  EXPECT_TRUE(RunLoopUntil([&] { return Cell(0, CDayRowTexts::kColWorkType) == "Réunion"; }));
}

TEST_F(DayViewTest, OnAFreshDeviceTheProgramsOwnRowsShowFrenchTypeNames) {
  ShowColumns(u"Col00;Col01;Col03;Col10");
  Open();
  Command(CQelDevView::kIdAdjustNext);
  Key(Qt::Key_N);  // "Nouvelle activité"
  // One minute passes between steps so that each new row gets times that differ from the row
  // before.
  clock_.Advance(60000);
  TapRow(0);
  Command(CQelDevView::kIdUpdateEndTime);
  clock_.Advance(60000);
  Command(CQelDevView::kIdResumeActivity);  // in mode 1: the pause, then the activity again
  // The new activity, the pause and the resumed activity.
  ASSERT_EQ(List().GetItemCount(), 3);
  std::vector<std::string> types;
  for (int row = 0; row < 3; ++row) {
    types.push_back(Cell(row, CDayRowTexts::kColWorkType));
  }
  // Rows made by the program carry no type of their own and show the French default name; the
  // pause shows its own type.
  EXPECT_EQ(types, (std::vector<std::string>{"Non classée", "Pause", "Non classée"}));
}

TEST_F(DayViewTest, RenamingAReferenceItemRefillsTheRowsThatUseIt) {
  struct Case {
    const char* name;
    int kind;
    const WCHAR* itemId;
    std::function<void(CJobLean&)> use;
    int column;
    std::string before;
    std::string after;
  };
  // Legacy items pair a prefixed stored id with the job's bare number (WT12 with 12, PR7 with 7);
  // an id made on the device is used unchanged on both sides.
  const std::vector<Case> cases = {
      {"legacy activity type", CQelTypeLean::kKindWorkType, u"WT12",
       [](CJobLean& j) { j.SetWorkTypeId(CStringLean(u"12")); }, CDayRowTexts::kColWorkType, "Avant", "Après"},
      {"legacy project", CQelTypeLean::kKindProject, u"PR7", [](CJobLean& j) { j.SetProjectId(CStringLean(u"7")); },
       CDayRowTexts::kColProject, "Avant", "Après"},
      {"legacy person", CQelTypeLean::kKindPerson, u"PE3", [](CJobLean& j) { j.SetPersonsText(u"3"); },
       CDayRowTexts::kColPersons, "Avant", "Après"},
      {"legacy collaboration type", CQelTypeLean::kKindCollaborationType, u"CT1",
       [](CJobLean& j) { j.SetCollaborationTypeId(CStringLean(u"1")); }, CDayRowTexts::kColCollaboration, "Avant",
       "Après"},
      {"collaboration type made on the device", CQelTypeLean::kKindCollaborationType, u"CE-1-2-3-4",
       [](CJobLean& j) { j.SetCollaborationTypeId(CStringLean(u"CE-1-2-3-4")); }, CDayRowTexts::kColCollaboration,
       "Avant", "Après"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the previous case's program and starts from an empty store and registry, so no case
    // sees another's items.
    NewDevice();
    ShowColumns(u"Col00;Col03;Col04;Col05;Col09;Col10");
    StoreType(c.kind, c.itemId, u"Avant");
    const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
    store_->Change(Today(), mail, c.use);
    // This row uses no reference item; its text is kept to prove the rename touches only rows that
    // use the item.
    store_->Add(u"Autre", Today(), At(9), At(10));
    Open();
    EXPECT_EQ(Cell(0, c.column), c.before);
    const std::string other = Cell(1, c.column);

    // The rename goes to the settings' list in memory, not to the database, and the cells are read
    // without running the loop.
    CQelTypeLean* item = settings_->GetListOfKind(c.kind)->FindById(CStringLean(c.itemId));
    ASSERT_NE(item, nullptr);
    item->SetName(CStringLean(u"Après"));
    EXPECT_EQ(Cell(0, c.column), c.after);
    EXPECT_EQ(Cell(1, c.column), other);
  }
}

TEST_F(DayViewTest, RowsFollowReferenceCommandsTheirUndoAndTheManagementDialogs) {
  ShowColumns(u"Col00;Col03;Col04;Col14;Col16;Col10");
  StoreType(CQelTypeLean::kKindWorkType, u"WT12", u"Réunion");
  StoreType(CQelTypeLean::kKindProject, u"CE-1-1-1-1", u"Parent");
  StoreSubProject(u"CE-2-2-2-2", u"Enfant", u"CE-1-1-1-1");
  const std::string mail = store_->Add(u"Mail", Today(), At(8), At(9));
  store_->Change(Today(), mail, [](CJobLean& job) {
    job.SetWorkTypeId(CStringLean(u"12"));
    job.SetProjectId(CStringLean(u"CE-2-2-2-2"));
  });
  Open();
  const auto shown = [&] {
    return Cell(0, CDayRowTexts::kColWorkType) + "|" + Cell(0, CDayRowTexts::kColProjectLongName) + "|" +
           Cell(0, CDayRowTexts::kColRootProject);
  };
  // The long name joins parent and child with "." and the root column shows the top project.
  ASSERT_EQ(shown(), "Réunion|Parent.Enfant|Parent");
  // What the row shows once the change is done.
  const auto expectShown = [&](const std::string& expected) {
    // The loop's result is not checked here; the EXPECT_EQ after it reports any mismatch with the
    // text actually shown.
    RunLoopUntil([&] { return shown() == expected; });
    EXPECT_EQ(shown(), expected);
  };

  // The parent renamed as the projects dialog does it: the child's row follows.
  auto renamed = std::make_unique<CProjectLean>(true);
  renamed->SetId(CStringLean(u"CE-1-1-1-1"));
  renamed->SetName(CStringLean(u"Mère"));
  // The unique_ptr owns the new item until release hands it to the command; only its id and name
  // are set.
  ASSERT_TRUE(doc_->ExecuteCommand(
      std::make_unique<CModifyQelTypeCommand>(65092, settings_->GetProjects(), nullptr, renamed.release(), TRUE, FALSE)));
  expectShown("Réunion|Mère.Enfant|Mère");
  // The type deleted, then back by undo; then the rename undone.
  ASSERT_TRUE(doc_->ExecuteCommand(
      std::make_unique<CDeleteQelTypeCommand>(65089, settings_->GetWorkTypes(), nullptr, CStringLean(u"WT12"), FALSE)));
  expectShown("<inconnu> (No. = '12')|Mère.Enfant|Mère");
  // The undo stack runs backwards: the first undo brings the deleted type back, the second undoes
  // the rename, and redo renames again.
  Command(CQelDevDoc::kIdUndo);
  expectShown("Réunion|Mère.Enfant|Mère");
  Command(CQelDevDoc::kIdUndo);
  expectShown("Réunion|Parent.Enfant|Parent");
  Command(CQelDevDoc::kIdRedo);
  expectShown("Réunion|Mère.Enfant|Mère");

  // A management dialog may change what no list tells: the projects' separator.
  qel::test::WhenModal([](QWidget* dialog) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj", true, false);
    key.WriteString(u"Separator", u"/");
    dialog->close();
  });
  Command(CDayViewDialogCommands::kIdManageProjects);
  expectShown("Réunion|Mère/Enfant|Mère");
}

}  // namespace
