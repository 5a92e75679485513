// The reference-data database against a real store: each kind's record, items created in the
// same second, hourly rates with their exceptions, the "changed during sync" rule, and records
// of other kinds or shapes written by other programs.

#include <gtest/gtest.h>

#include "DatabaseTestKit.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/DateTimeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "QelDevCommon/StoredRecordsAhead.h"
#include "support/DamagedPages.h"
#include "wince/ObjectStoreTransaction.h"

using namespace database_test;

namespace {

class QelTypeDatabaseTest : public DatabaseTest {
 protected:
  void SetUp() override { ASSERT_TRUE(types_.OpenIfClosed(true)); }

  // The stored values of an item; the texts live as long as `keep`.
  static std::vector<CEPROPVAL> ItemValues(const CQelTypeLean& item,
                                           std::unique_ptr<qel::RecordValues>& keep) {
    WORD count = 0;
    keep = std::make_unique<qel::RecordValues>(CQelTypeDatabase::AllocPropValArray(count));
    CQelTypeDatabase::FillPropValArray(*keep, item, count);
    return std::vector<CEPROPVAL>(keep->Data(), keep->Data() + keep->Count());
  }

  static std::unique_ptr<CQelTypeLean> Person(LPCWSTR id, LPCWSTR name) {
    auto person = std::make_unique<CPersonLean>(true);
    person->SetId(CStringLean(id));
    person->SetName(CStringLean(name));
    return person;
  }

  std::vector<std::string> ReadIds() {
    CQelTypeListLean list(true, 100);
    types_.Read(&list, true);
    std::vector<std::string> ids;
    for (int i = 0; i < list.GetCount(); ++i) {
      ids.push_back(Narrow(list.GetAt(i)->GetId()));
    }
    return ids;
  }

  // Damages the pages that hold a record named "Page abîmée ...", then reads the items: the
  // reading fails and says why; the ids of the items handed over before it failed.
  std::vector<std::string> ReadWithDamagedPage() {
    types_.CloseDatabase();
    EXPECT_GT(qel::test::DamagePagesHolding(device_.Path() / "objectstore.sqlite3", u"Page abîmée "), 0);
    CQelTypeDatabase types(u"QelDevTypes");
    EXPECT_TRUE(types.OpenIfClosed(false));
    std::vector<std::string> handed;
    EXPECT_EQ(types.ReadItems([&](std::unique_ptr<CQelTypeLean> item) { handed.push_back(Narrow(item->GetId())); },
                              true),
              -1);
    EXPECT_EQ(types.GetLastErrorCode(), static_cast<DWORD>(ERROR_BADDB));
    CQelTypeListLean list(true, 100);
    EXPECT_EQ(types.Read(&list, true), -1);
    return handed;
  }

