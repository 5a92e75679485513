// The hourly-rate management dialog with its real rate dialog and exception sheet, on a device
// of its own: the tree of rates and exceptions follows the hourly-rate list; adding, editing,
// moving and deleting are undoable commands that reach the store in the order shown; the checks
// of a new rate's name and of a rate that a project names; and which commands are possible where.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/RegistryKey.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "app/referencedata/DlgHourlyRate.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "app/referencedata/PropSheetHourlyRateException.h"
#include "framework/CommandBar.h"
#include "framework/TreeView.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/Patience.h"

namespace {

using qel::test::ClickControl;
using qel::test::ClickTab;
using qel::test::FindControl;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using qel::test::RunModal;
using qel::test::WhenNestedModal;
using Texts = std::vector<std::string>;
using Dlg = CDlgModHourlyRate;

// The ids of the three rates set up below; StoredExceptions finds a rate by them.
constexpr char16_t kStandardId[] = u"CE-5-0-0-1";
constexpr char16_t kNightId[] = u"CE-5-0-0-2";
constexpr char16_t kHiddenId[] = u"CE-5-0-0-3";

// An exception on one weekday (0 Monday), which names it in the tree ("Lu").
CHourlyRateExceptionLean* OnWeekday(CHourlyRateLean* rate, LONG weekday, float amount) {
  // From and to on the same weekday make a one-day condition, so the tree shows a single day name
  // such as "Lu".
  auto* exception = new CHourlyRateExceptionLean(true);
  exception->SetWeekdayFrom(weekday);
  exception->SetWeekdayTo(weekday);
  exception->SetRate(amount);
  exception->SetOwner(rate);
  return exception;
}

// The tree as text: top nodes, and their child nodes indented.
Texts TreeOf(Dlg& dialog) {
  // Only two levels are read, the rates and their exceptions, with two spaces before each
  // exception, as in kShownAtStart.
  CQelDevTreeCtrl& tree = dialog.GetTreeCtrl();
  Texts texts;
  for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
    texts.push_back(Narrow(tree.GetItemText(node)));
    for (HTREEITEM child = tree.GetChildItem(node); child != nullptr; child = tree.GetNextSiblingItem(child)) {
      texts.push_back("  " + Narrow(tree.GetItemText(child)));
    }
  }
  return texts;
}

// The node shown as that text in TreeOf.
HTREEITEM NodeOf(Dlg& dialog, const std::string& text) {
  // The text is matched in the form TreeOf gives, two spaces included for an exception, so a text
  // from TreeOf finds its node; the first match wins, and null means no node shows it.
  CQelDevTreeCtrl& tree = dialog.GetTreeCtrl();
  for (HTREEITEM node = tree.GetRootItem(); node != nullptr; node = tree.GetNextSiblingItem(node)) {
    if (Narrow(tree.GetItemText(node)) == text) {
      return node;
    }
    for (HTREEITEM child = tree.GetChildItem(node); child != nullptr; child = tree.GetNextSiblingItem(child)) {
      if ("  " + Narrow(tree.GetItemText(child)) == text) {
        return child;
      }
    }
  }
  return nullptr;
}

// Clicks the node (opening its rate first), as the user taps it.
void ClickNode(Dlg& dialog, const std::string& text) {
  CQelDevTreeCtrl& tree = dialog.GetTreeCtrl();
  const HTREEITEM node = NodeOf(dialog, text);
  ASSERT_NE(node, nullptr) << text;
  // The parent is expanded so that the exception has a rectangle on screen to click.
  if (HTREEITEM parent = tree.GetParentItem(node)) {
    tree.Expand(parent, TVE_EXPAND);
  }
  RECT rect{};
  tree.GetItemRect(node, &rect, TRUE);
  // The item rectangle minus the viewport's offset gives the point in viewport coordinates: 4
  // pixels into the item, at half its height.
  const QPoint point = QPoint(rect.left + 4, (rect.top + rect.bottom) / 2) - tree.GetTreeView()->ViewportOffset();
  QTest::mouseClick(tree.GetTreeView()->viewport(), Qt::LeftButton, {}, point);
  ASSERT_EQ(tree.GetSelectedItem(), node) << text;
}

