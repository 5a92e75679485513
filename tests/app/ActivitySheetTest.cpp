// The activity sheet as the user reaches it from the day view of the running program, against a
// real store: a double tap or "Propriétés..." opens it on the row, OK turns a change into one
// modify (whose neighbours follow by the hour-adjustment mode) and anything else into nothing,
// the types page lists and picks reference items, the comment page keeps its lines, the sheet
// remembers its page; and the day view's column chooser and management commands.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramTestKit.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/DayRowTexts.h"
#include "app/DayViewDialogCommands.h"
#include "app/QelDevSettings.h"
#include "framework/ListCtrl.h"
#include "app/controls/ListColumnArray.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "app/dialogs/PropJobCategories.h"
#include "app/dialogs/PropJobComment.h"
#include "app/dialogs/PropJobTimes.h"
#include "app/dialogs/PropSheetJob.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModProj.h"
#include "app/referencedata/DlgModWorkType.h"
#include "framework/UpDownControl.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"

namespace {

using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Narrow;
using program_test::Device;
using program_test::Program;
using qel::test::ClickControl;
using qel::test::ClickTab;
using qel::test::FindControl;
using qel::test::MakeSystemTime;
using qel::test::ManagedRows;
using qel::test::PressCancel;
using qel::test::PressOK;
using qel::test::TypeInto;
using qel::test::WhenNestedModal;
using Texts = std::vector<std::string>;

constexpr FILETIME kRunning{};
constexpr UINT kIdUndo = CQelDevDoc::kIdUndo;
constexpr int kChooserList = 1035;

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string TextOf(QWidget* window, int id) {
  if (auto* edit = FindControl<QLineEdit>(window, id)) {
    return Utf8(edit->text());
  }
  if (auto* edit = FindControl<QPlainTextEdit>(window, id)) {
    return Utf8(edit->toPlainText());
  }
  return "<none>";
}

Texts Entries(QWidget* window, int comboId) {
  Texts entries;
  const auto* combo = FindControl<QComboBox>(window, comboId);
  for (int index = 0; combo != nullptr && index < combo->count(); ++index) {
    entries.push_back(Utf8(combo->itemText(index)));
  }
  return entries;
}

// What the list shows: the chosen entry, or the text shown without one in angle brackets.
std::string Shown(QWidget* window, int comboId) {
  const auto* combo = FindControl<QComboBox>(window, comboId);
  if (combo == nullptr) {
    return "<none>";
  }
  return combo->currentIndex() >= 0 ? Utf8(combo->currentText()) : "[" + Utf8(combo->placeholderText()) + "]";
}

// Chooses the entry with the keyboard, as the user steps through a closed list.
void Choose(QWidget* window, int comboId, const std::string& text) {
  auto* combo = FindControl<QComboBox>(window, comboId);
  ASSERT_NE(combo, nullptr);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int step = 0; step < combo->count() && Utf8(combo->currentText()) != text; ++step) {
    QTest::keyClick(combo, Qt::Key_Down);
  }
  ASSERT_EQ(Utf8(combo->currentText()), text);
}

// Presses the up or down arrow of a time field's spin button with the caret at that place, and
// answers the field's text then.
std::string PressSpin(QWidget* window, int editId, int spinId, int caret, bool up) {
  auto* edit = FindControl<QLineEdit>(window, editId);
  auto* spin = FindControl<qel::UpDownControl>(window, spinId);
  if (edit == nullptr || spin == nullptr) {
    ADD_FAILURE() << "no time field " << editId;
    return "<none>";
  }
  edit->setFocus();
  edit->setCursorPosition(caret);
  QTest::mouseClick(up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
  return Utf8(edit->text());
}

CPropertySheet* SheetOf(QWidget* window) { return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window)); }

std::string ActiveTab(QWidget* window) {
  const QTabWidget* tabs = window->findChild<QTabWidget*>();
  return tabs != nullptr ? Utf8(tabs->tabText(tabs->currentIndex())) : "<none>";
}

class ActivitySheetTest : public ::testing::Test {
 protected:
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  static FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

  void SetUp() override { NewDevice(); }
  void TearDown() override {
    program_.reset();
    device_.reset();
  }

