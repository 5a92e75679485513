// The options sheet's effects on the running program's window: the hints its OK sends to the
// views and the toolbar's hour-adjustment button of the mode it chose.

#include <gtest/gtest.h>

#include "FavoritesDialogTestSupport.h"

namespace {

using namespace favorites_dialog_test;

// --- The options sheet ---

class OptionsHintsTest : public FavoritesDialogTest {
 protected:
  // The recorder is added only after the start, so it records only hints sent once the program
  // runs.
  void StartRecording() {
    Start();
    Doc().AddView(&hints_);
  }
  // The recorder is removed only while the main window still exists, before the base class tears
  // the program down.
  void TearDown() override {
    if (program_ != nullptr && program_->frame->GetSafeHwnd() != nullptr) {
      Doc().RemoveView(&hints_);
    }
    FavoritesDialogTest::TearDown();
  }
  // A button counts as checked when its state has the TBSTATE_CHECKED bit.
  bool ModeButtonChecked(UINT id) {
    return (program_->frame->GetToolbar()->GetState(id) & TBSTATE_CHECKED) != 0;
  }

  HintRecorder hints_;
};

TEST_F(OptionsHintsTest, OkAfterOnlyTheTimeFormatChangedSendsTheRefillHintAlone) {
  StartRecording();
  RunDialog(CQelDevDoc::kIdOptions, [](QWidget* window) {
    // The nested format dialog is modal, so its action must be registered before the click that
    // opens it blocks.
    qel::test::WhenNextModal(window, [](QWidget* dialog) {
      ClickControl(dialog, 1047);  // seconds
      ClickControl(dialog, IDOK);
    });
    ClickControl(window, 1057);  // "Modifier..." of the time format
    // Return closes the sheet with OK.
    QTest::keyClick(window, Qt::Key_Return);
  });
  EXPECT_EQ(Settings().GetTimeFormat(), 76u);
  EXPECT_EQ(hints_.hints, (std::vector<LPARAM>{CQelDevDoc::kHintFormatsChanged}));

  hints_.hints.clear();
  // A second OK with nothing changed must send no hint at all.
  RunDialog(CQelDevDoc::kIdOptions, [](QWidget* window) { QTest::keyClick(window, Qt::Key_Return); });
  EXPECT_EQ(hints_.hints, std::vector<LPARAM>{}) << "nothing changed, nothing sent";
}

TEST_F(OptionsHintsTest, TheModeChosenInTheSheetChecksItsToolbarButtonAlsoAfterCancel) {
  StartRecording();
  ASSERT_TRUE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious));
  struct Case {
    const char* name;
    std::vector<Qt::Key> choice;
    int mode;
    Qt::Key close;
  };
  // OK: End selects the last entry, mode 2; Cancel: Home then Down selects the second entry, mode
  // 1, which is kept although the sheet is cancelled.
  const Case cases[] = {{"OK", {Qt::Key_End}, 2, Qt::Key_Return},
                        {"Cancel", {Qt::Key_Home, Qt::Key_Down}, 1, Qt::Key_Escape}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hints_.hints.clear();
    RunDialog(CQelDevDoc::kIdOptions, [&c](QWidget* window) {
      QTabBar* bar = window->findChild<QTabWidget*>()->tabBar();
      // Tab 1 is the activities page holding the mode list.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
      auto* modes = FindControl<QComboBox>(window, 1098);
      modes->setFocus();
      for (Qt::Key key : c.choice) {
        QTest::keyClick(modes, key);
      }
      QTest::keyClick(window, c.close);
    });
    EXPECT_EQ(Settings().GetAdjustMode(), c.mode);
    EXPECT_EQ(hints_.hints, (std::vector<LPARAM>{CQelDevDoc::kHintAdjustModeChanged}));
    // Mode buttons have consecutive ids from kIdAdjustPrevious, so mode 2 checks the button
    // kIdAdjustPrevious + 2 and unchecks the first.
    EXPECT_TRUE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious + static_cast<UINT>(c.mode)));
    EXPECT_FALSE(ModeButtonChecked(CQelDevMainWnd::kIdAdjustPrevious));
  }
}

}  // namespace
