// The list management dialogs on a device of their own: the rows follow the model list;
// add, edit, hide and delete are undoable commands that reach the database; the name checks;
// "Supprimer" follows what may be deleted; and the picker's answers. The item sheets are
// replaced by scripted editors here (the sheets have tests of their own).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListColumnsTestSupport.h"
#include "QelCommon/RegistryKey.h"
#include "ReferenceDialogTestSupport.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModWorkType.h"
#include "framework/core/MessageBoxSeam.h"

#include <QHeaderView>
#include <QMenu>

namespace {

using qel::test::CutCells;
using qel::test::CutHeaders;
using qel::test::Editor;
using qel::test::ManagedRows;
using qel::test::NameTo;
using qel::test::Scripted;
using qel::test::ReferenceDevice;
using qel::test::RunModal;
using Texts = std::vector<std::string>;

constexpr UINT kAdd = CDlgModTypeList::kCmdAdd;
constexpr UINT kDelete = CDlgModTypeList::kCmdDelete;
constexpr UINT kProperties = CDlgModTypeList::kCmdProperties;
constexpr UINT kShowHidden = CDlgModTypeList::kCmdShowHidden;
constexpr UINT kFitColumns = CDlgModTypeList::kCmdFitColumns;

// Fixture with a fresh ReferenceDevice per test, plus a MessageBoxSeam that records each box
// instead of showing it, so tests can count the warnings and read their text, caption and type.
class DlgModTypeListTest : public ::testing::Test {
 protected:
  // The third argument shows as the second column's Oui or Non: Zeta, added with false, reads Non.
  // A false fourth argument keeps Caché out of the list until hidden items are shown. WT0 is
  // listed, but WT58 never is.
  void SetUp() override {
    device.AddWorkType(u"WT0", u"Général");
    device.AddWorkType(u"WT58", u"Prédéfini");
    device.AddWorkType(u"CE-1-2-3-4", u"Zeta", false);
    device.AddWorkType(u"CE-1-2-3-5", u"alpha");
    device.AddWorkType(u"CE-1-2-3-6", u"Caché", true, false);
  }

  // Runs the activity-types dialog (flags, selection list) and does the steps on it.
  INT_PTR RunWorkTypes(const std::function<void(Scripted<CDlgModWorkType>&, ManagedRows&)>& steps, DWORD flags = 0,
                       CQelTypeListLean* selection = nullptr) {
    // The dialog is built anew on each call, so every run reads the settings stored by the run
    // before it. The steps run inside the modal loop and must end the dialog themselves. The
    // return value is the dialog's result, which the picker test checks against IDOK.
    Scripted<CDlgModWorkType> dialog(&device.sink, device.settings.get(), flags, selection, nullptr);
    ManagedRows rows{dialog};
    return RunModal(dialog, [&](QWidget*) { steps(dialog, rows); });
  }

  // This is the device's live list, including hidden items. Changes made to it while a dialog is
  // open reach that dialog's rows.
  CQelTypeListLean& WorkTypes() { return *device.settings->GetWorkTypes(); }

  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
};

TEST_F(DlgModTypeListTest, ListsTheVisibleTypesByNameAndNeverThePredefinedOnes) {
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    // The names come sorted without regard to letter case: alpha comes before Général, which comes
    // before Zeta. The hidden Caché and the never-listed WT58 are both absent.
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Zeta"}));
    EXPECT_EQ(rows.Column(1), (Texts{"Oui", "Oui", "Non"}));
    EXPECT_FALSE(rows.MenuChecked(kShowHidden));

    // Toggling shows Caché in its sorted place, checks the menu item and stores the choice under
    // the dialog's key for later runs.
    rows.Command(kShowHidden);
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Caché", "Général", "Zeta"}));
    EXPECT_TRUE(rows.MenuChecked(kShowHidden));
    EXPECT_TRUE(rows.ToolbarEnabled(kShowHidden));
    rows.dialog.EndDialog(IDCANCEL);
  });
  // The default of 7 is neither 0 nor 1, so a value that was never written cannot pass for a
  // stored one.
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModWorkType", false, true);
  EXPECT_EQ(key.ReadDword(u"ShowHiddenItems", 7), 1u);
  // The next run starts with the hidden items shown.
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    // Four rows means the three visible types plus Caché, so the stored choice was read back on
    // opening.
    EXPECT_EQ(rows.Column(0).size(), 4u);
    rows.dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(DlgModTypeListTest, AddIsOneUndoableStepThatReachesTheDatabase) {
  RunWorkTypes([&](Scripted<CDlgModWorkType>& dialog, ManagedRows& rows) {
    // NameTo gives a scripted sheet that sets the given name and accepts. The command then adds
    // the item through an undoable step.
    dialog.onNew = NameTo(u"Beta");
    rows.Command(kAdd);
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Beta", "Général", "Zeta"}));
    // The new row is selected at its sorted place: index 1, between alpha and Général.
    EXPECT_EQ(rows.Selected(), 1);
    EXPECT_TRUE(device.IsStored("Beta"));

    // Undo takes the item out of both the rows and the database; the redo that follows brings it
    // back to both.
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Zeta"}));
    EXPECT_FALSE(device.IsStored("Beta"));
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(rows.RowOf("Beta", 0) >= 0, true);

    // A cancelled sheet adds nothing.
    dialog.onNew = [](CQelTypeListLean&) { return false; };
    // With the sheet answering false, no row is added and no undo step is recorded.
    rows.Command(kAdd);
    EXPECT_EQ(rows.Column(0).size(), 4u);
    rows.dialog.EndDialog(IDCANCEL);
  });
  // One step is left: the add that was undone and then redone. The cancelled add recorded none.
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
  EXPECT_TRUE(boxes.Calls().empty());
}

