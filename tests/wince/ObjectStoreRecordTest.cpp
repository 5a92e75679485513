// Records of the object store: typed properties written, replaced in place, appended, removed
// and read back; the read buffer; refused writes; records damaged by another program.

#include <gtest/gtest.h>

#include <cstring>

#include "ObjectStoreTestKit.h"

using namespace objectstore_test;

namespace {

// Fixture giving each test a fresh temporary data folder that holds one database named Records,
// with no sort order, opened through db_; its CEOID is kept in oid_ for calls that take the
// database rather than the handle.
class ObjectStoreRecord : public ::testing::Test {
 protected:
  // The database is created first because Database opens by CEOID; an ASSERT failing here ends the
  // test before its body runs.
  void SetUp() override {
    oid_ = CreateDatabase(u"Records", 1, {});
    ASSERT_NE(oid_, 0u);
    db_ = std::make_unique<Database>(oid_);
    ASSERT_TRUE(db_->IsOpen());
  }
  HANDLE db() const { return db_->get(); }

  // Reads the record count kept with the database, not by walking the records; if the call fails,
  // the EXPECT marks the test failed and the zero-initialised info gives 0.
  DWORD RecordCount() const {
    CEOIDINFOEX info{};
    info.wVersion = CEOIDINFOEX_VERSION;
    EXPECT_TRUE(CeOidGetInfoEx2(nullptr, oid_, &info));
    return info.infDatabase.dwNumRecords;
  }

  // Reads the record by its CEOID.
  Record ReadRecord(CEOID record) {
    // Read reads at the current position, so the seek must land on the record itself; if it fails,
    // whichever record is current would be returned instead.
    EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, record, nullptr), record);
    return Read(db());
  }

  // Declared before db_, so it is destroyed after it: the handle is closed before the temporary
  // folder goes away.
  qel::test::TempDataFolder folder_;
  CEOID oid_ = 0;
  std::unique_ptr<Database> db_;
};


}  // namespace

// Ten properties, one of each type plus an empty text, are written in one call and read back into
// a buffer that the read allocates.
TEST_F(ObjectStoreRecord, EveryTypeComesBackAsWritten) {
  BYTE bytes[] = {0, 1, 2, 254, 255};
  // The last character lies outside the 16-bit range, so it is stored as a surrogate pair and must
  // come back as two units.
  WCHAR text[] = u"Réunion \u2713 \U0001F600";
  WCHAR empty[] = u"";
  // Zero-initialised, so every wFlags is 0 on the way in; the loop below checks that the flags
  // also come back as 0.
  CEPROPVAL values[10] = {};
  values[0].propid = 0x00010002;  // CEVT_I2
  values[0].val.iVal = -5;
  values[1].propid = 0x00020012;  // CEVT_UI2
  values[1].val.uiVal = 65000;
  values[2].propid = 0x00030003;  // CEVT_I4
  values[2].val.lVal = -2;
  values[3].propid = 0x00040013;  // CEVT_UI4
  values[3].val.ulVal = 0xFFFFFFF0u;
  values[4].propid = 0x0005000B;  // CEVT_BOOL
  values[4].val.boolVal = TRUE;
  values[5].propid = 0x00060040;  // CEVT_FILETIME
  values[5].val.filetime = {0x89ABCDEFu, 0x01D9ABCDu};
  values[6].propid = 0x0007001F;  // CEVT_LPWSTR
  values[6].val.lpwstr = text;
  values[7].propid = 0x0008001F;
  values[7].val.lpwstr = empty;
  values[8].propid = 0x00090041;  // CEVT_BLOB
  values[8].val.blob = {sizeof bytes, bytes};
  values[9].propid = 0x000A0005;  // CEVT_R8
  values[9].val.dblVal = -1234.5;
  // A record CEOID of 0 creates a new record; the call answers its CEOID, or 0 on failure.
  const CEOID record = CeWriteRecordProps(db(), 0, 10, values);
  ASSERT_NE(record, 0u);

  WORD count = 0;
  LPBYTE buffer = nullptr;
  DWORD size = 0;
  // A null property list asks for every property, and CEDB_ALLOWREALLOC with a null buffer lets
  // the call allocate one; count receives the number of properties read.
  ASSERT_EQ(CeReadRecordPropsEx(db(), CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size, nullptr), record);
  ASSERT_EQ(count, 10);
  // The buffer starts with the CEPROPVAL array; the text and blob bytes those values point to
  // follow after it.
  const auto* read = reinterpret_cast<const CEPROPVAL*>(buffer);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(read[i].propid, values[i].propid);
    EXPECT_EQ(read[i].wFlags, 0);
  }
  EXPECT_EQ(read[0].val.iVal, -5);
  EXPECT_EQ(read[1].val.uiVal, 65000);
  EXPECT_EQ(read[2].val.lVal, -2);
  EXPECT_EQ(read[3].val.ulVal, 0xFFFFFFF0u);
  EXPECT_EQ(read[4].val.boolVal, TRUE);
  EXPECT_EQ(read[5].val.filetime.dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(read[5].val.filetime.dwHighDateTime, 0x01D9ABCDu);
  EXPECT_EQ(std::u16string(read[6].val.lpwstr), text);
  EXPECT_EQ(std::u16string(read[7].val.lpwstr), u"");
  ASSERT_EQ(read[8].val.blob.dwCount, sizeof bytes);
  EXPECT_EQ(std::memcmp(read[8].val.blob.lpb, bytes, sizeof bytes), 0);
  EXPECT_EQ(read[9].val.dblVal, -1234.5);
  // Everything the values point to lies in the one buffer.
  EXPECT_GE(reinterpret_cast<LPBYTE>(read[6].val.lpwstr), buffer + 10 * sizeof(CEPROPVAL));
  EXPECT_LE(read[8].val.blob.lpb + sizeof bytes, buffer + size);
  // The size reported is the whole allocated block, as the local heap knows it, so the buffer is
  // freed with LocalFree.
  EXPECT_EQ(size, LocalSize(buffer));
  LocalFree(buffer);
}

