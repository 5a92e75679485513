// A sort order added to a database that holds records: every record keyed in it at once
// (CeSetDatabaseInfoEx2) or a group at a time (AddSortOrdersInGroups), later writes keyed through
// any handle, and a change refused, failed or killed half-way leaving the database in its orders
// as it was.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "ObjectStoreTestKit.h"
#include "wince/ObjectStoreTransaction.h"

using namespace objectstore_test;

namespace {

constexpr DWORD kType = 0x4715E;
// More than one group of the keying (4096 records).
constexpr int kRecords = 4200;

SORTORDERSPECEX DayThenStart() {
  return SortOrder({{kDay, CEDB_SORT_NONNULL}, {kStart, CEDB_SORT_NONNULL}});
}

SORTORDERSPECEX ById(DWORD flags = 0, WORD keyFlags = 0) { return SortOrder({{kId, flags}}, keyFlags); }

std::u16string IdOf(int i) {
  return u"id-" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + std::u16string(i / 26 + 1, u'x');
}

CEDBASEINFOEX WithSortOrders(const std::vector<SORTORDERSPECEX>& orders) {
  CEDBASEINFOEX info = DatabaseInfo(u"", 0, orders);
  info.dwFlags = CEDB_VALIDSORTSPEC;
  return info;
}

CEDBASEINFOEX InfoOf(CEOID oid) {
  CEOIDINFOEX info{};
  info.wVersion = CEOIDINFOEX_VERSION;
  EXPECT_TRUE(CeOidGetInfoEx2(nullptr, oid, &info));
  return info.infDatabase;
}

// Records whose key column `column` is set, read from the file itself.
int KeyedRecords(const qel::test::TempDataFolder& folder, const char* column) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(StoreFile(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const std::string sql = std::string("SELECT count(*) FROM records WHERE ") + column + " IS NOT NULL";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

class AddedSortOrderTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Records of another database of two orders between them: only this one's are keyed.
    other_ = CreateDatabase(u"Other", kType, {ById(), ById(CEDB_SORT_DESCENDING)});
    database_ = CreateDatabase(u"Jobs", kType, {DayThenStart()});
    ASSERT_NE(database_, 0u);
    Database jobs(database_);
    Database other(other_);
    qel::ObjectStoreTransaction together;
    for (int i = 0; i < kRecords; ++i) {
      const CEOID oid = Write(jobs.get(), 0, {Text(kId, IdOf(i)), FileTime(kDay, DayTime(i % 40)),
                                              FileTime(kStart, DayTime(i % 40, i % 24))});
      ASSERT_NE(oid, 0u);
      oids_.push_back(oid);
      if (i % 1000 == 0) {
        ASSERT_NE(Write(other.get(), 0, {Text(kId, IdOf(i))}), 0u);
      }
    }
    ASSERT_TRUE(together.Commit());
  }

  // The first record of the id in the order on the id, 0 when none.
  CEOID SeekId(const std::u16string& id) {
    SORTORDERSPECEX order = ById();
    Database byId(database_, 0, &order);
    EXPECT_TRUE(byId.IsOpen());
    return SeekValues(byId.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekText(kId, id.c_str())});
  }

  qel::test::TempDataFolder folder_;
  CEOID database_ = 0;
  CEOID other_ = 0;
  std::vector<CEOID> oids_;
};

}  // namespace

namespace {

// The two ways of adding sort orders to a database of many records.
using AddOrders = BOOL (*)(CEOID database, CEDBASEINFOEX* info, const qel::SortOrderProgress& progress);

BOOL AtOnce(CEOID database, CEDBASEINFOEX* info, const qel::SortOrderProgress& progress) {
  return qel::SetDatabaseInfoTellingProgress(nullptr, database, info, progress);
}

BOOL InGroups(CEOID database, CEDBASEINFOEX* info, const qel::SortOrderProgress& progress) {
  return qel::AddSortOrdersInGroups(database, info, progress);
}

class AddedSortOrderWays : public AddedSortOrderTest, public ::testing::WithParamInterface<AddOrders> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Ways, AddedSortOrderWays, ::testing::Values(&AtOnce, &InGroups));

