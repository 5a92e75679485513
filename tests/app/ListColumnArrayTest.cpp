// The column set: its registry layout and the repair of bad stored values, the sort column,
// the header it fills and the widths it fits.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QelCommon/RegistryKey.h"
#include "app/controls/ListColumnArray.h"
#include "support/TempDataFolder.h"

namespace {

// Every save, load and direct read in these tests uses this one key.
constexpr LPCWSTR kKeyPath = u"SOFTWARE\\Quellorax\\QelDev\\DayView\\ActivityList";

// This decodes the UTF-16 text so it can be compared with std::string expectations.
std::string Utf8(LPCWSTR text) { return QString::fromUtf16(text).toStdString(); }

// A report list held in memory; a character is 7 pixels wide, 6 on average, and a header
// needs headerRoom pixels beside its caption's characters.
class FakeList : public CListColumnHost {
 public:
  // One header column: its caption in UTF-8, its width in pixels, and whether the user set that
  // width.
  struct Column {
    std::string caption;
    int width;
    bool sizedByUser = false;
  };

  int GetHeaderColumnCount() const override { return static_cast<int>(header.size()); }
  void DeleteHeaderColumn(int column) override { header.erase(header.begin() + column); }
  void InsertHeaderColumn(int column, LPCWSTR caption, int width) override {
    header.insert(header.begin() + column, Column{Utf8(caption), width});
  }
  int GetHeaderColumnWidth(int column) const override { return header.at(static_cast<std::size_t>(column)).width; }
  void SetHeaderColumnWidth(int column, int width) override {
    // The column is rebuilt from its caption and the new width, so sizedByUser falls back to
    // false. A width set by the program therefore clears the user's mark, and the user-sized tests
    // rely on this.
    header.at(static_cast<std::size_t>(column)) = Column{header.at(static_cast<std::size_t>(column)).caption, width};
  }
  bool IsHeaderColumnSizedByUser(int column) const override {
    return header.at(static_cast<std::size_t>(column)).sizedByUser;
  }
  void SetHeaderColumnSizedByUser(int column, bool byUser) override {
    header.at(static_cast<std::size_t>(column)).sizedByUser = byUser;
  }
  void SetSortIndicator(int column, bool ascending) override {
    // This records the last call as "none" for a negative column, or as the position followed by
    // up or down. "never set" remains if nothing ever calls it.
    sortMark = column < 0 ? "none" : std::to_string(column) + (ascending ? " up" : " down");
  }
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  int GetTopRow() const override { return topRow; }
  // endRow is exclusive. cellsRead counts every cell visited so that a test can bound how many
  // rows a fit measured. Widths are 7 pixels per UTF-16 unit, so "Réunion" counts 7 even though é
  // takes two bytes in UTF-8.
  int MeasureWidestCell(int column, int firstRow, int endRow) const override {
    int widest = 0;
    for (int row = firstRow; row < endRow; ++row) {
      ++cellsRead;
      const std::string& text = rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
      widest = std::max(widest, 7 * static_cast<int>(QString::fromStdString(text).size()));
    }
    return widest;
  }
  int MeasureText(LPCWSTR text) const override { return 7 * static_cast<int>(QString::fromUtf16(text).size()); }
  // Three of these average widths make the 18-pixel margin that the expected widths add.
  int GetAverageCharWidth() const override { return 6; }
  // With the default headerRoom of 10, "Titre" measures 5 * 7 + 10 = 45 in the header.
  int MeasureHeaderText(LPCWSTR caption) const override { return MeasureText(caption) + headerRoom; }

  std::vector<int> Widths() const {
    std::vector<int> widths;
    for (const Column& column : header) {
      widths.push_back(column.width);
    }
    return widths;
  }

  std::vector<Column> header;
  std::vector<std::vector<std::string>> rows;
  int topRow = 0;
  int headerRoom = 10;
  std::string sortMark = "never set";
  // This is mutable because the measuring call that increments it is const.
  mutable int cellsRead = 0;
};

// Four columns of the day list: Début, Fin and Titre shown, Durée hidden.
void AddDayColumns(CListColumnArray& set) {
  // The last argument is the shown flag; Durée (65010) is the hidden column. The tests pass new
  // objects to Add and delete only what RemoveByName hands back.
  set.Add(new CListColumn(65008, u"Col00", 50, 65008, true));
  set.Add(new CListColumn(65009, u"Col01", 50, 65009, true));
  set.Add(new CListColumn(65010, u"Col02", 100, 65010, false));
  set.Add(new CListColumn(65011, u"Col03", 110, 65011, true));
}

// "name:shown:width" (or "hidden") per column, in array order.
std::vector<std::string> Layout(const CListColumnArray& set) {
  // The layouts are compared whole, so the order, the shown flags and the widths of every column
  // are checked at once.
  std::vector<std::string> layout;
  for (int i = 0; i < set.GetSize(); ++i) {
    const CListColumn* column = set.GetAt(i);
    layout.push_back(Utf8(column->GetName().GetBuffer()) + (column->IsShown() ? ":shown:" : ":hidden:") +
                     std::to_string(column->GetWidth()));
  }
  return layout;
}

class ListColumnArrayTest : public ::testing::Test {
 protected:
  // The key is opened with the flags that, as AMissingKeyChangesNothing shows, do not create it.
  CStringLean ReadString(LPCWSTR name) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, false, true);
    return key.ReadString(name);
  }
  DWORD ReadDword(LPCWSTR name, DWORD fallback) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, false, true);
    return key.ReadDword(name, fallback);
  }

  // Each test gets a fresh data folder. The loops that write several layouts declare their own
  // folder per case, so each case starts from only what it writes.
  qel::test::TempDataFolder device_;
};