  // A fresh device, for the cases of a table.
  void NewDevice() {
    TearDown();
    device_ = std::make_unique<Device>();
  }

  // Mail 08:00-09:00, Réunion 09:00-09:30, Code 09:30-09:50.
  void StoreUsualDay() {
    Store().Add(u"Mail", Today(), At(8), At(9));
    Store().Add(u"Réunion", Today(), At(9), At(9, 30));
    Store().Add(u"Code", Today(), At(9, 30), At(9, 50));
  }

  // Changes the stored activity with that title.
  void ChangeStored(const char* title, const std::function<void(CJobLean&)>& change) {
    for (const auto& job : Store().ReadDay(Today())) {
      if (Narrow(job->GetTitle().GetBuffer()) == title) {
        ASSERT_TRUE(Store().Change(Today(), Narrow(job->GetId().GetBuffer()), change));
        return;
      }
    }
    FAIL() << "no stored " << title;
  }

  std::unique_ptr<CJobLean> StoredJob(const char* title) {
    for (auto& job : Store().ReadDay(Today())) {
      if (Narrow(job->GetTitle().GetBuffer()) == title) {
        return std::move(job);
      }
    }
    return nullptr;
  }

  // "HH:MM-HH:MM title" of each stored activity of today.
  Texts StoredRows() {
    Texts rows;
    for (const auto& job : Store().ReadDay(Today())) {
      const std::string end = qel::test::LocalClock(job->GetEnd());
      rows.push_back(qel::test::LocalClock(job->GetStart()).substr(6, 5) + "-" +
                     (end == "running" ? std::string() : end.substr(6, 5)) + " " + Narrow(job->GetTitle().GetBuffer()));
    }
    return rows;
  }

  void Start() {
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->started);
  }

  // Taps the row and runs "Propriétés..." while action handles the sheet; the sheet has closed
  // when this returns.
  void EditRow(int row, std::function<void(QWidget* sheet)> action) {
    program_->TapRow(row);
    bool shown = false;
    WhenNestedModal(nullptr, [&shown, action = std::move(action)](QWidget* window) {
      shown = true;
      action(window);
    });
    program_->Command(CQelDevView::kIdProperties);
    EXPECT_TRUE(shown) << "the sheet was not opened";
  }

  int UndoSteps() const { return program_->doc->GetHistory().GetUndoCount(); }
  document_test::Store& Store() { return *device_->store; }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};  // 10:00 in Paris
  qel::MessageBoxSeam boxes_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Program> program_;
};

// --- Opening ---

TEST_F(ActivitySheetTest, ADoubleTapOpensTheSheetOnTheRowWithItsThreePages) {
  StoreUsualDay();
  Start();
  std::string caption;
  Texts tabs;
  std::string start;
  std::string end;
  WhenNestedModal(nullptr, [&](QWidget* window) {
    caption = Utf8(window->windowTitle());
    const QTabWidget* tabWidget = window->findChild<QTabWidget*>();
    for (int index = 0; tabWidget != nullptr && index < tabWidget->count(); ++index) {
      tabs.push_back(Utf8(tabWidget->tabText(index)));
    }
    start = TextOf(window, CPropJobTimes::kStartEdit);
    end = TextOf(window, CPropJobTimes::kEndEdit);
    PressCancel(window);
  });
  program_->DoubleTapRow(1);
  EXPECT_EQ(caption, "Modifier une activité");
  EXPECT_EQ(tabs, (Texts{"Heures", "Types", "Commentaire"}));
  EXPECT_EQ(start, "09:00");
  EXPECT_EQ(end, "09:30");
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivitySheetTest, TheSpinButtonsStepTheFieldUnderTheCaret) {
  StoreUsualDay();
  Start();
  Texts steps;
  EditRow(1, [&steps](QWidget* window) {
    constexpr int kStart = CPropJobTimes::kStartEdit;
    constexpr int kSpin = CPropJobTimes::kStartSpin;
    steps.push_back(PressSpin(window, kStart, kSpin, 4, false));  // in the minutes
    steps.push_back(PressSpin(window, kStart, kSpin, 0, true));   // in the hour
    TypeInto(window, kStart, QStringLiteral("915"));
    steps.push_back(PressSpin(window, kStart, kSpin, 3, true));  // tidies only
    PressCancel(window);
  });
  EXPECT_EQ(steps, (Texts{"09:59", "10:59", "09:15"}));
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivitySheetTest, AnEndBeyondAnyDateFromAnotherProgramShowsNothingAndStaysUntilATimeIsTyped) {
  constexpr FILETIME kBeyondAnyDate{0, 0xFFFFFFFF};  // 0xFFFFFFFF00000000
  Store().Add(u"Mail", Today(), At(8), At(9));
  Store().Add(u"Appel", Today(), At(9), kBeyondAnyDate);
  // A refused time would close the sheet with the times as they were.
  boxes_.SetResponder([](const qel::MessageBoxSeam::Call&) { return IDCANCEL; });
  Start();
  EXPECT_EQ(Narrow(program_->List().GetItemText(1, 0).GetString()), "09:00");
  EXPECT_EQ(Narrow(program_->List().GetItemText(1, 1).GetString()), "") << "the end";
  Texts shown;
  EditRow(1, [&shown](QWidget* window) {
    shown.push_back(TextOf(window, CPropJobTimes::kEndEdit));
    for (const bool up : {true, false}) {
      shown.push_back(PressSpin(window, CPropJobTimes::kEndEdit, CPropJobTimes::kEndSpin, 0, up));
    }
    PressOK(window);
  });
  EXPECT_EQ(shown, (Texts{"", "", ""}));
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_EQ(qel::FileTimeToTicks(StoredJob("Appel")->GetEnd()), qel::FileTimeToTicks(kBeyondAnyDate));
  EXPECT_TRUE(boxes_.Calls().empty());

  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("0930"));
    PressOK(window);
  });
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:30 Appel"}));
}