// A rewrite replaces the listed properties the record already has, in place, and appends the new
// ones after the others.
TEST_F(ObjectStoreRecord, RewriteReplacesInPlaceAppendsAndRemoves) {
  const CEOID record = Write(db(), 0, {Text(kId, u"a"), Int(kCount, 1), FileTime(kStart, 7)});
  ASSERT_NE(record, 0u);

  // Worked: {Id a, Count 1, Start 7} rewritten with {Flag 1, Count 2} gives Count 2 in its old
  // place and Flag appended, so {Id a, Count 2, Start 7, Flag 1}.
  EXPECT_EQ(Write(db(), record, {Int(kFlag, 1), Int(kCount, 2)}), record);
  EXPECT_EQ(ReadRecord(record).properties,
            (std::vector<Property>{Text(kId, u"a"), Int(kCount, 2), FileTime(kStart, 7), Int(kFlag, 1)}));

  // CEDB_PROPDELETE removes kCount; the remaining properties keep their order.
  CEPROPVAL remove{};
  remove.propid = kCount;
  remove.wFlags = CEDB_PROPDELETE;
  EXPECT_EQ(CeWriteRecordProps(db(), record, 1, &remove), record);
  EXPECT_EQ(ReadRecord(record).properties,
            (std::vector<Property>{Text(kId, u"a"), FileTime(kStart, 7), Int(kFlag, 1)}));

  // The zeroed value of kTitle has a null text pointer; it is stored as an empty text and appended
  // at the end.
  CEPROPVAL nullText{};
  nullText.propid = kTitle;
  EXPECT_EQ(CeWriteRecordProps(db(), record, 1, &nullText), record);
  EXPECT_EQ(ReadRecord(record).properties,
            (std::vector<Property>{Text(kId, u"a"), FileTime(kStart, 7), Int(kFlag, 1), Text(kTitle, u"")}));
  // Every write above named the existing record, so none of them added a record.
  EXPECT_EQ(RecordCount(), 1u);
}

