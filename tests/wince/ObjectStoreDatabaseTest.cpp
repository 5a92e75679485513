// Databases of the object store: creation with sort orders, finding by type, information,
// opening by name and CEOID, and the failures of each.

#include <gtest/gtest.h>

#include "ObjectStoreTestKit.h"

using namespace objectstore_test;

namespace {

// Checks the object store's database calls: creating databases with sort orders, finding them by
// type, reading their information, opening by name or CEOID, and the error each refused call
// leaves. Every test first builds a TempDataFolder, and databases are created and found only
// within the store of that folder. Enumerate and Info wrap the find and information calls so that
// tests can compare plain CEOID lists and fields. Refusal tests run over tables of cases and check
// Error() after each call, then check that nothing was created.
constexpr DWORD kType = 0x4715E;

SORTORDERSPECEX DayThenStart() {
  return SortOrder({{kDay, CEDB_SORT_NONNULL}, {kStart, CEDB_SORT_NONNULL}});
}

// Collects CEOIDs in the order the find handle gives them; type 0 matches every type. The loop
// ends when CeFindNextDatabase returns 0, and that end must report ERROR_NO_MORE_ITEMS or the
// expectation fails.
std::vector<CEOID> Enumerate(DWORD type) {
  std::vector<CEOID> oids;
  HANDLE find = CeFindFirstDatabaseEx(nullptr, type);
  EXPECT_NE(find, INVALID_HANDLE_VALUE);
  while (CEOID oid = CeFindNextDatabase(find)) {
    oids.push_back(oid);
  }
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(CloseHandle(find));
  return oids;
}

// The success flag goes back through ok instead of being asserted, so that callers can check a
// lookup that should fail, such as a deleted record.
CEOIDINFOEX Info(CEOID oid, BOOL* ok) {
  CEOIDINFOEX info{};
  info.wVersion = CEOIDINFOEX_VERSION;
  *ok = CeOidGetInfoEx2(nullptr, oid, &info);
  return info;
}

}  // namespace