// A command sent this way does not go through the menu's enabled state, so the dialog itself has
// to ignore a command that is not possible there.
void Command(Dlg& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// A missing menu counts as disabled.
bool MenuEnabled(Dlg& dialog, UINT id) {
  CMenu* menu = dialog.GetCommandBar()->GetMenu();
  return menu != nullptr && (menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
}

// Runs the command while the window it opens (the rate dialog or the exception sheet) gets the
// steps.
void WithEditor(Dlg& dialog, UINT command, std::function<void(QWidget*)> steps) {
  // Arranged before the command, since the command runs the editor modally and returns only after
  // it has closed.
  WhenNestedModal(dialog.GetWidget(), std::move(steps));
  Command(dialog, command);
}

CPropSheetHourlyRateException* SheetOf(QWidget* window) {
  // Null when the window is not the exception sheet, for instance the rate dialog.
  return dynamic_cast<CPropSheetHourlyRateException*>(CWnd::FromWidget(window));
}

// Unlike the Retype of the single-rate test, the typed text replaces the selection directly, with
// no Delete.
void Retype(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromUtf8(text));
}

class DlgModHourlyRateTest : public ::testing::Test {
 protected:
  // Standard gets three exceptions from Monday to Wednesday at 50, 60 and 70 (50 + 10 × day), Nuit
  // one on Sunday (6) at 90, and Ancien is hidden.
  void SetUp() override {
    CHourlyRateLean* standard = AddRate(kStandardId, u"Standard", 45, true);
    for (LONG day = 0; day < 3; ++day) {
      standard->GetExceptions()->AddType(OnWeekday(standard, day, 50 + 10 * static_cast<float>(day)));
    }
    CHourlyRateLean* night = AddRate(kNightId, u"Nuit", 60, true);
    night->GetExceptions()->AddType(OnWeekday(night, 6, 90));
    AddRate(kHiddenId, u"Ancien", 30, false);
    // Each rate goes into the type database and is then marked unmodified, so the store and the
    // list agree before any dialog opens.
    for (const char16_t* id : {kStandardId, kNightId, kHiddenId}) {
      CQelTypeLean* rate = Rates().FindById(CStringLean(id));
      device.settings->GetTypeDatabase()->AddQelType(rate, true);
      rate->SetModified(false);
    }
  }

  CHourlyRateLean* AddRate(const char16_t* id, const char16_t* name, float amount, bool visible) {
    auto* rate = new CHourlyRateLean(false);
    rate->SetId(CStringLean(id));
    rate->SetName(CStringLean(name));
    rate->SetRate(amount);
    rate->SetUnit(CStringLean(u"EUR"));
    rate->SetVisible(visible);
    Rates().AddType(rate);
    return rate;
  }
  // An empty parentId puts the project at the top; a project with an empty rateId takes its
  // parent's rate, as the deletion cases show.
  void AddProject(const char16_t* id, const char16_t* name, const char16_t* rateId, const char16_t* parentId = u"") {
    auto* project = new CProjectLean(false);
    project->SetId(CStringLean(id));
    project->SetName(CStringLean(name));
    project->SetParentId(CStringLean(parentId));
    project->SetHourlyRateId(CStringLean(rateId));
    device.settings->GetProjects()->AddType(project);
  }
  CQelTypeListLean& Rates() { return *device.settings->GetHourlyRates(); }

  // The stored rate's exceptions as their conditions, in stored order.
  Texts StoredExceptions(const char16_t* rateId) {
    // Read back from the type database rather than from the list, so it shows what reached the
    // store and in which order.
    CQelTypeListLean stored(true, 100);
    device.settings->GetTypeDatabase()->Read(&stored, true);
    auto* rate = dynamic_cast<CHourlyRateLean*>(stored.FindById(CStringLean(rateId)));
    if (rate == nullptr) {
      return {"(no rate)"};
    }
    Texts texts;
    for (int i = 0; i < rate->GetExceptions()->GetCount(); ++i) {
      CStringLean text;
      device.settings->DescribeRateConditions(text, static_cast<CHourlyRateExceptionLean*>(rate->GetExceptions()->GetAt(i)));
      // Each line is the condition and then the exception's name, which the expected texts show as
      // the amount: "Lu 50.00".
      texts.push_back(Narrow(text) + " " + Narrow(rate->GetExceptions()->GetAt(i)->GetName()));
    }
    return texts;
  }

  // Every run ends with Cancel once the steps are done; what the steps did has already gone
  // through the sink to the store, so the checks after Run still see it.
  void Run(const std::function<void(Dlg&)>& steps) {
    Dlg dialog(&device.sink, device.settings.get(), nullptr);
    RunModal(dialog, [&](QWidget*) {
      steps(dialog);
      dialog.EndDialog(IDCANCEL);
    });
  }

  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
};

// Ancien is hidden, so the tree starts without it; each exception is indented under its rate.
const Texts kShownAtStart = {"Standard (45.00 EUR)", "  Lu (50.00 EUR)", "  Ma (60.00 EUR)", "  Me (70.00 EUR)",
                             "Nuit (60.00 EUR)", "  Di (90.00 EUR)"};
const Texts kStoredAtStart = {"Lu 50.00", "Ma 60.00", "Me 70.00"};

struct NewRateCase {
  const char* what;
  const char* name;
  bool ok;
  bool added;
  bool nameExists;
};

TEST_F(DlgModHourlyRateTest, ANewRateNeedsANameThatNoRateHasHiddenOnesIncluded) {
  // A name is refused when any rate has it, a hidden one included, but the comparison keeps letter
  // case, so "nuit" is added; an empty name adds nothing and shows no box.
  const std::vector<NewRateCase> cases = {
      {"the name of a hidden rate", "Ancien", true, false, true},
      {"a listed name", "Nuit", true, false, true},
      {"a name that differs in letter case", "nuit", true, true, false},
      {"no name", "", true, false, false},
      {"a cancelled dialog", "Soir", false, false, false},
  };
  for (const NewRateCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Rates().GetCount();
    const std::size_t boxesBefore = boxes.Calls().size();
    Run([&](Dlg& dialog) {
      EXPECT_FALSE(dialog.IsShowingHidden());
      const Texts shown = TreeOf(dialog);
      WithEditor(dialog, Dlg::kCmdAdd, [&c](QWidget* window) {
        QTest::keyClicks(FindControl<QLineEdit>(window, CDlgHourlyRate::kNameEdit), QString::fromUtf8(c.name));
        Retype(FindControl<QLineEdit>(window, CDlgHourlyRate::kRateEdit), "55");
        ClickControl(window, c.ok ? IDOK : IDCANCEL);
      });
      if (c.added) {
        // A new rate is shown without a unit, since nothing in this dialog gives it one.
        EXPECT_EQ(TreeOf(dialog).back(), std::string(c.name) + " (55.00)");
      } else {
        EXPECT_EQ(TreeOf(dialog), shown);
      }
    });
    EXPECT_EQ(Rates().GetCount(), before + (c.added ? 1 : 0));
    // The store must hold exactly as many rates as the list after each case.
    EXPECT_EQ(device.Stored(CQelTypeLean::kKindHourlyRate).size(), static_cast<std::size_t>(Rates().GetCount()));
    ASSERT_EQ(boxes.Calls().size(), boxesBefore + (c.nameExists ? 1 : 0));
    if (c.nameExists) {
      EXPECT_EQ(boxes.Calls().back().text, u"Ce nom existe déjà.");
      EXPECT_EQ(boxes.Calls().back().caption, u"Quellorax - Avertissement");
      EXPECT_EQ(boxes.Calls().back().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
  }
  // The history outlives each Run, and only the "nuit" case leaves a step in it.
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

TEST_F(DlgModHourlyRateTest, AddingARateIsOneUndoableStep) {
  Run([&](Dlg& dialog) {
    WithEditor(dialog, Dlg::kCmdAdd, [](QWidget* window) {
      QTest::keyClicks(FindControl<QLineEdit>(window, CDlgHourlyRate::kNameEdit), "Week-end");
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(TreeOf(dialog).back(), "Week-end (0.00)");
    EXPECT_TRUE(device.IsStored("Week-end", CQelTypeLean::kKindHourlyRate));
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    EXPECT_FALSE(device.IsStored("Week-end", CQelTypeLean::kKindHourlyRate));
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(TreeOf(dialog).back(), "Week-end (0.00)");
    EXPECT_TRUE(device.IsStored("Week-end", CQelTypeLean::kKindHourlyRate));
  });
}

TEST_F(DlgModHourlyRateTest, ANewExceptionNeedsAConditionAndOpensOnTheFirstPage) {
  Run([&](Dlg& dialog) {
    // With nothing selected there is no rate to add an exception to.
    EXPECT_FALSE(MenuEnabled(dialog, Dlg::kCmdAddException));
    ClickNode(dialog, "Nuit (60.00 EUR)");
    EXPECT_TRUE(MenuEnabled(dialog, Dlg::kCmdAddException));

    // OK without any condition creates nothing.
    WithEditor(dialog, Dlg::kCmdAddException, [](QWidget* window) { qel::test::PressOK(window); });
    EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);

    WithEditor(dialog, Dlg::kCmdAddException, [](QWidget* window) {
      CPropSheetHourlyRateException* sheet = SheetOf(window);
      EXPECT_EQ(sheet->GetActiveIndex(), 0);
      EXPECT_EQ(qel::test::TextOf(FindControl<QLabel>(window, CPropHourlyRateExceptionRate::kUnitStatic)), "EUR");
      Retype(FindControl<QLineEdit>(window, CPropHourlyRateExceptionRate::kRateEdit), "75");
      ClickTab(window, 1);
      qel::test::ClickControl(window, CPropHourlyRateExceptionConditions1::kConditionsCheck);
      qel::test::PressOK(window);
    });
    // The conditions check gives the working days "Lu - Ve"; the exception is added last under
    // Nuit, and Nuit is expanded to show it.
    EXPECT_EQ(TreeOf(dialog).back(), "  Lu - Ve (75.00 EUR)");
    EXPECT_TRUE(dialog.GetTreeCtrl().IsExpanded(NodeOf(dialog, "Nuit (60.00 EUR)")));
    EXPECT_EQ(StoredExceptions(kNightId), (Texts{"Di 90.00", "Lu - Ve 75.00"}));
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    EXPECT_EQ(StoredExceptions(kNightId), (Texts{"Di 90.00"}));
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(StoredExceptions(kNightId), (Texts{"Di 90.00", "Lu - Ve 75.00"}));

    // Never under an exception.
    ClickNode(dialog, "  Lu (50.00 EUR)");
    EXPECT_FALSE(MenuEnabled(dialog, Dlg::kCmdAddException));
    // Sent anyway while disabled on an exception, it must add nothing, as the single step counted
    // after Run shows.
    Command(dialog, Dlg::kCmdAddException);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
}

// What was added is the selected node, its commands enabled at once; on a node that was not
// selected before (a rate) as on one the list had selected (the rate of a new exception).
TEST_F(DlgModHourlyRateTest, AnAddedRateOrExceptionIsTheSelectedNode) {
  struct Case {
    const char* what;
    const char* selectedFirst;  // nullptr: none
    UINT command;
    std::function<void(QWidget*)> editor;
    const char* added;
    std::vector<std::pair<UINT, bool>> enabled;
  };
  const Case cases[] = {
      {"a rate", nullptr, Dlg::kCmdAdd,
       [](QWidget* window) {
         QTest::keyClicks(FindControl<QLineEdit>(window, CDlgHourlyRate::kNameEdit), "Week-end");
         ClickControl(window, IDOK);
       },
       "Week-end (0.00)",
       {{Dlg::kCmdProperties, true}, {Dlg::kCmdDelete, true}, {Dlg::kCmdAddException, true}}},
      {"an exception", "Nuit (60.00 EUR)", Dlg::kCmdAddException,
       [](QWidget* window) {
         ClickTab(window, 1);
         ClickControl(window, CPropHourlyRateExceptionConditions1::kConditionsCheck);
         qel::test::PressOK(window);
       },
       "  Lu - Ve (0.00 EUR)",
       {{Dlg::kCmdProperties, true}, {Dlg::kCmdMoveUp, true}, {Dlg::kCmdMoveDown, false},
        {Dlg::kCmdAddException, false}}},
  };
  // Each case undoes its addition at the end, so the next one starts from the stored state of
  // SetUp.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run([&](Dlg& dialog) {
      if (c.selectedFirst != nullptr) {
        ClickNode(dialog, c.selectedFirst);
      }
      WithEditor(dialog, c.command, c.editor);
      EXPECT_EQ(dialog.GetTreeCtrl().GetSelectedItem(), NodeOf(dialog, c.added));
      for (const auto& [command, enabled] : c.enabled) {
        EXPECT_EQ(MenuEnabled(dialog, command), enabled) << command;
      }
      ASSERT_TRUE(device.sink.Undo());
    });
  }
}

struct MoveStateCase {
  const char* node;
  bool up;
  bool down;
};

TEST_F(DlgModHourlyRateTest, ExceptionsMoveOnlyWherePossibleAndTheNewOrderIsShownAndStored) {
  Run([&](Dlg& dialog) {
    EXPECT_FALSE(MenuEnabled(dialog, Dlg::kCmdMoveUp));
    // The first exception cannot move up, the last cannot move down, Di as the only one under Nuit
    // can do neither, and a rate never moves.
    for (const MoveStateCase& c : {MoveStateCase{"  Lu (50.00 EUR)", false, true},
                                   MoveStateCase{"  Ma (60.00 EUR)", true, true},
                                   MoveStateCase{"  Me (70.00 EUR)", true, false},
                                   MoveStateCase{"  Di (90.00 EUR)", false, false},
                                   MoveStateCase{"Standard (45.00 EUR)", false, false}}) {
      SCOPED_TRACE(c.node);
      ClickNode(dialog, c.node);
      EXPECT_EQ(MenuEnabled(dialog, Dlg::kCmdMoveUp), c.up);
      EXPECT_EQ(MenuEnabled(dialog, Dlg::kCmdMoveDown), c.down);
    }
    // Disabled: nothing happens.
    Command(dialog, Dlg::kCmdMoveDown);
    EXPECT_EQ(device.sink.history.GetUndoCount(), 0);

    ClickNode(dialog, "  Lu (50.00 EUR)");
    Command(dialog, Dlg::kCmdMoveDown);
    const Texts moved = {"Standard (45.00 EUR)", "  Ma (60.00 EUR)", "  Lu (50.00 EUR)", "  Me (70.00 EUR)",
                         "Nuit (60.00 EUR)", "  Di (90.00 EUR)"};
    EXPECT_EQ(TreeOf(dialog), moved);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Ma 60.00", "Lu 50.00", "Me 70.00"}));
    // After the move the selection is no longer on the moved node.
    EXPECT_NE(dialog.GetTreeCtrl().GetSelectedItem(), NodeOf(dialog, "  Lu (50.00 EUR)"));

    ClickNode(dialog, "  Me (70.00 EUR)");
    Command(dialog, Dlg::kCmdMoveUp);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Ma 60.00", "Me 70.00", "Lu 50.00"}));
    // Two undos reach the starting order, and one redo brings back only the first move.
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), moved);
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    EXPECT_EQ(StoredExceptions(kStandardId), kStoredAtStart);
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(TreeOf(dialog), moved);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Ma 60.00", "Lu 50.00", "Me 70.00"}));
  });
}

struct ProjectRow {
  const char16_t* id;
  const char16_t* name;
  const char16_t* rateId;
  const char16_t* parentId;
};

struct DeleteRateCase {
  const char* what;
  std::vector<ProjectRow> projects;
  std::u16string message;  // empty: deleted at once
};

TEST_F(DlgModHourlyRateTest, ARateThatAProjectNamesIsNotDeleted) {
  // Only the first project naming the rate is given in the message, a sub-project with no rate
  // counts through its parent, and projects of other rates do not block the deletion.
  const std::vector<DeleteRateCase> cases = {
      {"two projects name it: the first one is said",
       {{u"PR1", u"Alpha", kStandardId, u""}, {u"PR2", u"Beta", kStandardId, u""}},
       u"Le taux horaire 'Standard' ne peut pas être supprimé car il est actuellement utilisé par le projet 'Alpha'."},
      {"a parent project names it, its sub-project inherits it",
       {{u"PR3", u"Parent", kStandardId, u""}, {u"PR4", u"Enfant", u"", u"PR3"}},
       u"Le taux horaire 'Standard' ne peut pas être supprimé car il est actuellement utilisé par le projet 'Parent'."},
      {"projects name other rates", {{u"PR5", u"Nocturne", kNightId, u""}}, u""},
  };
  for (const DeleteRateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The projects are replaced for each case, since the fixture's device is shared by all of
    // them.
    device.settings->GetProjects()->RemoveAll(true);
    for (const ProjectRow& project : c.projects) {
      AddProject(project.id, project.name, project.rateId, project.parentId);
    }
    const std::size_t boxesBefore = boxes.Calls().size();
    Run([&](Dlg& dialog) {
      ClickNode(dialog, "Standard (45.00 EUR)");
      Command(dialog, Dlg::kCmdDelete);
      if (c.message.empty()) {
        EXPECT_EQ(TreeOf(dialog), (Texts{"Nuit (60.00 EUR)", "  Di (90.00 EUR)"}));
        EXPECT_FALSE(device.IsStored("Standard", CQelTypeLean::kKindHourlyRate));
        // Undo brings the rate back with its exceptions, as the last top node.
        ASSERT_TRUE(device.sink.Undo());
        // Undo brings Standard back with its three exceptions in their stored order, but as the
        // last top node.
        EXPECT_EQ(TreeOf(dialog), (Texts{"Nuit (60.00 EUR)", "  Di (90.00 EUR)", "Standard (45.00 EUR)",
                                         "  Lu (50.00 EUR)", "  Ma (60.00 EUR)", "  Me (70.00 EUR)"}));
        EXPECT_EQ(StoredExceptions(kStandardId), kStoredAtStart);
        ASSERT_TRUE(device.sink.Redo());
        EXPECT_EQ(TreeOf(dialog).size(), 2u);
        // Undone once more, so Standard is stored again for the check after Run and for the next
        // case.
        ASSERT_TRUE(device.sink.Undo());
      } else {
        EXPECT_EQ(TreeOf(dialog), kShownAtStart);
      }
    });
    EXPECT_TRUE(device.IsStored("Standard", CQelTypeLean::kKindHourlyRate));
    ASSERT_EQ(boxes.Calls().size(), boxesBefore + (c.message.empty() ? 0 : 1));
    if (!c.message.empty()) {
      EXPECT_EQ(boxes.Calls().back().text, c.message);
      EXPECT_EQ(boxes.Calls().back().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
  }
}

TEST_F(DlgModHourlyRateTest, DeletingAnExceptionIsUndoable) {
  Run([&](Dlg& dialog) {
    // With nothing selected there is nothing to delete.
    EXPECT_FALSE(MenuEnabled(dialog, Dlg::kCmdDelete));
    ClickNode(dialog, "  Ma (60.00 EUR)");
    EXPECT_TRUE(MenuEnabled(dialog, Dlg::kCmdDelete));
    Command(dialog, Dlg::kCmdDelete);
    EXPECT_EQ(TreeOf(dialog), (Texts{"Standard (45.00 EUR)", "  Lu (50.00 EUR)", "  Me (70.00 EUR)", "Nuit (60.00 EUR)",
                                     "  Di (90.00 EUR)"}));
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Me 70.00"}));
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    EXPECT_EQ(StoredExceptions(kStandardId), kStoredAtStart);
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Me 70.00"}));
  });
}

// As in the day list: a double click on a node opens its sheet, Del deletes it.
TEST_F(DlgModHourlyRateTest, ADoubleClickOnANodeOpensItsSheetAndDelDeletesIt) {
  Run([&](Dlg& dialog) {
    ClickNode(dialog, "  Ma (60.00 EUR)");
    CQelDevTreeCtrl& tree = dialog.GetTreeCtrl();
    RECT rect{};
    tree.GetItemRect(NodeOf(dialog, "  Ma (60.00 EUR)"), &rect, TRUE);
    const QPoint point = QPoint(rect.left + 4, (rect.top + rect.bottom) / 2) - tree.GetTreeView()->ViewportOffset();
    bool sheet = false;
    // Arranged before the double click, which runs the sheet modally; cancelling it leaves nothing
    // changed.
    WhenNestedModal(dialog.GetWidget(), [&sheet](QWidget* window) {
      sheet = SheetOf(window) != nullptr;
      qel::test::PressCancel(window);
    });
    QTest::mouseDClick(tree.GetTreeView()->viewport(), Qt::LeftButton, {}, point);
    EXPECT_TRUE(sheet) << "the exception's sheet";

    // The dialog is the active window again once the sheet has gone: the keys are its own.
    QApplication::setActiveWindow(dialog.GetWidget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget(), qel::test::kPatienceMs));
    ClickNode(dialog, "  Ma (60.00 EUR)");
    QTest::keyClick(tree.GetTreeView(), Qt::Key_Delete);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Me 70.00"}));
  });
}

TEST_F(DlgModHourlyRateTest, EditingAnExceptionTakesOnlyAValidOkOfTheSheet) {
  Run([&](Dlg& dialog) {
    // OK with a new amount: one step.
    ClickNode(dialog, "  Ma (60.00 EUR)");
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      Retype(FindControl<QLineEdit>(window, CPropHourlyRateExceptionRate::kRateEdit), "65");
      qel::test::PressOK(window);
    });
    EXPECT_EQ(NodeOf(dialog, "  Ma (60.00 EUR)"), nullptr);
    EXPECT_NE(NodeOf(dialog, "  Ma (65.00 EUR)"), nullptr);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Ma 65.00", "Me 70.00"}));
    EXPECT_EQ(device.sink.history.GetUndoCount(), 1);

    // A negative amount answered with Cancel, a cancelled sheet, OK without a change: nothing.
    ClickNode(dialog, "  Ma (65.00 EUR)");
    // This box is answered with Cancel, so the negative amount gets no step.
    boxes.Answer(IDCANCEL);
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      Retype(FindControl<QLineEdit>(window, CPropHourlyRateExceptionRate::kRateEdit), "-5");
      qel::test::PressOK(window);
    });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      Retype(FindControl<QLineEdit>(window, CPropHourlyRateExceptionRate::kRateEdit), "99");
      qel::test::PressCancel(window);
    });
    // OK without a change makes no step either, so the count stays at the one step of the amount
    // 65.
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) { qel::test::PressOK(window); });
    EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Ma 65.00", "Me 70.00"}));

    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    EXPECT_EQ(StoredExceptions(kStandardId), kStoredAtStart);
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(StoredExceptions(kStandardId), (Texts{"Lu 50.00", "Ma 65.00", "Me 70.00"}));
  });
}