TEST_F(ActivitySheetTest, WithoutADocumentTheDialogCommandsDoNothing) {
  CQelDevSettings settings;
  CQelDevView view(&settings);
  CDayViewDialogCommands commands(view);
  commands.OnProperties();
  commands.OnManageWorkTypes();
  commands.OnManageProjects();
  commands.OnManagePersons();
  commands.OnManageHourlyRates();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- OK ---

TEST_F(ActivitySheetTest, AChangedStartIsOneModifyWhoseNeighbourFollowsUnlessTheModeIsInactive) {
  struct Case {
    int mode;
    Texts after;
  };
  const std::vector<Case> cases = {
      {0, {"08:00-08:45 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
      {1, {"08:00-08:45 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
      {2, {"08:00-09:00 Mail", "08:45-09:30 Réunion", "09:30-09:50 Code"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    NewDevice();
    StoreUsualDay();
    CQelDevSettings().SetAdjustMode(c.mode);
    Start();
    const Texts before = StoredRows();
    EditRow(1, [](QWidget* window) {
      TypeInto(window, CPropJobTimes::kStartEdit, QStringLiteral("0845"));
      PressOK(window);
    });
    EXPECT_EQ(StoredRows(), c.after);
    EXPECT_EQ(UndoSteps(), 1);
    program_->Command(kIdUndo);
    EXPECT_EQ(StoredRows(), before);
  }
}

TEST_F(ActivitySheetTest, OkWithoutAChangeAddsNoUndoStepInEveryTimeFormatAndWithAnyLineBreaks) {
  for (const DWORD format : {DWORD{74}, DWORD{0x10}, DWORD{0x20 | 0x40}, DWORD{1}}) {
    SCOPED_TRACE(format);
    NewDevice();
    Store().Add(u"Matin", Today(), At(8), At(13));
    Store().Add(u"Après-midi", Today(), At(13), At(17, 45));
    ChangeStored("Après-midi", [](CJobLean& job) { job.SetComment(u"un\r\ndeux\rtrois\u2028quatre\n"); });
    const FILETIME stamp = StoredJob("Après-midi")->GetLastModified();
    CQelDevSettings().SetTimeFormat(format);
    Start();
    EditRow(1, [](QWidget* window) {
      ClickTab(window, 1);
      ClickTab(window, 2);
      ClickTab(window, 0);
      // "Nouveau jour" ticked and unticked again: the end is as it was.
      ClickControl(window, CPropJobTimes::kNewDayCheck);
      ClickControl(window, CPropJobTimes::kNewDayCheck);
      PressOK(window);
    });
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(StoredRows(), (Texts{"08:00-13:00 Matin", "13:00-17:45 Après-midi"}));
    const auto stored = StoredJob("Après-midi");
    EXPECT_EQ(qel::FileTimeToTicks(stored->GetLastModified()), qel::FileTimeToTicks(stamp));
    EXPECT_EQ(Narrow(stored->GetComment().GetBuffer()), "un\r\ndeux\rtrois\u2028quatre\n");
  }
}

TEST_F(ActivitySheetTest, ARefusedTimeAnsweredWithCancelKeepsTheTimesAndTheOtherPagesStillCount) {
  StoreUsualDay();
  Start();
  // Only the start changed, and refused: nothing at all.
  boxes_.Answer(IDCANCEL);
  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kStartEdit, QStringLiteral("07:00"));
    PressOK(window);
  });
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].caption, u"Quellorax - Avertissement");
  EXPECT_EQ(boxes_.Calls()[0].text,
            u"L'heure de début est invalide. Cliquez sur Réessayer pour corriger l'heure de début.");
  EXPECT_EQ(boxes_.Calls()[0].type, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(UndoSteps(), 0);

  // A refused end with a new title: one modify of the title alone.
  boxes_.Answer(IDCANCEL);
  EditRow(1, [](QWidget* window) {
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("08:30"));
    ClickTab(window, 2);
    TypeInto(window, CPropJobComment::kTitleEdit, QStringLiteral("Point"));
    PressOK(window);
  });
  EXPECT_EQ(boxes_.Calls().back().text, u"L'heure de fin est invalide. Cliquez sur Réessayer pour corriger l'heure de fin.");
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:30 Point", "09:30-09:50 Code"}));

  // Retry keeps the sheet open on the times page; a valid end then goes through.
  boxes_.Answer(IDRETRY);
  bool stayedOpen = false;
  EditRow(1, [&stayedOpen](QWidget* window) {
    ClickTab(window, 2);
    ClickTab(window, 0);
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("08:30"));
    PressOK(window);
    stayedOpen = window->isVisible();
    TypeInto(window, CPropJobTimes::kEndEdit, QStringLiteral("09:20"));
    PressOK(window);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(UndoSteps(), 2);
  EXPECT_EQ(StoredRows(), (Texts{"08:00-09:00 Mail", "09:00-09:20 Point", "09:20-09:50 Code"}));
}

// --- Types ---

class ActivityTypesTest : public ActivitySheetTest {
 protected:
  void StoreReferenceData() {
    StoreType<CWorkTypeLean>(u"WT1", u"Conseil", false);
    StoreType<CWorkTypeLean>(u"WT2", u"Caché", false, false);
    StoreType<CWorkTypeLean>(u"WT3", u"Seul", true);
    StoreType<CWorkTypeLean>(u"WT58", u"Interne", false);
    StoreType<CCollaborationTypeLean>(u"CT0", u"Seul", false);
    StoreType<CCollaborationTypeLean>(u"CT1", u"Équipe", false);
    StoreType<CCollaborationTypeLean>(u"CT2", u"Absent", true);
    Device::StorePerson(u"PE1", u"Anne", u"Martin");
    Device::StorePerson(u"PE2", u"Paul", u"Durand");
  }
  // An activity or collaboration type.
  template <class Type>
  static void StoreType(const char16_t* id, const char16_t* name, bool solo, bool visible = true) {
    Type type(false);
    type.SetId(CStringLean(id));
    type.SetName(CStringLean(name));
    type.SetVisible(visible);
    type.SetFlag(Type::kFlagSolo, solo);
    Device::StoreItem(type);
  }
  static void StoreProject(const char16_t* id, const char16_t* name, const char16_t* parent = u"",
                           bool visible = true) {
    CProjectLean project(false);
    project.SetId(CStringLean(id));
    project.SetName(CStringLean(name));
    project.SetParentId(CStringLean(parent));
    project.SetVisible(visible);
    Device::StoreItem(project);
  }
  // Réunion with the given types and persons, between Mail and Code.
  void StoreDayWithTypes(LPCWSTR workType, LPCWSTR collaboration, LPCWSTR persons) {
    StoreReferenceData();
    StoreUsualDay();
    ChangeStored("Réunion", [&](CJobLean& job) {
      job.SetWorkTypeId(CStringLean(workType));
      job.SetCollaborationTypeId(CStringLean(collaboration));
      job.SetPersonsText(persons);
    });
  }
};

TEST_F(ActivityTypesTest, ListsTheVisibleTypesAndSaysWhenTheActivitysTypeIsUnknown) {
  StoreDayWithTypes(u"99", u"1", u"1");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    EXPECT_EQ(Entries(window, CPropJobCategories::kWorkTypeCombo), (Texts{"Conseil", "Seul"}));
    EXPECT_EQ(Shown(window, CPropJobCategories::kWorkTypeCombo), "[<inconnu>]");
    EXPECT_EQ(Entries(window, CPropJobCategories::kCollaborationCombo), (Texts{"", "Absent", "Équipe", "Seul"}));
    EXPECT_EQ(Shown(window, CPropJobCategories::kCollaborationCombo), "Équipe");
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; ");
    PressOK(window);
  });
  EXPECT_EQ(UndoSteps(), 0) << "an unknown type is kept";

  // A hidden type is shown after the others and kept.
  ChangeStored("Réunion", [](CJobLean& job) { job.SetWorkTypeId(CStringLean(u"2")); });
  program_.reset();
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    EXPECT_EQ(Entries(window, CPropJobCategories::kWorkTypeCombo), (Texts{"Conseil", "Seul", "Caché"}));
    EXPECT_EQ(Shown(window, CPropJobCategories::kWorkTypeCombo), "Caché");
    PressOK(window);
  });
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ActivityTypesTest, ASoloTypeChoosesCT0AndASoloCollaborationEmptiesThePersons) {
  StoreDayWithTypes(u"1", u"1", u"1;2");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; Paul Durand; ");
    Choose(window, CPropJobCategories::kWorkTypeCombo, "Seul");
    EXPECT_EQ(Shown(window, CPropJobCategories::kCollaborationCombo), "Seul");
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; Paul Durand; ")
        << "choosing CT0 for a solo type is not a choice of the collaboration";
    Choose(window, CPropJobCategories::kCollaborationCombo, "Absent");
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "");
    PressOK(window);
  });
  EXPECT_EQ(UndoSteps(), 1);
  const auto stored = StoredJob("Réunion");
  EXPECT_EQ(Narrow(stored->GetWorkTypeId().GetBuffer()), "3");
  EXPECT_EQ(Narrow(stored->GetCollaborationTypeId().GetBuffer()), "2");
  EXPECT_EQ(stored->GetPersons().GetCount(), 0);
}

