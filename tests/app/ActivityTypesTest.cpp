// The activity sheet's types page as the user reaches it from the day view of the running
// program: it lists and picks the activity and collaboration types, persons and projects, and
// says what it cannot find; the day view's management commands open their dialogs with the
// document as the sink of their changes; and screenshots of the sheet's three pages.

#include <gtest/gtest.h>

#include "ActivitySheetTestSupport.h"

namespace {

using namespace activity_sheet_test;

// --- Types ---

TEST_F(ActivityTypesTest, ListsTheVisibleTypesAndSaysWhenTheActivitysTypeIsUnknown) {
  // The work type id 99 matches no stored type, so the sheet cannot select it in its combo; the
  // persons list holds just the id 1.
  StoreDayWithTypes(u"99", u"1", u"1");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    // The work type combo lists only the visible types and has no empty entry, while the
    // collaboration combo starts with an empty one.
    EXPECT_EQ(Entries(window, CPropJobCategories::kWorkTypeCombo), (Texts{"Conseil", "Seul"}));
    // The unknown id is not among the entries, so the combo shows the bracketed placeholder
    // instead.
    EXPECT_EQ(Shown(window, CPropJobCategories::kWorkTypeCombo), "[<inconnu>]");
    EXPECT_EQ(Entries(window, CPropJobCategories::kCollaborationCombo), (Texts{"", "Absent", "Équipe", "Seul"}));
    EXPECT_EQ(Shown(window, CPropJobCategories::kCollaborationCombo), "Équipe");
    // Each person's name is followed by a semicolon and a space, the last one included.
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; ");
    PressOK(window);
  });
  // OK without a change records no undo step, so the unknown id is not replaced by a listed type.
  EXPECT_EQ(UndoSteps(), 0) << "an unknown type is kept";

  // A hidden type is shown after the others and kept.
  ChangeStored("Réunion", [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"2")); });
  // The program is destroyed and started again so that the sheet reads the activity with its
  // changed work type.
  program_.reset();
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    // The hidden type held by the activity comes after the visible ones, which stay in name order.
    EXPECT_EQ(Entries(window, CPropJobCategories::kWorkTypeCombo), (Texts{"Conseil", "Seul", "Caché"}));
    EXPECT_EQ(Shown(window, CPropJobCategories::kWorkTypeCombo), "Caché");
    PressOK(window);
  });
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivityTypesTest, ASoloTypeChoosesCT0AndASoloCollaborationEmptiesThePersons) {
  // The persons argument lists two ids separated by a semicolon, which gives the two names checked
  // below.
  StoreDayWithTypes(u"1", u"1", u"1;2");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; Paul Durand; ");
    // Picking the solo type moves the collaboration combo to "Seul" and leaves the persons as they
    // were.
    Choose(window, CPropJobCategories::kWorkTypeCombo, "Seul");
    EXPECT_EQ(Shown(window, CPropJobCategories::kCollaborationCombo), "Seul");
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; Paul Durand; ")
        << "choosing CT0 for a solo type is not a choice of the collaboration";
    // Choosing the "Absent" collaboration by hand does empty the persons field.
    Choose(window, CPropJobCategories::kCollaborationCombo, "Absent");
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "");
    PressOK(window);
  });
  // The sheet's OK is a single undo step that holds all three changes.
  EXPECT_EQ(UndoSteps(), 1);
  const auto stored = StoredJob("Réunion");
  // The stored ids are those of the chosen entries: 3 for the type "Seul", 2 for the collaboration
  // "Absent", and no person.
  EXPECT_EQ(Narrow(stored->GetWorkTypeId().GetBuffer()), "3");
  EXPECT_EQ(Narrow(stored->GetCollaborationTypeId().GetBuffer()), "2");
  EXPECT_EQ(stored->GetPersons().GetCount(), 0);
}

TEST_F(ActivityTypesTest, APersonWithoutARecordIsReportedAndLeftOut) {
  // Person 7 has no stored record.
  StoreDayWithTypes(u"1", u"1", u"1;7");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    // Only the person who was found is listed; the missing one is left out of the field.
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; ");
    // The sheet is cancelled, so the only effect checked is the message box.
    PressCancel(window);
  });
  // Exactly one box is raised, and it names the missing id in quotes.
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, u"Impossible de trouver la personne no '7'.");
}