  CQelTypeDatabase types_{u"QelDevTypes"};
};

struct KindCase {
  int kind;
  std::function<std::unique_ptr<CQelTypeLean>()> make;
  std::function<bool(const CQelTypeLean*)> isOfClass;
};

template <class Item>
KindCase KindOf(int kind) {
  return {kind, [] { return std::make_unique<Item>(true); },
          [](const CQelTypeLean* item) { return dynamic_cast<const Item*>(item) != nullptr; }};
}

TEST_F(QelTypeDatabaseTest, EveryKindComesBackInItsClassWithEveryValue) {
  const std::vector<KindCase> cases = {
      KindOf<CWorkTypeLean>(1),          KindOf<CProjectLean>(2),     KindOf<CPersonLean>(3),
      KindOf<CCollaborationTypeLean>(4), KindOf<CHourlyRateLean>(5),
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    types_.DeleteAllRecords(true);
    std::unique_ptr<CQelTypeLean> item = c.make();
    ASSERT_EQ(item->GetKind(), c.kind);
    item->SetId(CStringLean(u"CE-abc-1"));
    item->SetSpareNumber(33);
    item->SetCreated(Utc(2023, 5, 1, 10));
    item->SetSpareNumber2(4);
    item->SetName(CStringLean(u"Nom é"));
    item->SetSecondText(CStringLean(u"second"));
    item->SetComment(CStringLean(u"commentaire\nsur deux lignes"));
    item->SetFlags(u"0001110000000000001");
    if (c.kind != 5) {
      item->SetExtraText(CStringLean(u"PR7"));
    }
    item->SetThirdText(CStringLean(u"troisième"));
    item->SetFirstNumber(-1);
    item->SetSecondNumber(6);
    item->SetExtraTime(Utc(2023, 5, 2, 0));
    const FILETIME lastModified = item->GetLastModified();
    ASSERT_NE(types_.AddQelType(item.get(), true), 0u);

    clock_.Advance(60 * 1000);
    CQelTypeListLean list(true, 100);
    ASSERT_EQ(types_.Read(&list, true), 1);
    const CQelTypeLean* read = list.GetAt(0);
    EXPECT_TRUE(c.isOfClass(read));
    EXPECT_EQ(read->GetKind(), c.kind);
    EXPECT_EQ(Narrow(read->GetId()), "CE-abc-1");
    EXPECT_EQ(read->GetSpareNumber(), 33);
    EXPECT_TRUE(Same(read->GetCreated(), Utc(2023, 5, 1, 10)));
    EXPECT_EQ(read->GetSpareNumber2(), 4);
    EXPECT_TRUE(read->GetName() == u"Nom é");
    EXPECT_EQ(Narrow(read->GetSecondText()), "second");
    EXPECT_EQ(Narrow(read->GetComment()), "commentaire\nsur deux lignes");
    EXPECT_EQ(Narrow(CStringLean(read->GetFlags())), "0001110000000000001");
    CStringLean extra;
    read->GetExtraText(extra);
    EXPECT_EQ(Narrow(extra), c.kind != 5 ? "PR7" : "");
    EXPECT_TRUE(read->GetThirdText() == u"troisième");
    EXPECT_EQ(read->GetFirstNumber(), -1);
    EXPECT_EQ(read->GetSecondNumber(), 6);
    EXPECT_TRUE(Same(read->GetExtraTime(), Utc(2023, 5, 2, 0)));
    EXPECT_TRUE(Same(read->GetLastModified(), lastModified));
  }
}

struct StoredValuesCase {
  const char* name;
  LPCWSTR flags;
  FILETIME lastModified;  // 0: none stored
  bool billable;
  bool readTimeIsNow;
};

// What the record holds, and nothing the item had before it took the values: an activity type is
// billable only when its stored flags say so, an empty text is an empty (not a null) one, and a
// record without a modification time reads with the time of the reading.
TEST_F(QelTypeDatabaseTest, AnItemReadHoldsTheStoredValuesAsTheyStand) {
  const std::vector<StoredValuesCase> cases = {
      {"billable, with its time", u"0001100000000000000", Utc(2023, 1, 2, 3), true, false},
      {"not billable", u"0001000000000000000", Utc(2023, 1, 2, 3), false, false},
      {"without a modification time", u"0001100000000000000", FILETIME{}, true, true},
  };
  for (const StoredValuesCase& c : cases) {
    SCOPED_TRACE(c.name);
    types_.DeleteAllRecords(true);
    CWorkTypeLean stored(false);
    stored.SetId(CStringLean(u"WT7"));
    stored.SetFlags(c.flags);
    std::unique_ptr<qel::RecordValues> keep;
    std::vector<CEPROPVAL> values = ItemValues(stored, keep);
    values[3].val.filetime = c.lastModified;
    ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);

    clock_.Advance(60 * 1000);
    CQelTypeListLean list(true, 100);
    ASSERT_EQ(types_.Read(&list, true), 1);
    const auto* read = dynamic_cast<const CWorkTypeLean*>(list.GetAt(0));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->IsBillable(), c.billable);
    EXPECT_TRUE(read->IsModified());
    FILETIME now{};
    GetNowAsFileTime(now, false, false);
    EXPECT_TRUE(Same(read->GetLastModified(), c.readTimeIsNow ? now : c.lastModified));
    for (const CStringLean& text : {read->GetName(), read->GetSecondText(), read->GetComment(),
                                    read->GetThirdText()}) {
      EXPECT_FALSE(text.IsNull());
      EXPECT_TRUE(text.IsEmpty());
    }
  }
}

