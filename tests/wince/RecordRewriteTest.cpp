// Records rewritten a group at a time: each record of the group that the caller asks for gets
// the values it answers, as a write would; a group is written whole or not at all, and a group
// that failed is looked at again by the next call. With a sort order added, all records are
// rewritten and keyed in one go, stored whole or not at all.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ObjectStoreTestKit.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/RecordRewrite.h"

using namespace objectstore_test;

namespace {

// A database in day order of records (day, count), the count 1 to `records`, and one record with
// a title, which the rewrites below pass over.
class RecordRewriteTest : public ::testing::Test {
 protected:
  static constexpr int kRecords = 5;

  void SetUp() override {
    oid_ = CreateDatabase(u"Rewritten", 1, {SortOrder({{kDay, 0}})});
    ASSERT_NE(oid_, 0u);
    db_ = std::make_unique<Database>(oid_);
    ASSERT_TRUE(db_->IsOpen());
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_NE(Write(db(), 0, {FileTime(kDay, DayTime(kRecords - i)), Int(kCount, i)}), 0u);
    }
    titled_ = Write(db(), 0, {FileTime(kDay, DayTime(0)), Int(kCount, 0), Text(kTitle, u"kept")});
    ASSERT_NE(titled_, 0u);
  }
  HANDLE db() const { return db_->get(); }

  // Adds a title "n<count>" and multiplies the count by ten; `changed` counts the records
  // handed over.
  qel::RecordRewrite::Change AddTitle(CEPROPID titleId = kTitle) {
    return [this, titleId](CEOID, const CEPROPVAL* values, WORD count, const CEPROPVAL*& changes) -> WORD {
      ++handedOver_;
      EXPECT_EQ(count, 2);
      title_ = u"n" + std::u16string(1, static_cast<char16_t>(u'0' + values[1].val.lVal));
      changes_[0] = CEPROPVAL{};
      changes_[0].propid = titleId;
      changes_[0].val.lpwstr = title_.data();
      changes_[1] = CEPROPVAL{};
      changes_[1].propid = kCount;
      changes_[1].val.lVal = values[1].val.lVal * 10;
      changes = changes_;
      return 2;
    };
  }

