// The one-time upgrade of activity records of the older format (19 properties, numeric
// references) to the current one (22 properties, reference texts).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestKit.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/JobIdOrder.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/ObjectStoreTransaction.h"

using namespace database_test;

namespace {

constexpr LPCWSTR kVersionKey = u"SOFTWARE\\Quellorax";
constexpr LPCWSTR kVersionValue = u"DatabaseVersion";
constexpr DWORD kMissing = 0xFFFFFFFF;

class UpgradeTest : public DatabaseTest {
 protected:
  static DWORD Version() {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kVersionKey, false, false);
    return key.ReadDword(kVersionValue, kMissing);
  }
  static void SetVersion(DWORD version) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kVersionKey, true, false);
    ASSERT_TRUE(key.WriteDword(kVersionValue, version));
  }

  // A record of the older format with the three numeric references; `keep` holds its texts.
  static std::vector<CEPROPVAL> OldRecord(LPCWSTR id, LONG workType, LONG project, LONG collaboration,
                                          std::unique_ptr<qel::RecordValues>& keep) {
    auto job = MakeJob(id, Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9), u"old title");
    job->SetPersonsText(u"7; 9");
    std::vector<CEPROPVAL> values = JobValues(*job, keep);
    values.resize(CJobDatabase::kVersion0PropertyCount);
    values[5].val.lVal = workType;
    values[6].val.lVal = project;
    values[7].val.lVal = collaboration;
    return values;
  }

  // The databases as a version without the sort order on the id created them: ordered by the
  // local day and the start alone. Store and StoreManyOld then write into them.
  static void CreateWithoutIdOrder(std::initializer_list<LPCWSTR> names) {
    const SORTORDERSPECEX dayThenStart = {SORTORDERSPECEX_VERSION, 2, 0, 0,
                                          {CJobDatabase::kPropLocalDay, CJobDatabase::kPropStart, 0},
                                          {CEDB_SORT_NONNULL, CEDB_SORT_NONNULL, 0}};
    for (LPCWSTR name : names) {
      CEDBASEINFOEX info{};
      info.wVersion = CEDBASEINFOEX_VERSION;
      info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC;
      std::u16string(name).copy(info.szDbaseName, CEDB_MAXDBASENAMELEN - 1);
      info.dwDbaseType = CDatabaseAid::kDatabaseType;
      info.wNumSortOrder = 1;
      info.rgSortSpecs[0] = dayThenStart;
      ASSERT_NE(CeCreateDatabaseEx2(nullptr, &info), 0u);
    }
  }

  static bool HasIdOrder(LPCWSTR name) {
    CJobDatabase database(name);
    CEOIDINFOEX info{};
    return database.FindDatabase(name, &info) != 0 && qel::JobIdOrder::IsIn(info.infDatabase);
  }

  // True when every one of StoreManyOld's `count` records is found in the order on the id.
  static ::testing::AssertionResult AllFoundById(int count) {
    CJobDatabase jobs(u"QelDevJobs");
    if (!jobs.OpenIfClosed(false) || !qel::JobIdOrder(jobs.GetOid()).IsOpen()) {
      return ::testing::AssertionFailure() << "no order on the id";
    }
    for (int i = 0; i < count; i += 97) {
      const std::u16string id = u"old-" + std::u16string(CStringLean(i).GetBuffer());
      if (jobs.FindIdAnywhere(id.c_str(), true) == 0) {
        return ::testing::AssertionFailure() << "record " << i << " not found by its id";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // After a conversion of StoreManyOld's `count` records that stopped half-way: the version
  // unset, some records converted a group at a time and, in the one pass of a store without the
  // order on the id, that order not yet added (its keys so far are read by no one).
  static ::testing::AssertionResult LeftHalfWay(bool withIdOrder, int count) {
    const int converted = ConvertedCount();
    if (Version() != kMissing) {
      return ::testing::AssertionFailure() << "version recorded";
    }
    if (converted == 0 || converted >= count) {
      return ::testing::AssertionFailure() << converted << " records converted";
    }
    if (!withIdOrder && HasIdOrder(u"QelDevJobs")) {
      return ::testing::AssertionFailure() << "the order on the id added before every record was keyed";
    }
    return ::testing::AssertionSuccess();
  }

  // The next start converts every record, gives the order on the id and records the version.
  static ::testing::AssertionResult FinishedByTheNextStart(int count) {
    CJobDatabase::UpgradeDatabases();
    if (Version() != CJobDatabase::kCurrentDatabaseVersion) {
      return ::testing::AssertionFailure() << "version not recorded";
    }
    const ::testing::AssertionResult converted = AllConverted(count);
    return converted ? AllFoundById(count) : converted;
  }

  // Creates the database (with its sort order) and writes the records into it.
  static void Store(LPCWSTR name, const std::vector<std::vector<CEPROPVAL>>& records) {
    CJobDatabase database(name);
    ASSERT_TRUE(database.OpenDatabase(name, true));
    for (const auto& record : records) {
      ASSERT_NE(WriteRaw(database.GetHandle(), record), 0u);
    }
  }

  // `count` records of the older format in the activities database, written in one go; record i
  // has the numbers i % 50, i % 70 and i % 3 - 1 for its references.
  static void StoreManyOld(int count) {
    CJobDatabase database(u"QelDevJobs");
    ASSERT_TRUE(database.OpenDatabase(u"QelDevJobs", true));
    qel::ObjectStoreBatch batch(database.GetHandle());
    for (int i = 0; i < count; ++i) {
      const std::u16string id = u"old-" + std::u16string(CStringLean(i).GetBuffer());
      std::unique_ptr<qel::RecordValues> keep;
      ASSERT_NE(WriteRaw(database.GetHandle(), OldRecord(id.c_str(), i % 50, i % 70, i % 3 - 1, keep)), 0u);
    }
    ASSERT_TRUE(batch.Commit());
  }

  // True when every record of the activities database is of the current format with the
  // reference texts of StoreManyOld's numbers.
  static ::testing::AssertionResult AllConverted(int count) {
    const std::vector<RawRecord> after = Stored(u"QelDevJobs");
    if (after.size() != static_cast<size_t>(count)) {
      return ::testing::AssertionFailure() << after.size() << " records";
    }
    for (const RawRecord& record : after) {
      const int i = CStringLean(record.texts[0].substr(4).c_str()).ToInt();
      const std::u16string collaboration = i % 3 == 0 ? u"" : CStringLean(i % 3 - 1).GetBuffer();
      if (record.values.size() != 22u || record.texts[19] != CStringLean(i % 50).GetBuffer() ||
          record.texts[20] != CStringLean(i % 70).GetBuffer() || record.texts[21] != collaboration) {
        return ::testing::AssertionFailure() << "record " << i << " not converted";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The records of the activities database in the current format.
  static int ConvertedCount() {
    int converted = 0;
    for (const RawRecord& record : Stored(u"QelDevJobs")) {
      converted += record.values.size() == 22u ? 1 : 0;
    }
    return converted;
  }

  static std::vector<RawRecord> Stored(LPCWSTR name) {
    CJobDatabase database(name);
    EXPECT_TRUE(database.OpenDatabase(name, false));
    return ReadRaw(database.GetHandle());
  }
};

TEST_F(UpgradeTest, AFreshDeviceGetsTheCurrentVersionAndNoDatabase) {
  CJobDatabase::UpgradeDatabases();
  EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
  CJobDatabase finder(u"QelDevJobs");
  EXPECT_EQ(finder.FindDatabase(u"QelDevJobs", nullptr), 0u);
  EXPECT_EQ(finder.FindDatabase(u"QelDevFavJobs", nullptr), 0u);
}

TEST_F(UpgradeTest, OldRecordsGetTheirReferenceTextsAndKeepEverythingElse) {
  std::unique_ptr<qel::RecordValues> keep1, keep2;
  const std::vector<CEPROPVAL> before = OldRecord(u"old", 3, -1, -2, keep1);
  Store(u"QelDevJobs", {before});
  Store(u"QelDevFavJobs", {OldRecord(u"favourite", 12, 40, 1, keep2)});
  const std::vector<RawRecord> original = Stored(u"QelDevJobs");

  CJobDatabase::UpgradeDatabases();

  EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
  const std::vector<RawRecord> after = Stored(u"QelDevJobs");
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after[0].values.size(), 22u);
  EXPECT_EQ(after[0].oid, original[0].oid);
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(after[0].values[i].propid, CJobDatabase::kLayout[i]) << "position " << i;
  }
  for (int i = 0; i < CJobDatabase::kVersion0PropertyCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[0].texts[i], original[0].texts[i]);
    if (TypeFromPropID(after[0].values[i].propid) != CEVT_LPWSTR) {
      EXPECT_EQ(after[0].values[i].val.filetime.dwLowDateTime,
                original[0].values[i].val.filetime.dwLowDateTime);
      EXPECT_EQ(after[0].values[i].val.filetime.dwHighDateTime,
                original[0].values[i].val.filetime.dwHighDateTime);
    }
  }
  EXPECT_EQ(after[0].texts[19], u"3");
  EXPECT_EQ(after[0].texts[20], u"");
  EXPECT_EQ(after[0].texts[21], u"");

  const std::vector<RawRecord> favourites = Stored(u"QelDevFavJobs");
  ASSERT_EQ(favourites.size(), 1u);
  ASSERT_EQ(favourites[0].values.size(), 22u);
  EXPECT_EQ(favourites[0].texts[19], u"12");
  EXPECT_EQ(favourites[0].texts[20], u"40");
  EXPECT_EQ(favourites[0].texts[21], u"1");

  // Read as activities, the references find their items with the kind's prefix.
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(false));
  JobList list;
  ASSERT_EQ(jobs.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
  EXPECT_EQ(Narrow(list.At(0)->GetWorkTypeIdNormalized()), "WT3");
  EXPECT_EQ(Narrow(list.At(0)->GetPersonsText()), "7; 9");
}

TEST_F(UpgradeTest, ARecordAlreadyCurrentKeepsItsReferenceTexts) {
  auto current = MakeJob(u"current", Day(2024, 3, 12), Utc(2024, 3, 12, 10), Utc(2024, 3, 12, 11));
  current->SetWorkTypeId(CStringLean(u"CE-1-2-3-4"));
  current->SetProjectId(CStringLean(u"PRX"));
  std::unique_ptr<qel::RecordValues> keep1, keep2;
  std::vector<CEPROPVAL> values = JobValues(*current, keep1);
  values[5].val.lVal = 8;  // a number the upgrade would turn into a text
  Store(u"QelDevJobs", {values, OldRecord(u"old", 5, 6, 7, keep2)});
  Store(u"QelDevFavJobs", {});
  SetVersion(0);

  CJobDatabase::UpgradeDatabases();

  const std::vector<RawRecord> after = Stored(u"QelDevJobs");
  ASSERT_EQ(after.size(), 2u);
  for (const RawRecord& record : after) {
    ASSERT_EQ(record.values.size(), 22u);
    if (record.texts[0] == u"current") {
      EXPECT_EQ(record.texts[19], u"CE-1-2-3-4");
      EXPECT_EQ(record.texts[20], u"PRX");
    } else {
      EXPECT_EQ(record.texts[19], u"5");
    }
  }
}

TEST_F(UpgradeTest, ARecordedVersionStopsTheConversion) {
  std::unique_ptr<qel::RecordValues> keep;
  Store(u"QelDevJobs", {OldRecord(u"old", 3, 4, 5, keep)});
  Store(u"QelDevFavJobs", {});
  SetVersion(CJobDatabase::kCurrentDatabaseVersion);
  CJobDatabase::UpgradeDatabases();
  EXPECT_EQ(Stored(u"QelDevJobs")[0].values.size(), 19u);
  EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
}

// A missing database no longer stops the conversion of the other one: the version is recorded
// only once no record of the older format is left.
TEST_F(UpgradeTest, EachDatabaseThatExistsIsConverted) {
  struct Case {
    const char* name;
    LPCWSTR existing;
  };
  const std::vector<Case> cases = {
      {"only the activities", u"QelDevJobs"},
      {"only the favourites", u"QelDevFavJobs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDataFolder device;
    std::unique_ptr<qel::RecordValues> keep;
    Store(c.existing, {OldRecord(u"old", 3, 4, 5, keep)});
    CJobDatabase::UpgradeDatabases();
    EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
    const std::vector<RawRecord> after = Stored(c.existing);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].values.size(), 22u);
    EXPECT_EQ(after[0].texts[21], u"5");
  }
}

// A record that no conversion can read (another program's, with a mistyped property) is logged
// once and left as it is; the version is recorded all the same, so that later starts do not
// read the databases again.
TEST_F(UpgradeTest, ARecordThatCannotBeConvertedIsLoggedOnceAndDoesNotHoldTheVersionBack) {
  std::unique_ptr<qel::RecordValues> keep1, keep2;
  std::vector<CEPROPVAL> damaged = OldRecord(u"damaged", 3, 4, 5, keep1);
  damaged[6].propid = 0x4006001F;  // the project number as a text
  damaged[6].val.lpwstr = const_cast<LPWSTR>(u"4");
  Store(u"QelDevJobs", {damaged, OldRecord(u"good", 1, 2, 3, keep2)});
  const auto skippedLines = [](const LogCapture& log) {
    int count = 0;
    for (const std::string& line : log.Lines()) {
      count += line.rfind("64|Record skipped", 0) == 0 ? 1 : 0;
    }
    return count;
  };

  LogCapture log(device_.Path());
  CJobDatabase::UpgradeDatabases();
  EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
  for (const RawRecord& record : Stored(u"QelDevJobs")) {
    EXPECT_EQ(record.values.size(), record.texts[0] == u"good" ? 22u : 19u);
  }
  EXPECT_EQ(skippedLines(log), 1);

  CJobDatabase::UpgradeDatabases();  // the next start
  EXPECT_EQ(skippedLines(log), 1) << "not read again";
}

// The conversion tells how far it has come, record by record of both databases, to its end.
TEST_F(UpgradeTest, TheConversionTellsItsProgressUpToTheEnd) {
  constexpr int kOld = 10000;
  StoreManyOld(kOld);
  std::unique_ptr<qel::RecordValues> keep;
  Store(u"QelDevFavJobs", {OldRecord(u"favourite", 1, 2, 3, keep)});
  std::vector<std::pair<std::int64_t, std::int64_t>> told;

  CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });

  ASSERT_GE(told.size(), 3u) << "now and then, not only at the end";
  for (size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told[i].second, kOld + 1);
    EXPECT_LE(told[i].first, told[i].second);
    EXPECT_GE(told[i].first, i > 0 ? told[i - 1].first : 0) << "never backwards";
  }
  EXPECT_LT(told.front().first, kOld + 1);
  EXPECT_EQ(told.back().first, kOld + 1);
  EXPECT_TRUE(AllConverted(kOld));
  EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
}