TEST_F(QelTypeDatabaseTest, RecordsOfKindsWithoutAClassArePassedOver) {
  auto person = Person(u"PE1", u"Anne");
  ASSERT_NE(types_.AddQelType(person.get(), true), 0u);
  for (LONG kind : {6, 0, 9, -1}) {
    std::unique_ptr<qel::RecordValues> keep;
    auto other = Person(CStringLean(static_cast<int>(kind)).GetBuffer(), u"other");
    std::vector<CEPROPVAL> values = ItemValues(*other, keep);
    values[0].val.lVal = kind;
    ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);
    EXPECT_EQ(types_.FindQelTypeOid(other.get(), true), 0u) << kind;
  }
  EXPECT_EQ(ReadIds(), (std::vector<std::string>{"PE1"}));
  EXPECT_EQ(types_.Read(nullptr, true), 1);
}

TEST_F(QelTypeDatabaseTest, ItemsCreatedInTheSameSecondAreEachFoundByTheirId) {
  std::vector<std::unique_ptr<CQelTypeLean>> items;
  std::vector<CEOID> oids;
  for (LPCWSTR id : {u"PE1", u"PE2", u"PE3"}) {
    items.push_back(Person(id, id));  // the clock stands still: one creation time
    oids.push_back(types_.AddQelType(items.back().get(), true));
  }
  auto later = Person(u"PE4", u"later");
  later->SetCreated(Utc(2024, 3, 12, 10));
  ASSERT_NE(types_.AddQelType(later.get(), true), 0u);
  for (size_t i = 0; i < items.size(); ++i) {
    std::unique_ptr<CQelTypeLean> stored;
    EXPECT_EQ(types_.FindQelType(items[i].get(), stored, true), oids[i]);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetId() == items[i]->GetId());
  }
  auto missing = Person(u"PE9", u"missing");
  std::unique_ptr<CQelTypeLean> stored = Person(u"x", u"x");
  EXPECT_EQ(types_.FindQelType(missing.get(), stored, true), 0u);
  EXPECT_FALSE(stored);
}

TEST_F(QelTypeDatabaseTest, AnHourlyRateStoresItsCurrentExceptions) {
  auto rate = std::make_unique<CHourlyRateLean>(true);
  rate->SetName(CStringLean(u"Standard"));
  rate->SetRate(42.5f);
  auto* exception = new CHourlyRateExceptionLean(true);
  exception->SetRate(60.0f);
  exception->SetOwner(rate.get());
  rate->GetExceptions()->AddType(exception);
  ASSERT_NE(types_.AddQelType(rate.get(), true), 0u);
  {
    CQelTypeListLean list(true, 100);
    ASSERT_EQ(types_.Read(&list, true), 1);
    auto* read = dynamic_cast<CHourlyRateLean*>(list.GetAt(0));
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->GetRate(), 42.5f);
    ASSERT_EQ(read->GetExceptions()->GetCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<CHourlyRateExceptionLean*>(read->GetExceptions()->GetAt(0))->GetRate(),
                    60.0f);
  }

  rate->GetExceptions()->RemoveAt(0, false);  // the last exception goes
  ASSERT_TRUE(types_.ModifyQelType(rate.get(), true));
  CQelTypeListLean list(true, 100);
  ASSERT_EQ(types_.Read(&list, true), 1);
  auto* read = dynamic_cast<CHourlyRateLean*>(list.GetAt(0));
  ASSERT_TRUE(read);
  CStringLean extra;
  read->GetExtraText(extra);
  EXPECT_TRUE(extra.IsEmpty());
  EXPECT_EQ(read->GetExceptions()->GetCount(), 0);
}

struct TypeSyncCase {
  const char* name;
  bool storedSync1;
  bool storedSync2;
  char changedDuringSync;  // position 2 of the rewritten record
};

