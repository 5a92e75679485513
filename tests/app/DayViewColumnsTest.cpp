// The day view's columns on real widgets: the layout saved when the view closes, the row height
// the lists take from the settings, the widths fitted as the document asks and to the texts to
// come, and the total line placed between the list and the toolbar.

#include <gtest/gtest.h>

#include "DayViewTestSupport.h"

namespace {

using namespace day_view_test;

TEST_F(DayViewTest, AnEmptyDayShowsAZeroTotalAndSavesNoColumnLayout) {
  Open();
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(TotalLine(), "Total: 0:00");
  Close();
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  EXPECT_FALSE(key.IsOpen());
}

TEST_F(DayViewTest, TheColumnLayoutIsSavedWhenTheViewClosesOnADayWithRows) {
  StoreUsualDay();
  Open();
  List().SetColumnWidth(2, 150);
  Close();
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevView::kColumnsKey, false, true);
  ASSERT_TRUE(key.IsOpen());
  EXPECT_EQ(key.ReadDword(u"Col10", 0), 150u);
  EXPECT_EQ(Narrow(key.ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col10");
}

// The lists' row height follows the program's settings while its day view lives, and no list
// made after the program closed reads the settings that went with it.
TEST_F(DayViewTest, TheListsRowHeightSourceGoesWithTheView) {
  Open();
  EXPECT_EQ(CQelDevListCtrl::GetRowHeightSource(), settings_);
  Close();
  EXPECT_EQ(CQelDevListCtrl::GetRowHeightSource(), nullptr);
}

// Each merged change refreshes the total; the columns are fitted once the merge is done, not
// at each of its changes.
TEST_F(DayViewTest, AReloadOfManyChangesFitsTheColumnsOnceItIsDone) {
  std::vector<std::string> ids;
  for (WORD hour = 8; hour < 14; ++hour) {
    ids.push_back(store_->Add(u"Mail", Today(), At(hour), At(hour, 30)));
  }
  Open();
  const int title = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  const int before = List().GetColumnWidth(title);
  for (const std::string& id : ids) {
    ASSERT_TRUE(store_->Change(Today(), id, [](CJobLean& job) {
      job.SetTitle(u"Préparation de la réunion trimestrielle à Genève");
    }));
  }

  view_->SendMessage(CQelDevView::kMsgActivitiesChanged);
  EXPECT_EQ(Cell(5, CDayRowTexts::kColTitle), "Préparation de la réunion trimestrielle à Genève");
  EXPECT_EQ(List().GetColumnWidth(title), before) << "not fitted while the merge runs";
  EXPECT_TRUE(RunLoopUntil([&] { return List().GetColumnWidth(title) != before; }));
  EXPECT_EQ(qel::test::CutCells(List()), QStringList());
}

TEST_F(DayViewTest, HintsRefillRelabelAndFitAsTheDocumentAsks) {
  StoreUsualDay();
  CQelDevSettings().SetAutoOptimizeColumnWidths(TRUE);
  ShowColumns(u"Col00;Col01;Col07;Col10");
  Open();
  const int flagColumn = view_->GetColumns().GetShownIndex(CDayRowTexts::kColFlag1);
  const auto caption = [&](int column) {
    WCHAR text[64] = {};
    LVCOLUMN info;
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 64;
    List().GetColumn(column, &info);
    return QString::fromUtf16(text).toStdString();
  };

  // 5: the flag names changed.
  settings_->SetFlagName(0, u"Vérifié");
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintFlagNamesChanged);
  EXPECT_EQ(caption(flagColumn), "Vérifié");
  EXPECT_EQ(Cell(0, CDayRowTexts::kColFlag1), "Non");

  // 2: a format changed.
  settings_->SetTimeFormat(74 | 4);  // with seconds
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
  EXPECT_EQ(Cell(0, CDayRowTexts::kColStart), "08:00:00");

  // 6 fits the widths; 7 stops fitting until 8.
  const int titleColumn = view_->GetColumns().GetShownIndex(CDayRowTexts::kColTitle);
  List().SetColumnWidth(titleColumn, 400);
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintOptimizeColumns);
  const int fitted = List().GetColumnWidth(titleColumn);
  EXPECT_LT(fitted, 400);
  EXPECT_TRUE(view_->IsListReady());
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintDayChangeBegin);
  EXPECT_FALSE(view_->IsListReady());
  List().SetColumnWidth(titleColumn, 400);
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintOptimizeColumns);
  EXPECT_EQ(List().GetColumnWidth(titleColumn), 400) << "no fitting during a day change";
  doc_->UpdateAllViews(nullptr, CQelDevDoc::kHintDayChangeEnd);
  EXPECT_TRUE(view_->IsListReady());
  EXPECT_EQ(List().GetColumnWidth(titleColumn), fitted);
}