TEST_F(ActivityTypesTest, APersonWithoutARecordIsReportedAndLeftOut) {
  StoreDayWithTypes(u"1", u"1", u"1;7");
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 1);
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Anne Martin; ");
    PressCancel(window);
  });
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, u"Impossible de trouver la personne no '7'.");
}

TEST_F(ActivityTypesTest, ThePickersChoiceLandsInTheActivityAndAPersonDeletedInThePickerStaysOut) {
  StoreDayWithTypes(u"1", u"1", u"1");
  Start();
  std::string pickerOfTypes;
  std::string pickerOfPersons;
  EditRow(1, [&](QWidget* window) {
    ClickTab(window, 1);
    WhenNestedModal(window, [&pickerOfTypes](QWidget* picker) {
      auto* dialog = dynamic_cast<CDlgModWorkType*>(CWnd::FromWidget(picker));
      ASSERT_NE(dialog, nullptr);
      pickerOfTypes = "activity types";
      ManagedRows rows{*dialog};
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
      rows.List().SetCheck(rows.RowOf("Paul", 1), TRUE);
      rows.Select(rows.RowOf("Anne", 1));
      rows.Command(CDlgModTypeList::kCmdDelete);  // Anne, checked, is deleted
      ClickControl(picker, IDOK);
    });
    ClickControl(window, CPropJobCategories::kPersonsButton);
    EXPECT_EQ(TextOf(window, CPropJobCategories::kPersonsEdit), "Paul Durand; ");
    PressOK(window);
  });
  EXPECT_EQ(pickerOfTypes, "activity types");
  EXPECT_EQ(pickerOfPersons, "persons");
  const auto stored = StoredJob("Réunion");
  EXPECT_EQ(Narrow(stored->GetWorkTypeId().GetBuffer()), "3");
  ASSERT_EQ(stored->GetPersons().GetCount(), 1);
  EXPECT_EQ(Narrow(stored->GetPersons().GetAt(0).GetBuffer()), "2");
  EXPECT_EQ(UndoSteps(), 2) << "the person's delete, then the activity's modify";
}