// The two kinds of store a first start converts: one whose databases have the sort order on the
// id (converted a group at a time) and one older than that order (converted and keyed in it in
// one pass).
struct StoreKind {
  const char* what;
  bool withIdOrder;
};
const std::vector<StoreKind> kStoreKinds = {
    {"a store with the order on the id", true},
    {"a store older than the order on the id", false},
};

// The stored form of every record of the store in `folder`, in the order they were added.
std::vector<std::string> StoredRecords(const std::filesystem::path& folder) {
  std::vector<std::string> records;
  sqlite3* rawDb = nullptr;
  const std::string file = (folder / "objectstore.sqlite3").string();
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &rawDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(rawDb, sqlite3_close);
  sqlite3_stmt* rawSelect = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db.get(), "SELECT props FROM records ORDER BY oid", -1, &rawSelect, nullptr),
            SQLITE_OK);
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> select(rawSelect, sqlite3_finalize);
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
    records.emplace_back(static_cast<const char*>(sqlite3_column_blob(select.get(), 0)),
                         static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
  }
  return records;
}

// The one pass of an older store writes every record as the conversion a group at a time does:
// converted, current, and one that no conversion can read, in both databases.
TEST_F(UpgradeTest, TheOnePassWritesEveryRecordAsTheGroupsDo) {
  std::vector<std::vector<std::string>> stored;
  for (const StoreKind& kind : kStoreKinds) {
    SCOPED_TRACE(kind.what);
    qel::test::TempDataFolder device;
    if (!kind.withIdOrder) {
      CreateWithoutIdOrder({u"QelDevJobs", u"QelDevFavJobs"});
    }
    std::unique_ptr<qel::RecordValues> keep1, keep2, keep3, keep4;
    std::vector<CEPROPVAL> damaged = OldRecord(u"damaged", 3, 4, 5, keep1);
    damaged[6].propid = 0x4006001F;  // the project number as a text
    damaged[6].val.lpwstr = const_cast<LPWSTR>(u"4");
    auto current = MakeJob(u"current", Day(2024, 3, 12), Utc(2024, 3, 12, 10), Utc(2024, 3, 12, 11));
    current->SetWorkTypeId(CStringLean(u"CE-1-2-3-4"));
    Store(u"QelDevJobs", {OldRecord(u"old", 3, -1, -2, keep2), damaged, JobValues(*current, keep3)});
    Store(u"QelDevFavJobs", {OldRecord(u"favourite", 12, 40, 1, keep4)});

    CJobDatabase::UpgradeDatabases();

    EXPECT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
    EXPECT_EQ(HasIdOrder(u"QelDevJobs"), true);
    stored.push_back(StoredRecords(device.Path()));
  }
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].size(), 4u);
  EXPECT_TRUE(stored[0] == stored[1]) << "the same bytes";
}