TEST_F(ActivityTypesTest, ThePickersChoiceLandsInTheActivityAndAPersonDeletedInThePickerStaysOut) {
  StoreDayWithTypes(u"1", u"1", u"1");
  Start();
  // These are set inside the picker steps after their ASSERT and checked after the sheet closes,
  // because a failed ASSERT only returns from the step and would otherwise go unnoticed.
  std::string pickerOfTypes;
  std::string pickerOfPersons;
  EditRow(1, [&](QWidget* window) {
    ClickTab(window, 1);
    // The step is registered before the button click that opens the picker modally, and it runs
    // while that picker is up.
    WhenNestedModal(window, [&pickerOfTypes](QWidget* picker) {
      auto* dialog = dynamic_cast<CDlgModWorkType*>(CWnd::FromWidget(picker));
      ASSERT_NE(dialog, nullptr);
      pickerOfTypes = "activity types";
      ManagedRows rows{*dialog};
      // RowOf finds the row by its text in the given column; selecting "Seul" and pressing OK
      // makes it the sheet's type.
      rows.Select(rows.RowOf("Seul", 0));
      ClickControl(picker, IDOK);
    });
    ClickControl(window, CPropJobCategories::kWorkTypeButton);
    EXPECT_EQ(Shown(window, CPropJobCategories::kWorkTypeCombo), "Seul");

    WhenNestedModal(window, [&pickerOfPersons](QWidget* picker) {
      auto* dialog = dynamic_cast<CDlgModPerson*>(CWnd::FromWidget(picker));
      ASSERT_NE(dialog, nullptr);
      pickerOfPersons = "persons";
      ManagedRows rows{*dialog};
      // Paul is ticked, then Anne is selected so that the delete command removes her.
      rows.List().SetCheck(rows.RowOf("Paul", 1), TRUE);
      rows.Select(rows.RowOf("Anne", 1));
      rows.Command(CDlgModTypeList::kCmdDelete);  // Anne, checked, is deleted
      ClickControl(picker, IDOK);
    });
    ClickControl(window, CPropJobCategories::kPersonsButton);
    // After OK only Paul is in the field; the deleted person does not come back from her earlier
    // tick.
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Paul Durand; ");
    PressOK(window);
  });
  EXPECT_EQ(pickerOfTypes, "activity types");
  EXPECT_EQ(pickerOfPersons, "persons");
  const auto stored = StoredJob("Réunion");
  // The type "Seul" is stored as 3 and Paul as 2, both taken from the pickers' OK.
  EXPECT_EQ(Narrow(stored->GetWorkTypeId().GetBuffer()), "3");
  ASSERT_EQ(stored->GetPersons().GetCount(), 1);
  EXPECT_EQ(Narrow(stored->GetPersons().GetAt(0).GetBuffer()), "2");
  EXPECT_EQ(UndoSteps(), 2) << "the person's delete, then the activity's modify";
}

// One run of the project picker: the project the activity starts with, what is picked, how the
// picker closes, and what the store and the undo history must show afterwards.
struct ProjectPickCase {
  const char* what;
  const char16_t* project;    // the activity's project id
  const char* pick;           // the row chosen in the picker, null to choose none
  bool ok;                    // the picker closed with OK, else Cancel
  const char* storedProject;  // the activity's stored project after the sheet's OK
  // The undo steps expected after the sheet's OK: 1 when the project changed, 0 when it did not.
  int undoSteps;
};