  // The records by count, read in day order.
  std::map<std::int64_t, Record> Records() {
    std::map<std::int64_t, Record> records;
    EXPECT_NE(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
    std::uint64_t day = 0;
    for (Record record = Read(db()); record.oid != 0; record = Read(db())) {
      const std::uint64_t recordDay = std::get<std::uint64_t>(record.properties.at(0).value);
      EXPECT_GE(recordDay, day) << "in day order";
      day = recordDay;
      records[std::get<std::int64_t>(record.properties.at(1).value)] = record;
    }
    return records;
  }

  DWORD Size() const {
    CEOIDINFOEX info{};
    info.wVersion = CEOIDINFOEX_VERSION;
    EXPECT_TRUE(CeOidGetInfoEx2(nullptr, oid_, &info));
    EXPECT_EQ(info.infDatabase.dwNumRecords, static_cast<DWORD>(kRecords + 1));
    return info.infDatabase.dwSize;
  }

  ::testing::AssertionResult NoneRewritten() {
    const std::map<std::int64_t, Record> records = Records();
    for (int i = 1; i <= kRecords; ++i) {
      if (!records.count(i) || records.at(i).properties.size() != 2u) {
        return ::testing::AssertionFailure() << "record " << i << " rewritten";
      }
    }
    return ::testing::AssertionSuccess();
  }

  qel::test::TempDataFolder folder_;
  CEOID oid_ = 0;
  std::unique_ptr<Database> db_;
  CEOID titled_ = 0;
  int handedOver_ = 0;
  std::u16string title_;
  CEPROPVAL changes_[2];
};

TEST_F(RecordRewriteTest, RecordsOfFewerPropertiesGetTheAnsweredValuesGroupByGroup) {
  const DWORD sizeBefore = Size();
  qel::RecordRewrite rewrite(db());
  std::vector<int> looked;
  for (int group = rewrite.Next(2, 3, AddTitle()); group != 0; group = rewrite.Next(2, 3, AddTitle())) {
    ASSERT_GT(group, 0) << Error();
    looked.push_back(group);
  }
  EXPECT_EQ(looked, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(handedOver_, kRecords) << "the titled record not handed over";

  const std::map<std::int64_t, Record> records = Records();
  ASSERT_EQ(records.size(), static_cast<size_t>(kRecords + 1));
  for (int i = 1; i <= kRecords; ++i) {
    SCOPED_TRACE(i);
    const std::u16string title = u"n" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    EXPECT_EQ(records.at(i * 10).properties,
              (std::vector<Property>{FileTime(kDay, DayTime(kRecords - i)), Int(kCount, i * 10), Text(kTitle, title)}));
  }
  EXPECT_EQ(records.at(0).oid, titled_);
  EXPECT_EQ(records.at(0).properties.back(), Text(kTitle, u"kept"));
  // Each rewritten record took a title of two units: its id, length and text.
  EXPECT_EQ(Size(), sizeBefore + kRecords * (4 + 4 + 2 * 2));
  // The records are where they were in the sort order.
  EXPECT_EQ(SeekValues(db(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekTime(kDay, DayTime(kRecords - 3))}),
            records.at(30).oid);
}

// A group that cannot be written is not written at all, and the next call takes it again.
TEST_F(RecordRewriteTest, AGroupThatFailsIsNotWrittenAndIsLookedAtAgain) {
  struct Case {
    const char* what;
    qel::StoreWriteStep step;
    int nth;  // the failing step
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"the second record refused by the disk", qel::StoreWriteStep::kWriteRecord, 2, ERROR_DISK_FULL},
      {"the commit refused by the disk", qel::StoreWriteStep::kCommit, 1, ERROR_DISK_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    SetUp();
    qel::RecordRewrite rewrite(db());
    qel::SetStoreWriteFaultForTest([&c, count = 0](qel::StoreWriteStep step) mutable {
      return step == c.step && ++count == c.nth ? SQLITE_FULL : SQLITE_OK;
    });
    EXPECT_EQ(rewrite.Next(3, 3, AddTitle()), -1);
    EXPECT_EQ(Error(), c.error);
    qel::SetStoreWriteFaultForTest(nullptr);
    EXPECT_TRUE(NoneRewritten());

    EXPECT_EQ(rewrite.Next(3, 3, AddTitle()), 3);
    const std::map<std::int64_t, Record> records = Records();
    EXPECT_TRUE(records.count(10) && records.count(20) && records.count(30)) << "the same group again";
    db_.reset();
  }
}

TEST_F(RecordRewriteTest, ASortPropertyIsNotRewritten) {
  qel::RecordRewrite rewrite(db());
  EXPECT_EQ(rewrite.Next(3, 3, AddTitle(kDay)), -1);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(NoneRewritten());
}

TEST_F(RecordRewriteTest, ARecordDamagedByAnotherProgramIsNotHandedOver) {
  // Its count (2) is below the limit, its second property cut short.
  WriteRaw(StoreFile(folder_), 0x7FFF0000, oid_, Le16(2) + Le32(kCount) + Le32(7) + Le32(kTitle));
  qel::RecordRewrite rewrite(db());
  EXPECT_EQ(rewrite.Next(100, 3, AddTitle()), kRecords + 2);
  EXPECT_EQ(handedOver_, kRecords);
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, 0x7FFF0000, nullptr), 0x7FFF0000u);
  EXPECT_EQ(Read(db()).properties, (std::vector<Property>{Int(kCount, 7)}));
}