// The values come back in the order of wanted, and a property the record lacks is given as a
// placeholder flagged CEDB_PROPNOTFOUND.
TEST_F(ObjectStoreRecord, ReadsTheRequestedPropertiesInTheirOrder) {
  const CEOID record = Write(db(), 0, {Text(kId, u"x"), Int(kCount, 3)});
  CEPROPID wanted[] = {kCount, kTitle, kId};
  WORD count = 3;
  LPBYTE buffer = nullptr;
  DWORD size = 0;
  ASSERT_EQ(CeReadRecordPropsEx(db(), CEDB_ALLOWREALLOC, &count, wanted, &buffer, &size, nullptr), record);
  const auto* read = reinterpret_cast<const CEPROPVAL*>(buffer);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(FromPropVal(read[0]), Int(kCount, 3));
  EXPECT_EQ(read[1].propid, kTitle);
  EXPECT_EQ(read[1].wFlags, CEDB_PROPNOTFOUND);
  EXPECT_EQ(FromPropVal(read[2]), Text(kId, u"x"));

  CEPROPID absent[] = {kTitle};
  count = 1;
  // The read above moved the position on, so it is moved back to reread the only record; with none
  // of the wanted properties present, the CEOID is still answered, with ERROR_NO_DATA.
  CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, nullptr);
  EXPECT_EQ(CeReadRecordPropsEx(db(), CEDB_ALLOWREALLOC, &count, absent, &buffer, &size, nullptr), record);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_DATA));
  LocalFree(buffer);
}

