// The favourites without a window: their tabs built from the category texts, the rows of a tab,
// the current project a tab hands out, and the add and delete commands that keep each tab's
// positions gapless, as one undo step each, on a real favourites database.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/QelDevSettings.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/FavoriteCommands.h"
#include "app/dialogs/FavoriteTabs.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"

namespace {

using qel::test::LocalClock;
using Rows = std::vector<std::string>;

// A category text in the form these tests use: an id in braces, a space, then the tab name. A
// favourite with this category, or with an empty one, is listed in the tab that GetDefaultTabIndex
// reports.
constexpr char16_t kDefaultCategory[] = u"{8B3D5F27-1C6A-4E90-B4D2-7A95E0C3F618} Activités favorites";

// A null text gives an empty string instead of converting its buffer, so a favourite without a
// title still describes as "@position".
std::string Utf8(const CStringLean& text) {
  return text.IsNull() ? std::string() : QString::fromUtf16(text.GetBuffer()).toStdString();
}

// The position a favourite's times hold: the minute of local 1999-01-01 00:p:00, or "?" when
// start and end are not such a time.
std::string Position(const CJobLean& favorite) {
  // The checks assume LocalClock text shaped "MM-DD hh:mm:ss". Position 5 reads "01-01 00:05:00"
  // and gives "5". Position 174 stored raw reads 02:54, so it comes back as "?" followed by that
  // text and never passes for a position.
  const std::string start = LocalClock(favorite.GetStart());
  if (start != LocalClock(favorite.GetEnd()) || start.rfind("01-01 00:", 0) != 0 ||
      start.substr(11) != ":00") {
    return "?" + start;
  }
  return std::to_string(std::stoi(start.substr(9, 2)));
}

// Takes each job from the back, removes it from the list and only then deletes it, so the list
// never holds a freed pointer. Used before every reread and when the fixture ends.
void Empty(CJobListLean& list) {
  while (list.GetCount() > 0) {
    CJobLean* job = list.GetAt(list.GetCount() - 1);
    list.RemoveAt(list.GetCount() - 1, true);
    delete job;
  }
}

// device_, zone_ and clock_ are declared before database_, so they are constructed before it and
// destroyed after it. list_ holds the favourites the commands edit, and Load rebuilds tabs_ from
// it.
class FavoritesTest : public ::testing::Test {
 protected:
  // The database is open before the first Store, which asserts that AddJob succeeds.
  FavoritesTest() { database_.OpenIfClosed(true); }
  ~FavoritesTest() override { Empty(list_); }

  // Stores a favourite as the synchronisation would.
  void Store(const char16_t* title, const char16_t* category, int position) {
    // Sets the position directly with no renumbering, so a test can store gaps, ties and positions
    // past the hour. A failing ASSERT returns only from Store; the failure is recorded and the
    // test goes on.
    CJob favorite(true);
    favorite.SetTitle(title);
    favorite.SetCategory(category);
    qel::SetFavoritePosition(favorite, position);
    ASSERT_NE(database_.AddJob(&favorite, true), 0u);
  }
  // The list read whole and sorted, as the document and the dialog hold it.
  void Load() {
    // Empties list_ first so a reread never doubles the rows. Sorting by time orders each tab by
    // position, since the position is held in the times. tabs_ is rebuilt because it is built from
    // list_.
    Empty(list_);
    database_.Read(&list_, true);
    list_.SortByTime();
    tabs_.Build(list_);
  }

  // "title@position" of the tab's rows, separators included.
  static Rows Describe(const CFavoriteTabs& tabs, const CJobListLean& list, int tab) {
    Rows rows;
    // Asks for separator rows too, since the false form leaves them out, so rows count as the tab
    // shows them.
    for (const CJobLean* favorite : tabs.Rows(list, tab, true)) {
      rows.push_back(Utf8(favorite->GetTitle()) + "@" + Position(*favorite));
    }
    return rows;
  }
  Rows Listed(int tab) { return Describe(tabs_, list_, tab); }
  // The tab as the database holds it.
  Rows Stored(int tab) {
    // Reads into its own list and builds its own tabs, so what the database holds is checked apart
    // from list_, which the commands edit in memory.
    CJobListLean stored(true, 100);
    database_.Read(&stored, true);
    stored.SortByTime();
    CFavoriteTabs tabs;
    tabs.Build(stored);
    Rows rows = Describe(tabs, stored, tab);
    // stored owns its jobs, so they are deleted before it goes out of scope.
    Empty(stored);
    return rows;
  }
  // Both must agree, so a command that changed only memory or only the database fails one of the
  // two checks.
  void Expect(int tab, const Rows& rows) {
    EXPECT_EQ(Listed(tab), rows);
    EXPECT_EQ(Stored(tab), rows);
  }