// The page last shown is where the next edit opens, but adding an exception always starts on the
// first page; cancelling leaves no step.
TEST_F(DlgModHourlyRateTest, TheSheetsLastPageIsTheFirstOfTheNextEdit) {
  Run([&](Dlg& dialog) {
    ClickNode(dialog, "  Lu (50.00 EUR)");
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      EXPECT_EQ(SheetOf(window)->GetActiveIndex(), 0);
      ClickTab(window, 2);
      qel::test::PressCancel(window);
    });
    ClickNode(dialog, "  Me (70.00 EUR)");
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      EXPECT_EQ(SheetOf(window)->GetActiveIndex(), 2);
      qel::test::PressCancel(window);
    });
    ClickNode(dialog, "Standard (45.00 EUR)");
    WithEditor(dialog, Dlg::kCmdAddException, [](QWidget* window) {
      EXPECT_EQ(SheetOf(window)->GetActiveIndex(), 0);
      qel::test::PressCancel(window);
    });
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
}

TEST_F(DlgModHourlyRateTest, EditingARateMayGiveItAnotherRatesName) {
  Run([&](Dlg& dialog) {
    ClickNode(dialog, "Standard (45.00 EUR)");
    // OK without a change leaves no step.
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) { ClickControl(window, IDOK); });
    EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
    WithEditor(dialog, Dlg::kCmdProperties, [](QWidget* window) {
      Retype(FindControl<QLineEdit>(window, CDlgHourlyRate::kNameEdit), "Nuit");
      Retype(FindControl<QLineEdit>(window, CDlgHourlyRate::kRateEdit), "47.5");
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(TreeOf(dialog).front(), "Nuit (47.50 EUR)");
    // Renaming to an existing rate's name shows no box, so two stored rates are then called Nuit.
    EXPECT_EQ(device.Stored(CQelTypeLean::kKindHourlyRate), (Texts{"Nuit", "Nuit", "Ancien"}));
    // The exceptions stay with the rate.
    EXPECT_EQ(StoredExceptions(kStandardId), kStoredAtStart);
    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(TreeOf(dialog), kShownAtStart);
    ASSERT_TRUE(device.sink.Redo());
    EXPECT_EQ(TreeOf(dialog).front(), "Nuit (47.50 EUR)");
  });
  EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(DlgModHourlyRateTest, HiddenRatesAreShownOnRequestAndTheChoiceIsKept) {
  Run([&](Dlg& dialog) {
    // Hidden rates start unshown, as SetUp stored no choice.
    EXPECT_FALSE(dialog.GetCommandBar()->GetMenu()->GetMenuState(Dlg::kCmdShowHidden, MF_BYCOMMAND) & MF_CHECKED);
    Command(dialog, Dlg::kCmdShowHidden);
    EXPECT_EQ(TreeOf(dialog).back(), "Ancien (30.00 EUR)");
    EXPECT_TRUE(dialog.GetCommandBar()->GetMenu()->GetMenuState(Dlg::kCmdShowHidden, MF_BYCOMMAND) & MF_CHECKED);
  });
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModHourlyRate", false, true);
  // The default of 7 makes a missing value fail the check, so the 1 must have been written by the
  // dialog.
  EXPECT_EQ(key.ReadDword(u"ShowHiddenItems", 7), 1u);
  // A new dialog reads the kept choice and shows Ancien from the start.
  Run([&](Dlg& dialog) { EXPECT_EQ(TreeOf(dialog).size(), kShownAtStart.size() + 1); });
}

// Once the context menu is up, notes its items (text, and "-" when disabled), then closes it.
void ReadPopup(Texts& items) {
  // Registered before the menu opens, because the call that opens it returns only after the menu
  // has closed.
  qel::test::WhenPopup([&items](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) {
        items.push_back((action->isEnabled() ? "" : "-") + action->text().toStdString());
      }
    }
    menu->close();
  });
}