// Without CEDB_ALLOWREALLOC a buffer that is too small fails and leaves the position where it was,
// so the retry reads the same first record.
TEST_F(ObjectStoreRecord, ABufferTooSmallFailsWithoutMovingOn) {
  const CEOID first = Write(db(), 0, {Text(kTitle, u"a title of some length")});
  const CEOID second = Write(db(), 0, {Int(kCount, 2)});
  WORD count = 0;
  LPBYTE buffer = nullptr;
  DWORD size = 0;
  // A null buffer of size 0 fails, and size receives the number of bytes needed.
  EXPECT_EQ(CeReadRecordPropsEx(db(), 0, &count, nullptr, &buffer, &size, nullptr), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const DWORD needed = size;
  EXPECT_GT(needed, sizeof(CEPROPVAL));

  // One byte short still fails; at exactly the size needed the read succeeds and answers first,
  // which shows the failed reads did not move on.
  std::vector<BYTE> exact(needed - 1);
  buffer = exact.data();
  size = needed - 1;
  EXPECT_EQ(CeReadRecordPropsEx(db(), 0, &count, nullptr, &buffer, &size, nullptr), 0u);
  exact.resize(needed);
  buffer = exact.data();
  size = needed;
  EXPECT_EQ(CeReadRecordPropsEx(db(), 0, &count, nullptr, &buffer, &size, nullptr), first);
  EXPECT_EQ(std::u16string(reinterpret_cast<CEPROPVAL*>(buffer)->val.lpwstr), u"a title of some length");

  // A small buffer of the local heap is grown.
  LPBYTE small = static_cast<LPBYTE>(LocalAlloc(LPTR, 4));
  // Four bytes cannot hold even one CEPROPVAL. The call gets &small so it can hand back a grown
  // block, and LocalFree then frees whatever small holds.
  size = 4;
  EXPECT_EQ(CeReadRecordPropsEx(db(), CEDB_ALLOWREALLOC, &count, nullptr, &small, &size, nullptr), second);
  EXPECT_EQ(FromPropVal(*reinterpret_cast<CEPROPVAL*>(small)), Int(kCount, 2));
  LocalFree(small);

  // Without a buffer only the count is read.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, nullptr), first);
  // Without a buffer or a size, only count is filled, here 1; passing any heap handle other than
  // null is refused as an invalid parameter.
  EXPECT_EQ(CeReadRecordPropsEx(db(), 0, &count, nullptr, nullptr, nullptr, nullptr), first);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CeReadRecordPropsEx(db(), 0, &count, nullptr, nullptr, nullptr, reinterpret_cast<HANDLE>(1)), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Each case must fail with its own error and leave the store unchanged: still one record, with its
// properties as first written.
TEST(ObjectStoreRecordWrite, RefusedWritesChangeNothing) {
  qel::test::TempDataFolder folder;
  // kDay must be present (non-null) and kId must be unique; the cases below break these sort
  // rules.
  const CEOID oid = CreateDatabase(u"Jobs", 1,
                                   {SortOrder({{kDay, CEDB_SORT_NONNULL}}), SortOrder({{kId, 0}}, CEDB_SORT_UNIQUE)});
  const CEOID otherDb = CreateDatabase(u"Other", 1, {});
  Database db(oid);
  Database other(otherDb);
  const CEOID record = Write(db.get(), 0, {Text(kId, u"one"), FileTime(kDay, DayTime(1))});
  ASSERT_NE(record, 0u);
  const CEOID foreign = Write(other.get(), 0, {Int(kCount, 1)});
  ASSERT_NE(foreign, 0u);

  // CEDB_MAXPROPDATASIZE / 2 units fill the limit in bytes, and the terminating zero then takes
  // the text above it.
  std::u16string tooLong(CEDB_MAXPROPDATASIZE / 2, u'x');
  CEPROPVAL values[2] = {};
  struct Case {
    const char* what;
    CEOID record;
    std::vector<CEPROPVAL> values;
    DWORD error;
  };
  // Builds a zeroed value for the given id; fill sets its value or flags.
  auto value = [](CEPROPID id, auto fill) {
    CEPROPVAL v{};
    v.propid = id;
    fill(v);
    return v;
  };
  // day is added to the new-record cases, so the non-null kDay rule is met and only the case's own
  // fault is refused.
  const CEPROPVAL day = value(kDay, [](CEPROPVAL& v) { v.val.filetime = {1, 2}; });
  const CEPROPVAL removeDay = value(kDay, [](CEPROPVAL& v) { v.wFlags = CEDB_PROPDELETE; });
  const std::vector<Case> cases = {
      {"no properties", 0, {}, ERROR_INVALID_PARAMETER},
      {"unknown record", 0xFFFFFF00u, {day}, ERROR_INVALID_PARAMETER},
      {"record of another database", foreign, {day}, ERROR_INVALID_PARAMETER},
      {"unknown type", 0, {day, value(0x40300099, [](CEPROPVAL&) {})}, ERROR_INVALID_PARAMETER},
      {"text above the limit", 0, {day, value(kTitle, [&](CEPROPVAL& v) { v.val.lpwstr = tooLong.data(); })},
       ERROR_INVALID_PARAMETER},
      {"blob without bytes", 0, {day, value(0x40310041, [](CEPROPVAL& v) { v.val.blob = {3, nullptr}; })},
       ERROR_INVALID_PARAMETER},
      {"new record without its non-null sort property", 0, {value(kCount, [](CEPROPVAL&) {})},
       ERROR_INVALID_PARAMETER},
      {"removing the non-null sort property", record, {removeDay}, ERROR_INVALID_PARAMETER},
      {"second record of a unique key", 0,
       {day, value(kId, [](CEPROPVAL& v) { v.val.lpwstr = const_cast<WCHAR*>(u"one"); })}, ERROR_ALREADY_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CEPROPVAL> written = c.values;
    // Cleared so that an error left over from an earlier call cannot match the expected one.
    SetLastError(0);
    EXPECT_EQ(CeWriteRecordProps(db.get(), c.record, static_cast<WORD>(written.size()), written.data()), 0u);
    EXPECT_EQ(Error(), c.error);
  }
  // The record count kept with the database shows that no refused write created a record.
  CEOIDINFOEX info{};
  info.wVersion = CEOIDINFOEX_VERSION;
  ASSERT_TRUE(CeOidGetInfoEx2(nullptr, oid, &info));
  EXPECT_EQ(info.infDatabase.dwNumRecords, 1u);
  EXPECT_EQ(Read(db.get()).properties,
            (std::vector<Property>{Text(kId, u"one"), FileTime(kDay, DayTime(1))}));
  // The one record may rewrite its own unique key.
  EXPECT_EQ(Write(db.get(), record, {Text(kId, u"one")}), record);

  // A record of another database cannot be deleted through this handle.
  EXPECT_FALSE(CeDeleteRecord(db.get(), foreign));
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null handle is refused as an invalid handle.
  EXPECT_EQ(CeWriteRecordProps(nullptr, 0, 1, values), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A CEOID names one object for good: a deleted record's is not given out again, not even when
// it was the newest, and databases and records draw from the same numbers.
TEST_F(ObjectStoreRecord, CeoidsAreNeverGivenOutAgain) {
  // Worked: newest comes after first; once newest is deleted, the next record still gets a larger
  // CEOID than newest, not newest's again.
  const CEOID first = Write(db(), 0, {Int(kCount, 1)});
  const CEOID newest = Write(db(), 0, {Int(kCount, 2)});
  ASSERT_GT(newest, first);
  ASSERT_TRUE(CeDeleteRecord(db(), newest));
  const CEOID next = Write(db(), 0, {Int(kCount, 3)});
  EXPECT_GT(next, newest);
  ASSERT_TRUE(CeDeleteRecord(db(), next));
  // Databases draw from the same sequence, so the new database's CEOID is above every record's so
  // far, and the next record's is above that.
  const CEOID database = CreateDatabase(u"Other", 1, {});
  EXPECT_GT(database, next);
  EXPECT_GT(Write(db(), 0, {Int(kCount, 4)}), database);
}

TEST_F(ObjectStoreRecord, DamagedRecordsOfAnotherProgramAreReadAsFarAsTheyAreValid) {
  const CEOID good = Write(db(), 0, {Int(kCount, 1)});
  ASSERT_NE(good, 0u);
  // Bodies are built as a 16-bit property count, then for each property a 32-bit id and its value:
  // 4 bytes for an int, or a 32-bit unit count followed by UTF-16 units for a text.
  const std::string intProp = Le32(kCount) + Le32(42);
  const std::string textHead = Le32(kTitle);
  struct Case {
    const char* what;
    std::string props;
    std::vector<Property> readable;
  };
  // Each body is read up to the first property that does not fit, and what came before it is kept.
  // Worked: a count of 3 with 'a', 0, 'b' reads as "a", because a text stops at its first zero
  // unit.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"count only", Le16(3), {}},
      {"count above the properties", Le16(5) + intProp, {Int(kCount, 42)}},
      {"value cut short", Le16(2) + intProp + Le32(kCount) + "\x01\x02", {Int(kCount, 42)}},
      {"text longer than the record", Le16(2) + intProp + textHead + Le32(1000) + "a\0b\0", {Int(kCount, 42)}},
      {"text longer than any text", Le16(1) + textHead + Le32(0xFFFFFFFFu), {}},
      {"unknown type", Le16(2) + Le32(0x40300099) + Le32(1) + intProp, {}},
      {"text with a zero unit", Le16(1) + textHead + Le32(3) + std::string("a\0\0\0b\0", 6), {Text(kTitle, u"a")}},
      {"trailing bytes", Le16(1) + intProp + "junk", {Int(kCount, 42)}},
  };
  // The raw records take consecutive CEOIDs 0x7FFF0001 onward; raw is reset afterwards so the
  // reads can check them in the same order.
  CEOID raw = 0x7FFF0000;
  for (const Case& c : cases) {
    WriteRaw(StoreFile(folder_), ++raw, oid_, c.props);
  }
  raw = 0x7FFF0000;
  EXPECT_EQ(Read(db()).oid, good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Record record = Read(db());
    EXPECT_EQ(record.oid, ++raw);
    EXPECT_EQ(record.properties, c.readable);
  }
  // After the last record, a read answers 0 with ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(Read(db()).oid, 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  // Read in one pass, they give the same.
  LONG count = 0;
  // count reports every record, the good one and one per case; index 0 is the good record, so the
  // cases start at index 1.
  const std::vector<Record> every = ReadEvery(db(), count);
  ASSERT_EQ(count, static_cast<LONG>(cases.size() + 1));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(every[i + 1].properties, cases[i].readable);
  }

  // Rewriting a damaged record would lose what cannot be read: refused, the record kept.
  EXPECT_EQ(Write(db(), 0x7FFF0004, {Int(kFlag, 1)}), 0u);
  // 0x7FFF0004 is the fourth raw record, "value cut short", whose readable part is only Int 42; a
  // rewrite would drop the unreadable rest, so it is refused.
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(ReadRecord(0x7FFF0004).properties, cases[3].readable);
  // Deleting the damaged record is still allowed.
  EXPECT_TRUE(CeDeleteRecord(db(), 0x7FFF0004));
}