  std::unique_ptr<CJob> NewFavorite(const char16_t* title, int tab) {
    auto favorite = std::make_unique<CJob>(true);
    favorite->SetTitle(title);
    // The category comes from the tab's current rows. With none, it is kDefaultCategory; otherwise
    // it is the category of the tab's last row, as the add tests check.
    favorite->SetCategory(CFavoriteTabs::NewFavoriteCategory(tabs_.Rows(list_, tab, true)).GetBuffer());
    return favorite;
  }
  // insertRow indexes the tab's rows, separators included. A row equal to the row count appends,
  // as the "Fin" add does.
  BOOL Add(int tab, int insertRow, const char16_t* title = u"Nouveau") {
    return sink_.ExecuteCommand(qel::MakeAddFavoriteCommand(&list_, &database_, tabs_.Rows(list_, tab, true),
                                                            insertRow, NewFavorite(title, tab)));
  }
  BOOL Delete(int tab, int row) {
    return sink_.ExecuteCommand(
        qel::MakeDeleteFavoriteCommand(&list_, &database_, tabs_.Rows(list_, tab, true), row));
  }

  qel::test::TempDataFolder device_;
  // Positions are read back as local times, so the zone is fixed for the stored times and
  // LocalClock to agree.
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{qel::test::MakeSystemTime(2024, 7, 12, 9)};
  CDocJobDatabase database_{u"QelDevFavJobs"};
  CJobListLean list_{true, 100};
  CFavoriteTabs tabs_;
  qel::test::TestCommandSink sink_;
};

// Tabs follow the names regardless of case, so "alpha" comes before "Zeta". The categories with
// ids {B2} and {B3} share the one "alpha" tab, and the favourite with an empty category joins the
// default tab.
TEST_F(FavoritesTest, TabsComeInWordOrderWithTheDefaultCategoryAndTheFavouritesWithoutOne) {
  Store(u"Revue", u"{A1} Zeta", 0);
  Store(u"Courrier", kDefaultCategory, 0);
  Store(u"Appel", u"{B2} alpha", 0);
  Store(u"Sans catégorie", u"", 1);
  Store(u"Relance", u"{B3} alpha", 1);
  Load();

  // Three tabs from four non-empty category texts, because the two "alpha" texts differ only in
  // their ids.
  ASSERT_EQ(tabs_.GetCount(), 3);
  EXPECT_EQ(Utf8(tabs_.GetName(0)), "Activités favorites");
  EXPECT_EQ(Utf8(tabs_.GetName(1)), "alpha");
  EXPECT_EQ(Utf8(tabs_.GetName(2)), "Zeta");
  EXPECT_EQ(tabs_.GetDefaultTabIndex(), 0);
  EXPECT_EQ(Utf8(tabs_.GetCategoryId(1)), "{B2}") << "the id of the first favourite that named the tab";
  EXPECT_EQ(Listed(0), (Rows{"Courrier@0", "Sans catégorie@1"}));
  EXPECT_EQ(Listed(1), (Rows{"Appel@0", "Relance@1"}));
  EXPECT_EQ(Listed(2), (Rows{"Revue@0"}));
}

// With no category at all there are no tabs and no default tab, yet tab 0 still yields all three
// rows.
TEST_F(FavoritesTest, WithoutTabsTheFavouritesWithoutCategoryAreShownAndSeparatorsOnlyWhenAsked) {
  Store(u"Courrier", u"", 0);
  Store(kSeparatorJobTitle, u"", 1);
  Store(u"Appel", u"", 2);
  Load();
  EXPECT_EQ(tabs_.GetCount(), 0);
  EXPECT_EQ(tabs_.GetDefaultTabIndex(), -1);
  EXPECT_EQ(tabs_.Rows(list_, 0, true).size(), 3u);
  EXPECT_EQ(tabs_.Rows(list_, 0, false).size(), 2u) << "a separator is never offered for a new activity";
  // An empty set of rows gets the default category for a new favourite.
  EXPECT_EQ(Utf8(CFavoriteTabs::NewFavoriteCategory({})), Utf8(CStringLean(kDefaultCategory)));
}

TEST_F(FavoritesTest, AddingRenumbersTheLaterRowsOfItsTabAsOneUndoStep) {
  Store(u"A", u"{B2} alpha", 0);
  Store(u"B", u"{B2} alpha", 1);
  Store(u"C", u"{B2} alpha", 2);
  Store(u"D", u"{B2} alpha", 3);
  Store(u"Revue", u"{A1} Zeta", 2);
  Load();
  // "alpha" sorts before "Zeta", so it is tab 0.
  const int alpha = 0;

  // Row 2 holds C, so C and D move to 3 and 4 within the same step.
  ASSERT_TRUE(Add(alpha, 2, u"N"));
  Expect(alpha, {"A@0", "B@1", "N@2", "C@3", "D@4"});
  // Revue sits at 2 in Zeta and stays there, so the renumbering is limited to one tab.
  EXPECT_EQ(Listed(1), (Rows{"Revue@2"})) << "another tab keeps its positions";
  EXPECT_EQ(Utf8(sink_.history.TakeUndo(TRUE)->GetDescription()), "Créer une activité favorite");

  // One undo reverts both the insert and the renumbering, in memory and in the database.
  ASSERT_TRUE(sink_.Undo());
  Expect(alpha, {"A@0", "B@1", "C@2", "D@3"});
  ASSERT_TRUE(sink_.Redo());
  Expect(alpha, {"A@0", "B@1", "N@2", "C@3", "D@4"});

  // 5 equals the row count after the first add, so the favourite goes after D.
  ASSERT_TRUE(Add(alpha, 5, u"Fin"));  // no row selected: appended
  Expect(alpha, {"A@0", "B@1", "N@2", "C@3", "D@4", "Fin@5"});
  EXPECT_EQ(Utf8(list_.GetLast()->GetCategory()), "{B2} alpha") << "the category of the tab's last row";
}

TEST_F(FavoritesTest, DeletingRenumbersTheLaterRowsAsOneUndoStep) {
  Store(u"A", kDefaultCategory, 0);
  Store(u"B", kDefaultCategory, 1);
  Store(u"C", kDefaultCategory, 2);
  Load();

  // Deleting row 0 moves B and C down by one.
  ASSERT_TRUE(Delete(0, 0));
  Expect(0, {"B@0", "C@1"});
  EXPECT_EQ(Utf8(sink_.history.TakeUndo(TRUE)->GetDescription()), "Supprimer une activité favorite");
  ASSERT_TRUE(sink_.Undo());
  Expect(0, {"A@0", "B@1", "C@2"});
  ASSERT_TRUE(sink_.Redo());
  Expect(0, {"B@0", "C@1"});
}

TEST_F(FavoritesTest, GapsTiesAndMinutesPastTheHourFromElsewhereKeepTheOrderTheUserSees) {
  Store(u"A", kDefaultCategory, 0);
  Store(u"B", kDefaultCategory, 5);    // a gap
  Store(u"C", kDefaultCategory, 174);  // past the hour: 02:54
  for (const char16_t* title : {u"X", u"Y", u"Z"}) {
    Store(title, u"{B2} alpha", 0);  // ties: shown in the order they were stored
  }
  Load();
  const int favorites = 0;
  const int alpha = 1;
  // C at 174 describes as "?" with its time, so only the count is checked here.
  ASSERT_EQ(Listed(favorites).size(), 3u);
  ASSERT_EQ(Listed(alpha), (Rows{"X@0", "Y@0", "Z@0"}));

  // The add renumbers the whole tab without gaps: A, B and C become 0, 1 and 2, and N takes 3.
  ASSERT_TRUE(Add(favorites, 3, u"N"));  // at the end: last, also when read again
  Expect(favorites, {"A@0", "B@1", "C@2", "N@3"});
  // The undo keeps the gapless 0 to 2 rather than the stored 0, 5 and 174.
  ASSERT_TRUE(sink_.Undo());
  Expect(favorites, {"A@0", "B@1", "C@2"});

  // A delete and its undo: the favourite comes back in its row, also when read again.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // Each round leaves the ties X, Y and Z at 0, 1 and 2, in the order they were stored.
    ASSERT_TRUE(Delete(alpha, row));
    ASSERT_TRUE(sink_.Undo());
    Expect(alpha, {"X@0", "Y@1", "Z@2"});
  }
  // Every command here was undone, so any entry left would have come from a renumbering.
  EXPECT_EQ(sink_.history.GetUndoCount(), 0) << "the renumbering is no step of its own";
}