// One name check: a label for SCOPED_TRACE, the name the sheet enters, and whether the dialog
// should accept it.
struct NameCase {
  const char* what;
  const char16_t* name;
  bool added;
};

// The cases share one device, so accepted names stay for the cases after them. Counts are
// therefore compared with each case's own starting count.
TEST_F(DlgModTypeListTest, ANewNameMustDifferFromEveryOtherIncludingHiddenOnes) {
  const std::vector<NameCase> cases = {
      {"a listed name", u"Zeta", false},
      {"a hidden item's name", u"Caché", false},
      {"a name that differs in letter case only", u"ZETA", true},
      {"a new name", u"Neu", true},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = WorkTypes().GetCount();
    const std::size_t boxesBefore = boxes.Calls().size();
    RunWorkTypes([&](Scripted<CDlgModWorkType>& dialog, ManagedRows& rows) {
      dialog.onNew = NameTo(c.name);
      rows.Command(kAdd);
      rows.dialog.EndDialog(IDCANCEL);
    });
    // The count includes hidden items, so this also catches a name that was added hidden.
    EXPECT_EQ(WorkTypes().GetCount(), before + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(boxes.Calls().size(), boxesBefore);
    } else {
      // A refused name gives exactly one box, an OK-only warning, and adds nothing.
      ASSERT_EQ(boxes.Calls().size(), boxesBefore + 1);
      EXPECT_EQ(boxes.Calls().back().text, u"Ce nom existe déjà.");
      EXPECT_EQ(boxes.Calls().back().caption, u"Quellorax - Avertissement");
      EXPECT_EQ(boxes.Calls().back().type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    }
  }
}

TEST_F(DlgModTypeListTest, PropertiesModifyOnlyTheChangedItemsAsOneUndoStep) {
  RunWorkTypes([&](Scripted<CDlgModWorkType>& dialog, ManagedRows& rows) {
    // RowOf finds a row by its text in the given column, so the selection does not depend on the
    // sort order.
    rows.Select(rows.RowOf("Zeta", 0));
    dialog.onEdit = NameTo(u"Omega");
    rows.Command(kProperties);
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Omega"}));
    EXPECT_TRUE(device.IsStored("Omega"));
    EXPECT_FALSE(device.IsStored("Zeta"));
    // Undo brings Zeta back in the rows. The later GetUndoCount of 0 shows that no other step
    // followed it.
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Zeta"}));

    // OK without a change leaves no undo step.
    rows.Select(rows.RowOf("alpha", 0));
    // A sheet that accepts without changing anything must leave no undo step.
    dialog.onEdit = [](CQelTypeListLean&) { return true; };
    rows.Command(kProperties);

    // An emptied name is refused with its own message.
    dialog.onEdit = NameTo(u"");
    rows.Command(kProperties);
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Zeta"}));

    // No row selected: the sheet opens on nothing and nothing changes.
    rows.List().SetItemState(rows.Selected(), 0, LVIS_SELECTED);
    dialog.onEdit = [](CQelTypeListLean&) { return true; };
    rows.Command(kProperties);
    // editedCounts holds, for each sheet opened, how many items it was given. The four Properties
    // commands give 1, 1, 1 and then 0, since the last had no row selected.
    EXPECT_EQ(dialog.editedCounts, (std::vector<int>{1, 1, 1, 0}));
    rows.dialog.EndDialog(IDCANCEL);
  });
  // Zero: the rename was undone, and the unchanged edit, the refused edit and the edit without a
  // row recorded nothing.
  EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, u"Le nom de doit pas être vide.");
  EXPECT_EQ(boxes.Calls()[0].caption, u"Quellorax - Avertissement");
}