TEST_F(ActivityTypesTest, TheProjectPickerChoiceLandsInTheCopyAndItsCancelLeavesItAsItWas) {
  // For example, "cancelled on a hidden project" starts on project 3, the hidden Caché, picks Beta
  // and cancels, so 3 stays stored and no step is added; "no project picked" clears the selection
  // and presses OK, which stores an empty id with one step.
  const std::vector<ProjectPickCase> cases = {
      {"another project picked", u"1", "Beta", true, "2", 1},
      {"a sub-project picked", u"1", "Alpha.Sous-projet", true, "4", 1},
      {"no project picked", u"1", nullptr, true, "", 1},
      {"another project chosen, then cancelled", u"1", "Beta", false, "1", 0},
      {"cancelled on a hidden project", u"3", "Beta", false, "3", 0},
  };
  for (const ProjectPickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on a new device and stores its projects and its day again, so an earlier
    // case's OK does not carry over.
    NewDevice();
    StoreProject(u"PR1", u"Alpha");
    StoreProject(u"PR2", u"Beta");
    // The third argument is the parent, empty for a top-level project; PR4's parent PR1 gives the
    // long name Alpha.Sous-projet. The false keeps Caché out of the combo unless the activity
    // holds it.
    StoreProject(u"PR3", u"Caché", u"", false);
    StoreProject(u"PR4", u"Sous-projet", u"PR1");
    StoreDayWithTypes(u"1", u"1", u"1");
    // The activity's project is set after the day is stored and before the program starts.
    ChangeStored("Réunion", [&c](CJobLean& job) { job.SetProjectId(CStringLean(c.project)); });
    Start();
    std::string preselected;
    bool opened = false;
    EditRow(1, [&](QWidget* window) {
      ClickTab(window, 1);
      // The visible projects under their long names in word order; a hidden one held by the
      // activity after them.
      Texts projects{"", "Alpha", "Alpha.Sous-projet", "Beta"};
      // Caché is listed only when the activity holds it, and then after the visible entries.
      if (Narrow(c.project) == "3") {
        projects.push_back("Caché");
      }
      EXPECT_EQ(Entries(window, CPropJobCategories::kProjectCombo), projects);
      // Kept so the test can check that a cancelled picker leaves the combo as it was.
      const std::string before = Shown(window, CPropJobCategories::kProjectCombo);
      WhenNestedModal(window, [&](QWidget* picker) {
        auto* dialog = dynamic_cast<CDlgModProj*>(CWnd::FromWidget(picker));
        ASSERT_NE(dialog, nullptr);
        opened = true;
        ManagedRows rows{*dialog, dialog->GetListCtrl()};
        // The dialog is switched to its list view, so its rows hold the long names in one flat
        // list.
        rows.Command(CDlgModTypeTree::kCmdListView);
        // Records the row the picker opened with, or an empty string when no row was selected.
        preselected = rows.Selected() >= 0 ? Narrow(rows.List().GetItemText(rows.Selected(), 0).GetString()) : "";
        if (c.pick != nullptr) {
          rows.Select(rows.RowOf(c.pick, 0));
        } else {
          // Index -1 applies the state change to every row, which leaves none selected.
          rows.List().SetItemState(-1, 0, LVIS_SELECTED);
        }
        ClickControl(picker, c.ok ? IDOK : IDCANCEL);
      });
      ClickControl(window, CPropJobCategories::kProjectButton);
      // After Cancel the combo must show what it showed before the picker opened.
      if (!c.ok) {
        EXPECT_EQ(Shown(window, CPropJobCategories::kProjectCombo), before);
      }
      PressOK(window);
    });
    EXPECT_TRUE(opened);
    // Only the cases that start on project 1 check the preselected row.
    if (Narrow(c.project) == "1") {
      EXPECT_EQ(preselected, "Alpha") << "the activity's project comes up selected";
    }
    EXPECT_EQ(Narrow(StoredJob("Réunion")->GetProjectId().GetBuffer()), c.storedProject);
    EXPECT_EQ(UndoSteps(), c.undoSteps);
  }
}

