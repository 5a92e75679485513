#pragma once
// The activity sheet's test fixtures: the running program on a test device with a real store,
// the sheet opened on a row of the day view, the fields of its pages read and set as the user
// does; and the reference data (types, persons, projects) its types page lists.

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

namespace activity_sheet_test {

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

inline constexpr FILETIME kRunning{};
inline constexpr UINT kIdUndo = CQelDevDoc::kIdUndo;
inline constexpr int kChooserList = 1035;

inline std::string Utf8(const QString& text) { return text.toStdString(); }

inline std::string TextOf(QWidget* window, int id) {
  if (auto* edit = FindControl<QLineEdit>(window, id)) {
    return Utf8(edit->text());
  }
  if (auto* edit = FindControl<QPlainTextEdit>(window, id)) {
    return Utf8(edit->toPlainText());
  }
  return "<none>";
}

inline Texts Entries(QWidget* window, int comboId) {
  Texts entries;
  const auto* combo = FindControl<QComboBox>(window, comboId);
  for (int index = 0; combo != nullptr && index < combo->count(); ++index) {
    entries.push_back(Utf8(combo->itemText(index)));
  }
  return entries;
}

// What the list shows: the chosen entry, or the text shown without one in angle brackets.
inline std::string Shown(QWidget* window, int comboId) {
  const auto* combo = FindControl<QComboBox>(window, comboId);
  if (combo == nullptr) {
    return "<none>";
  }
  return combo->currentIndex() >= 0 ? Utf8(combo->currentText()) : "[" + Utf8(combo->placeholderText()) + "]";
}

// Chooses the entry with the keyboard, as the user steps through a closed list.
inline void Choose(QWidget* window, int comboId, const std::string& text) {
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
inline std::string PressSpin(QWidget* window, int editId, int spinId, int caret, bool up) {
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

inline CPropertySheet* SheetOf(QWidget* window) { return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window)); }

inline std::string ActiveTab(QWidget* window) {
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

}  // namespace activity_sheet_test