TEST_F(DlgModTypeListTest, SeveralSelectedRowsAreEditedAndDeletedTogether) {
  RunWorkTypes([&](Scripted<CDlgModWorkType>& dialog, ManagedRows& rows) {
    rows.Select(rows.RowOf("alpha", 0));
    // Setting only the selected bit on Zeta adds it to the selection without clearing alpha, so
    // two rows end up selected.
    rows.List().SetItemState(rows.RowOf("Zeta", 0), LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(rows.List().GetSelectedCount(), 2u);
    dialog.onEdit = [](CQelTypeListLean&) { return true; };
    rows.Command(kProperties);
    rows.Command(kDelete);
    EXPECT_EQ(rows.Column(0), (Texts{"Général"}));
    rows.dialog.EndDialog(IDCANCEL);
    // A single entry of 2 shows that both items went to one sheet.
    EXPECT_EQ(dialog.editedCounts, (std::vector<int>{2}));
  });
  // The one step is the delete of both rows; the edit without a change added none.
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(DlgModTypeListTest, DeleteSelectsTheNextRowOrTheOneBeforeTheLast) {
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    rows.Select(rows.RowOf("alpha", 0));
    rows.Command(kDelete);
    EXPECT_EQ(rows.Column(0), (Texts{"Général", "Zeta"}));
    EXPECT_FALSE(device.IsStored("alpha"));
    // alpha was row 0. After the delete, the next row, Général, moves into index 0 and is
    // selected.
    EXPECT_EQ(rows.Selected(), 0);

    rows.Select(rows.RowOf("Zeta", 0));
    // Zeta is the last row (index 1). With no row after it, the row before it, Général at 0, is
    // selected.
    rows.Command(kDelete);
    EXPECT_EQ(rows.Column(0), (Texts{"Général"}));
    EXPECT_EQ(rows.Selected(), 0);
    EXPECT_FALSE(device.IsStored("alpha"));
    EXPECT_FALSE(device.IsStored("Zeta"));

    // Each delete is its own step, so two undos restore both rows. CE-1-2-3-5 is alpha's id, back
    // in the model.
    ASSERT_TRUE(device.sink.Undo());
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(rows.Column(0).size(), 3u);
    EXPECT_EQ(WorkTypes().IndexOfId(CStringLean(u"CE-1-2-3-5")) >= 0, true);
    rows.dialog.EndDialog(IDCANCEL);
  });
}

struct DeleteCase {
  const char* name;
  bool enabled;
};

TEST_F(DlgModTypeListTest, BuiltInTypesCannotBeDeleted) {
  // These two are added for this test only; together with WT0 they make up the three cases
  // expected not to be deletable.
  device.AddWorkType(u"WT40", u"Reprise");
  device.AddWorkType(u"WT57", u"Pause");
  const std::vector<DeleteCase> cases = {
      {"Général", false}, {"Reprise", false}, {"Pause", false}, {"alpha", true}, {"Zeta", true}};
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    for (const DeleteCase& c : cases) {
      SCOPED_TRACE(c.name);
      rows.Select(rows.RowOf(c.name, 0));
      EXPECT_EQ(rows.ToolbarEnabled(kDelete), c.enabled);
      EXPECT_EQ(rows.MenuEnabled(kDelete), c.enabled);
    }
    // The command of a disabled "Supprimer" does not run.
    rows.Select(rows.RowOf("Général", 0));
    // The command is sent straight to the dialog while its menu item is disabled. Général stays,
    // and no undo step is recorded.
    rows.Command(kDelete);
    EXPECT_GE(rows.RowOf("Général", 0), 0);
    rows.dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
}

struct ContextDeleteCase {
  const char* name;
  bool deleted;
};