TEST_F(DayViewTest, FittingWhileTheDaysOnlyActivityRunsLeavesRoomForTheEndsAndDurationsToCome) {
  struct Case {
    const char* what;
    DWORD timeFormat;
    DWORD durationFormat;
    const char16_t* latestEnd;      // the widest end the format shows
    const char16_t* longestLength;  // and duration of a day
  };
  const std::vector<Case> cases = {
      {"hours and minutes", 74, 582, u"23:59 !", u"23:59"},
      {"with seconds", 74 | 4, 590, u"23:59:59 !", u"23:59:59"},
      {"unit names", 74, 622, u"23:59 !", u"23 h, 59 min, 59 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewDevice();
    store_->Add(u"Code", Today(), At(9, 30), kRunning);
    ShowColumns(u"Col00;Col01;Col02;Col10");  // Début, Fin, Durée, Titre
    {
      CQelDevSettings settings;
      settings.SetTimeFormat(c.timeFormat);
      settings.SetDurationFormat(c.durationFormat);
    }
    Open();
    Command(CQelDevView::kIdFitColumnWidths);  // "Ajuster la largeur des colonnes"
    const QFontMetrics metrics(List().GetFont());
    const auto shownWhole = [&](int columnId, const char16_t* text) {
      const int width = List().GetColumnDrawnWidth(view_->GetColumns().GetShownIndex(columnId));
      return CQelDevListCtrl::FitText(metrics, CString(text), width, CQelDevListCtrl::kColumnMargin) == CString(text);
    };
    EXPECT_TRUE(shownWhole(CDayRowTexts::kColEnd, c.latestEnd));
    EXPECT_TRUE(shownWhole(CDayRowTexts::kColDuration, c.longestLength));

    clock_.Advance(2 * 60 * 60 * 1000);
    TapRow(0);
    Command(CQelDevView::kIdUpdateEndTime);  // the activity ends at 12:00
    ASSERT_FALSE(Cell(0, CDayRowTexts::kColEnd).empty());
    EXPECT_EQ(qel::test::CutCells(List()), QStringList());
  }
}

TEST_F(DayViewTest, TheTotalLineSitsBetweenTheListAndTheToolbar) {
  StoreUsualDay();
  Open();
  QWidget* viewWidget = view_->GetWidget();
  const QRect list = List().GetWidget()->geometry();
  const QRect total = view_->GetDlgItem(CQelDevView::kIdTotalLine)->GetWidget()->geometry();
  QWidget* toolbar = frame_->GetToolbar()->GetToolBar();
  const QRect bar(toolbar->mapTo(frame_->GetWidget(), QPoint(0, 0)) - viewWidget->mapTo(frame_->GetWidget(), QPoint(0, 0)),
                  toolbar->size());
  EXPECT_GT(list.top(), 0) << "the header strip above the list";
  EXPECT_GE(total.top(), list.bottom());
  EXPECT_LE(total.bottom(), bar.top());
  EXPECT_TRUE(view_->GetDlgItem(CQelDevView::kIdTotalLine)->GetWidget()->isVisible());
  if (const char* shot = std::getenv("QEL_DAYVIEW_SHOT")) {
    frame_->GetWidget()->grab().save(QString::fromUtf8(shot));
  }
}

}  // namespace