// A start killed in the middle of the conversion leaves the version unset and some records
// converted (in the one pass of an older store, without the order on the id); the next start
// converts the rest.
TEST_F(UpgradeTest, AConversionKilledMidwayIsFinishedByTheNextStart) {
  constexpr int kOld = 20000;
  for (const StoreKind& kind : kStoreKinds) {
    SCOPED_TRACE(kind.what);
    qel::test::TempDataFolder device;
    if (!kind.withIdOrder) {
      CreateWithoutIdOrder({u"QelDevJobs", u"QelDevFavJobs"});
    }
    StoreManyOld(kOld);
    Child start([](int toParent, int fromParent) {
      CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) {
        if (done > total / 2 && done < total) {
          SendByte(toParent, 'p');
          ReceiveByte(fromParent);  // killed while it waits
        }
      });
      return 0;
    });
    char byte = 0;
    ASSERT_TRUE(start.Receive(byte));
    start.Kill();
    ASSERT_EQ(start.Wait(), -1) << "killed, not finished";

    EXPECT_TRUE(LeftHalfWay(kind.withIdOrder, kOld)) << "killed in the middle, not before the first writes";
    EXPECT_TRUE(FinishedByTheNextStart(kOld));
  }
}

// A conversion whose write the disk refuses half-way keeps what it wrote before, leaves the rest
// as it was and the version unset (in the one pass of an older store, no order on the id); the
// next start converts the rest.
TEST_F(UpgradeTest, AConversionWhoseWriteFailsHalfWayIsFinishedByTheNextStart) {
  struct Case {
    const char* what;
    qel::StoreWriteStep step;
    int nth;
    bool withIdOrder;
  };
  const std::vector<Case> cases = {
      {"a record's write refused", qel::StoreWriteStep::kWriteRecord, 10000, true},
      {"a group's commit refused", qel::StoreWriteStep::kCommit, 2, true},
      {"a record's write refused in the one pass", qel::StoreWriteStep::kWriteRecord, 10000, false},
      {"a group's commit refused in the one pass", qel::StoreWriteStep::kCommit, 2, false},
  };
  constexpr int kOld = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    if (!c.withIdOrder) {
      CreateWithoutIdOrder({u"QelDevJobs"});
    }
    StoreManyOld(kOld);
    qel::SetStoreWriteFaultForTest([&c, count = 0](qel::StoreWriteStep step) mutable {
      return step == c.step && ++count == c.nth ? SQLITE_FULL : SQLITE_OK;
    });
    CJobDatabase::UpgradeDatabases();
    qel::SetStoreWriteFaultForTest(nullptr);

    EXPECT_TRUE(LeftHalfWay(c.withIdOrder, kOld)) << "the groups before the failure stay converted";
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenIfClosed(false));
    EXPECT_EQ(jobs.Read(nullptr, true), kOld) << "every record readable";
    EXPECT_TRUE(FinishedByTheNextStart(kOld));
  }
}