TEST_F(QelTypeDatabaseTest, ModifyMarksChangedDuringSyncOnlyWhenNoSyncFlagIsStored) {
  const std::vector<TypeSyncCase> cases = {
      {"no synchronisation flag stored", false, false, '1'},
      {"synchronisation flag 1 stored", true, false, '0'},
      {"synchronisation flag 2 stored", false, true, '0'},
  };
  for (const TypeSyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    types_.DeleteAllRecords(true);
    auto stored = Person(u"PE1", u"before");
    stored->SetSyncFlag(0, c.storedSync1);
    stored->SetSyncFlag(1, c.storedSync2);
    ASSERT_NE(types_.AddQelType(stored.get(), true), 0u);

    std::unique_ptr<CQelTypeLean> changed(stored->Clone());
    changed->SetName(CStringLean(u"after"));
    changed->SetSyncFlag(0, false);
    changed->SetSyncFlag(1, false);
    clock_.Advance(90 * 1000);
    const FILETIME before = changed->GetLastModified();
    ASSERT_TRUE(types_.ModifyQelType(changed.get(), true));

    CQelTypeListLean list(true, 100);
    ASSERT_EQ(types_.Read(&list, true), 1);
    EXPECT_EQ(Narrow(list.GetAt(0)->GetName()), "after");
    EXPECT_EQ(list.GetAt(0)->GetFlags()[2], c.changedDuringSync);
    EXPECT_EQ(list.GetAt(0)->GetFlags()[3], '1') << "visible stays";
    FILETIME now{};
    GetNowAsFileTime(now, false, false);
    const FILETIME expectedTime = c.changedDuringSync == '1' ? now : before;
    EXPECT_TRUE(Same(list.GetAt(0)->GetLastModified(), expectedTime));
  }
}

TEST_F(QelTypeDatabaseTest, ModifyOrDeleteOfAMissingItemFails) {
  auto person = Person(u"PE1", u"Anne");
  EXPECT_FALSE(types_.ModifyQelType(person.get(), true));
  EXPECT_FALSE(types_.DeleteQelType(person.get(), true));
  EXPECT_FALSE(types_.ModifyQelType(nullptr, true));
  ASSERT_NE(types_.AddQelType(person.get(), true), 0u);
  EXPECT_TRUE(types_.DeleteQelType(person.get(), true));
  EXPECT_EQ(types_.GetRecordCount(), 0);
  types_.CloseDatabase();
  EXPECT_FALSE(types_.ModifyQelType(person.get(), true));
  EXPECT_EQ(types_.Read(nullptr, true), -1);
}

struct ForeignTypeCase {
  const char* name;
  std::function<void(std::vector<CEPROPVAL>&)> damage;
};

TEST_F(QelTypeDatabaseTest, ForeignRecordsWithMissingOrMistypedPropertiesArePassedOver) {
  const std::vector<ForeignTypeCase> cases = {
      {"the extra time missing", [](auto& v) { v.pop_back(); }},
      {"only the creation time", [](auto& v) { v = {v[4]}; }},
      {"the kind as a text",
       [](auto& v) {
         v[0].propid = 0x4020001F;
         v[0].val.lpwstr = const_cast<LPWSTR>(u"3");
       }},
      {"the name under another id", [](auto& v) { v[6].propid = 0x4060001F; }},
  };
  for (const ForeignTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    types_.DeleteAllRecords(true);
    auto good = Person(u"PE1", u"Anne");
    ASSERT_NE(types_.AddQelType(good.get(), true), 0u);
    auto foreign = Person(u"PE2", u"Bruno");
    std::unique_ptr<qel::RecordValues> keep;
    std::vector<CEPROPVAL> values = ItemValues(*foreign, keep);
    c.damage(values);
    ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);

    EXPECT_EQ(ReadIds(), (std::vector<std::string>{"PE1"}));
    EXPECT_EQ(types_.Read(nullptr, true), 1);
    EXPECT_EQ(types_.FindQelTypeOid(foreign.get(), true), 0u);
    EXPECT_NE(types_.FindQelTypeOid(good.get(), true), 0u);
  }
}