TEST_F(FavoritesTest, ATabHoldsSixtyFavouritesAndNoRenumberingGoesPastTheHour) {
  // Positions 0 to 58, which makes 59 favourites.
  for (int position = 0; position < 59; ++position) {
    Store(u"F", kDefaultCategory, position);
  }
  Load();
  // Inserting at row 0 shifts every F by one, so the last reaches 59, the final minute of the
  // hour.
  ASSERT_TRUE(Add(0, 0, u"Soixantième"));
  ASSERT_EQ(Listed(0).size(), 60u);
  EXPECT_EQ(Listed(0).back(), "F@59");

  // A 61st favourite would need position 60, so no command is made and neither the list nor the
  // database changes.
  EXPECT_EQ(qel::MakeAddFavoriteCommand(&list_, &database_, tabs_.Rows(list_, 0, true), 60, NewFavorite(u"X", 0)),
            nullptr)
      << "the 61st favourite of a tab";
  EXPECT_EQ(Listed(0).size(), 60u);
  EXPECT_EQ(Stored(0).size(), 60u);

  // Two more arrive from elsewhere: deleting an early row would have to move the last to 60.
  Store(u"Extra", kDefaultCategory, 59);
  // Both tie with the last F at 59, which gives 62 rows.
  Store(u"Extra", kDefaultCategory, 59);
  Load();
  ASSERT_EQ(Listed(0).size(), 62u);
  // Deleting row 0 would renumber 61 rows to 0 through 60, reaching 60, so the command is refused.
  EXPECT_EQ(qel::MakeDeleteFavoriteCommand(&list_, &database_, tabs_.Rows(list_, 0, true), 0), nullptr);
  EXPECT_NE(qel::MakeDeleteFavoriteCommand(&list_, &database_, tabs_.Rows(list_, 0, true), 61), nullptr)
      << "the last row moves nothing";
}

TEST_F(FavoritesTest, ATabHandsOutItsCurrentProjectOnlyWhenItShowsOne) {
  Store(u"A", u"{B2} alpha", 0);
  Load();
  CQelDevSettings settings;
  const CStringLean id(u"{B2}");
  settings.SetCurrentProjectId(id, CStringLean(u"PR12"));
  struct Case {
    BOOL show;
    const char16_t* stored;
    const char* expected;
  };
  // A hidden project gives an empty text. "PR12" comes back as "12" without its "PR", "CE-1-2-3-4"
  // comes back unchanged, and an empty id stays empty.
  for (const Case& c : {Case{FALSE, u"PR12", ""}, Case{TRUE, u"PR12", "12"},
                        Case{TRUE, u"CE-1-2-3-4", "CE-1-2-3-4"}, Case{TRUE, u"", ""}}) {
    settings.SetShowCurrentProject(id, c.show);
    settings.SetCurrentProjectId(id, CStringLean(c.stored));
    EXPECT_EQ(Utf8(tabs_.GetCurrentProjectId(settings, 0)), c.expected) << c.show << " " << Utf8(CStringLean(c.stored));
  }
}

}  // namespace
