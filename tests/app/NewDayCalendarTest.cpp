// The new-day calendar on the running program: a tapped day opens that day.

#include <gtest/gtest.h>

#include "FavoritesDialogTestSupport.h"

namespace {

using namespace favorites_dialog_test;

// --- The new-day calendar ---

TEST_F(FavoritesDialogTest, TheCalendarOpensTheTappedDay) {
  // One activity on 18 March is stored before the start; after the tap the day view must hold
  // exactly that one row.
  Store().Add(u"Mail", LocalDay(2024, 3, 18), LocalTime(2024, 3, 18, 8), LocalTime(2024, 3, 18, 9));
  Start();
  // The dialog opens through the document's command; the cell showing 18 is clicked, and the
  // lambda returns at the first match.
  RunDialog(CQelDevDoc::kIdNewDay, [](QWidget* window) {
    auto* calendar = window->findChild<QCalendarWidget*>();
    auto* grid = calendar->findChild<QTableView*>();
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex index = model->index(row, column);
        if (model->data(index, Qt::DisplayRole).toString() == QStringLiteral("18")) {
          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
          return;
        }
      }
    }
  });
  // CompareFileTime gives 0 only when both times are equal, so the document's local day must be
  // exactly 18 March.
  const FILETIME day = Doc().GetLocalDay();
  const FILETIME expected = LocalDay(2024, 3, 18);
  EXPECT_EQ(CompareFileTime(&day, &expected), 0);
  EXPECT_EQ(Day().GetCount(), 1);
}

}  // namespace