TEST_F(DlgModTypeListTest, TheContextMenuOffersDeleteOnlyWhereTheMenuBarDoes) {
  const std::vector<ContextDeleteCase> cases = {{"alpha", true}, {"Général", false}};
  RunWorkTypes([&](auto& dialog, ManagedRows& rows) {
    for (const ContextDeleteCase& c : cases) {
      SCOPED_TRACE(c.name);
      const int row = rows.RowOf(c.name, 0);
      rows.Select(row);
      // The next popup is answered by choosing the entry named Supprimer. choice.enabled reports
      // whether that entry was enabled.
      const qel::test::PopupChoice choice = qel::test::ChooseInPopup(QStringLiteral("Supprimer"));
      // A tap-and-hold at (4, 4) on the row opens the context menu for that row.
      dialog.OnTapAndHold(4, 4, row);
      EXPECT_EQ(*choice.enabled, c.deleted);
      // A row disappears only where the entry was enabled. The single undo step at the end is
      // alpha's delete.
      EXPECT_EQ(rows.RowOf(c.name, 0) < 0, c.deleted);
    }
    rows.dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(DlgModTypeListTest, TheColumnLayoutIsStoredOnCloseOnlyWithRows) {
  const WCHAR* key = u"SOFTWARE\\Quellorax\\QelDev\\DlgModPerson";
  {
    // The fixture adds no persons, so this dialog closes with no rows and must store no
    // ActiveColumns value.
    Scripted<CDlgModPerson> empty(&device.sink, device.settings.get(), 0, nullptr, nullptr);
    RunModal(empty, [&](QWidget*) { empty.EndDialog(IDCANCEL); });
    CRegistryKey stored(HKEY_LOCAL_MACHINE, key, false, true);
    EXPECT_TRUE(stored.ReadString(u"ActiveColumns").IsNull());
  }
  // With one person listed, closing stores the active columns; the expected value is
  // "Col01;Col02".
  device.AddPerson(u"PE1", u"Anne", u"Martin");
  Scripted<CDlgModPerson> dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
  RunModal(dialog, [&](QWidget*) { dialog.EndDialog(IDCANCEL); });
  CRegistryKey stored(HKEY_LOCAL_MACHINE, key, false, true);
  EXPECT_EQ(qel::test::Narrow(stored.ReadString(u"ActiveColumns")), "Col01;Col02");
}

TEST_F(DlgModTypeListTest, AfterChoosingColumnsTheRowsStandInTheModelsOrder) {
  RunWorkTypes([&](auto& dialog, ManagedRows& rows) {
    // The column chooser is answered with OK as soon as it opens as a nested modal window, keeping
    // its defaults.
    qel::test::WhenNestedModal(dialog.GetWidget(), [](QWidget* chooser) {
      CWnd::FromWidget(chooser)->SendMessage(WM_COMMAND, IDOK, 0);
    });
    rows.Command(CDlgModTypeList::kCmdChooseColumns);
    // After the chooser, the rows are no longer sorted by name. They follow the model's order of
    // insertion: Général, Zeta, then alpha.
    EXPECT_EQ(rows.Column(0), (Texts{"Général", "Zeta", "alpha"}));
    rows.Command(kShowHidden);
    // Showing hidden items fills the rows again, sorted by name.
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Caché", "Général", "Zeta"}));
    rows.dialog.EndDialog(IDCANCEL);
  });
  CRegistryKey stored(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModWorkType", false, true);
  // The chooser's OK stores an order of eight columns under the dialog's key.
  EXPECT_EQ(qel::test::Narrow(stored.ReadString(u"ColumnOrder")), "Col00;Col01;Col02;Col03;Col04;Col05;Col06;Col07");
}

TEST_F(DlgModTypeListTest, HeaderClicksSortByBillableFirstThenLast) {
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    // This is the notification the list control sends for a header click; iSubItem picks the
    // column.
    NMLISTVIEW click{};
    click.hdr.idFrom = CDlgModTypeList::kList;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 0;
    rows.dialog.SendMessage(WM_NOTIFY, CDlgModTypeList::kList, reinterpret_cast<LPARAM>(&click));
    // Column 0 is already in ascending name order, so a click on it leaves the rows as they were.
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "Général", "Zeta"}));
    click.iSubItem = 1;
    rows.dialog.SendMessage(WM_NOTIFY, CDlgModTypeList::kList, reinterpret_cast<LPARAM>(&click));
    // The first click on column 1 puts Oui before Non, so Zeta's Non comes last. The second click
    // reverses that.
    EXPECT_EQ(rows.Column(1).back(), "Non");
    rows.dialog.SendMessage(WM_NOTIFY, CDlgModTypeList::kList, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(rows.Column(1).front(), "Non");
    rows.dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(DlgModTypeListTest, NamesSortAsWordsOfTheLocale) {
  // Accented names must sort among the plain letters, with été before Étude, and not after Zeta as
  // a plain code order would put them.
  device.AddWorkType(u"CE-1-2-3-7", u"Étude");
  device.AddWorkType(u"CE-1-2-3-8", u"été");
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    EXPECT_EQ(rows.Column(0), (Texts{"alpha", "été", "Étude", "Général", "Zeta"}));
    rows.dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(DlgModTypeListTest, RowsFollowChangesMadeOutsideTheDialog) {
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    // Adding through the device while the dialog is open must add a row to the open dialog.
    device.AddWorkType(u"CE-9-9-9-9", u"Dehors");
    EXPECT_GE(rows.RowOf("Dehors", 0), 0);
    // A rename made on the model item itself shows in the row.
    WorkTypes().GetAt(WorkTypes().IndexOfId(CStringLean(u"CE-1-2-3-4")))->SetName(CStringLean(u"Zulu"));
    EXPECT_GE(rows.RowOf("Zulu", 0), 0);
    // Removing from the model removes the row; RowOf returns -1 when no row matches.
    WorkTypes().RemoveAt(WorkTypes().IndexOfId(CStringLean(u"CE-9-9-9-9")), false);
    EXPECT_EQ(rows.RowOf("Dehors", 0), -1);
    rows.dialog.EndDialog(IDCANCEL);
  });
}

// --- Column widths and the sort mark ---

TEST_F(DlgModTypeListTest, RenamedAndAddedTypesAreShownWholeAndAWidthTheUserSetIsKept) {
  // The width is kept across both runs so that the second run can compare against it.
  int usersWidth = 0;
  RunWorkTypes([&](Scripted<CDlgModWorkType>& dialog, ManagedRows& rows) {
    rows.Select(rows.RowOf("Général", 0));
    dialog.onEdit = NameTo(u"Développement d'applications réparties à grande échelle");
    rows.Command(kProperties);
    // An empty CutCells list is how the test checks that every cell is shown whole.
    EXPECT_EQ(CutCells(rows.List()), QStringList()) << "after a rename";
    dialog.onNew = NameTo(u"Études préalables et cahier des charges du client principal");
    rows.Command(kAdd);
    EXPECT_EQ(CutCells(rows.List()), QStringList()) << "after an add";
    EXPECT_EQ(CutHeaders(rows.List()), QStringList());

    // The user makes "Nom" narrower; a longer name then leaves it as the user set it.
    qel::test::DragColumnEdge(rows.List(), 0, -200);
    // After the drag, column 0 counts as sized by the user.
    usersWidth = rows.List().GetColumnWidth(0);
    rows.Select(rows.RowOf("Zeta", 0));
    dialog.onEdit = NameTo(u"Zeta, renommé d'un nom bien plus long qu'auparavant");
    rows.Command(kProperties);
    // A user-sized column keeps its width even when a longer name comes in.
    EXPECT_EQ(rows.List().GetColumnWidth(0), usersWidth);
    rows.dialog.EndDialog(IDCANCEL);
  });
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    // The user's width is stored on close and restored, marked as the user's, on the next open.
    EXPECT_EQ(rows.List().GetColumnWidth(0), usersWidth) << "stored and restored as the user's";
    EXPECT_TRUE(rows.List().IsColumnSizedByUser(0));
    // Fitting the columns sizes them to their contents again and drops the user mark.
    rows.Command(kFitColumns);  // "Ajuster la largeur des colonnes"
    EXPECT_EQ(CutCells(rows.List()), QStringList());
    EXPECT_FALSE(rows.List().IsColumnSizedByUser(0)) << "the width is the program's again";
    rows.dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(DlgModTypeListTest, TheSortedColumnShowsTheSortMarkInTheSortsDirection) {
  RunWorkTypes([&](auto&, ManagedRows& rows) {
    const QHeaderView* header = rows.List().GetListView()->header();
    struct Step {
      const char* what;
      std::function<void()> act;
      int column;
      Qt::SortOrder order;
    };
    // click(column) returns an action that clicks the middle of that header section. The column is
    // captured by value, because the returned lambda outlives the call.
    const auto click = [&](int column) {
      return [&, column] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
      };
    };
    // The steps run in order and each one builds on the state left by the one before. Each check
    // follows its own action.
    const std::vector<Step> steps = {
        // No stored sort column: the last shown one, after the names.
        {"as opened", [] {}, 1, Qt::AscendingOrder},
        {"a click on Nom", click(0), 0, Qt::AscendingOrder},
        {"Nom again", click(0), 0, Qt::DescendingOrder},
        {"hidden items shown, the rows sorted again", [&] { rows.Command(kShowHidden); }, 0, Qt::DescendingOrder},
        {"a click on Facturable", click(1), 1, Qt::AscendingOrder},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      EXPECT_TRUE(header->isSortIndicatorShown());
      EXPECT_EQ(header->sortIndicatorSection(), step.column);
      EXPECT_EQ(header->sortIndicatorOrder(), step.order);
    }
    // After the last step, Facturable is sorted ascending, which puts Oui first.
    EXPECT_EQ(rows.Column(1).front(), "Oui") << "billable first, as the mark says";
    rows.dialog.EndDialog(IDCANCEL);
  });
}

// --- The picker ---

TEST_F(DlgModTypeListTest, SingleSelectionPickerAnswersTheSelectedRow) {
  // This is the caller's list. It holds Zeta (CE-1-2-3-4), so the picker opens with Zeta's row
  // selected.
  CQelTypeListLean selection(false, 100);
  selection.AddType(WorkTypes().FindById(CStringLean(u"CE-1-2-3-4")));
  EXPECT_EQ(RunWorkTypes(
                [&](auto&, ManagedRows& rows) {
                  EXPECT_EQ(rows.Selected(), rows.RowOf("Zeta", 0));
                  rows.Select(rows.RowOf("alpha", 0));
                  // OK replaces the caller's list with the one selected row, alpha.
                  rows.dialog.SendMessage(WM_COMMAND, IDOK, 0);
                },
                0, &selection),
            IDOK);
  ASSERT_EQ(selection.GetCount(), 1);
  EXPECT_EQ(qel::test::Narrow(selection.GetAt(0)->GetName()), "alpha");

  // Cancel leaves the list as it was; OK without a selected row empties it.
  RunWorkTypes([&](auto&, ManagedRows& rows) { rows.dialog.EndDialog(IDCANCEL); }, 0, &selection);
  // The cancelled run above left the caller's list as it was, still holding alpha.
  EXPECT_EQ(selection.GetCount(), 1);
  RunWorkTypes(
      [&](auto&, ManagedRows& rows) {
        // With no row selected, OK empties the caller's list.
        rows.List().SetItemState(rows.Selected(), 0, LVIS_SELECTED);
        rows.dialog.SendMessage(WM_COMMAND, IDOK, 0);
      },
      0, &selection);
  EXPECT_EQ(selection.GetCount(), 0);
}

class PersonPickerTest : public ::testing::Test {
 protected:
  // PE2 and PE3 are hidden. Only the caller's list can bring one of them into the picker.
  void SetUp() override {
    device.AddPerson(u"PE1", u"Anne", u"Martin");
    device.AddPerson(u"PE2", u"Bruno", u"Caché", false);
    device.AddPerson(u"PE3", u"Chloé", u"Petit", false);
    device.AddPerson(u"PE4", u"David", u"Roux");
  }
  // Finds a person by id in the device's persons.
  CQelTypeLean* Person(const char16_t* id) { return device.settings->GetPersons()->FindById(CStringLean(id)); }

  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
};

TEST_F(PersonPickerTest, CheckBoxModeListsTheCallersHiddenPersonsCheckedAndAnswersTheCheckedRows) {
  CQelTypeListLean selection(false, 100);
  // The caller's list holds David and the hidden Bruno; Chloé, hidden and not in it, is never
  // listed.
  selection.AddType(Person(u"PE4"));
  selection.AddType(Person(u"PE2"));
  Scripted<CDlgModPerson> dialog(&device.sink, device.settings.get(), CDlgModTypeList::kFlagCheckBoxes, &selection,
                                 nullptr);
  ManagedRows rows{dialog};
  EXPECT_EQ(RunModal(dialog,
                     [&](QWidget*) {
                       // The check column comes first; checked rows before the others.
                       EXPECT_EQ(rows.Column(1), (Texts{"Bruno", "David", "Anne"}));
                       // Column 1 holds first names here because the check column comes first.
                       // Checked rows come first: Bruno, then David.
                       EXPECT_EQ(rows.Checked(1), (Texts{"Bruno", "David"}));
                       // Checks Anne and unchecks Bruno before OK.
                       rows.List().SetCheck(rows.RowOf("Anne", 1), TRUE);
                       rows.List().SetCheck(rows.RowOf("Bruno", 1), FALSE);
                       rows.dialog.SendMessage(WM_COMMAND, IDOK, 0);
                     }),
            IDOK);
  std::vector<std::string> picked;
  for (int i = 0; i < selection.GetCount(); ++i) {
    picked.push_back(qel::test::Narrow(selection.GetAt(i)->GetName()));
  }
  // The answer keeps the rows' order: David, then Anne. Bruno, now unchecked, is dropped.
  EXPECT_EQ(picked, (Texts{"David", "Anne"}));
}

// A person added in the picker is checked, and the selected row too: its commands apply to it
// at once, as in the management dialog.
TEST_F(PersonPickerTest, APersonAddedInCheckBoxModeIsCheckedAndTheSelectedRow) {
  CQelTypeListLean selection(false, 100);
  selection.AddType(Person(u"PE4"));
  Scripted<CDlgModPerson> dialog(&device.sink, device.settings.get(), CDlgModTypeList::kFlagCheckBoxes, &selection,
                                 nullptr);
  ManagedRows rows{dialog};
  RunModal(dialog, [&](QWidget*) {
    // Anne is selected before the add. Afterwards the selection must have moved to the new person
    // alone.
    rows.Select(rows.RowOf("Anne", 1));
    dialog.onNew = NameTo(u"Élodie");
    rows.Command(kAdd);
    Texts checked = rows.Checked(1);
    // Sorted so that the check does not depend on where the new row was placed.
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (Texts{"David", "Élodie"}));
    EXPECT_EQ(rows.Selected(), rows.RowOf("Élodie", 1));
    EXPECT_EQ(rows.List().GetSelectedCount(), 1u);
    rows.dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(PersonPickerTest, ManagementModeHidesTheCheckColumnAndAPersonDeletedWhilePickedLeavesTheCallersList) {
  CQelTypeListLean selection(false, 100);
  selection.AddType(Person(u"PE1"));
  Scripted<CDlgModPerson> dialog(&device.sink, device.settings.get(), 0, &selection, nullptr);
  ManagedRows rows{dialog};
  RunModal(dialog, [&](QWidget*) {
    // Without check boxes, column 0 holds first names. Hidden persons are left out, because none
    // of them is in the caller's list.
    EXPECT_EQ(rows.Column(0), (Texts{"Anne", "David"}));
    EXPECT_EQ(rows.Column(1), (Texts{"Martin", "Roux"}));
    rows.Select(rows.RowOf("Anne", 0));
    rows.Command(kDelete);
    // Deleting Anne also removes her from the caller's list.
    EXPECT_EQ(selection.GetCount(), 0);
    rows.dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(PersonPickerTest, LongNamesAreShownWholeInThePickerOfAListStoredWithShortOnes) {
  {
    // A person is present, so closing this dialog stores the column layout, sized for short names.
    Scripted<CDlgModPerson> manage(&device.sink, device.settings.get(), 0, nullptr, nullptr);
    RunModal(manage, [&](QWidget*) { manage.EndDialog(IDCANCEL); });  // the layout is stored
  }
  // The long names are added after that layout was stored. The picker must still show them whole.
  device.AddPerson(u"PE5", u"Hélène-Marguerite", u"de La Rochefoucauld-Montmorency d'Épernon");
  CQelTypeListLean selection(false, 100);
  selection.AddType(Person(u"PE5"));
  Scripted<CDlgModPerson> picker(&device.sink, device.settings.get(), CDlgModTypeList::kFlagCheckBoxes, &selection,
                                 nullptr);
  ManagedRows rows{picker};
  RunModal(picker, [&](QWidget*) {
    EXPECT_EQ(CutCells(rows.List()), QStringList());
    EXPECT_EQ(CutHeaders(rows.List()), QStringList());
    picker.EndDialog(IDCANCEL);
  });
}

}  // namespace