// A record on a page gone bad ends the reading: the items read before it are no whole store, and
// the read says so rather than answer their number.
TEST_F(QelTypeDatabaseTest, AReadThatMeetsADamagedPageFailsAndSaysWhy) {
  const std::u16string damaged = u"Page abîmée " + std::u16string(1500, u'x');
  const std::u16string filler(1500, u'-');
  // Each fills most of a page, so that the damaged record shares its page with no other.
  for (const auto& [id, name] : std::vector<std::pair<LPCWSTR, std::u16string>>{
           {u"PE1", filler}, {u"PE2", damaged}, {u"PE3", filler}}) {
    ASSERT_NE(types_.AddQelType(Person(id, name.c_str()).get(), true), 0u);
  }
  EXPECT_LT(ReadWithDamagedPage().size(), 3u);
}

TEST_F(QelTypeDatabaseTest, ReadHandsItemsToTheListInCreationOrder) {
  auto second = Person(u"PE2", u"second");
  second->SetCreated(Utc(2024, 1, 2, 0));
  auto first = Person(u"PE1", u"first");
  first->SetCreated(Utc(2024, 1, 1, 0));
  types_.AddQelType(second.get(), true);
  types_.AddQelType(first.get(), true);
  CQelTypeListLean list(true, 100);
  RecordingObserver observer;
  list.AddObserver(&observer);
  EXPECT_EQ(types_.Read(&list, true), 2);
  EXPECT_EQ(Narrow(list.GetAt(0)->GetId()), "PE1");
  EXPECT_EQ(Narrow(list.GetAt(1)->GetId()), "PE2");
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"begin", "inserted", "inserted", "end"}));
  list.RemoveObserver(&observer);
  types_.DeleteAllRecords(true);
  EXPECT_EQ(types_.GetRecordCount(), 0);
}

}  // namespace

namespace {

// Every value of an item as text, null and empty texts told apart.
std::string Describe(const CQelTypeLean& item) {
  auto text = [](const CStringLean& value) { return value.IsNull() ? std::string("<null>") : "'" + Narrow(value) + "'"; };
  auto time = [](const FILETIME& value) {
    return std::to_string(value.dwHighDateTime) + ":" + std::to_string(value.dwLowDateTime);
  };
  CStringLean extra;
  item.GetExtraText(extra);
  return std::to_string(item.GetKind()) + " " + text(item.GetId()) + " " + std::to_string(item.GetSpareNumber()) +
         " " + time(item.GetLastModified()) + " " + time(item.GetCreated()) + " " +
         std::to_string(item.GetSpareNumber2()) + " " + text(item.GetName()) + " " + text(item.GetSecondText()) +
         " " + text(item.GetComment()) + " " + Narrow(CStringLean(item.GetFlags())) + " " + text(extra) + " " +
         text(item.GetThirdText()) + " " + std::to_string(item.GetFirstNumber()) + " " +
         std::to_string(item.GetSecondNumber()) + " " + time(item.GetExtraTime()) +
         (item.IsModified() ? " modified" : "");
}

}  // namespace

// The one-pass read makes its items from the stored bytes; the record-by-record read (the one
// FindQelType uses) from what CeReadRecordPropsEx hands out. Both make the same item of a record.
TEST_F(QelTypeDatabaseTest, TheOnePassReadMakesTheSameItemsAsTheRecordByRecordRead) {
  struct Texts {
    LPCWSTR id;
    std::u16string name;
    LPCWSTR flags;
  };
  const std::vector<Texts> records = {
      {u"PE1", u"Anne", u"0001000000000000000"},
      {u"PE2", u"", u"00011"},                                      // empty texts, short flags
      {u"PE3", u"Zoé " + std::u16string(2000, u'z'), u"1101000000000000000000001"},  // long flags
      {u"PE4", u"\u20AC\U0001F600", u""},
  };
  for (const Texts& record : records) {
    auto person = Person(record.id, record.name.c_str());
    person->SetComment(CStringLean(u""));
    std::unique_ptr<qel::RecordValues> keep;
    std::vector<CEPROPVAL> values = ItemValues(*person, keep);
    values[9].val.lpwstr = const_cast<LPWSTR>(record.flags);
    ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);
    if (record.id == std::u16string_view(u"PE2")) {
      // Another program's record of another shape between them.
      values.pop_back();
      ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);
    }
  }

  CQelTypeListLean list(true, 100);
  ASSERT_EQ(types_.Read(&list, true), static_cast<int>(records.size()));
  for (int i = 0; i < list.GetCount(); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<CQelTypeLean> stored;
    ASSERT_NE(types_.FindQelType(list.GetAt(i), stored, true), 0u);
    EXPECT_EQ(Describe(*list.GetAt(i)), Describe(*stored));
  }
}