struct PopupCase {
  const char* node;
  Texts items;
};

TEST_F(DlgModHourlyRateTest, TheContextMenuOfARateAndOfAnException) {
  const std::vector<PopupCase> cases = {
      {"Standard (45.00 EUR)",
       {"Ajouter un taux horaire...", "Ajouter une exception...", "Supprimer", "Propriétés..."}},
      {"  Lu (50.00 EUR)", {"Supprimer", "-Déplacer vers le haut", "Déplacer vers le bas", "Propriétés..."}},
  };
  Run([&](Dlg& dialog) {
    for (const PopupCase& c : cases) {
      SCOPED_TRACE(c.node);
      Texts items;
      ClickNode(dialog, c.node);
      ReadPopup(items);
      // The tap and hold at (4, 4) opens the node's context menu; for Lu, the first exception,
      // moving up is the item shown disabled.
      dialog.OnTapAndHold(4, 4, NodeOf(dialog, c.node));
      EXPECT_EQ(items, c.items);
    }
  });
}

TEST_F(DlgModHourlyRateTest, Screenshot) {
  Run([&](Dlg& dialog) {
    // A fixed size so that the screenshot has the same frame each time.
    dialog.GetWidget()->resize(320, 380);
    // Two rates with three exceptions.
    ClickNode(dialog, "  Me (70.00 EUR)");
    // Deleting Me leaves the three exceptions the image shows, two under Standard and one under
    // Nuit.
    Command(dialog, Dlg::kCmdDelete);
    for (const char* rate : {"Standard (45.00 EUR)", "Nuit (60.00 EUR)"}) {
      dialog.GetTreeCtrl().Expand(NodeOf(dialog, rate), TVE_EXPAND);
    }
    ClickNode(dialog, "  Ma (60.00 EUR)");
    // The image goes into the screenshots folder beside the binaries, and a failed save fails the
    // test.
    EXPECT_TRUE(dialog.GetWidget()->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DlgModHourlyRate.png")));
  });
}

}  // namespace