TEST_P(AddedSortOrderWays, EveryRecordIsKeyedAndLaterWritesOfAnyHandleToo) {
  Database openedBefore(database_);  // opened in the first order before the second was added
  ASSERT_TRUE(openedBefore.IsOpen());
  std::vector<std::pair<std::int64_t, std::int64_t>> told;
  CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
  ASSERT_TRUE(GetParam()(database_, &info, [&](std::int64_t done, std::int64_t total) {
    told.emplace_back(done, total);
  }));

  const CEDBASEINFOEX after = InfoOf(database_);
  ASSERT_EQ(after.wNumSortOrder, 2);
  EXPECT_EQ(after.rgSortSpecs[1].rgPropID[0], kId);
  EXPECT_EQ(after.dwNumRecords, static_cast<DWORD>(kRecords));
  EXPECT_EQ(std::u16string(after.szDbaseName), u"Jobs");
  ASSERT_GE(told.size(), 2u) << "a group at a time, and the end";
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), std::make_pair(std::int64_t{kRecords}, std::int64_t{kRecords}));
  EXPECT_EQ(KeyedRecords(folder_, "k1"), kRecords + 5) << "the other database's own records stay keyed";

  for (int i = 0; i < kRecords; i += 7) {
    ASSERT_EQ(SeekId(IdOf(i)), oids_[i]) << i;
  }
  EXPECT_EQ(SeekId(u"id-none"), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

  // Written through the handle opened before: keyed in the order of the moment.
  const CEOID added = Write(openedBefore.get(), 0, {Text(kId, u"id-new"), FileTime(kDay, DayTime(1)),
                                                     FileTime(kStart, DayTime(1, 3))});
  ASSERT_NE(added, 0u);
  EXPECT_EQ(SeekId(u"id-new"), added);
  ASSERT_EQ(Write(openedBefore.get(), oids_[5], {Text(kId, u"id-renamed")}), oids_[5]);
  EXPECT_EQ(SeekId(u"id-renamed"), oids_[5]);
  EXPECT_EQ(SeekId(IdOf(5)), 0u);

  // The order on the id reads every record, in id order; the old handle still reads by day.
  SORTORDERSPECEX order = ById();
  Database byId(database_, CEDB_AUTOINCREMENT, &order);
  std::vector<std::u16string> ids;
  for (Record record = Read(byId.get()); record.oid != 0; record = Read(byId.get())) {
    ids.push_back(std::get<std::u16string>(record.properties[0].value));
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kRecords + 1));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  ASSERT_NE(CeSeekDatabase(openedBefore.get(), CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  EXPECT_EQ(Read(openedBefore.get()).properties[1], FileTime(kDay, DayTime(0)));
}

TEST_F(AddedSortOrderTest, RefusedChangesLeaveTheDatabaseAsItWas) {
  const CEOID withoutOrders = CreateDatabase(u"Plain", kType, {});
  const SORTORDERSPECEX blob = SortOrder({{0x40300041, 0}});
  const SORTORDERSPECEX nonNullTitle = SortOrder({{kTitle, CEDB_SORT_NONNULL}});
  struct Case {
    const char* what;
    CEOID database;
    CEDBASEINFOEX info;
    DWORD error;
  };
  CEDBASEINFOEX renamed = DatabaseInfo(u"other", 0, {});
  renamed.dwFlags = CEDB_VALIDNAME;
  const std::vector<Case> cases = {
      {"an order changed", database_, WithSortOrders({ById(), DayThenStart()}), ERROR_SHARING_VIOLATION},
      {"the order taken away", database_, WithSortOrders({}), ERROR_SHARING_VIOLATION},
      {"orders for a database created without", withoutOrders, WithSortOrders({ById()}), ERROR_SHARING_VIOLATION},
      {"five orders", database_, WithSortOrders({DayThenStart(), ById(), ById(1), ById(2), ById(4)}),
       ERROR_INVALID_PARAMETER},
      {"a blob order", database_, WithSortOrders({DayThenStart(), blob}), ERROR_INVALID_PARAMETER},
      {"a non-null order that a record lacks", database_, WithSortOrders({DayThenStart(), nonNullTitle}),
       ERROR_INVALID_PARAMETER},
      {"a unique order with a key twice", database_, WithSortOrders({DayThenStart(), SortOrder({{kDay, 0}}, CEDB_SORT_UNIQUE)}),
       ERROR_ALREADY_EXISTS},
      {"a name taken, ignoring case", database_, renamed, ERROR_DUP_NAME},
      {"no such database", 0x7FFFFFF0, WithSortOrders({ById()}), ERROR_INVALID_PARAMETER},
  };
  for (Case c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CeSetDatabaseInfoEx2(nullptr, c.database, &c.info)) << c.what;
    EXPECT_EQ(Error(), c.error) << c.what;
  }
  const CEDBASEINFOEX after = InfoOf(database_);
  EXPECT_EQ(after.wNumSortOrder, 1);
  EXPECT_EQ(std::u16string(after.szDbaseName), u"Jobs");
  EXPECT_EQ(KeyedRecords(folder_, "k1"), 5) << "the other database's records alone";
}