// A sort order added with the rewrite: every record written once, with its values and its key,
// and read in the new order; the titled record is only keyed.
TEST_F(RecordRewriteTest, AnAddedSortOrderKeysEveryRecordAsItIsRewritten) {
  const DWORD sizeBefore = Size();
  SORTORDERSPECEX byDayDescending = SortOrder({{kDay, CEDB_SORT_DESCENDING}});
  CEDBASEINFOEX info = DatabaseInfo(u"Rewritten", 1, {SortOrder({{kDay, 0}}), byDayDescending});
  info.dwFlags = CEDB_VALIDSORTSPEC;
  std::vector<std::int64_t> told;
  qel::RecordRewrite rewrite(db());
  ASSERT_TRUE(rewrite.AddSortOrdersRewriting(info, 3, AddTitle(), [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, kRecords + 1);
    told.push_back(done);
  })) << Error();
  EXPECT_EQ(handedOver_, kRecords);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), kRecords + 1);

  const std::map<std::int64_t, Record> records = Records();
  ASSERT_EQ(records.size(), static_cast<size_t>(kRecords + 1));
  for (int i = 1; i <= kRecords; ++i) {
    EXPECT_EQ(records.at(i * 10).properties.back(),
              Text(kTitle, u"n" + std::u16string(1, static_cast<char16_t>(u'0' + i))));
  }
  EXPECT_EQ(Size(), sizeBefore + kRecords * (4 + 4 + 2 * 2));
  Database descending(oid_, CEDB_AUTOINCREMENT, &byDayDescending);
  ASSERT_TRUE(descending.IsOpen());
  ASSERT_NE(CeSeekDatabase(descending.get(), CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  std::vector<std::int64_t> counts;
  for (Record record = Read(descending.get()); record.oid != 0; record = Read(descending.get())) {
    counts.push_back(std::get<std::int64_t>(record.properties.at(1).value));
  }
  // From the latest day on: count 1 (now 10) has it.
  ASSERT_EQ(counts.size(), static_cast<size_t>(kRecords + 1));
  EXPECT_EQ(counts.front(), 10);
}

// A rewrite with an added order that fails anywhere leaves the database as it was: no record
// rewritten, no order added.
TEST_F(RecordRewriteTest, AnAddedSortOrderThatFailsLeavesTheDatabaseAsItWas) {
  struct Case {
    const char* what;
    CEPROPID sorted;  // of the added order
    qel::StoreWriteStep step;
    int nth;  // the failing step, 0 for none
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"the added order on a rewritten property", kCount, qel::StoreWriteStep::kCommit, 0, ERROR_INVALID_PARAMETER},
      {"the third record refused by the disk", kDay, qel::StoreWriteStep::kWriteRecord, 3, ERROR_DISK_FULL},
      {"the commit refused by the disk", kDay, qel::StoreWriteStep::kCommit, 1, ERROR_DISK_FULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder device;
    SetUp();
    CEDBASEINFOEX info =
        DatabaseInfo(u"Rewritten", 1, {SortOrder({{kDay, 0}}), SortOrder({{c.sorted, CEDB_SORT_DESCENDING}})});
    info.dwFlags = CEDB_VALIDSORTSPEC;
    qel::SetStoreWriteFaultForTest([&c, count = 0](qel::StoreWriteStep step) mutable {
      return step == c.step && ++count == c.nth ? SQLITE_FULL : SQLITE_OK;
    });
    qel::RecordRewrite rewrite(db());
    EXPECT_FALSE(rewrite.AddSortOrdersRewriting(info, 3, AddTitle(), {}));
    EXPECT_EQ(Error(), c.error);
    qel::SetStoreWriteFaultForTest(nullptr);
    EXPECT_TRUE(NoneRewritten());
    CEOIDINFOEX after{};
    after.wVersion = CEOIDINFOEX_VERSION;
    ASSERT_TRUE(CeOidGetInfoEx2(nullptr, oid_, &after));
    EXPECT_EQ(after.infDatabase.wNumSortOrder, 1);
    db_.reset();
  }
}

TEST(RecordRewrite, AHandleThatIsNoOpenDatabaseIsRefused) {
  qel::RecordRewrite rewrite(INVALID_HANDLE_VALUE);
  EXPECT_EQ(rewrite.Next(10, 3, [](CEOID, const CEPROPVAL*, WORD, const CEPROPVAL*&) -> WORD { return 0; }), -1);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