// Every list of names on the page orders its names as lstrcmpiW compares them, names that compare
// equal in stored order; the projects dialog lists the projects' long names in the same order.
TEST_F(ActivityTypesTest, TheListsOfNamesAndTheProjectsDialogOrderNamesAsLstrcmpiWDoes) {
  StoreDayWithTypes(u"1", u"1", u"1");
  // A second work type and a second collaboration type whose names differ from existing ones only
  // in letter case.
  StoreType<CWorkTypeLean>(u"WT4", u"conseil", false);
  StoreType<CCollaborationTypeLean>(u"CT3", u"équipe", false);
  StoreProject(u"PR1", u"Zèbre");
  StoreProject(u"PR2", u"Alpha");
  StoreProject(u"PR3", u"alpha");
  StoreProject(u"PR4", u"ALPHA", u"PR1");
  StoreProject(u"PR5", u"\u00AD");  // a soft hyphen alone: after the empty entry
  Start();
  // The expected order puts the soft hyphen first. Alpha comes before alpha because lstrcmpiW
  // finds them equal and stored order decides. Zèbre and its sub-project come last, the
  // sub-project named parent.child.
  const Texts longNames{"\u00AD", "Alpha", "alpha", "Zèbre", "Zèbre.ALPHA"};
  Texts listed;
  EditRow(1, [&](QWidget* window) {
    ClickTab(window, 1);
    // Conseil stays before conseil, as they are stored.
    EXPECT_EQ(Entries(window, CPropJobCategories::kWorkTypeCombo), (Texts{"Conseil", "conseil", "Seul"}));
    EXPECT_EQ(Entries(window, CPropJobCategories::kCollaborationCombo), (Texts{"", "Absent", "Équipe", "équipe", "Seul"}));
    Texts projects{""};
    projects.insert(projects.end(), longNames.begin(), longNames.end());
    EXPECT_EQ(Entries(window, CPropJobCategories::kProjectCombo), projects);
    WhenNestedModal(window, [&listed](QWidget* picker) {
      auto* dialog = dynamic_cast<CDlgModProj*>(CWnd::FromWidget(picker));
      ASSERT_NE(dialog, nullptr);
      ManagedRows rows{*dialog, dialog->GetListCtrl()};
      rows.Command(CDlgModTypeTree::kCmdListView);
      // In list view, column 0 holds the projects' long names.
      listed = rows.Column(0);
      // The dialog is cancelled, so listing the projects changes nothing.
      ClickControl(picker, IDCANCEL);
    });
    ClickControl(window, CPropJobCategories::kProjectButton);
    PressOK(window);
  });
  EXPECT_EQ(listed, longNames) << "the projects dialog's list, sorted by the long names";
}

// --- The view's management commands ---

// Runs the step on the window's dialog when it is of the class; false otherwise.
template <class Dialog, class Step>
bool OnDialog(CWnd* window, Step step) {
  // A failed cast means a dialog of another class is up, and the step is not run.
  auto* dialog = dynamic_cast<Dialog*>(window);
  if (dialog != nullptr) {
    step(*dialog);
  }
  return dialog != nullptr;
}