// The reason a conversion could not be written stays with its database.
TEST_F(UpgradeTest, AConversionWhoseWriteFailsKeepsTheReasonInItsDatabase) {
  StoreManyOld(10);
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(false));
  qel::SetStoreWriteFaultForTest([](qel::StoreWriteStep step) {
    return step == qel::StoreWriteStep::kWriteRecord ? SQLITE_FULL : SQLITE_OK;
  });
  EXPECT_FALSE(jobs.UpgradeRecords());
  qel::SetStoreWriteFaultForTest(nullptr);
  EXPECT_EQ(jobs.GetLastErrorCode(), static_cast<DWORD>(ERROR_DISK_FULL));
}

// After the upgrade, another program may still write a record of the older format: it is read
// in its day as its conversion would be, and a rewrite stores it in the current format.
TEST_F(UpgradeTest, AnOldRecordWrittenAfterTheUpgradeIsReadLikeAConvertedOne) {
  Store(u"QelDevJobs", {});
  Store(u"QelDevFavJobs", {});
  CJobDatabase::UpgradeDatabases();
  ASSERT_EQ(Version(), CJobDatabase::kCurrentDatabaseVersion);
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(false));
  std::unique_ptr<qel::RecordValues> keep;
  ASSERT_NE(WriteRaw(jobs.GetHandle(), OldRecord(u"late", 3, -1, 12, keep)), 0u);

  EXPECT_EQ(jobs.Read(nullptr, true), 1);
  JobList list;
  ASSERT_EQ(jobs.ReadDay(Day(2024, 3, 12), list.Get(), true), 1);
  CJobLean* job = list.At(0);
  EXPECT_EQ(Narrow(job->GetId()), "late");
  EXPECT_EQ(Narrow(job->GetTitle()), "old title");
  EXPECT_EQ(Narrow(job->GetWorkTypeId()), "3");
  EXPECT_EQ(Narrow(job->GetProjectId()), "");
  EXPECT_EQ(Narrow(job->GetCollaborationTypeId()), "12");
  EXPECT_EQ(Narrow(job->GetPersonsText()), "7; 9");
  EXPECT_TRUE(Same(job->GetStart(), Utc(2024, 3, 12, 8)));

  job->SetTitle(u"rewritten");
  ASSERT_TRUE(jobs.ModifyJob(job, true));
  const std::vector<RawRecord> after = ReadRaw(jobs.GetHandle());
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after[0].values.size(), 22u);
  EXPECT_EQ(after[0].texts[3], u"rewritten");
  EXPECT_EQ(after[0].texts[19], u"3");
  EXPECT_EQ(after[0].texts[21], u"12");
}

}  // namespace