TEST_F(AddedSortOrderTest, NameTypeAndFlagsChangeWithoutTheOrders) {
  CEDBASEINFOEX info = DatabaseInfo(u"Renamed", 77, {});
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDDBFLAGS | CEDB_NOCOMPRESS;
  ASSERT_TRUE(CeSetDatabaseInfoEx2(nullptr, database_, &info));
  const CEDBASEINFOEX after = InfoOf(database_);
  EXPECT_EQ(std::u16string(after.szDbaseName), u"Renamed");
  EXPECT_EQ(after.dwDbaseType, 77u);
  EXPECT_TRUE(after.dwFlags & CEDB_NOCOMPRESS);
  EXPECT_EQ(after.wNumSortOrder, 1);
  CEOID byName = 0;
  std::u16string name = u"renamed";
  HANDLE opened = CeOpenDatabaseEx2(nullptr, &byName, name.data(), nullptr, 0, nullptr);
  ASSERT_NE(opened, INVALID_HANDLE_VALUE);
  EXPECT_EQ(byName, database_);
  CloseHandle(opened);
}

// A write refused half-way, or a commit refused, takes the whole keying back.
TEST_F(AddedSortOrderTest, AFailureHalfWayLeavesTheStoreAsItWas) {
  for (const qel::StoreWriteStep failing : {qel::StoreWriteStep::kWriteRecord, qel::StoreWriteStep::kCommit}) {
    int steps = 0;
    qel::SetStoreWriteFaultForTest([&](qel::StoreWriteStep step) {
      return step == failing && ++steps == (failing == qel::StoreWriteStep::kCommit ? 1 : kRecords / 2) ? SQLITE_FULL
                                                                                                          : SQLITE_OK;
    });
    CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
    EXPECT_FALSE(CeSetDatabaseInfoEx2(nullptr, database_, &info));
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DISK_FULL));
    qel::SetStoreWriteFaultForTest(nullptr);
    EXPECT_EQ(InfoOf(database_).wNumSortOrder, 1);
    EXPECT_EQ(KeyedRecords(folder_, "k1"), 5);
    SORTORDERSPECEX order = ById();
    EXPECT_FALSE(Database(database_, 0, &order).IsOpen());
  }
  CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
  ASSERT_TRUE(CeSetDatabaseInfoEx2(nullptr, database_, &info)) << "the next try succeeds";
  EXPECT_EQ(SeekId(IdOf(kRecords - 1)), oids_.back());
}

