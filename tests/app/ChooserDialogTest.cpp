// The column chooser shows, hides and reorders the columns of a column set and keeps fixed
// columns out of the list and in their places; the toolbar chooser sets the visibility of
// the toolbar's buttons and separators. Cancel leaves the set and the model as they were.

#include <gtest/gtest.h>

#include <QToolButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DayViewToolbarModel.h"
#include "DialogTestSupport.h"
#include "app/controls/ListColumnArray.h"
#include "app/QelDevSettings.h"
#include "app/ResourceDefinitions.h"
#include "app/toolbar/ToolbarButtonArray.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "app/dialogs/DlgCustomizeToolbar.h"
#include "framework/ListCtrl.h"
#include "framework/ListView.h"
#include "framework/UpDownControl.h"
#include "support/TempDataFolder.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::RunModal;

// Control ids of the chooser's list and spin button, as looked up with FindControl.
constexpr int kList = 1035, kSpin = 1038;

// The text as a UTF-8 string, for comparing with literals.
std::string Narrow(const CString& text) { return text.ToQString().toStdString(); }

// The list of the shown chooser and what its rows show.
struct ChooserList {
  // Null when the window has no list with that id; Rows then returns no rows.
  CListCtrl* list = nullptr;

  static ChooserList Of(QWidget* window) {
    auto* view = FindControl<qel::ListView>(window, kList);
    return ChooserList{view != nullptr ? dynamic_cast<CListCtrl*>(CWnd::FromWidget(view)) : nullptr};
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
      // Each row is its first column's text plus [x] when ticked or [ ] when not.
      rows.push_back(Narrow(list->GetItemText(row, 0)) + (list->GetCheck(row) ? " [x]" : " [ ]"));
    }
    return rows;
  }

  QWidget* Surface() const { return list->GetListView()->viewport(); }
  // Item rectangles are in the list's content coordinates; subtracting the view's offset gives the
  // point on the viewport that receives the click.
  QPoint InSurface(POINT point) const { return QPoint(point.x, point.y) - list->GetListView()->ViewportOffset(); }

  // A tap on the row's text selects it; a tap on its check box toggles the tick.
  void TapText(int row) const {
    // The row is scrolled into view first, so the computed point lies on the shown surface.
    list->EnsureVisible(row, FALSE);
    RECT label{};
    list->GetItemRect(row, &label, LVIR_LABEL);
    // The click lands 20 pixels into the label, past the check box, halfway down the row.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, InSurface(POINT{label.left + 20, (label.top + label.bottom) / 2}));
  }
  void TapCheckBox(int row) const {
    list->EnsureVisible(row, FALSE);
    RECT bounds{};
    list->GetItemRect(row, &bounds, LVIR_BOUNDS);
    // The click lands 8 pixels from the row's left edge, where the check box lies.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, InSurface(POINT{bounds.left + 8, (bounds.top + bounds.bottom) / 2}));
  }
  // Returns -1 when no row is selected.
  int Selected() const { return list->GetNextItem(-1, LVNI_SELECTED); }
};

void ClickSpin(QWidget* window, int delta) {
  auto* spin = FindControl<qel::UpDownControl>(window, kSpin);
  if (spin != nullptr) {
    // A negative delta clicks the up arrow, which moves the selected row earlier; if there is no
    // spin button, nothing happens.
    QTest::mouseClick(delta < 0 ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
  }
}

class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override { qel::test::EnsureGuiApplication(); }

  // Adds a column with its caption; id -1 makes it fixed.
  CListColumn* AddColumn(const char16_t* caption, int id, bool shown) {
    // The internal name is Col0 for every column added here, so only the caption set next tells
    // the columns apart in the checks.
    auto* column = new CListColumn(0, CStringLean(u"Col0").GetBuffer(), 80, id, shown);  // the set owns it
    column->SetCaption(CStringLean(caption));
    columns_.Add(column);
    return column;
  }

  std::vector<std::string> SetOrder() const {
    std::vector<std::string> order;
    for (int index = 0; index < columns_.GetSize(); ++index) {
      const CListColumn* column = columns_.GetAt(index);
      // Fixed columns show as # because their caption is empty; each entry ends with its shown
      // tick.
      const std::string caption = column->IsFixed() ? "#" : Narrow(CString(column->GetCaption().GetBuffer()));
      order.push_back(caption + (column->IsShown() ? " [x]" : " [ ]"));
    }
    return order;
  }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
  CListColumnArray columns_;
};

