// The keys of every dialog and sheet the main window opens, pressed where the focus is when it
// opens: Enter is OK (the default button), Escape is Annuler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "ProgramTestKit.h"
#include "app/DayViewDialogCommands.h"
#include "app/QelDevApp.h"
#include "app/QelDevMainWnd.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/Patience.h"
#include "support/ScopedTestClock.h"

namespace {

using qel::test::WhenModal;

struct DialogCase {
  const char* name;
  UINT command;
  bool hasOk;  // "Nouveau jour" takes a date from its calendar and has no OK
};

const DialogCase kDialogs[] = {
    {"favourite to start", CQelDevDoc::kIdNewFavoriteActivity, true},
    {"favourites", CQelDevDoc::kIdManageFavorites, true},
    {"new day", CQelDevDoc::kIdNewDay, false},
    {"activity types", CDayViewDialogCommands::kIdManageWorkTypes, true},
    {"projects", CDayViewDialogCommands::kIdManageProjects, true},
    {"persons", CDayViewDialogCommands::kIdManagePersons, true},
    {"hourly rates", CDayViewDialogCommands::kIdManageHourlyRates, true},
    {"columns", CDayViewDialogCommands::kIdChooseColumns, true},
    {"toolbar", CQelDevMainWnd::kIdCustomizeToolbar, true},
    {"date format", CQelDevMainWnd::kIdDateFormat, true},
    {"time format", CQelDevMainWnd::kIdTimeFormat, true},
    {"duration format", CQelDevMainWnd::kIdDurationFormat, true},
    {"options", CQelDevDoc::kIdOptions, true},
    {"diagnostics", CQelDevDoc::kIdDiagnostics, true},
    {"activity", CQelDevView::kIdProperties, true},
    {"about", CQelDevApp::kIdAppAbout, true},
};

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.store->Add(u"Mail", document_test::LocalDay(2024, 3, 12), document_test::LocalTime(2024, 3, 12, 8),
                       document_test::LocalTime(2024, 3, 12, 9));
    program_ = std::make_unique<program_test::Program>();
    ASSERT_TRUE(program_->started);
    clock_.Advance(1000);
  }

  // Opens the dialog of the command, presses the key where the focus is and tells how the
  // dialog ended: "OK", "Annuler", "open" (the key did not end it) or "none" (nothing opened).
  std::string PressIn(UINT command, Qt::Key key) {
    QApplication::setActiveWindow(program_->frame->GetWidget());
    program_->TapRow(0);
    std::string ended = "none";
    WhenModal([&ended, key](QWidget* window) {
      QTimer::singleShot(qel::test::kPatienceMs, window, [window] { window->close(); });  // a failed test never hangs
      QWidget* focus = QApplication::focusWidget();
      QWidget* target = focus != nullptr && focus->window() == window ? focus : window;
      QTest::keyClick(target, key);
      auto* dialog = qobject_cast<QDialog*>(window);
      if (window->isVisible()) {
        ended = "open";
        dialog->done(IDCANCEL);  // the dialog's own end, for the next case
      } else {
        ended = dialog->result() == IDOK ? "OK" : dialog->result() == IDCANCEL ? "Annuler" : "other";
      }
    });
    program_->Command(command);
    return ended;
  }

  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 3, 12, 9)};
  qel::MessageBoxSeam boxes_;
  program_test::Device device_;
  std::unique_ptr<program_test::Program> program_;
};

TEST_F(DialogKeysTest, EnterIsOkAndEscapeIsCancelWhereverTheFocusIsWhenTheDialogOpens) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PressIn(c.command, Qt::Key_Escape), "Annuler");
    if (c.hasOk) {
      EXPECT_EQ(PressIn(c.command, Qt::Key_Return), "OK");
    }
  }
}

}  // namespace
