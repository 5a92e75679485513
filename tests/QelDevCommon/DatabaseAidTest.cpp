// Finding, creating, opening and counting the program's property databases.

#include <gtest/gtest.h>

#include "DatabaseTestKit.h"
#include "QelDevCommon/DatabaseAid.h"
#include "QelDevCommon/JobDatabase.h"

using namespace database_test;

namespace {

// Each test starts from the DatabaseTest base: a fresh data folder as the device and the test
// clock held at 12 March 2024, 09:00, so no database exists until a test creates one.
class DatabaseAidTest : public DatabaseTest {};

// A database of another type under a name of the program's.
CEOID CreateForeignDatabase(LPCWSTR name, DWORD type) {
  CEDBASEINFOEX info{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  // Only the name and type fields count; no sort order is given. A zero CEOID back means the
  // creation failed.
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE;
  std::u16string(name).copy(info.szDbaseName, CDatabaseAid::kMaxNameLength);
  info.dwDbaseType = type;
  return CeCreateDatabaseEx2(nullptr, &info);
}

// A lookup must match both the exact, case-sensitive name and CDatabaseAid::kDatabaseType.
// "OtherTypes" really exists with type 0x1234, so a miss there comes from the type check.
// "QelDevFavJobs" was never created.
TEST_F(DatabaseAidTest, FindsOnlyTheExactNameAmongTheProgramsType) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenDatabase(u"QelDevJobs", true));
  ASSERT_NE(CreateForeignDatabase(u"OtherTypes", 0x1234), 0u);

  struct Case {
    LPCWSTR name;
    bool found;
  };
  const std::vector<Case> cases = {
      {u"QelDevJobs", true},     {u"qeldevjobs", false},  // differs in case only
      {u"QelDevJob", false},                              // a prefix
      {u"OtherTypes", false},                             // exists, but of another type
      {u"QelDevFavJobs", false},
  };
  CDatabaseAid finder;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(CStringLean(c.name)));
    CEOIDINFOEX info{};
    // The info is checked only for the found case, since nothing is read from it on a miss.
    const CEOID oid = finder.FindDatabase(c.name, &info);
    EXPECT_EQ(oid != 0, c.found);
    if (c.found) {
      EXPECT_EQ(oid, jobs.GetOid());
      EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
      EXPECT_EQ(info.infDatabase.dwDbaseType, CDatabaseAid::kDatabaseType);
    }
  }
}

// Opening with create set to false on an empty store fails and leaves the handle null. The later
// FindDatabase returning 0 shows that no database was created along the way.
TEST_F(DatabaseAidTest, OpenWithoutCreateOnAFreshDeviceCreatesNothing) {
  CJobDatabase jobs(u"QelDevJobs");
  EXPECT_FALSE(jobs.OpenDatabase(u"QelDevJobs", false));
  EXPECT_FALSE(jobs.IsOpen());
  EXPECT_EQ(jobs.GetHandle(), nullptr);
  EXPECT_EQ(jobs.FindDatabase(u"QelDevJobs", nullptr), 0u);
  EXPECT_FALSE(jobs.OpenIfClosed(false));
}

TEST_F(DatabaseAidTest, CreatedWithItsSortOrderAndFoundByTheNextStart) {
  CEOID created = 0;
  {
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenIfClosed(true));
    created = jobs.GetOid();
  }
  CJobDatabase again(u"QelDevJobs");  // as a second start of the program would
  CEOIDINFOEX info{};
  ASSERT_EQ(again.FindDatabase(u"QelDevJobs", &info), created);
  ASSERT_EQ(info.infDatabase.wNumSortOrder, 2);
  // The first sort order is the local day and then the start, with the day flagged non-null. The
  // second sorts by id alone.
  const SORTORDERSPECEX& order = info.infDatabase.rgSortSpecs[0];
  EXPECT_EQ(order.wNumProps, 2);
  EXPECT_EQ(order.rgPropID[0], CJobDatabase::kPropLocalDay);
  EXPECT_EQ(order.rgPropID[1], CJobDatabase::kPropStart);
  EXPECT_EQ(order.rgdwFlags[0], static_cast<DWORD>(CEDB_SORT_NONNULL));
  EXPECT_EQ(order.wKeyFlags, 0);
  const SORTORDERSPECEX& byId = info.infDatabase.rgSortSpecs[1];
  EXPECT_EQ(byId.wNumProps, 1);
  EXPECT_EQ(byId.rgPropID[0], CJobDatabase::kPropId);
  EXPECT_TRUE(again.OpenIfClosed(false));
  EXPECT_EQ(again.GetOid(), created);
}

TEST_F(DatabaseAidTest, OpenIfClosedReopensByTheLastName) {
  CJobDatabase favourites(u"QelDevFavJobs");
  // The constructor's name is not the one that counts. OpenIfClosed reopens QelDevJobs because
  // that was the name of the last OpenDatabase call, so no QelDevFavJobs database appears.
  ASSERT_TRUE(favourites.OpenDatabase(u"QelDevJobs", true));  // the last open's name counts
  const CEOID oid = favourites.GetOid();
  favourites.CloseDatabase();
  EXPECT_FALSE(favourites.IsOpen());
  EXPECT_EQ(favourites.GetOid(), oid) << "the CEOID stays after closing";
  ASSERT_TRUE(favourites.OpenIfClosed(false));
  EXPECT_EQ(favourites.GetOid(), oid);
  EXPECT_EQ(favourites.FindDatabase(u"QelDevFavJobs", nullptr), 0u);
}

TEST_F(DatabaseAidTest, RecordCount) {
  CJobDatabase jobs(u"QelDevJobs");
  EXPECT_EQ(jobs.GetRecordCount(), 0) << "closed";
  ASSERT_TRUE(jobs.OpenDatabase(u"QelDevJobs", true));
  EXPECT_EQ(jobs.GetRecordCount(), 0);
  auto first = MakeJob(u"a", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  ASSERT_NE(jobs.AddJob(first.get(), true), 0u);
  EXPECT_EQ(jobs.GetRecordCount(), 1);
  // The GUID ids keep the four added records distinct from "a" and from one another, so the count
  // reaches 5.
  for (int i = 0; i < 4; ++i) {
    auto job = MakeJob(CQelUtilLean::CreateGUID().GetBuffer(), Day(2024, 3, 10 + i), Utc(2024, 3, 10 + i, 8),
                       Utc(2024, 3, 10 + i, 9));
    ASSERT_NE(jobs.AddJob(job.get(), true), 0u);
  }
  EXPECT_EQ(jobs.GetRecordCount(), 5);
}

TEST_F(DatabaseAidTest, NamesLongerThanTheStoreAllowsAreRefused) {
  CJobDatabase jobs(u"QelDevJobs");
  // A name one character over kMaxNameLength is refused and sets an error code. A name of exactly
  // kMaxNameLength opens with create.
  const std::u16string tooLong(CDatabaseAid::kMaxNameLength + 1, u'x');
  EXPECT_EQ(jobs.CreateDatabase(tooLong.c_str()), 0u);
  EXPECT_NE(jobs.GetLastErrorCode(), 0u);
  const std::u16string longest(CDatabaseAid::kMaxNameLength, u'y');
  EXPECT_TRUE(jobs.OpenDatabase(longest.c_str(), true));
}

}  // namespace