// Each management command opens its dialog from the main window's menu, and what the dialog
// changes is an undo step of the document: a deleted item.
TEST_F(ActivityTypesTest, TheManagementCommandsOpenTheirDialogsFromTheMenuWithTheDocumentAsSink) {
  StoreReferenceData();
  StoreProject(u"PR1", u"Alpha");
  CHourlyRateLean rate(false);
  rate.SetId(CStringLean(u"CE-20-0-0-0"));
  rate.SetName(CStringLean(u"Standard"));
  Device::StoreItem(rate);
  Start();
  // The first action of the menu bar is the menu that holds the management commands.
  QMenuBar* bar = program_->frame->GetMainWindow()->menuBar();
  QAction* menu = bar->actions().front();
  const auto findItem = [menu](UINT id) -> QAction* {
    // This is a std::function so the lambda can call itself for submenus; the search is
    // depth-first and returns the first match.
    std::function<QAction*(QMenu*)> find = [&](QMenu* popup) -> QAction* {
      for (QAction* action : popup->actions()) {
        if (action->menu() != nullptr) {
          if (QAction* inner = find(action->menu())) {
            return inner;
          }
        } else if (!action->isSeparator() && action->data().toUInt() == id) {
          return action;
        }
      }
      return nullptr;
    };
    return find(menu->menu());
  };
  // Selects the row that shows the text in the given column, then sends the list's delete command.
  const auto deleteRow = [](CQelDevDlgBase& dialog, CQelDevListCtrl& list, const char* text, int column) {
    ManagedRows rows{dialog, list};
    rows.Select(rows.RowOf(text, column));
    rows.Command(CDlgModTypeList::kCmdDelete);
  };
  struct Case {
    UINT id;
    const char* text;
    // Returns false when the window is not the expected dialog, so the test can tell that the
    // dialog never opened.
    std::function<bool(CWnd*)> deleteOne;
  };
  const std::vector<Case> cases = {
      {CDayViewDialogCommands::kIdManageWorkTypes, "Gestion des types d'activités...",
       [&](CWnd* w) {
         return OnDialog<CDlgModWorkType>(w, [&](auto& d) { deleteRow(d, d.GetListCtrl(), "Conseil", 0); });
       }},
      {CDayViewDialogCommands::kIdManageProjects, "Gestion des projets...",
       [&](CWnd* w) {
         return OnDialog<CDlgModProj>(w, [&](auto& d) {
           // The projects dialog is put in its list view first, so that Alpha is found as a flat
           // row.
           d.SendMessage(WM_COMMAND, CDlgModTypeTree::kCmdListView, 0);
           deleteRow(d, d.GetListCtrl(), "Alpha", 0);
         });
       }},
      {CDayViewDialogCommands::kIdManagePersons, "Gestion des personnes...",
       [&](CWnd* w) {
         return OnDialog<CDlgModPerson>(w, [&](auto& d) { deleteRow(d, d.GetListCtrl(), "Anne", 1); });
       }},
      {CDayViewDialogCommands::kIdManageHourlyRates, "Gestion des taux horaires...",
       [&](CWnd* w) {
         return OnDialog<CDlgModHourlyRate>(w, [](auto& d) {
           // The rates dialog shows a tree, so the rate is found by its id and selected before the
           // delete.
           d.GetTreeCtrl().SelectItem(d.FindRateItem(CStringLean(u"CE-20-0-0-0")));
           d.SendMessage(WM_COMMAND, CDlgModHourlyRate::kCmdDelete, 0);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The popup opens as the user taps the menu bar, and its update handlers run.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
    // Waits until the popup is up, so that the items' state is current.
    ASSERT_TRUE(qel::test::RunLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QAction* item = findItem(c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Utf8(item->text()), c.text);
    EXPECT_TRUE(item->isEnabled());
    // The popup is closed before the item is triggered, so the dialog opens with no popup active.
    QApplication::activePopupWidget()->close();
    const int stepsBefore = UndoSteps();
    bool deleted = false;
    // Registered with no parent and before the trigger, because the dialog opens modally from the
    // main window.
    WhenNestedModal(nullptr, [&](QWidget* window) {
      deleted = c.deleteOne(CWnd::FromWidget(window));
      // The dialog is ended with Cancel; the check below shows that the delete had already reached
      // the document.
      dynamic_cast<CDialog*>(CWnd::FromWidget(window))->EndDialog(IDCANCEL);
    });
    item->trigger();
    // Stays false when no dialog opened or when the dialog was of another class.
    EXPECT_TRUE(deleted) << "the dialog was not opened";
    EXPECT_EQ(UndoSteps(), stepsBefore + 1) << "the dialog's delete went to the document";
  }
}

// --- Screenshots ---

TEST_F(ActivityTypesTest, ScreenshotsOfTheThreePages) {
  StoreProject(u"CE-10-0-0-0", u"Client");
  StoreProject(u"CE-10-0-0-1", u"Budget", u"CE-10-0-0-0");
  StoreDayWithTypes(u"1", u"1", u"1;2");
  ChangeStored("Réunion", [](CJobLean& job) {
    job.SetProjectId(CStringLean(u"CE-10-0-0-1"));
    job.SetComment(u"Préparer le budget\nRelire le contrat\nEnvoyer le compte rendu");
  });
  Start();
  const QString folder = qel::test::ScreenshotFolder();
  std::vector<bool> saved;
  EditRow(1, [&](QWidget* window) {
    // A fixed size, so that every page is shot at the same size.
    window->resize(320, 360);
    const char* names[] = {"activity-sheet-times.png", "activity-sheet-types.png", "activity-sheet-comment.png"};
    for (int page = 0; page < 3; ++page) {
      ClickTab(window, page);
      // Lets the newly selected page paint before it is grabbed.
      QApplication::processEvents();
      saved.push_back(window->grab().save(folder + QStringLiteral("/") + QString::fromLatin1(names[page])));
    }
    // The sub-project shows under its long name, with the parent first.
    EXPECT_EQ(Shown(window, CPropJobCategories::kProjectCombo), "Client.Budget");
    PressCancel(window);
  });
  // Every page's file was written.
  EXPECT_EQ(saved, (std::vector<bool>{true, true, true}));
}

}  // namespace