// After the moves the array is Col03, Col00, Col01, Col02, with Col00 hidden. The header therefore
// shows Col03, Col01 and Col02 at positions 0 to 2, and the widths 140, 61 and 92 belong to them.
TEST_F(ListColumnArrayTest, SavingAndLoadingRestoresShownColumnsWidthsAndOrder) {
  CListColumnArray saved;
  AddDayColumns(saved);
  saved.InsertAt(0, saved.RemoveByName(CStringLean(u"Col03")));  // Titre first
  saved.GetAt(1)->SetShown(false);                               // Début hidden
  saved.GetAt(3)->SetShown(true);                                // Durée shown
  FakeList list;
  saved.FillHeader(list);
  list.SetHeaderColumnWidth(0, 140);  // the user widened Titre, Fin and Durée
  list.SetHeaderColumnWidth(1, 61);
  list.SetHeaderColumnWidth(2, 92);
  // The last argument leaves sorting out, and the SortColumnId check below confirms it.
  saved.SaveToRegistry(list, kKeyPath, false);

  // ActiveColumns lists only the shown columns and ColumnOrder lists all of them, each in array
  // order.
  EXPECT_EQ(Utf8(ReadString(u"ActiveColumns").GetBuffer()), "Col03;Col01;Col02");
  EXPECT_EQ(Utf8(ReadString(u"ColumnOrder").GetBuffer()), "Col03;Col00;Col01;Col02") << "hidden columns keep their place";
  EXPECT_EQ(ReadDword(u"Col01", 0), 61u);
  EXPECT_EQ(ReadDword(u"Col00", 12345), 12345u) << "no width for a hidden column";
  EXPECT_EQ(ReadDword(u"SortColumnId", 12345), 12345u) << "sorting is stored only when asked";

  CListColumnArray loaded;
  AddDayColumns(loaded);
  // The load returns true because a ColumnOrder was stored. The layout then matches the saved one
  // column for column, with the hidden Col00 keeping its default width of 50.
  EXPECT_TRUE(loaded.LoadFromRegistry(kKeyPath, false));
  EXPECT_EQ(Layout(loaded), Layout(saved));
  EXPECT_EQ(Layout(loaded),
            (std::vector<std::string>{"Col03:shown:140", "Col00:hidden:50", "Col01:shown:61", "Col02:shown:92"}));
}