struct ProjectPickCase {
  const char* what;
  const char16_t* project;    // the activity's project id
  const char* pick;           // the row chosen in the picker, null to choose none
  bool ok;                    // the picker closed with OK, else Cancel
  const char* storedProject;  // the activity's stored project after the sheet's OK
  int undoSteps;
};

TEST_F(ActivityTypesTest, TheProjectPickerChoiceLandsInTheCopyAndItsCancelLeavesItAsItWas) {
  const std::vector<ProjectPickCase> cases = {
      {"another project picked", u"1", "Beta", true, "2", 1},
      {"a sub-project picked", u"1", "Alpha.Sous-projet", true, "4", 1},
      {"no project picked", u"1", nullptr, true, "", 1},
      {"another project chosen, then cancelled", u"1", "Beta", false, "1", 0},
      {"cancelled on a hidden project", u"3", "Beta", false, "3", 0},
  };
  for (const ProjectPickCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewDevice();
    StoreProject(u"PR1", u"Alpha");
    StoreProject(u"PR2", u"Beta");
    StoreProject(u"PR3", u"Caché", u"", false);
    StoreProject(u"PR4", u"Sous-projet", u"PR1");
    StoreDayWithTypes(u"1", u"1", u"1");
    ChangeStored("Réunion", [&c](CJobLean& job) { job.SetProjectId(CStringLean(c.project)); });
    Start();
    std::string preselected;
    bool opened = false;
    EditRow(1, [&](QWidget* window) {
      ClickTab(window, 1);
      // The visible projects under their long names in word order; a hidden one held by the
      // activity after them.
      Texts projects{"", "Alpha", "Alpha.Sous-projet", "Beta"};
      if (Narrow(c.project) == "3") {
        projects.push_back("Caché");
      }
      EXPECT_EQ(Entries(window, CPropJobCategories::kProjectCombo), projects);
      const std::string before = Shown(window, CPropJobCategories::kProjectCombo);
      WhenNestedModal(window, [&](QWidget* picker) {
        auto* dialog = dynamic_cast<CDlgModProj*>(CWnd::FromWidget(picker));
        ASSERT_NE(dialog, nullptr);
        opened = true;
        ManagedRows rows{*dialog, dialog->GetListCtrl()};
        rows.Command(CDlgModTypeTree::kCmdListView);
        preselected = rows.Selected() >= 0 ? Narrow(rows.List().GetItemText(rows.Selected(), 0).GetString()) : "";
        if (c.pick != nullptr) {
          rows.Select(rows.RowOf(c.pick, 0));
        } else {
          rows.List().SetItemState(-1, 0, LVIS_SELECTED);
        }
        ClickControl(picker, c.ok ? IDOK : IDCANCEL);
      });
      ClickControl(window, CPropJobCategories::kProjectButton);
      if (!c.ok) {
        EXPECT_EQ(Shown(window, CPropJobCategories::kProjectCombo), before);
      }
      PressOK(window);
    });
    EXPECT_TRUE(opened);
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
  StoreType<CWorkTypeLean>(u"WT4", u"conseil", false);
  StoreType<CCollaborationTypeLean>(u"CT3", u"équipe", false);
  StoreProject(u"PR1", u"Zèbre");
  StoreProject(u"PR2", u"Alpha");
  StoreProject(u"PR3", u"alpha");
  StoreProject(u"PR4", u"ALPHA", u"PR1");
  StoreProject(u"PR5", u"\u00AD");  // a soft hyphen alone: after the empty entry
  Start();
  const Texts longNames{"\u00AD", "Alpha", "alpha", "Zèbre", "Zèbre.ALPHA"};
  Texts listed;
  EditRow(1, [&](QWidget* window) {
    ClickTab(window, 1);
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
      listed = rows.Column(0);
      ClickControl(picker, IDCANCEL);
    });
    ClickControl(window, CPropJobCategories::kProjectButton);
    PressOK(window);
  });
  EXPECT_EQ(listed, longNames) << "the projects dialog's list, sorted by the long names";
}