TEST_F(AddedSortOrderTest, AProcessKilledHalfWayLeavesTheStoreAsItWas) {
  const pid_t child = fork();
  if (child == 0) {
    CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
    qel::SetDatabaseInfoTellingProgress(nullptr, database_, &info, [](std::int64_t done, std::int64_t total) {
      if (done > 0 && done < total) {
        _exit(0);  // as a kill would end it, in the middle of its transaction
      }
    });
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended half-way";
  EXPECT_EQ(InfoOf(database_).wNumSortOrder, 1);
  EXPECT_EQ(KeyedRecords(folder_, "k1"), 5);
  Database jobs(database_);
  EXPECT_NE(Write(jobs.get(), 0, {Text(kId, u"id-after"), FileTime(kDay, DayTime(2)), FileTime(kStart, DayTime(2))}), 0u)
      << "the store goes on working";
}

namespace {

// Every record found by its id in the order on the id, which the database has.
::testing::AssertionResult EveryRecordFoundById(AddedSortOrderTest& test, const std::vector<CEOID>& oids,
                                                size_t except) {
  for (size_t i = 0; i < oids.size(); i += 7) {
    if (i != except && test.SeekId(IdOf(static_cast<int>(i))) != oids[i]) {
      return ::testing::AssertionFailure() << "record " << i << " not found by its id";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// A kill after the first group: the order is not added, although that group's records hold their
// keys. A record renamed before the next try (its key of the old id stays in the file) is found
// by its new id once the next try added the order.
TEST_F(AddedSortOrderTest, AKillBetweenGroupsLeavesTheOrderOutUntilTheNextTry) {
  const pid_t child = fork();
  if (child == 0) {
    CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
    qel::AddSortOrdersInGroups(database_, &info, [](std::int64_t done, std::int64_t total) {
      if (done > 0 && done < total) {
        _exit(0);  // as a kill would end it, between two groups
      }
    });
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended half-way";
  EXPECT_EQ(InfoOf(database_).wNumSortOrder, 1);
  EXPECT_GT(KeyedRecords(folder_, "k1"), 5) << "the first group keyed";
  SORTORDERSPECEX order = ById();
  EXPECT_FALSE(Database(database_, 0, &order).IsOpen());
  {
    Database jobs(database_);
    ASSERT_EQ(Write(jobs.get(), oids_[7], {Text(kId, u"id-renamed")}), oids_[7]);
  }

  CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
  ASSERT_TRUE(qel::AddSortOrdersInGroups(database_, &info, {})) << Error();
  EXPECT_EQ(SeekId(u"id-renamed"), oids_[7]);
  EXPECT_EQ(SeekId(IdOf(7)), 0u);
  EXPECT_TRUE(EveryRecordFoundById(*this, oids_, 7));
}

// A write refused in the second group: the order is not added, the next try adds it.
TEST_F(AddedSortOrderTest, AFailureInALaterGroupLeavesTheOrderOut) {
  int steps = 0;
  qel::SetStoreWriteFaultForTest([&](qel::StoreWriteStep step) {
    return step == qel::StoreWriteStep::kWriteRecord && ++steps == kRecords - 10 ? SQLITE_FULL : SQLITE_OK;
  });
  CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
  EXPECT_FALSE(qel::AddSortOrdersInGroups(database_, &info, {}));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DISK_FULL));
  qel::SetStoreWriteFaultForTest(nullptr);
  EXPECT_EQ(InfoOf(database_).wNumSortOrder, 1);

  ASSERT_TRUE(qel::AddSortOrdersInGroups(database_, &info, {})) << Error();
  EXPECT_TRUE(EveryRecordFoundById(*this, oids_, oids_.size()));
}

// Another process writes between two groups: a record of the first group renamed (its key of
// the old id already written) and one added without a key. Every record is keyed again, so
// both are found by their ids.
TEST_F(AddedSortOrderTest, AWriteOfAnotherProcessBetweenGroupsIsKeyedToo) {
  bool wrote = false;
  CEDBASEINFOEX info = WithSortOrders({DayThenStart(), ById()});
  ASSERT_TRUE(qel::AddSortOrdersInGroups(database_, &info, [&](std::int64_t done, std::int64_t total) {
    if (wrote || done == 0 || done >= total) {
      return;
    }
    wrote = true;
    const pid_t child = fork();
    if (child == 0) {
      Database jobs(database_);
      const bool renamed = Write(jobs.get(), oids_[7], {Text(kId, u"id-renamed")}) == oids_[7];
      const CEOID oid =
          Write(jobs.get(), 0, {Text(kId, u"id-added"), FileTime(kDay, DayTime(3)), FileTime(kStart, DayTime(3))});
      _exit(renamed && oid != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process wrote";
  })) << Error();
  ASSERT_TRUE(wrote);
  EXPECT_EQ(InfoOf(database_).wNumSortOrder, 2);
  EXPECT_EQ(SeekId(u"id-renamed"), oids_[7]);
  EXPECT_EQ(SeekId(IdOf(7)), 0u);
  EXPECT_NE(SeekId(u"id-added"), 0u);
  EXPECT_TRUE(EveryRecordFoundById(*this, oids_, 7));
}