// A store of a version without the sort order on the id: the first start gives both activity
// databases the order, once, with its progress told (in the conversion's one pass, or on its own
// when there is nothing to convert), and the ids are then found in it; before, they are found by
// reading the database whole.
TEST_F(UpgradeTest, AnOlderStoreGetsTheOrderOnTheIdOnceAtTheFirstStart) {
  struct Case {
    const char* what;
    DWORD version;
    size_t convertedRecords;
  };
  constexpr int kOld = 5000;
  const std::vector<Case> cases = {
      {"records to convert", kMissing, 22u},
      {"a store converted before", CJobDatabase::kCurrentDatabaseVersion, 19u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    CreateWithoutIdOrder({u"QelDevJobs", u"QelDevFavJobs"});
    StoreManyOld(kOld);
    if (c.version != kMissing) {
      SetVersion(c.version);
    }
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenIfClosed(false));
    EXPECT_NE(jobs.FindIdAnywhere(u"old-4321", true), 0u) << "read whole";
    EXPECT_EQ(jobs.FindIdAnywhere(u"old-none", true), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    // A group at a time, never backwards; the end only once the conversion is done.
    const auto unfinished =
        std::count_if(told.begin(), told.end(), [](const auto& t) { return t.first < t.second; });
    EXPECT_GE(unfinished, 1);
    ASSERT_FALSE(told.empty());
    for (size_t i = 1; i < told.size(); ++i) {
      EXPECT_GE(told[i].first, told[i - 1].first) << i;
    }
    if (c.version == kMissing) {
      EXPECT_EQ(told.back(), std::make_pair(std::int64_t{kOld}, std::int64_t{kOld}));
      EXPECT_TRUE(AllConverted(kOld));
    } else {
      EXPECT_LT(told.back().first, told.back().second) << "the keying never tells an end";
    }
    EXPECT_EQ(Stored(u"QelDevJobs")[0].values.size(), c.convertedRecords);

    for (LPCWSTR name : {u"QelDevJobs", u"QelDevFavJobs"}) {
      CJobDatabase database(name);
      CEOIDINFOEX info{};
      ASSERT_NE(database.FindDatabase(name, &info), 0u);
      EXPECT_EQ(info.infDatabase.wNumSortOrder, 2);
      EXPECT_TRUE(qel::JobIdOrder::IsIn(info.infDatabase));
    }
    EXPECT_TRUE(AllFoundById(kOld));
    EXPECT_EQ(jobs.FindIdAnywhere(u"old-none", true), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    told.clear();
    CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    EXPECT_TRUE(told.empty()) << "the next start has nothing to do";
    CJobDatabase again(u"QelDevJobs");
    CEOIDINFOEX info{};
    ASSERT_NE(again.FindDatabase(u"QelDevJobs", &info), 0u);
    EXPECT_EQ(info.infDatabase.wNumSortOrder, 2) << "added once";
  }
}