// --- Comment and remembered page ---

TEST_F(ActivitySheetTest, ACommentTypedOverThreeLinesIsStoredWithLineFeedsAndShownAgain) {
  StoreUsualDay();
  Start();
  EditRow(1, [](QWidget* window) {
    ClickTab(window, 2);
    auto* comment = FindControl<QPlainTextEdit>(window, CPropJobComment::kCommentEdit);
    ASSERT_NE(comment, nullptr);
    comment->setFocus();
    QTest::keyClicks(comment, QStringLiteral("un"));
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClicks(comment, QStringLiteral("deux"));
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClicks(comment, QStringLiteral("trois"));
    PressOK(window);
  });
  EXPECT_EQ(Narrow(StoredJob("Réunion")->GetComment().GetBuffer()), "un\ndeux\ntrois");
  int lines = 0;
  EditRow(1, [&lines](QWidget* window) {
    EXPECT_EQ(ActiveTab(window), "Commentaire") << "the last page shown";
    lines = FindControl<QPlainTextEdit>(window, CPropJobComment::kCommentEdit)->blockCount();
    PressOK(window);
  });
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ActivitySheetTest, ATextLongerThanARecordTakesIsRefusedWithItsLimitAndTheSheetStaysOpen) {
  StoreUsualDay();
  Start();
  const int limit = CJobDatabase::kMaxTextLength;
  // Pasted at once, as a long text arrives.
  const auto paste = [](QWidget* window, int id, const QString& text) {
    if (auto* line = FindControl<QLineEdit>(window, id)) {
      line->selectAll();
      line->insert(text);
    } else if (auto* lines = FindControl<QPlainTextEdit>(window, id)) {
      lines->selectAll();
      lines->insertPlainText(text);
    }
  };
  struct Case {
    const char* what;
    int editId;
    std::u16string message;
  };
  const Case cases[] = {
      {"title", CPropJobComment::kTitleEdit, u"Le titre ne peut pas dépasser 32000 caractères ; celui-ci en compte 32001."},
      {"comment", CPropJobComment::kCommentEdit,
       u"Le commentaire ne peut pas dépasser 32000 caractères ; celui-ci en compte 32001."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t boxesBefore = boxes_.Calls().size();
    bool stayedOpen = false;
    std::size_t kept = 0;
    EditRow(1, [&](QWidget* window) {
      ClickTab(window, 2);
      paste(window, c.editId, QString(limit + 1, QLatin1Char('x')));
      PressOK(window);
      stayedOpen = window->isVisible();
      kept = TextOf(window, c.editId).size();
      paste(window, c.editId, QString(limit, QLatin1Char('y')));
      PressOK(window);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, static_cast<std::size_t>(limit + 1)) << "the text stays as typed";
    ASSERT_EQ(boxes_.Calls().size(), boxesBefore + 1);
    EXPECT_EQ(boxes_.Calls().back().text.substr(0, c.message.size()), c.message);
  }
  // Both at their longest fit one record.
  const auto stored = Store().ReadDay(Today());
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1]->GetTitle().GetLength(), limit);
  EXPECT_EQ(stored[1]->GetComment().GetLength(), limit);
  EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(ActivitySheetTest, TheRememberedPageCountsThePagesPresent) {
  StoreUsualDay();
  Start();
  EditRow(0, [](QWidget* window) {
    ClickTab(window, 1);
    PressCancel(window);
  });
  CRegistryKey key(HKEY_LOCAL_MACHINE, CPropSheetJob::kKeyPath, false, true);
  EXPECT_EQ(key.ReadDword(u"DefaultTabIndex", 0), 1u);
  EditRow(0, [](QWidget* window) {
    EXPECT_EQ(ActiveTab(window), "Types");
    PressCancel(window);
  });

  // The favourites' sheet has no times page: the same index is its comment page.
  CJob favourite(true);
  CPropSheetJob sheet(program_->doc, TRUE, &favourite, nullptr, -1, program_->settings, 65126, nullptr, 0);
  std::string tab;
  int pages = 0;
  qel::test::RunSheet(sheet, [&](QWidget* window) {
    tab = ActiveTab(window);
    pages = SheetOf(window)->GetPageCount();
    PressOK(window);
  });
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(tab, "Commentaire");
  EXPECT_FALSE(favourite.IsModified());
}

// --- The view's other dialog commands ---

TEST_F(ActivitySheetTest, TheColumnChoosersOkRebuildsTheColumnsAndItsCancelChangesNothing) {
  StoreUsualDay();
  Start();
  const auto chooseDuration = [this](bool ok) {
    WhenNestedModal(nullptr, [ok](QWidget* window) {
      ASSERT_NE(dynamic_cast<CDlgChooseColumns*>(CWnd::FromWidget(window)), nullptr);
      auto* rows = dynamic_cast<CListCtrl*>(CWnd::FromWidget(FindControl<qel::ListView>(window, kChooserList)));
      ASSERT_NE(rows, nullptr);
      for (int row = 0; row < rows->GetItemCount(); ++row) {
        if (Narrow(rows->GetItemText(row, 0).GetString()) == "Durée") {
          rows->SetCheck(row, TRUE);
        }
      }
      ClickControl(window, ok ? IDOK : IDCANCEL);
    });
    program_->Command(CDayViewDialogCommands::kIdChooseColumns);
  };
  chooseDuration(false);
  EXPECT_LT(program_->view->GetColumns().GetShownIndex(CDayRowTexts::kColDuration), 0);
  EXPECT_FALSE(CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true).IsOpen());

  chooseDuration(true);
  const int shown = program_->view->GetColumns().GetShownIndex(CDayRowTexts::kColDuration);
  ASSERT_GE(shown, 0);
  EXPECT_EQ(Narrow(program_->List().GetItemText(0, shown).GetString()), "1:00");
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  EXPECT_EQ(Narrow(key.ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col02;Col10");
}

// Runs the step on the window's dialog when it is of the class; false otherwise.
template <class Dialog, class Step>
bool OnDialog(CWnd* window, Step step) {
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
  QMenuBar* bar = program_->frame->GetMainWindow()->menuBar();
  QAction* menu = bar->actions().front();
  const auto findItem = [menu](UINT id) -> QAction* {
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
  const auto deleteRow = [](CQelDevDlgBase& dialog, CQelDevListCtrl& list, const char* text, int column) {
    ManagedRows rows{dialog, list};
    rows.Select(rows.RowOf(text, column));
    rows.Command(CDlgModTypeList::kCmdDelete);
  };
  struct Case {
    UINT id;
    const char* text;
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
           d.GetTreeCtrl().SelectItem(d.FindRateItem(CStringLean(u"CE-20-0-0-0")));
           d.SendMessage(WM_COMMAND, CDlgModHourlyRate::kCmdDelete, 0);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The popup opens as the user taps the menu bar, and its update handlers run.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
    ASSERT_TRUE(qel::test::RunLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QAction* item = findItem(c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Utf8(item->text()), c.text);
    EXPECT_TRUE(item->isEnabled());
    QApplication::activePopupWidget()->close();
    const int stepsBefore = UndoSteps();
    bool deleted = false;
    WhenNestedModal(nullptr, [&](QWidget* window) {
      deleted = c.deleteOne(CWnd::FromWidget(window));
      dynamic_cast<CDialog*>(CWnd::FromWidget(window))->EndDialog(IDCANCEL);
    });
    item->trigger();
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
    window->resize(320, 360);
    const char* names[] = {"activity-sheet-times.png", "activity-sheet-types.png", "activity-sheet-comment.png"};
    for (int page = 0; page < 3; ++page) {
      ClickTab(window, page);
      QApplication::processEvents();
      saved.push_back(window->grab().save(folder + QStringLiteral("/") + QString::fromLatin1(names[page])));
    }
    EXPECT_EQ(Shown(window, CPropJobCategories::kProjectCombo), "Client.Budget");
    PressCancel(window);
  });
  EXPECT_EQ(saved, (std::vector<bool>{true, true, true}));
}

}  // namespace