// orderStored is what LoadFromRegistry must return, true only where a non-empty ColumnOrder is
// written. Other values are repaired column by column. A stored width of 0 hides the column, which
// then takes a width of 100, as do widths over 2048. A width of another type is ignored. Unknown
// or repeated names in ColumnOrder are skipped, and unnamed columns follow in array order. An
// ActiveColumns of ";" shows all columns, an unknown name hides all of them, and both "" and a
// DWORD leave the flags unchanged.
TEST_F(ListColumnArrayTest, BadStoredValuesAreRepaired) {
  using Setup = std::function<void(CRegistryKey&)>;
  struct Case {
    const char* what;
    Setup store;
    bool orderStored;
    std::vector<std::string> layout;
  };
  // This writes a complete, valid ColumnOrder, so the first case's load returns true and only
  // ActiveColumns and the width vary.
  const auto order = [](CRegistryKey& key) { key.WriteString(u"ColumnOrder", CStringLean(u"Col00;Col01;Col02;Col03")); };
  const std::vector<Case> cases = {
      {"a width of 0 hides a column that ActiveColumns names",
       [&](CRegistryKey& key) {
         order(key);
         key.WriteString(u"ActiveColumns", CStringLean(u"Col00;Col01;Col03"));
         key.WriteDword(u"Col01", 0);
       },
       true, {"Col00:shown:50", "Col01:hidden:100", "Col02:hidden:100", "Col03:shown:110"}},
      {"widths above 2048 become 100, 2048 stays",
       [](CRegistryKey& key) {
         key.WriteDword(u"Col00", 3000);
         key.WriteDword(u"Col01", 2048);
         key.WriteDword(u"Col03", 0xFFFFFFFF);
       },
       false, {"Col00:shown:100", "Col01:shown:2048", "Col02:hidden:100", "Col03:shown:100"}},
      {"a width of another type keeps the default",
       [](CRegistryKey& key) { key.WriteString(u"Col00", CStringLean(u"80")); },
       false, {"Col00:shown:50", "Col01:shown:50", "Col02:hidden:100", "Col03:shown:110"}},
      {"ColumnOrder skips a column that no longer exists; the unnamed ones follow",
       [](CRegistryKey& key) { key.WriteString(u"ColumnOrder", CStringLean(u"Col09;Col03;Col01")); },
       true, {"Col03:shown:110", "Col01:shown:50", "Col00:shown:50", "Col02:hidden:100"}},
      {"a name given twice in ColumnOrder is placed once",
       [](CRegistryKey& key) { key.WriteString(u"ColumnOrder", CStringLean(u"Col03;Col03;Col01;Col03")); },
       true, {"Col03:shown:110", "Col01:shown:50", "Col00:shown:50", "Col02:hidden:100"}},
      {"ActiveColumns without any name shows every column",
       [](CRegistryKey& key) { key.WriteString(u"ActiveColumns", CStringLean(u";")); },
       false, {"Col00:shown:50", "Col01:shown:50", "Col02:shown:100", "Col03:shown:110"}},
      {"ActiveColumns naming only unknown columns hides them all",
       [](CRegistryKey& key) { key.WriteString(u"ActiveColumns", CStringLean(u"Col99")); },
       false, {"Col00:hidden:50", "Col01:hidden:50", "Col02:hidden:100", "Col03:hidden:110"}},
      {"an empty ActiveColumns keeps the shown flags",
       [](CRegistryKey& key) { key.WriteString(u"ActiveColumns", CStringLean(u"")); },
       false, {"Col00:shown:50", "Col01:shown:50", "Col02:hidden:100", "Col03:shown:110"}},
      {"ActiveColumns of another type counts as missing",
       [](CRegistryKey& key) { key.WriteDword(u"ActiveColumns", 1); },
       false, {"Col00:shown:50", "Col01:shown:50", "Col02:hidden:100", "Col03:shown:110"}},
      {"an empty ColumnOrder keeps the order and still restores the rest",
       [](CRegistryKey& key) {
         key.WriteString(u"ColumnOrder", CStringLean(u""));
         key.WriteString(u"ActiveColumns", CStringLean(u"Col02"));
         key.WriteDword(u"Col02", 77);
       },
       false, {"Col00:hidden:50", "Col01:hidden:50", "Col02:shown:77", "Col03:hidden:110"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    {
      // The inner scope closes the writing key before LoadFromRegistry opens it.
      CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
      c.store(key);
    }
    CListColumnArray set;
    AddDayColumns(set);
    // The result is compared with TRUE and FALSE because the call returns a BOOL-style value.
    EXPECT_EQ(set.LoadFromRegistry(kKeyPath, false), c.orderStored ? TRUE : FALSE);
    EXPECT_EQ(Layout(set), c.layout);
  }
}

TEST_F(ListColumnArrayTest, AMissingKeyChangesNothing) {
  CListColumnArray set;
  AddDayColumns(set);
  // The direction is set to 0 first, so a load that fell back to its defaults would show up as 1.
  set.SetSortDirection(0);
  const std::vector<std::string> before = Layout(set);
  // Even when asked to load sorting too, it returns false and keeps the sort column id at -1.
  EXPECT_FALSE(set.LoadFromRegistry(kKeyPath, true));
  EXPECT_EQ(Layout(set), before);
  EXPECT_EQ(set.GetSortDirection(), 0);
  EXPECT_EQ(set.GetSortColumnId(), -1);
  CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, false, true);
  // The probe opens the key without creating it, so a closed key shows that loading wrote nothing.
  EXPECT_FALSE(key.IsOpen()) << "loading does not create the key";
}

TEST_F(ListColumnArrayTest, AHeaderShorterThanTheShownColumnsLeavesTheOtherWidthsStored) {
  {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
    // A stored width for Col03 is written first to find out whether the save overwrites it.
    key.WriteDword(u"Col03", 77);
  }
  CListColumnArray set;
  AddDayColumns(set);
  FakeList list;
  // The header has two columns against three shown columns, so only the first two shown columns
  // take header widths.
  list.header = {{"Début", 44}, {"Fin", 55}};  // Titre is not in the header
  set.SaveToRegistry(list, kKeyPath, false);
  EXPECT_EQ(ReadDword(u"Col00", 0), 44u);
  EXPECT_EQ(ReadDword(u"Col01", 0), 55u);
  // The third shown column has no header position, so its stored 77 stays and the set's own width
  // stays at 110, even though ActiveColumns still names it.
  EXPECT_EQ(ReadDword(u"Col03", 0), 77u);
  EXPECT_EQ(set.GetAt(3)->GetWidth(), 110);
  EXPECT_EQ(Utf8(ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col03");
}

TEST_F(ListColumnArrayTest, DisabledColumnsAreNeitherStoredNorRestored) {
  {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
    key.WriteDword(u"Col02", 33);
  }
  CListColumnArray set;
  AddDayColumns(set);
  set.GetAt(2)->SetEnabled(false);
  // The disabled Col02 is shown in the header at position 2, which puts Titre at position 3.
  set.GetAt(2)->SetShown(true);  // in the header, between Fin and Titre
  FakeList list;
  set.FillHeader(list);
  list.SetHeaderColumnWidth(3, 131);
  set.SaveToRegistry(list, kKeyPath, false);
  // The disabled column is left out of both lists, and its stored 33 stays in place.
  EXPECT_EQ(Utf8(ReadString(u"ActiveColumns").GetBuffer()), "Col00;Col01;Col03");
  EXPECT_EQ(Utf8(ReadString(u"ColumnOrder").GetBuffer()), "Col00;Col01;Col03");
  EXPECT_EQ(ReadDword(u"Col02", 0), 33u);
  EXPECT_EQ(ReadDword(u"Col03", 0), 131u) << "display positions count the disabled column the header shows";

  {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
    // These are rewritten so that ColumnOrder names the disabled column first and ActiveColumns
    // omits columns that were shown.
    key.WriteString(u"ActiveColumns", CStringLean(u"Col00"));
    key.WriteString(u"ColumnOrder", CStringLean(u"Col02;Col00"));
  }
  CListColumnArray loaded;
  AddDayColumns(loaded);
  loaded.GetAt(2)->SetEnabled(false);
  loaded.LoadFromRegistry(kKeyPath, false);
  // Col02 stays in place, hidden as AddDayColumns makes it, with its default 100 rather than the
  // stored 33. Col01 and Col03 are hidden because ActiveColumns names only Col00, and Col03 keeps
  // the 131 from the earlier save.
  EXPECT_EQ(Layout(loaded),
            (std::vector<std::string>{"Col00:shown:50", "Col01:hidden:50", "Col02:hidden:100", "Col03:hidden:131"}))
      << "the disabled column keeps its flags and width and is not moved";
}

TEST_F(ListColumnArrayTest, SortingIsStoredAndRestoredWhenAsked) {
  CListColumnArray set;
  AddDayColumns(set);
  // Position 1 among the shown columns is Fin, id 65009, and its direction 0 is stored as 0.
  set.SetSortColumn(1, false);
  set.SetSortDirection(0);
  FakeList list;
  set.FillHeader(list);
  set.SaveToRegistry(list, kKeyPath, true);
  EXPECT_EQ(ReadDword(u"SortColumnId", 0), 65009u);
  EXPECT_EQ(ReadDword(u"SortDirection", 9), 0u);

  // Each case stores only some of the sort values. The set's direction is 0 before loading, so a 1
  // can only come from the load.
  struct Case {
    const char* what;
    std::function<void(CRegistryKey&)> store;
    int sortId;
    BYTE direction;
  };
  // A stored direction other than 0 loads as 1. With nothing stored, the id loads as 0 and the
  // direction as 1.
  const std::vector<Case> cases = {
      {"as stored", [](CRegistryKey& key) { key.WriteDword(u"SortColumnId", 65011); key.WriteDword(u"SortDirection", 0); },
       65011, 0},
      {"any direction but 0 is 1", [](CRegistryKey& key) { key.WriteDword(u"SortDirection", 7); }, 0, 1},
      {"missing values: column id 0, direction 1", [](CRegistryKey& key) { key.WriteDword(u"Other", 1); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    {
      CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
      c.store(key);
    }
    CListColumnArray loaded;
    AddDayColumns(loaded);
    loaded.SetSortDirection(0);
    loaded.LoadFromRegistry(kKeyPath, true);
    EXPECT_EQ(loaded.GetSortColumnId(), c.sortId);
    EXPECT_EQ(loaded.GetSortDirection(), c.direction);
  }
}

TEST(ListColumnArray, SortColumnByDisplayPositionAndRememberedPosition) {
  CListColumnArray set;
  AddDayColumns(set);  // shown: Début 0, Fin 1, Titre 2; Durée hidden
  EXPECT_EQ(set.GetSortColumn(), nullptr);
  EXPECT_EQ(set.GetSortShownIndex(), 2) << "no shown sort column: the last display position";

  // Positions passed to SetSortColumn count shown columns only, so 2 is Titre, id 65011, because
  // Durée is hidden.
  set.SetSortColumn(2, false);
  EXPECT_EQ(set.GetSortColumnId(), 65011);
  EXPECT_EQ(set.GetSortShownIndex(), 2);

  // With true, the position is only remembered. The id stays Titre's, while the shown index and
  // GetSortColumn already follow position 1, Fin.
  set.SetSortColumn(1, true);  // remembered before the sort column is settled
  EXPECT_EQ(set.GetSortColumnId(), 65011);
  EXPECT_EQ(set.GetSortShownIndex(), 1);
  EXPECT_EQ(set.GetSortColumn(), set.GetAt(1));

  // A later call with false settles the column on Début and forgets the remembered position.
  set.SetSortColumn(0, false);
  EXPECT_EQ(set.GetSortColumnId(), 65008);
  EXPECT_EQ(set.GetSortShownIndex(), 0) << "the remembered position is dropped";
  EXPECT_EQ(set.GetSortColumn(), set.GetAt(0));

  set.SetSortColumn(4, false);
  set.SetSortColumn(-1, true);
  EXPECT_EQ(set.GetSortColumnId(), 65008) << "positions outside the set are ignored";
  EXPECT_EQ(set.GetSortShownIndex(), 0);

  // Position 3 would be a fourth shown column. There are only three, so nothing changes.
  set.SetSortColumn(3, false);  // no fourth shown column: the sort column stays
  EXPECT_EQ(set.GetSortColumnId(), 65008);

  // With nothing shown there is no display position, yet the sort column is still found by its id.
  for (int i = 0; i < set.GetSize(); ++i) {
    set.GetAt(i)->SetShown(false);
  }
  EXPECT_EQ(set.GetSortShownIndex(), -1);
  EXPECT_EQ(set.GetSortColumn(), set.GetAt(0)) << "found by its id even when hidden";
}

TEST(ListColumnArray, LookupsByIdAndName) {
  CListColumnArray set;
  AddDayColumns(set);
  // Col10 repeats Titre's id 65011 as the fifth column and is hidden, so the two lookups disagree
  // on which column carries the id.
  set.Add(new CListColumn(65011, u"Col10", 90, 65011, false));
  EXPECT_EQ(set.FindById(65011), set.GetAt(4)) << "the last column with the id";
  // This is position 2 because Titre is the third shown column, after Début and Fin.
  EXPECT_EQ(set.GetShownIndex(65011), 2) << "the first shown column with the id";
  EXPECT_EQ(set.GetShownIndex(65010), -1) << "Durée is hidden";
  EXPECT_EQ(set.FindById(1), nullptr);
  // Shown position 1 is Fin, at array index 1. Position 3 does not exist among three shown
  // columns.
  EXPECT_EQ(set.GetShownColumn(1), set.GetAt(1));
  EXPECT_EQ(set.GetShownColumn(3), nullptr);

  EXPECT_EQ(set.RemoveByName(CStringLean(u"col01")), nullptr) << "names compare exactly";
  CListColumn* removed = set.RemoveByName(CStringLean(u"Col01"));
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(set.GetSize(), 4);
  // The removed column is no longer in the set, so the test frees it.
  delete removed;
}

// The three old header columns are removed and the five shown columns are inserted in array order.
// The call is expected to return 6, the size of the set, not the five columns in the header.
TEST(ListColumnArray, FillHeaderShowsTheShownColumnsWithTheirCaptions) {
  CListColumnArray set;
  AddDayColumns(set);
  set.Add(new CListColumn(65139, u"Col07", 50, 65139, true));
  set.Add(new CListColumn(65140, u"Col08", 60, 65140, true));
  // A caption set on a column replaces the one the header would otherwise show, so Facturable and
  // the empty caption appear as given.
  set.GetAt(4)->SetCaption(CStringLean(u"Facturable"));
  set.GetAt(5)->SetCaption(CStringLean(u""));  // an empty caption counts as set
  FakeList list;
  list.header = {{"ancienne", 10}, {"colonne", 10}, {"vide", 10}};
  EXPECT_EQ(set.FillHeader(list), 6);
  std::vector<std::string> captions;
  for (const FakeList::Column& column : list.header) {
    captions.push_back(column.caption);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Début", "Fin", "Titre", "Facturable", ""}));
  // The header widths are the columns' own widths, unaffected by the captions.
  EXPECT_EQ(list.Widths(), (std::vector<int>{50, 50, 110, 50, 60}));
}

// The expected numbers follow from FakeList: 7 pixels per character plus an 18-pixel margin. With
// captions, Durée takes "Durée" at 5 * 7 + 18 = 53 over "1:00" at 4 * 7 + 18 = 46. With cell texts
// only it takes 46, and with no rows and cell texts only it takes 0. The fixed column takes the 25
// passed to FitWidths in every case.
TEST(ListColumnArray, FittingSizesColumnsToTheirTexts) {
  struct Case {
    const char* what;
    bool cellTextsOnly;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> widths;  // No. (fixed), Titre, Durée; the margin is 3 * 6
  };
  const std::vector<Case> cases = {
      {"captions and cells", false, {{"1", "Réunion budget", "1:00"}, {"22", "Café", "0:30"}}, {25, 14 * 7 + 18, 5 * 7 + 18}},
      {"cells only (Shift held)", true, {{"1", "Réunion budget", "1:00"}, {"22", "Café", "0:30"}}, {25, 14 * 7 + 18, 4 * 7 + 18}},
      {"an empty list with Shift held", true, {}, {25, 0, 0}},
      {"an empty list", false, {}, {25, 5 * 7 + 18, 5 * 7 + 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CListColumnArray set;
    set.Add(new CListColumn(65080, u"Col00", 20, CListColumn::kFixedId, true));
    set.Add(new CListColumn(65011, u"Col01", 110, 65011, true));
    // Col02 is hidden and has no header column, so only three widths come back.
    set.Add(new CListColumn(65009, u"Col02", 50, 65009, false));
    set.Add(new CListColumn(65010, u"Col03", 100, 65010, true));
    FakeList list;
    set.FillHeader(list);
    list.rows = c.rows;
    set.FitWidths(list, 25, c.cellTextsOnly);
    EXPECT_EQ(list.Widths(), c.widths);
    // Fitting changes the header only. The set's own width stays at 110 until a save reads the
    // header.
    EXPECT_EQ(set.GetAt(1)->GetWidth(), 110) << "the set takes the widths when it is saved";
  }
}

// UserSizedColumns names, in array order, the columns the user had sized at the time of the save.
// The marks come from the header for shown columns and from the set for hidden ones.
TEST_F(ListColumnArrayTest, TheWidthsTheUserSetAreToldApartWhenStoredAndRestored) {
  struct Case {
    const char* what;
    std::function<void(CListColumnArray&, FakeList&)> use;  // after the header was filled
    std::string stored;                                     // "UserSizedColumns"
    std::vector<bool> sized;                                // by column, after loading
  };
  const std::vector<Case> cases = {
      {"none sized", [](CListColumnArray&, FakeList&) {}, "", {false, false, false, false}},
      {"the user sized Titre and Fin",
       [](CListColumnArray&, FakeList& list) {
         // Header positions 2 and 1 are Titre and Fin, which are stored as Col01;Col03 in array
         // order.
         list.SetHeaderColumnSizedByUser(2, true);
         list.SetHeaderColumnSizedByUser(1, true);
       },
       "Col01;Col03", {false, true, false, true}},
      {"a width the program set afterwards is the program's",
       [](CListColumnArray&, FakeList& list) {
         list.SetHeaderColumnSizedByUser(2, true);
         // FakeList clears the user's mark whenever a width is set, so this column is saved as the
         // program's.
         list.SetHeaderColumnWidth(2, 90);
       },
       "", {false, false, false, false}},
      {"a sized column the user then hid keeps its mark",
       [](CListColumnArray& set, FakeList& list) {
         // Durée is hidden, so its mark lives only on the set and must survive the save.
         set.GetAt(2)->SetSizedByUser(true);  // Durée, hidden
         list.SetHeaderColumnSizedByUser(0, true);
       },
       "Col00;Col02", {true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    CListColumnArray saved;
    AddDayColumns(saved);
    FakeList list;
    saved.FillHeader(list);
    c.use(saved, list);
    saved.SaveToRegistry(list, kKeyPath, false);
    EXPECT_EQ(Utf8(ReadString(u"UserSizedColumns").GetBuffer()), c.stored);

    CListColumnArray loaded;
    AddDayColumns(loaded);
    loaded.LoadFromRegistry(kKeyPath, false);
    FakeList shown;
    loaded.FillHeader(shown);
    std::vector<bool> sized;
    for (int i = 0; i < loaded.GetSize(); ++i) {
      sized.push_back(loaded.GetAt(i)->IsSizedByUser());
    }
    EXPECT_EQ(sized, c.sized);
    // FillHeader passes each loaded mark on to the header column at that column's display
    // position.
    for (int position = 0; position < shown.GetHeaderColumnCount(); ++position) {
      EXPECT_EQ(shown.IsHeaderColumnSizedByUser(position), loaded.GetShownColumn(position)->IsSizedByUser())
          << "the header knows the user's widths";
    }
  }
}

// Titre's stored width, with or without "UserSizedColumns" beside it, and its width after the
// fit that follows the filling of the list; then after a save and the next start.
TEST_F(ListColumnArrayTest, ALayoutStoredWithoutTheUsersWidthsIsFittedOnlyWiderUntilTheUserSizesAColumn) {
  // "Réunion de l'équipe de développement" is 36 UTF-16 units, so Titre's fitted width is 36 * 7 +
  // 18 = 270. Without UserSizedColumns the fit only widens: 50 becomes 270 and 400 stays. Once the
  // user sizes Fin, the save writes the value, and on the next start Titre, which is not in it, is
  // fitted down to 270. With the value stored, even empty, the 400 counts as the program's width
  // and is fitted to 270.
  const int titleWidth = 36 * 7 + 18;  // "Réunion de l'équipe de développement"
  struct Case {
    const char* what;
    const char16_t* userSized;  // null: not stored
    DWORD stored;
    bool userSizesFin;          // drags Fin before the save
    int fitted;
    int afterNextStart;
  };
  const std::vector<Case> cases = {
      {"without the value, a cut title becomes whole", nullptr, 50, false, titleWidth, titleWidth},
      {"without the value, a width the user widened stays", nullptr, 400, false, 400, 400},
      {"without the value, until the user sizes a column", nullptr, 400, true, 400, titleWidth},
      {"with the value, a wide title column is the program's and fitted", u"", 400, false, titleWidth, titleWidth},
      {"with the value, a cut title becomes whole", u"", 50, false, titleWidth, titleWidth},
  };
  // This models one program start: load, fill the header, add the rows, then fit the columns the
  // user has not sized, with 20 for the fixed column.
  const auto start = [](CListColumnArray& set, FakeList& list) {
    AddDayColumns(set);
    set.LoadFromRegistry(kKeyPath, false);
    set.FillHeader(list);
    list.rows = {{"08:30", "09:10", "Réunion de l'équipe de développement"}};
    set.FitUnsizedWidths(list, 20);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    {
      CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
      // Début, Fin and Titre are shown, and Titre's width is stored as the case gives it.
      key.WriteString(u"ActiveColumns", CStringLean(u"Col00;Col01;Col03"));
      key.WriteDword(u"Col03", c.stored);
      if (c.userSized != nullptr) {
        key.WriteString(u"UserSizedColumns", CStringLean(c.userSized));
      }
    }
    CListColumnArray set;
    FakeList list;
    start(set, list);
    EXPECT_EQ(list.Widths()[2], c.fitted);
    if (c.userSizesFin) {
      // Dragging Fin marks position 1 only; Titre stays unmarked.
      list.SetHeaderColumnSizedByUser(1, true);
    }
    // The save writes the widths now in the header, so the next start reads Titre's fitted width.
    set.SaveToRegistry(list, kKeyPath, false);

    CListColumnArray next;
    FakeList nextList;
    start(next, nextList);
    EXPECT_EQ(nextList.Widths()[2], c.afterNextStart);
  }
}

// Début's cells "08:30" and "10:00" give 5 * 7 + 18 = 53, and Titre's "Revue de code" gives 13 * 7
// + 18 = 109. A headerRoom of 40 needs more than the margin, so "Début" takes 5 * 7 + 40 = 75
// while its cell "8" needs only 7 + 18. A widest text on Fin such as "23:59 !" holds Fin at 7 * 7
// + 18 even when its cell is empty.
TEST(ListColumnArray, AFitOfTheColumnsTheUserHasNotSizedLeavesTheUsersWidths) {
  struct Case {
    const char* what;
    std::vector<bool> sizedByUser;  // Début, Fin, Titre in the header
    int headerRoom;
    std::string widestEnd;          // Fin's widest text
    std::vector<std::vector<std::string>> rows;
    std::vector<int> widths;        // the margin is 3 * 6
  };
  const std::vector<Case> cases = {
      {"every column fitted", {false, false, false}, 10, "",
       {{"08:30", "", "Réunion"}, {"10:00", "11:15", "Revue de code"}}, {5 * 7 + 18, 5 * 7 + 18, 13 * 7 + 18}},
      {"the user's widths kept", {true, false, true}, 10, "",
       {{"08:30", "", "Réunion"}, {"10:00", "11:15", "Revue de code"}}, {50, 5 * 7 + 18, 110}},
      {"a header that needs more than the margin", {false, false, false}, 40, "",
       {{"8", "9", "R"}}, {5 * 7 + 40, 3 * 7 + 40, 5 * 7 + 40}},
      {"a time column is never narrower than its widest time", {false, false, false}, 10, "23:59 !",
       {{"08:30", "", "Réunion"}}, {5 * 7 + 18, 7 * 7 + 18, 7 * 7 + 18}},
      {"no rows: the captions", {false, false, false}, 10, "", {}, {5 * 7 + 18, 3 * 7 + 18, 5 * 7 + 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CListColumnArray set;
    AddDayColumns(set);
    // Fin's widest text is passed through Qt to UTF-16, so CStringLean receives the same
    // characters as the case's UTF-8.
    set.GetAt(1)->SetWidestText(CStringLean(QString::fromStdString(c.widestEnd).toStdU16String().c_str()));
    FakeList list;
    list.headerRoom = c.headerRoom;
    set.FillHeader(list);
    for (std::size_t position = 0; position < c.sizedByUser.size(); ++position) {
      list.SetHeaderColumnSizedByUser(static_cast<int>(position), c.sizedByUser[position]);
    }
    list.rows = c.rows;
    // Only unmarked columns are fitted. The marked ones keep the widths FillHeader gave them, 50
    // and 110.
    set.FitUnsizedWidths(list, 20);
    EXPECT_EQ(list.Widths(), c.widths);
    for (std::size_t position = 0; position < c.sizedByUser.size(); ++position) {
      // The fit leaves the marks as they were.
      EXPECT_EQ(list.IsHeaderColumnSizedByUser(static_cast<int>(position)), c.sizedByUser[position]);
    }
  }
}

// FitWidths fits the marked Titre too and clears its mark. With cell texts only, Fin still keeps
// the width of "23:59 !" over its empty cell and its caption "Fin".
TEST(ListColumnArray, FittingAllColumnsMakesEveryWidthTheProgramsAndKeepsTimesWhole) {
  CListColumnArray set;
  AddDayColumns(set);
  set.GetAt(1)->SetWidestText(CStringLean(u"23:59 !"));
  FakeList list;
  set.FillHeader(list);
  list.SetHeaderColumnSizedByUser(2, true);
  list.rows = {{"08:30", "", "Réunion"}};  // the day's only activity runs: no end yet
  for (const bool cellTextsOnly : {false, true}) {
    SCOPED_TRACE(cellTextsOnly ? "cell texts only" : "captions and cells");
    set.FitWidths(list, 20, cellTextsOnly);
    EXPECT_EQ(list.Widths(), (std::vector<int>{5 * 7 + 18, 7 * 7 + 18, 7 * 7 + 18}));
    EXPECT_FALSE(list.IsHeaderColumnSizedByUser(2));
  }
}

// kMeasuredRows bounds the run of rows that the unsized fit reads. The run starts at the top row
// in view, or ends with the list when the view is near its end. Rows outside the run are not read,
// so a long title at row 499 or 5000 leaves Titre at 53.
TEST(ListColumnArray, TheFitAfterAChangeMeasuresABoundedRunOfRowsAroundTheRowsInViewAndTheCommandEveryRow) {
  struct Case {
    const char* what;
    int topRow;
    int longRow;    // the one row with a long title
    bool measured;  // by the fit of the columns the user has not sized
  };
  // There are far more rows than the run, so measuring every row would break the cellsRead bound.
  const int rowCount = 30000;
  const std::vector<Case> cases = {
      {"a row in view", 500, 510, true},
      {"a row at the end of the run", 500, 500 + CListColumnArray::kMeasuredRows - 1, true},
      {"a row above the view", 500, 499, false},
      {"a row far below", 500, 5000, false},
      {"the view at the end: the run ends with the list", rowCount - 5, rowCount - CListColumnArray::kMeasuredRows, true},
      {"the first row, the view at the end", rowCount - 5, 0, false},
  };
  const int longWidth = 48 * 7 + 18;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CListColumnArray set;
    AddDayColumns(set);
    FakeList list;
    set.FillHeader(list);
    list.rows.assign(rowCount, {"08:00", "09:00", "Café"});
    list.rows[static_cast<std::size_t>(c.longRow)][2] = "Préparation de la réunion trimestrielle à Genève";
    list.topRow = c.topRow;
    set.FitUnsizedWidths(list, 20);
    EXPECT_EQ(list.Widths()[2], c.measured ? longWidth : 5 * 7 + 18);
    // Three shown columns times the length of the run is the most the unsized fit may read.
    EXPECT_LE(list.cellsRead, 3 * CListColumnArray::kMeasuredRows);

    for (const bool cellTextsOnly : {false, true}) {  // "Ajuster la largeur des colonnes", with Shift or without
      set.FitWidths(list, 20, cellTextsOnly);
      // The command reaches the long row wherever it is, whatever the top row.
      EXPECT_EQ(list.Widths(), (std::vector<int>{5 * 7 + 18, 5 * 7 + 18, longWidth})) << "every row is measured";
    }
  }
}

// FillHeader clears the mark. ShowSortIndicator sets it, placing it on the last display position
// when no shown sort column exists, and showing the initial direction as "up" and direction 0 as
// "down".
TEST(ListColumnArray, TheHeaderShowsTheSortMarkOnceTheRowsAreSorted) {
  CListColumnArray set;
  AddDayColumns(set);  // shown: Début 0, Fin 1, Titre 2
  FakeList list;
  set.FillHeader(list);
  EXPECT_EQ(list.sortMark, "none") << "a new header: the rows are not sorted yet";
  set.ShowSortIndicator(list);
  EXPECT_EQ(list.sortMark, "2 up") << "no shown sort column counts as the last one";
  set.SetSortColumn(1, false);
  set.SetSortDirection(0);
  set.ShowSortIndicator(list);
  EXPECT_EQ(list.sortMark, "1 down");
  // Refilling the header clears the mark again until ShowSortIndicator is called.
  set.FillHeader(list);
  EXPECT_EQ(list.sortMark, "none");
}

}  // namespace
