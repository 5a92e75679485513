// The favourites dialog reads the favourites again after they changed outside: emptied in the
// diagnostics, announced by the post tool, or changed while the dialog is open.

#include <gtest/gtest.h>

#include "FavoritesDialogTestSupport.h"

namespace {

using namespace favorites_dialog_test;

// --- Favourites changed outside ---

TEST_F(FavoritesDialogTest, EmptyingTheFavouritesInTheDiagnosticsMakesTheDialogReadThemAgain) {
  StoreThreeTabs();
  Start();
  boxes_.Answer(IDYES);
  RunDialog(CQelDevDoc::kIdDiagnostics, [](QWidget* window) {
    ClickControl(window, 1013);  // "Effacer..." of the favourites
    // OK by its button: Enter goes to the button that has the focus, which may be "Effacer...".
    ClickControl(window, IDOK);
  });
  EXPECT_TRUE(Doc().m_favoritesStale);
  Rows rows{"<not shown>"};
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    rows = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, Rows{});
  EXPECT_EQ(Doc().GetFavoritesList()->GetCount(), 0);
  EXPECT_FALSE(Doc().m_favoritesStale);
}

TEST_F(FavoritesDialogTest, ThePostToolMakesTheNextOpeningReadTheFavouritesAgain) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  Start();
  StoreFavorite({u"Appel", kDefaultCategory, 1});
  QProcess post;
  post.start(QStringLiteral(QEL_POST_TOOL), {QStringLiteral("favourites")});
  ASSERT_TRUE(RunLoopUntil([&] { return post.state() == QProcess::NotRunning; }));
  EXPECT_EQ(post.exitCode(), 0);
  ASSERT_TRUE(RunLoopUntil([&] { return Doc().m_favoritesStale != FALSE; }));

  Rows rows;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    rows = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(rows, (Rows{"Courrier", "Appel"}));
}

TEST_F(FavoritesDialogTest, AChangeWhileTheDialogIsOpenIsReadAtOnce) {
  StoreFavorite({u"Courrier", kDefaultCategory, 0});
  Start();
  Rows before, after;
  RunDialog(CQelDevDoc::kIdManageFavorites, [&](QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, qel::test::kPatienceMs));
    before = ListedRows(window);
    StoreFavorite({u"Appel", kDefaultCategory, 1});
    program_->frame->SendMessage(CQelDevMainWnd::kMsgFavoritesChanged);
    RunLoopUntil([&] { return ListedRows(window).size() == 2; });
    after = ListedRows(window);
    ClickControl(window, IDOK);
  });
  EXPECT_EQ(before, (Rows{"Courrier"}));
  EXPECT_EQ(after, (Rows{"Courrier", "Appel"}));
}

}  // namespace