class ColumnChooser : public ChooserTest {
 protected:
  void SetUp() override {
    ChooserTest::SetUp();
    FillColumns();
  }

  // A fixed first column, then four others.
  void FillColumns() {
    // The set is cleared before refilling, so each case starts from the same five columns.
    columns_.DeleteAll();
    AddColumn(u"", CListColumn::kFixedId, true);
    AddColumn(u"Début", 1, true);
    AddColumn(u"Fin", 2, true);
    AddColumn(u"Titre", 3, false);
    AddColumn(u"Projet", 4, true);
  }
};

TEST_F(ColumnChooser, OffersEveryColumnButTheFixedOneInSetOrderWithItsTick) {
  CDlgChooseColumns dialog(&columns_, settings_.get(), nullptr);
  std::vector<std::string> rows;
  const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
    rows = ChooserList::Of(window).Rows();
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ChooseColumns.png"));
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The fixed column is not offered; the other columns keep set order, with their shown flag as
  // the tick.
  EXPECT_EQ(rows, (std::vector<std::string>{"Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}));
  // OK without changes leaves the set as it was.
  EXPECT_EQ(SetOrder(), (std::vector<std::string>{"# [x]", "Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}));
}

struct MoveCase {
  const char* name;
  int select;               // -1: no row selected
  std::vector<int> clicks;  // -1 the up arrow, +1 the down arrow
  std::vector<std::string> rows;
  int selectedAfter;
};

TEST_F(ColumnChooser, TheSpinButtonMovesTheSelectedRowAndOkRewritesTheSetBehindTheFixedColumn) {
  // For instance, "up" selects Titre at row 2, and one up-click swaps it with Fin and leaves it
  // selected at row 1. A click past either end, or with no selection, changes nothing.
  const std::vector<MoveCase> cases = {
      {"up", 2, {-1}, {"Début [x]", "Titre [ ]", "Fin [x]", "Projet [x]"}, 1},
      {"down twice", 1, {+1, +1}, {"Début [x]", "Titre [ ]", "Projet [x]", "Fin [x]"}, 3},
      {"the top row does not go up", 0, {-1}, {"Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}, 0},
      {"the bottom row does not go down", 3, {+1}, {"Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}, 3},
      {"without a selection nothing moves", -1, {-1, +1}, {"Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}, -1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillColumns();
    CDlgChooseColumns dialog(&columns_, settings_.get(), nullptr);
    std::vector<std::string> rows;
    // The value -2 differs from -1, which means no selection, so a step that never ran is noticed.
    int selected = -2;
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      const ChooserList list = ChooserList::Of(window);
      if (c.select >= 0) {
        list.TapText(c.select);
      }
      for (int delta : c.clicks) {
        ClickSpin(window, delta);
      }
      rows = list.Rows();
      selected = list.Selected();
      ClickControl(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(selected, c.selectedAfter);
    // On OK the set is the fixed column followed by the rows in list order.
    std::vector<std::string> expectedSet{"# [x]"};
    expectedSet.insert(expectedSet.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(SetOrder(), expectedSet);
  }
}

TEST_F(ColumnChooser, TicksBecomeTheShownFlagsOnOkAndCancelKeepsTheSet) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CDlgChooseColumns dialog(&columns_, settings_.get(), nullptr);
    std::vector<std::string> rows;
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      const ChooserList list = ChooserList::Of(window);
      // These ticks change only the dialog; the set is untouched until OK.
      list.TapCheckBox(0);  // Début off
      list.TapCheckBox(2);  // Titre on
      list.TapText(3);
      ClickSpin(window, -1);  // Projet before Titre
      rows = list.Rows();
      ClickControl(window, ok ? IDOK : IDCANCEL);
    });
    // The dialog shows the same rows whichever button ends it.
    EXPECT_EQ(rows, (std::vector<std::string>{"Début [ ]", "Fin [x]", "Projet [x]", "Titre [x]"}));
    EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
    if (ok) {
      EXPECT_EQ(SetOrder(), (std::vector<std::string>{"# [x]", "Début [ ]", "Fin [x]", "Projet [x]", "Titre [x]"}));
    } else {
      // Cancel leaves both the order and the shown flags as they were filled.
      EXPECT_EQ(SetOrder(), (std::vector<std::string>{"# [x]", "Début [x]", "Fin [x]", "Titre [ ]", "Projet [x]"}));
    }
    // The columns are refilled because the OK run rewrote the set.
    FillColumns();
  }
}

TEST_F(ChooserTest, AFixedColumnAfterTheFirstKeepsItsPlaceAndNoColumnIsLostOrDoubled) {
  // Here the fixed column is second, not first.
  AddColumn(u"Début", 1, true);
  CListColumn* fixed = AddColumn(u"", CListColumn::kFixedId, true);
  AddColumn(u"Fin", 2, true);
  AddColumn(u"Titre", 3, true);
  CDlgChooseColumns dialog(&columns_, settings_.get(), nullptr);
  std::vector<std::string> rows;
  RunModal(dialog, [&](QWidget* window) {
    const ChooserList list = ChooserList::Of(window);
    list.TapText(2);
    // Two up-clicks take Titre from list row 2 to the top.
    ClickSpin(window, -1);
    ClickSpin(window, -1);
    rows = list.Rows();
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"Titre [x]", "Début [x]", "Fin [x]"}));
  // The non-fixed slots 0, 2 and 3 take Titre, Début and Fin in list order, and the fixed column
  // stays in slot 1.
  EXPECT_EQ(SetOrder(), (std::vector<std::string>{"Titre [x]", "# [x]", "Début [x]", "Fin [x]"}));
  EXPECT_EQ(columns_.GetAt(1), fixed);
  std::set<const CListColumn*> distinct;
  for (int index = 0; index < columns_.GetSize(); ++index) {
    distinct.insert(columns_.GetAt(index));
  }
  // Four distinct pointers show that each column is kept exactly once, with none doubled or
  // dropped.
  EXPECT_EQ(distinct.size(), 4u);
}

TEST_F(ChooserTest, AnEmptySetShowsNoRowsAndOkEnds) {
  CDlgChooseColumns dialog(&columns_, settings_.get(), nullptr);
  int rows = -1;
  const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
    rows = ChooserList::Of(window).list->GetItemCount();
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // There are no rows and no columns, and OK still closes the dialog.
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(columns_.GetSize(), 0);
}

// ---- Toolbar ----

class ToolbarChooser : public ChooserTest {
 protected:
  void SetUp() override {
    ChooserTest::SetUp();
    // The program resources are registered before the model is filled.
    ASSERT_TRUE(qel::ResourceDefinitions::RegisterProgramResources());
    qel::test::FillDayViewToolbar(model_);
  }

  std::vector<bool> Visibility() const {
    std::vector<bool> visible;
    for (int index = 0; index < model_.GetSize(); ++index) {
      visible.push_back(model_.GetAt(index)->IsVisible());
    }
    return visible;
  }

  CToolbarButtonArray model_;
};

TEST_F(ToolbarChooser, ListsEveryEntryWithItsLabelImageAndTick) {
  CDlgCustomizeToolbar dialog(&model_, settings_.get(), nullptr);
  std::vector<std::string> rows;
  std::vector<int> images;
  const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
    const ChooserList list = ChooserList::Of(window);
    rows = list.Rows();
    for (int row = 0; row < list.list->GetItemCount(); ++row) {
      images.push_back(list.list->GetItemImage(row));
    }
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/CustomizeToolbar.png"));
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  const auto& entries = qel::test::DayViewToolbarEntries();
  // There is one row for each model entry, separators included.
  ASSERT_EQ(rows.size(), entries.size()) << "separators are rows too";
  EXPECT_EQ(rows[0], "Nouvelle activité favorite [x]");
  EXPECT_EQ(rows[1], "Séparateur [x]");
  // Row 16 starts hidden.
  EXPECT_EQ(rows[16], "Fractionner & insérer une activité [ ]") << "a doubled ampersand shows once";
  for (size_t row = 0; row < entries.size(); ++row) {
    EXPECT_EQ(images[row], entries[row].image) << "row " << row;
  }
}

TEST_F(ToolbarChooser, TicksBecomeTheVisibleFlagsOnOkAndCancelKeepsThem) {
  const std::vector<bool> before = Visibility();
  // Cancel runs first, so it is checked against the model as filled; the OK run then changes the
  // model.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CDlgCustomizeToolbar dialog(&model_, settings_.get(), nullptr);
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      const ChooserList list = ChooserList::Of(window);
      list.TapCheckBox(0);   // the favourite button off
      list.TapCheckBox(20);  // the hidden separator on
      list.TapCheckBox(21);  // an hour-adjustment button on
      ClickControl(window, ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
    std::vector<bool> expected = before;
    if (ok) {
      expected[0] = false;
      expected[20] = true;
      expected[21] = true;
    }
    // After Cancel the flags equal the initial ones; after OK only the three toggled entries
    // differ.
    EXPECT_EQ(Visibility(), expected);
  }
}

}  // namespace