// The store is stepped on a thread of its own while the items are made: on a store of many
// blocks of records the items come in stored order, a record of another shape among them is
// passed over, and a reading that meets a damaged page halfway hands over exactly the items
// before it and fails.
class QelTypeDatabaseManyRecordsTest : public QelTypeDatabaseTest {
 protected:
  static constexpr int kRecords = 700;

  // Persons "PE0" and on, created a minute apart; the one at `damagedAt` carries a name that
  // fills a page of its own, and another program's record of another shape follows `foreignAfter`.
  void WriteRecords(int damagedAt, int foreignAfter) {
    qel::ObjectStoreTransaction together;
    for (int i = 0; i < kRecords; ++i) {
      const std::u16string id = u"PE" + Wide(std::to_string(i));
      const std::u16string name =
          i == damagedAt ? u"Page abîmée " + std::u16string(1500, u'x') : u"Personne " + Wide(std::to_string(i));
      auto person = Person(id.c_str(), name.c_str());
      person->SetCreated(Utc(2024, 1, 1, static_cast<WORD>(i / 60), static_cast<WORD>(i % 60)));
      ASSERT_NE(types_.AddQelType(person.get(), false), 0u);
      if (i == foreignAfter) {
        std::unique_ptr<qel::RecordValues> keep;
        std::vector<CEPROPVAL> values = ItemValues(*person, keep);
        values.pop_back();
        ASSERT_NE(WriteRaw(types_.GetHandle(), values), 0u);
      }
    }
    ASSERT_TRUE(together.Commit());
  }

  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  static std::vector<std::string> IdsUpTo(int end) {
    std::vector<std::string> ids;
    for (int i = 0; i < end; ++i) {
      ids.push_back("PE" + std::to_string(i));
    }
    return ids;
  }
};

TEST_F(QelTypeDatabaseManyRecordsTest, ItemsComeInStoredOrderAndAForeignRecordIsPassedOver) {
  WriteRecords(-1, kRecords / 2);
  std::vector<std::string> handed;
  EXPECT_EQ(types_.ReadItems([&](std::unique_ptr<CQelTypeLean> item) { handed.push_back(Narrow(item->GetId())); },
                             true),
            kRecords);
  EXPECT_EQ(handed, IdsUpTo(kRecords));
}

TEST_F(QelTypeDatabaseManyRecordsTest, AReadThatFailsHalfwayHandsOverTheItemsBeforeAndFails) {
  const int damaged = kRecords / 2;
  WriteRecords(damaged, -1);
  const std::vector<std::string> handed = ReadWithDamagedPage();
  // Those before the damaged page's records, and none after them.
  ASSERT_LE(handed.size(), static_cast<size_t>(damaged));
  EXPECT_GT(handed.size(), static_cast<size_t>(damaged) / 2);
  EXPECT_EQ(handed, IdsUpTo(static_cast<int>(handed.size())));
}

// A visit that fails ends the reading on both threads: a lack of memory answers as the store
// answers it, anything else goes on to the caller; no record is visited after it.
TEST_F(QelTypeDatabaseManyRecordsTest, AVisitThatThrowsEndsTheReading) {
  WriteRecords(-1, -1);
  const int failAt = kRecords / 2;
  int visits = 0;
  auto failingAt = [&](auto failure) {
    visits = 0;
    return [&visits, failAt, failure](CEOID, std::string_view) {
      if (++visits == failAt) {
        throw failure;
      }
    };
  };
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(qel::ReadEveryStoredRecordAhead(types_.GetHandle(), failingAt(std::bad_alloc())), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(visits, failAt);
  EXPECT_THROW(qel::ReadEveryStoredRecordAhead(types_.GetHandle(), failingAt(std::runtime_error("stop"))),
               std::runtime_error);
  EXPECT_EQ(visits, failAt);
  // The store serves the next reading as before.
  EXPECT_EQ(types_.Read(nullptr, true), kRecords);
}