TEST(ObjectStoreDatabase, CreatedDatabasesAreFoundByTypeAndDescribed) {
  qel::test::TempDataFolder folder;
  EXPECT_TRUE(Enumerate(kType).empty());

  const CEOID jobs = CreateDatabase(u"QelDevJobs", kType, {DayThenStart()});
  const CEOID other = CreateDatabase(u"Other", 7, {});
  const CEOID types = CreateDatabase(u"QelDevTypes", kType, {SortOrder({{0x40240040, CEDB_SORT_NONNULL}})});
  ASSERT_NE(jobs, 0u);
  ASSERT_NE(other, 0u);
  ASSERT_NE(types, 0u);
  EXPECT_NE(jobs, types);

  // The database of type 7 is skipped, and the two of kType come back in creation order.
  EXPECT_EQ(Enumerate(kType), (std::vector<CEOID>{jobs, types}));
  EXPECT_EQ(Enumerate(0), (std::vector<CEOID>{jobs, other, types}));

  BOOL ok = FALSE;
  const CEOIDINFOEX info = Info(jobs, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
  const CEDBASEINFOEX& db = info.infDatabase;
  EXPECT_EQ(std::u16string(db.szDbaseName), u"QelDevJobs");
  EXPECT_EQ(db.dwDbaseType, kType);
  EXPECT_EQ(db.dwNumRecords, 0u);
  // Only these four validity bits are compared, so other bits of dwFlags may also be set.
  EXPECT_EQ(db.dwFlags & (CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME),
            static_cast<DWORD>(CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME));
  ASSERT_EQ(db.wNumSortOrder, 1);
  EXPECT_EQ(db.rgSortSpecs[0].wNumProps, 2);
  EXPECT_EQ(db.rgSortSpecs[0].rgPropID[0], kDay);
  EXPECT_EQ(db.rgSortSpecs[0].rgPropID[1], kStart);
  EXPECT_EQ(db.rgSortSpecs[0].rgdwFlags[1], static_cast<DWORD>(CEDB_SORT_NONNULL));
  // A nonzero high word shows that a modification time was stamped at creation.
  EXPECT_NE(db.ftLastModified.dwHighDateTime, 0u);

  EXPECT_EQ(Info(other, &ok).infDatabase.wNumSortOrder, 0);
}

TEST(ObjectStoreDatabase, OpensByNameIgnoringCaseAndByOid) {
  qel::test::TempDataFolder folder;
  const CEOID jobs = CreateDatabase(u"QelDevJobs", kType, {DayThenStart()});

  CEOID found = 0;
  // The lowercase spelling still finds the mixed-case database, because names are matched ignoring
  // case.
  WCHAR name[] = u"qeldevjobs";
  HANDLE byName = CeOpenDatabaseEx2(nullptr, &found, name, nullptr, CEDB_AUTOINCREMENT, nullptr);
  ASSERT_NE(byName, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found, jobs);
  EXPECT_TRUE(CloseHandle(byName));

  CEOID oid = jobs;
  HANDLE byOid = CeOpenDatabaseEx2(nullptr, &oid, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(byOid, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(byOid));
  // A closed handle is refused.
  EXPECT_EQ(CeSeekDatabase(byOid, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A first U+FEFF or U+FFFE is a character of the name like any other, never a byte-order mark.
TEST(ObjectStoreDatabase, NamesBeginningWithAByteOrderMarkCharacterAreNamesOfTheirOwn) {
  qel::test::TempDataFolder folder;
  const std::vector<std::u16string> names = {u"a", u"\uFFFE\u4100", u"\uFEFFa", u"\uFFFEa"};
  std::vector<CEOID> oids;
  for (const std::u16string& name : names) {
    oids.push_back(CreateDatabase(name, kType, {}));
    EXPECT_NE(oids.back(), 0u) << Error();
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    CEOID found = 0;
    std::u16string name = names[i];
    HANDLE byName = CeOpenDatabaseEx2(nullptr, &found, name.data(), nullptr, 0, nullptr);
    ASSERT_NE(byName, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found, oids[i]);
    EXPECT_TRUE(CloseHandle(byName));
  }
}

TEST(ObjectStoreDatabase, CreateRefusesBadDefinitions) {
  qel::test::TempDataFolder folder;
  ASSERT_NE(CreateDatabase(u"Taken", kType, {}), 0u);
  // 31 characters is the longest name accepted, as the create after the loop shows; longest + u"x"
  // gives 32 and is refused.
  const std::u16string longest(31, u'n');

  struct Case {
    const char* what;
    std::u16string name;
    std::vector<SORTORDERSPECEX> orders;
    DWORD error;
  };
  SORTORDERSPECEX noProperty = SortOrder({});
  SORTORDERSPECEX oldVersion = DayThenStart();
  // A wVersion other than the one SortOrder sets makes the order invalid.
  oldVersion.wVersion = 2;
  const std::vector<Case> cases = {
      {"empty name", u"", {}, ERROR_INVALID_PARAMETER},
      {"32 characters", longest + u"x", {}, ERROR_INVALID_PARAMETER},
      {"name taken, other case", u"TAKEN", {}, ERROR_DUP_NAME},
      {"five sort orders", u"Five", std::vector<SORTORDERSPECEX>(5, DayThenStart()), ERROR_INVALID_PARAMETER},
      {"sort order of no property", u"None", {noProperty}, ERROR_INVALID_PARAMETER},
      {"sort order of a blob", u"Blob", {SortOrder({{0x40010041, 0}})}, ERROR_INVALID_PARAMETER},
      {"sort order of an unknown type", u"Odd", {SortOrder({{0x40010099, 0}})}, ERROR_INVALID_PARAMETER},
      {"sort order of another version", u"Version", {oldVersion}, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the error first keeps a code left by an earlier case from passing the check.
    SetLastError(0);
    EXPECT_EQ(CreateDatabase(c.name, kType, c.orders), 0u);
    EXPECT_EQ(Error(), c.error);
  }
  // Only "Taken" exists, so no refused create left a database behind.
  EXPECT_EQ(Enumerate(kType).size(), 1u);

  // Four sort orders is the most accepted, against five refused in the table.
  EXPECT_NE(CreateDatabase(longest, kType, {DayThenStart(), DayThenStart(), DayThenStart(), DayThenStart()}), 0u);
  CEDBASEINFOEX info = DatabaseInfo(u"Volume", kType, {});
  CEGUID volume{1, 2, 3, 4};
  // A volume GUID that names no volume is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CeCreateDatabaseEx2(&volume, &info), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ObjectStoreDatabase, OpenFailsWithoutCreatingAnything) {
  qel::test::TempDataFolder folder;
  const CEOID jobs = CreateDatabase(u"QelDevJobs", kType, {DayThenStart()});
  SORTORDERSPECEX foreignOrder = SortOrder({{kTitle, 0}});
  CENOTIFYREQUEST request{};

  struct Case {
    const char* what;
    CEOID oid;
    const char16_t* name;
    SORTORDERSPECEX* sort;
    CENOTIFYREQUEST* request;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"unknown name", 0, u"QelDevFavJobs", nullptr, nullptr, ERROR_FILE_NOT_FOUND},
      {"unknown CEOID", jobs + 1000, nullptr, nullptr, nullptr, ERROR_FILE_NOT_FOUND},
      {"neither name nor CEOID", 0, nullptr, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {"sort order the database lacks", jobs, nullptr, &foreignOrder, nullptr, ERROR_INVALID_PARAMETER},
      {"notification request", jobs, nullptr, nullptr, &request, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEOID oid = c.oid;
    // A writable copy of the name is kept for data(), and nullptr is passed when the case has no
    // name.
    std::u16string name = c.name ? c.name : u"";
    EXPECT_EQ(CeOpenDatabaseEx2(nullptr, &oid, c.name ? name.data() : nullptr, c.sort, 0, c.request),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), c.error);
  }
  // Only jobs remains, so none of the failed opens created a database.
  EXPECT_EQ(Enumerate(0), std::vector<CEOID>{jobs});
}

TEST(ObjectStoreDatabase, OpensTheSortOrderAskedFor) {
  qel::test::TempDataFolder folder;
  SORTORDERSPECEX byTitle = SortOrder({{kTitle, CEDB_SORT_CASEINSENSITIVE}});
  // The first order is on kCount and the second on kTitle ignoring case, so the two handles read
  // the records in opposite orders.
  const CEOID oid = CreateDatabase(u"Two orders", kType, {SortOrder({{kCount, 0}}), byTitle});
  {
    Database db(oid);
    Write(db.get(), 0, {Int(kCount, 1), Text(kTitle, u"b")});
    Write(db.get(), 0, {Int(kCount, 2), Text(kTitle, u"A")});
  }
  Database byCount(oid);
  Database byName(oid, CEDB_AUTOINCREMENT, &byTitle);
  ASSERT_TRUE(byName.IsOpen());
  // The handle opened without an order uses the first one, so count 1 with "b" comes first. The
  // case-insensitive title order puts "A" before "b".
  EXPECT_EQ(Read(byCount.get()).properties, (std::vector<Property>{Int(kCount, 1), Text(kTitle, u"b")}));
  EXPECT_EQ(Read(byName.get()).properties, (std::vector<Property>{Int(kCount, 2), Text(kTitle, u"A")}));
}

TEST(ObjectStoreDatabase, RecordInformationNamesItsDatabase) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(u"Records", kType, {});
  Database db(oid);
  const CEOID record = Write(db.get(), 0, {Int(kCount, 5), Text(kTitle, u"five")});
  ASSERT_NE(record, 0u);

  BOOL ok = FALSE;
  CEOIDINFOEX info = Info(record, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.wObjType, OBJTYPE_RECORD);
  EXPECT_EQ(info.infRecord.oidParent, oid);

  info = Info(oid, &ok);
  EXPECT_EQ(info.infDatabase.dwNumRecords, 1u);
  EXPECT_GT(info.infDatabase.dwSize, 0u);

  EXPECT_TRUE(CeDeleteRecord(db.get(), record));
  // After deletion, a lookup of the record fails with ERROR_INVALID_PARAMETER, and the database
  // count drops back to 0.
  Info(record, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Info(oid, &ok).infDatabase.dwNumRecords, 0u);
}

TEST(ObjectStoreDatabase, EachDataFolderIsItsOwnDevice) {
  qel::test::TempDataFolder first;
  const CEOID jobs = CreateDatabase(u"QelDevJobs", kType, {});
  Database open(jobs);
  {
    // While the second folder is in scope, it hides the first one, so the same name can be created
    // again.
    qel::test::TempDataFolder second;
    EXPECT_TRUE(Enumerate(kType).empty());
    EXPECT_NE(CreateDatabase(u"QelDevJobs", kType, {}), 0u);
    // A handle keeps the store it was opened on.
    EXPECT_NE(Write(open.get(), 0, {Int(kCount, 1)}), 0u);
  }
  // Once the second folder is gone, the first store is visible again. The write made through the
  // earlier handle landed there, which gives one record.
  EXPECT_EQ(Enumerate(kType), std::vector<CEOID>{jobs});
  BOOL ok = FALSE;
  EXPECT_EQ(Info(jobs, &ok).infDatabase.dwNumRecords, 1u);
}
