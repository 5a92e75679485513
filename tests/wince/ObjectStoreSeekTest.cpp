// Seeking and iterating in the object store: every seek type on sort orders of one, two and
// three properties (equal keys, FILETIME, text, descending, case-insensitive, unknown first),
// auto-increment reads across the end, changes during iteration, two handles, indexes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "ObjectStoreTestKit.h"
#include "wince/ObjectStoreBatch.h"

using namespace objectstore_test;

namespace {

// Checks how an object-store handle places its cursor and reads records under sort orders, using
// the CE database calls and the test kit's helpers. A fixture writes six records whose
// day-then-start keys include equal keys and empty days. Table-driven cases run each seek type
// from the first record and check the record found, the index given and what the next read
// returns. Other tests cover reads past the end, records added, deleted or rewritten during a
// walk, two handles on one database, batches, mixed-flag orders, unsorted databases and a large
// one. kHour is one hour in 100-nanosecond FILETIME units, 3600 × 10,000,000.
constexpr std::uint64_t kHour = 36000000000ull;

// Records of an activities-like database ordered by local day, then start:
//   b (1, 8h)  c (1, 8h)  a (1, 9h)  d (3, 10h)  e (3, 23h)  f (7, 6h)
class ObjectStoreDaySeek : public ::testing::Test {
 protected:
  // Writes a, b, c, d, e, f in that order, so b and c, which share day 1 and 8h, come out in the
  // order written, and a sorts after them by its later start. A fatal assertion here ends SetUp,
  // and the test body is not run.
  void SetUp() override {
    // Both sort properties are NONNULL, and every record written here carries both.
    dbOid_ = CreateDatabase(u"QelDevJobs", 0x4715E,
                            {SortOrder({{kDay, CEDB_SORT_NONNULL}, {kStart, CEDB_SORT_NONNULL}})});
    ASSERT_NE(dbOid_, 0u);
    db_ = std::make_unique<Database>(dbOid_);
    const std::vector<std::tuple<char, int, int>> records = {
        {'a', 1, 9}, {'b', 1, 8}, {'c', 1, 8}, {'d', 3, 10}, {'e', 3, 23}, {'f', 7, 6}};
    for (const auto& [label, day, hour] : records) {
      // Each record stores its label as kId text, its start as DayTime(day, hour) and its day key
      // as DayTime(day), so all records of one day share one kDay value.
      oids_[label] = Write(db(), 0, {Text(kId, std::u16string(1, label)), FileTime(kStart, DayTime(day, hour)),
                                     FileTime(kDay, DayTime(day))});
      ASSERT_NE(oids_[label], 0u);
      labels_[oids_[label]] = label;
    }
  }
  // The raw handle inside db_; it is valid only while db_ holds a Database, which one test resets
  // to check a closed handle.
  HANDLE db() const { return db_->get(); }
  // The label of a record's CEOID, '-' for none.
  char Label(CEOID oid) const { return oid ? labels_.at(oid) : '-'; }

  // Declared first, so it is built before and destroyed after the database members that follow it.
  qel::test::TempDataFolder folder_;
  CEOID dbOid_ = 0;
  std::unique_ptr<Database> db_;
  std::map<char, CEOID> oids_;
  // The reverse of oids_, used by Label; Label must get only zero or oids written in SetUp, since
  // at() throws std::out_of_range for any other.
  std::map<CEOID, char> labels_;
};

// One seek of a case. For position seeks, values[0] is the distance passed as the seek value. For
// CEDB_SEEK_CEOID it is a label's character, looked up in oids_.
struct SeekStep {
  DWORD type;
  std::vector<std::uint64_t> values;  // value seeks: local day, then start; else the distance
  char found;                          // '-' when the seek finds nothing
  int index = -1;                      // -1: not checked
};

// A named run of steps from the first record. readAfter shows where the last step left the cursor.
struct SeekCase {
  const char* what;
  std::vector<SeekStep> steps;
  char readAfter;  // the record a read gives after the last step, '-' none
};

// Turns a step's values into seek properties in the sort order's property order: the first as
// kDay, the second as kStart. Further values are dropped, and an empty list gives no properties.
std::vector<CEPROPVAL> DayValues(const std::vector<std::uint64_t>& values) {
  std::vector<CEPROPVAL> out;
  if (!values.empty()) {
    out.push_back(SeekTime(kDay, values[0]));
  }
  if (values.size() > 1) {
    out.push_back(SeekTime(kStart, values[1]));
  }
  return out;
}

}  // namespace

TEST_F(ObjectStoreDaySeek, EverySeekTypeLandsWhereItShould) {
  const auto day = [](int d, int h = 0) { return DayTime(d, h); };
  // A seek with the day alone compares only kDay. VALUEGREATER with day(1, 1) passes a, b and c,
  // whose key day(1) is smaller, and lands on d at index 3. VALUESMALLER lands on the first record
  // of the nearest smaller key, so smaller than day 7 gives d rather than e, and smaller than day
  // 3 gives b. A failed value seek leaves the cursor past the end, so CURRENT −1 then gives f at
  // index 5. A failed BEGINNING or CURRENT seek leaves the cursor where it was.
  const std::vector<SeekCase> cases = {
      {"first equal day", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(3)}, 'd', 3}}, 'd'},
      {"first equal of equal keys", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(1)}, 'b', 0}}, 'b'},
      {"first equal day and start", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(1), day(1, 9)}, 'a', 2}}, 'a'},
      {"first equal of a day without records", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(2)}, '-'}}, '-'},
      {"first equal start not stored", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(1), day(1, 10)}, '-'}}, '-'},
      {"next equal walks a day",
       {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(1)}, 'b'},
        {CEDB_SEEK_VALUENEXTEQUAL, {day(1)}, 'c', 1},
        {CEDB_SEEK_VALUENEXTEQUAL, {day(1)}, 'a', 2},
        {CEDB_SEEK_VALUENEXTEQUAL, {day(1)}, '-'}},
       '-'},
      {"next equal of a full key",
       {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(1), day(1, 8)}, 'b'},
        {CEDB_SEEK_VALUENEXTEQUAL, {day(1), day(1, 8)}, 'c'},
        {CEDB_SEEK_VALUENEXTEQUAL, {day(1), day(1, 8)}, '-'}},
       '-'},
      {"greater skips the day, late evening included", {{CEDB_SEEK_VALUEGREATER, {day(3)}, 'f', 5}}, 'f'},
      {"greater than day plus an hour", {{CEDB_SEEK_VALUEGREATER, {day(1, 1)}, 'd', 3}}, 'd'},
      {"greater across empty days", {{CEDB_SEEK_VALUEGREATER, {day(4)}, 'f'}}, 'f'},
      {"greater from the end", {{CEDB_SEEK_END, {0}, 'f', 5}, {CEDB_SEEK_VALUEGREATER, {day(1, 1)}, 'd'}}, 'd'},
      {"greater than the last day", {{CEDB_SEEK_VALUEGREATER, {day(7)}, '-'}}, '-'},
      {"greater day and start", {{CEDB_SEEK_VALUEGREATER, {day(1), day(1, 8)}, 'a'}}, 'a'},
      {"smaller lands on the first record of the nearest earlier day",
       {{CEDB_SEEK_END, {0}, 'f'}, {CEDB_SEEK_VALUESMALLER, {day(7)}, 'd', 3}}, 'd'},
      {"smaller across empty days", {{CEDB_SEEK_VALUESMALLER, {day(3)}, 'b', 0}}, 'b'},
      {"smaller after the last day", {{CEDB_SEEK_VALUESMALLER, {day(9)}, 'f'}}, 'f'},
      {"smaller than the first day", {{CEDB_SEEK_VALUESMALLER, {day(1)}, '-'}}, '-'},
      {"smaller day and start", {{CEDB_SEEK_VALUESMALLER, {day(1), day(1, 9)}, 'b'}}, 'b'},
      {"smaller or equal finds equal", {{CEDB_SEEK_VALUESMALLEROREQUAL, {day(3)}, 'd'}}, 'd'},
      {"smaller or equal finds smaller", {{CEDB_SEEK_VALUESMALLEROREQUAL, {day(5)}, 'd'}}, 'd'},
      {"greater or equal finds equal", {{CEDB_SEEK_VALUEGREATEROREQUAL, {day(1)}, 'b'}}, 'b'},
      {"greater or equal finds greater", {{CEDB_SEEK_VALUEGREATEROREQUAL, {day(2)}, 'd'}}, 'd'},
      {"beginning", {{CEDB_SEEK_BEGINNING, {0}, 'b', 0}}, 'b'},
      {"beginning plus four", {{CEDB_SEEK_BEGINNING, {4}, 'e', 4}}, 'e'},
      {"beginning beyond the records", {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(3)}, 'd'}, {CEDB_SEEK_BEGINNING, {6}, '-'}},
       'd'},
      {"end", {{CEDB_SEEK_END, {0}, 'f', 5}}, 'f'},
      {"end minus two", {{CEDB_SEEK_END, {2}, 'd', 3}}, 'd'},
      {"current forward and back",
       {{CEDB_SEEK_BEGINNING, {1}, 'c', 1},
        {CEDB_SEEK_CURRENT, {2}, 'd', 3},
        {CEDB_SEEK_CURRENT, {static_cast<DWORD>(-3)}, 'b', 0},
        {CEDB_SEEK_CURRENT, {0}, 'b', 0}},
       'b'},
      {"current before the first", {{CEDB_SEEK_BEGINNING, {1}, 'c'}, {CEDB_SEEK_CURRENT, {static_cast<DWORD>(-2)}, '-'}},
       'c'},
      {"current back from the end of a failed seek",
       {{CEDB_SEEK_VALUEFIRSTEQUAL, {day(2)}, '-'}, {CEDB_SEEK_CURRENT, {static_cast<DWORD>(-1)}, 'f', 5}},
       'f'},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the first record, so no case sees where the previous one left the
    // cursor.
    ASSERT_NE(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
    for (const SeekStep& step : c.steps) {
      // Preset, so a seek that leaves the index unwritten fails any index check.
      DWORD index = 0xDEAD;
      CEOID found = 0;
      // The value-seek constants all lie at or above CEDB_SEEK_VALUESMALLER, and CEOID, BEGINNING,
      // END and CURRENT lie below it, so this one comparison picks the call.
      if (step.type >= CEDB_SEEK_VALUESMALLER) {
        found = SeekValues(db(), step.type, DayValues(step.values), &index);
      } else {
        // A negative distance arrives as the DWORD bit pattern the table stored, such as
        // static_cast<DWORD>(-3).
        const DWORD_PTR value = step.type == CEDB_SEEK_CEOID ? oids_.at(static_cast<char>(step.values[0]))
                                                             : static_cast<DWORD_PTR>(step.values[0]);
        found = CeSeekDatabase(db(), step.type, value, &index);
      }
      EXPECT_EQ(Label(found), step.found) << "seek type " << step.type;
      // A seek that finds nothing must set ERROR_NO_MORE_ITEMS, position seeks included.
      if (!found) {
        EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
      }
      if (step.index >= 0) {
        EXPECT_EQ(index, static_cast<DWORD>(step.index)) << "seek type " << step.type;
      }
    }
    // This read also advances the auto-incrementing cursor. That does no harm, since the next case
    // seeks to the beginning first.
    EXPECT_EQ(Label(Read(db()).oid), c.readAfter);
  }
}

// One value seek, done both plainly and while reading the key; values are mapped as in DayValues.
struct KeyReadingSeekCase {
  DWORD type;
  std::vector<std::uint64_t> values;  // local day, then start
};

// A value seek that reads sort properties from the key of the record found lands where the plain
// seek lands and gives what a read of those properties then gives; the cursor stands on it.
TEST_F(ObjectStoreDaySeek, ASeekReadingTheKeyGivesWhatTheSeekAndAReadGive) {
  // Misses are included (day 2, greater than day 7, smaller than day 1), so the error path is
  // checked too.
  const std::vector<KeyReadingSeekCase> cases = {
      {CEDB_SEEK_VALUEFIRSTEQUAL, {DayTime(3)}},          {CEDB_SEEK_VALUEFIRSTEQUAL, {DayTime(2)}},
      {CEDB_SEEK_VALUEGREATER, {DayTime(1, 1)}},          {CEDB_SEEK_VALUEGREATER, {DayTime(7)}},
      {CEDB_SEEK_VALUEGREATER, {DayTime(1), DayTime(1, 8)}}, {CEDB_SEEK_VALUESMALLER, {DayTime(7)}},
      {CEDB_SEEK_VALUESMALLER, {DayTime(1)}},             {CEDB_SEEK_VALUESMALLEROREQUAL, {DayTime(5)}},
      {CEDB_SEEK_VALUEGREATEROREQUAL, {DayTime(2)}},
  };
  // A second handle does the plain seek and read, so neither touches the cursor of db().
  Database plain(dbOid_);
  // The ids are asked for in the reverse of the sort order, so found[] must follow this array, not
  // the order's property order.
  const CEPROPID ids[] = {kStart, kDay};
  for (const KeyReadingSeekCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seek type " << c.type << ", day " << c.values[0]);
    std::vector<CEPROPVAL> values = DayValues(c.values);
    const CEOID expected = SeekValues(plain.get(), c.type, values);
    CEPROPVAL found[2]{};
    const CEOID oid = qel::SeekByValueReadingKey(db(), c.type, values.data(), static_cast<WORD>(values.size()), ids,
                                                 2, found);
    EXPECT_EQ(Label(oid), Label(expected));
    // On a miss only the error is checked, and no read is made.
    if (!expected) {
      EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
      continue;
    }
    // On input count is the number of properties asked for. CEDB_ALLOWREALLOC lets the call
    // allocate the buffer, which is freed with LocalFree below. The read must return the oid the
    // plain seek found.
    WORD count = 2;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    ASSERT_EQ(CeReadRecordPropsEx(plain.get(), CEDB_ALLOWREALLOC, &count, const_cast<CEPROPID*>(ids), &buffer,
                                  &size, nullptr),
              expected);
    const auto* read = reinterpret_cast<const CEPROPVAL*>(buffer);
    EXPECT_EQ(FromPropVal(found[0]), FromPropVal(read[0]));
    EXPECT_EQ(FromPropVal(found[1]), FromPropVal(read[1]));
    LocalFree(buffer);
    // This auto-increment read of db() gives the found record itself, so the key-reading seek left
    // the cursor on it.
    EXPECT_EQ(Read(db()).oid, expected);
  }
}

TEST_F(ObjectStoreDaySeek, ASeekReadingTheKeyRefusesWhatTheKeyCannotGiveBeforeMoving) {
  // Puts the cursor on d first, so the refusals can be shown to move nothing.
  ASSERT_EQ(SeekValues(db(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekTime(kDay, DayTime(3))}), oids_['d']);
  const CEPROPVAL day = SeekTime(kDay, DayTime(1));
  const CEPROPID notInTheOrder[] = {kId};
  const CEPROPID inTheOrder[] = {kDay};
  CEPROPVAL found[1]{};
  // kId is not a sort property, so the key cannot give it, and the call fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(qel::SeekByValueReadingKey(db(), CEDB_SEEK_VALUEGREATER, &day, 1, notInTheOrder, 1, found), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // BEGINNING is no value seek, so it is refused even though kDay is in the order.
  EXPECT_EQ(qel::SeekByValueReadingKey(db(), CEDB_SEEK_BEGINNING, &day, 1, inTheOrder, 1, found), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Label(Read(db()).oid), 'd') << "the cursor stayed";
}

TEST_F(ObjectStoreDaySeek, SeekByOidAndRecordCount) {
  DWORD index = 0;
  // Index 4 because e is fifth in the order b c a d e f.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['e'], &index), oids_['e']);
  EXPECT_EQ(index, 4u);
  // A CEOID not in the database fails and leaves the cursor on e, as the read below shows.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, 0x7FFFFFFF, nullptr), 0u);
  EXPECT_EQ(Label(Read(db()).oid), 'e');

  // The record count as the databases take it: the index of the last record, plus one.
  ASSERT_NE(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, &index), 0u);
  // END with distance 0 lands on f at index 5, so the count is 5 + 1 = 6. A database without
  // records has no last record, so END fails there.
  ASSERT_NE(CeSeekDatabase(db(), CEDB_SEEK_END, 0, &index), 0u);
  EXPECT_EQ(index + 1, 6u);

  const CEOID empty = CreateDatabase(u"Empty", 0x4715E, {SortOrder({{kDay, 0}})});
  Database none(empty);
  EXPECT_EQ(CeSeekDatabase(none.get(), CEDB_SEEK_END, 0, &index), 0u);
  EXPECT_EQ(Read(none.get()).oid, 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(ObjectStoreDaySeek, BadSeekValuesAreRefusedAndMoveNothing) {
  // The cursor is placed on d, index 3, so the final read can check that no refused call moved it.
  ASSERT_EQ(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 3, nullptr), oids_['d']);
  const CEPROPVAL day = SeekTime(kDay, DayTime(1));
  const CEPROPVAL start = SeekTime(kStart, DayTime(1, 8));
  struct Case {
    const char* what;
    DWORD type;
    std::vector<CEPROPVAL> values;
  };
  // Each case is malformed: no value, a kStart value where the first sort property is kDay, three
  // values for a two-property order, an unknown type and a type of zero.
  const std::vector<Case> cases = {
      {"no value", CEDB_SEEK_VALUEFIRSTEQUAL, {}},
      {"value of another property", CEDB_SEEK_VALUEFIRSTEQUAL, {start}},
      {"more values than sort properties", CEDB_SEEK_VALUEFIRSTEQUAL, {day, start, start}},
      {"unknown seek type", 0x400, {day}},
      {"no seek type", 0, {day}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SeekValues(db(), c.type, c.values), 0u);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A value seek given a count of one and a null values array is expected to return 0.
  EXPECT_EQ(CeSeekDatabaseEx(db(), CEDB_SEEK_VALUEGREATER, 0, 1, nullptr), 0u);
  // END with distance DWORD(-1) is expected to fail. Neither of these two calls checks the error
  // code, only that the cursor stays on d.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_END, static_cast<DWORD>(-1), nullptr), 0u);
  EXPECT_EQ(Label(Read(db()).oid), 'd');
}

TEST_F(ObjectStoreDaySeek, AutoIncrementReadsToTheEndAndGoesOnWithNewRecords) {
  // Reads until no record comes back; each read moves the cursor on because this handle
  // auto-increments.
  std::string order;
  CEOID oid = 0;
  while ((oid = Read(db()).oid) != 0) {
    order += Label(oid);
  }
  EXPECT_EQ(order, "bcadef");
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  // A read past the end keeps failing rather than wrapping to the first record.
  EXPECT_EQ(Read(db()).oid, 0u);

  // A record added beyond the last one read is read in its turn.
  const CEOID g = Write(db(), 0, {FileTime(kDay, DayTime(8)), FileTime(kStart, DayTime(8, 1))});
  EXPECT_EQ(Read(db()).oid, g);

  // Without auto-increment a read stays on its record.
  Database still(dbOid_, 0);
  EXPECT_EQ(Label(Read(still.get()).oid), 'b');
  EXPECT_EQ(Label(Read(still.get()).oid), 'b');
}

TEST_F(ObjectStoreDaySeek, AReadingOfEveryRecordGivesWhatReadingThemOneByOneGives) {
  // The reference comes from a second handle, so reading it one by one leaves db()'s cursor
  // untouched.
  Database second(dbOid_);
  const std::vector<Record> oneByOne = ReadOneByOne(second.get());
  ASSERT_EQ(oneByOne.size(), 6u);
  // From wherever the cursor stands: every record, in the sort order.
  ASSERT_EQ(SeekValues(db(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekTime(kDay, DayTime(3))}), oids_['d']);
  // ReadEvery sets count: 6 here, 0 without records and −1 on a closed handle.
  LONG count = 0;
  EXPECT_EQ(ReadEvery(db(), count), oneByOne);
  EXPECT_EQ(count, 6);

  // The cursor stands after the last record, as after the reads one by one.
  EXPECT_EQ(Read(db()).oid, 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  // ReadEvery leaves the cursor past the end, so a record added after the last one is read next.
  const CEOID g = Write(db(), 0, {FileTime(kDay, DayTime(8)), FileTime(kStart, DayTime(8, 1))});
  EXPECT_EQ(Read(db()).oid, g);

  // Without records, and without a database.
  for (const auto& [label, oid] : oids_) {
    ASSERT_TRUE(CeDeleteRecord(db(), oid)) << label;
  }
  ASSERT_TRUE(CeDeleteRecord(db(), g));
  EXPECT_TRUE(ReadEvery(db(), count).empty());
  EXPECT_EQ(count, 0);
  const CEOID h = Write(db(), 0, {FileTime(kDay, DayTime(9)), FileTime(kStart, DayTime(9, 1))});
  EXPECT_EQ(Read(db()).oid, h) << "a record added after an empty reading is read next";
  // Kept before the reset, so the handle can still be passed after the Database holding it is
  // destroyed.
  const HANDLE closed = db();
  db_.reset();
  EXPECT_TRUE(ReadEvery(closed, count).empty());
  EXPECT_EQ(count, -1);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ObjectStoreDaySeek, IterationGoesOnWhileRecordsAreAddedAndDeleted) {
  EXPECT_EQ(Label(Read(db()).oid), 'b');
  // The next record disappears: the one after it comes.
  EXPECT_TRUE(CeDeleteRecord(db(), oids_['c']));
  EXPECT_EQ(Label(Read(db()).oid), 'a');
  // A record slipped in after the one read comes next; one before it does not.
  const CEOID between = Write(db(), 0, {FileTime(kDay, DayTime(2)), FileTime(kStart, DayTime(2, 12))});
  Write(db(), 0, {FileTime(kDay, DayTime(1)), FileTime(kStart, DayTime(1, 1))});
  EXPECT_EQ(Read(db()).oid, between);
  // Deleting the record the cursor stands on moves it to the next one.
  ASSERT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['d'], nullptr), oids_['d']);
  EXPECT_TRUE(CeDeleteRecord(db(), oids_['d']));
  EXPECT_EQ(Label(Read(db()).oid), 'e');
  // Rewriting a record moves it to its new place in the sort order.
  EXPECT_EQ(Write(db(), oids_['b'], {FileTime(kDay, DayTime(9))}), oids_['b']);
  EXPECT_EQ(Label(Read(db()).oid), 'f');
  EXPECT_EQ(Label(Read(db()).oid), 'b');
}

TEST_F(ObjectStoreDaySeek, TwoHandlesKeepTheirOwnCursors) {
  // A fresh handle on the same database starts at the first record.
  Database second(dbOid_);
  ASSERT_EQ(SeekValues(db(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekTime(kDay, DayTime(3))}), oids_['d']);
  EXPECT_EQ(Label(Read(second.get()).oid), 'b');
  EXPECT_EQ(Label(Read(db()).oid), 'd');
  EXPECT_EQ(Label(Read(second.get()).oid), 'c');
  // Day 3 at 22h sorts between d (10h) and e (23h). Written through the second handle, it is still
  // the next record for db(), which stands after d.
  const CEOID late = Write(second.get(), 0, {FileTime(kDay, DayTime(3)), FileTime(kStart, DayTime(3, 22))});
  EXPECT_EQ(Read(db()).oid, late);
}

TEST_F(ObjectStoreDaySeek, RecordsReadAheadGiveWayToChangesMadeMeanwhile) {
  // Changes go through this handle while db() holds records read ahead.
  Database other(dbOid_);
  EXPECT_EQ(Label(Read(db()).oid), 'b');
  EXPECT_EQ(Label(Read(db()).oid), 'c');  // the records up to e are read ahead now
  EXPECT_TRUE(CeDeleteRecord(other.get(), oids_['d']));
  // x, day 1 at 10h, sorts after a and before d.
  const CEOID x = Write(other.get(), 0, {FileTime(kDay, DayTime(1)), FileTime(kStart, DayTime(1, 10))});
  // The reads give a, then x, then e. The deleted d is not returned and x is, though neither
  // matches what was read ahead.
  EXPECT_EQ(Label(Read(db()).oid), 'a');
  EXPECT_EQ(Read(db()).oid, x);
  EXPECT_EQ(Label(Read(db()).oid), 'e');

  // Rows a batch wrote and then took back are not read.
  ASSERT_EQ(CeSeekDatabase(db(), CEDB_SEEK_BEGINNING, 0, nullptr), oids_['b']);
  EXPECT_EQ(Label(Read(db()).oid), 'b');
  {
    // The batch is never committed. After its scope, the reads expect neither of its two rows.
    qel::ObjectStoreBatch batch(other.get());
    // Start one unit after c's 8h, so y sorts between c and a.
    const CEOID y = Write(other.get(), 0, {FileTime(kDay, DayTime(1)), FileTime(kStart, DayTime(1, 8) + 1)});
    // At 11h this row sorts after x and before e.
    Write(other.get(), 0, {FileTime(kDay, DayTime(1)), FileTime(kStart, DayTime(1, 11))});
    EXPECT_EQ(Label(Read(db()).oid), 'c');
    EXPECT_EQ(Read(db()).oid, y);  // the records up to f are read ahead now, with the one at 11h
  }
  // After y come a, x and e, with no 11h record between x and e.
  EXPECT_EQ(Label(Read(db()).oid), 'a');
  EXPECT_EQ(Read(db()).oid, x);
  EXPECT_EQ(Label(Read(db()).oid), 'e');
}

TEST_F(ObjectStoreDaySeek, ASeekToARecordReadAheadSeesChangesMadeMeanwhile) {
  EXPECT_EQ(Label(Read(db()).oid), 'b');
  EXPECT_EQ(Label(Read(db()).oid), 'c');  // the records up to e are read ahead now
  // d is among the records read ahead, and a seek to it lands there.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['d'], nullptr), oids_['d']);
  EXPECT_EQ(Label(Read(db()).oid), 'd');
  // a sorts before d, so this seeks backwards, behind the cursor.
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['a'], nullptr), oids_['a']) << "one read before";
  EXPECT_EQ(Label(Read(db()).oid), 'a');

  Database other(dbOid_);
  // Deleted through another handle, after db() read ahead past it.
  EXPECT_TRUE(CeDeleteRecord(other.get(), oids_['d']));
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['d'], nullptr), 0u) << "deleted meanwhile";
  // The rewrite moves e to day 9, after f. The seek still finds e, and the read after it reaches
  // the end.
  EXPECT_EQ(Write(other.get(), oids_['e'], {FileTime(kDay, DayTime(9))}), oids_['e']);
  EXPECT_EQ(CeSeekDatabase(db(), CEDB_SEEK_CEOID, oids_['e'], nullptr), oids_['e']);
  EXPECT_EQ(Label(Read(db()).oid), 'e');
  EXPECT_EQ(Read(db()).oid, 0u) << "moved to the end by the rewrite";
}

// A day of more records than a seek reads ahead with it: every seek that lands on the day's first
// record is followed by reads of the whole day, in order, and then of the next day's record.
TEST(ObjectStoreSeek, ADayLargerThanTheReadAheadIsReadWhole) {
  qel::test::TempDataFolder folder;
  Database db(CreateDatabase(u"QelDevJobs", 0x4715E,
                             {SortOrder({{kDay, CEDB_SORT_NONNULL}, {kStart, CEDB_SORT_NONNULL}})}));
  // Record i gets kCount i and start DayTime(5) + i, so reading day 5 in sort order gives i = 0,
  // 1, …, 299.
  constexpr int kDayRecords = 300;
  CEOID before = 0;
  CEOID after = 0;
  {
    qel::ObjectStoreBatch batch(db.get());
    // before is the only day 4 record and after the only day 6 record, one on each side of day 5.
    before = Write(db.get(), 0, {FileTime(kDay, DayTime(4)), FileTime(kStart, DayTime(4, 23))});
    // Written in reverse: the day's order is the starts', not the order of writing.
    for (int i = kDayRecords - 1; i >= 0; --i) {
      ASSERT_NE(Write(db.get(), 0, {Int(kCount, i), FileTime(kDay, DayTime(5)), FileTime(kStart, DayTime(5) + i)}), 0u);
    }
    after = Write(db.get(), 0, {FileTime(kDay, DayTime(6)), FileTime(kStart, DayTime(6))});
    ASSERT_TRUE(batch.Commit());
  }
  // Each seek lands on day 5's first record. Greater, or greater-or-equal, than day 4 plus an hour
  // skips before, whose key is DayTime(4). Smaller than day 6 lands on the first record of the
  // nearest smaller day.
  const std::vector<std::pair<const char*, std::function<CEOID()>>> seeks = {
      {"first equal", [&] { return SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekTime(kDay, DayTime(5))}); }},
      {"greater", [&] { return SeekValues(db.get(), CEDB_SEEK_VALUEGREATER, {SeekTime(kDay, DayTime(4, 1))}); }},
      {"smaller", [&] { return SeekValues(db.get(), CEDB_SEEK_VALUESMALLER, {SeekTime(kDay, DayTime(6))}); }},
      {"greater or equal",
       [&] { return SeekValues(db.get(), CEDB_SEEK_VALUEGREATEROREQUAL, {SeekTime(kDay, DayTime(4, 1))}); }},
  };
  for (const auto& [what, seek] : seeks) {
    SCOPED_TRACE(what);
    ASSERT_NE(seek(), 0u);
    for (int i = 0; i < kDayRecords; ++i) {
      const Record record = Read(db.get());
      ASSERT_NE(record.oid, 0u) << i;
      // The first property a read returns is taken to be kCount, the first property written.
      ASSERT_EQ(std::get<std::int64_t>(record.properties.at(0).value), i);
    }
    // After the 300 records comes the next day's record, then the end.
    EXPECT_EQ(Read(db.get()).oid, after);
    EXPECT_EQ(Read(db.get()).oid, 0u);
  }
  // Smaller than day 5 lands on before, the only earlier record.
  EXPECT_EQ(SeekValues(db.get(), CEDB_SEEK_VALUESMALLER, {SeekTime(kDay, DayTime(5))}), before);
}

// A sort order of three properties: a text ignoring case, a descending integer, and a FILETIME
// with missing values first.
TEST(ObjectStoreSeek, ThreePropertyOrderWithMixedFlags) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(
      u"Mixed", 2,
      {SortOrder({{kTitle, CEDB_SORT_CASEINSENSITIVE}, {kCount, CEDB_SORT_DESCENDING}, {kStart, CEDB_SORT_UNKNOWNFIRST}})});
  Database db(oid);
  std::map<CEOID, std::string> names;
  // Keeps each written oid under a short name for building the order string.
  auto add = [&](const char* name, std::vector<Property> properties) {
    names[Write(db.get(), 0, std::move(properties))] = name;
  };
  add("b2", {Text(kTitle, u"b"), Int(kCount, 2)});
  add("A1t5", {Text(kTitle, u"A"), Int(kCount, 1), FileTime(kStart, 5)});
  add("a1", {Text(kTitle, u"a"), Int(kCount, 1)});
  add("a3", {Text(kTitle, u"a"), Int(kCount, 3)});
  add("a-7", {Text(kTitle, u"a"), Int(kCount, -7)});
  add("B9", {Text(kTitle, u"B"), Int(kCount, 9)});
  add("none", {Int(kCount, 4)});  // no title: missing texts sort last
  add("ab", {Text(kTitle, u"ab"), Int(kCount, 0)});
  add("\u00c9t", {Text(kTitle, u"\u00c9t\u00e9"), Int(kCount, 0)});

  std::string order;
  CEOID read = 0;
  while ((read = Read(db.get()).oid) != 0) {
    order += names[read] + " ";
  }
  // The a titles group together ignoring case, with counts descending 3, 1, 1, −7. Of the two with
  // count 1, a1 lacks a start and comes before A1t5, because unknown values sort first.
  EXPECT_EQ(order, "a3 a1 A1t5 a-7 ab B9 b2 \u00c9t none ");

  const auto name = [&](CEOID found) { return found ? names[found] : std::string("-"); };
  // "A" matches the a group ignoring case and gives its first record, a3.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekText(kTitle, u"A")})), "a3");
  // Matches "Été" with the case of each letter ignored.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekText(kTitle, u"\u00e9T\u00c9")})), "\u00c9t");
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekText(kTitle, u"A"), SeekInt(kCount, 1)})), "a1");
  // NEXTEQUAL moves on from a1, where the previous seek left the cursor, to the next record with
  // the same title and count.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUENEXTEQUAL, {SeekText(kTitle, u"a"), SeekInt(kCount, 1)})), "A1t5");
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL,
                            {SeekText(kTitle, u"a"), SeekInt(kCount, 1), SeekTime(kStart, 5)})),
            "A1t5");
  // Descending: "greater" comes later in the order, so holds a smaller number.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEGREATER, {SeekText(kTitle, u"a"), SeekInt(kCount, 1)})), "a-7");
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUESMALLER, {SeekText(kTitle, u"a"), SeekInt(kCount, 1)})), "a3");
  // Greater than title "a" alone skips the whole a group to ab. Smaller than "b" gives ab too, the
  // only title in between.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEGREATER, {SeekText(kTitle, u"a")})), "ab");
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUESMALLER, {SeekText(kTitle, u"b")})), "ab");
  // Only the record with no title follows Été, since missing titles sort last.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEGREATER, {SeekText(kTitle, u"\u00c9t\u00e9")})), "none");
  // An empty title matches no record, not even the one without a title.
  EXPECT_EQ(name(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekText(kTitle, u"")})), "-");
}

// The properties asked for by id, in that order; nullopt for one the record lacks.
std::vector<std::optional<Property>> ReadIds(HANDLE db, std::vector<CEPROPID> ids) {
  // count goes in as the number of ids asked for and comes back as the number of values returned.
  WORD count = static_cast<WORD>(ids.size());
  LPBYTE buffer = nullptr;
  DWORD size = 0;
  std::vector<std::optional<Property>> read;
  // If the read fails the vector stays empty, and the buffer is freed either way.
  if (CeReadRecordPropsEx(db, CEDB_ALLOWREALLOC, &count, ids.data(), &buffer, &size, nullptr)) {
    const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
    for (WORD i = 0; i < count; ++i) {
      // CEDB_PROPNOTFOUND marks an asked-for property the record lacks.
      read.push_back(values[i].wFlags & CEDB_PROPNOTFOUND ? std::nullopt
                                                          : std::optional<Property>(FromPropVal(values[i])));
    }
  }
  LocalFree(buffer);
  return read;
}

// A read of sort properties alone right after a seek gives the stored values, whatever their
// type, sign and direction, and tells a property the record lacks.
TEST(ObjectStoreSeek, SortPropertiesReadAfterASeekAreTheStoredOnes) {
  // Property ids of further integer types, used only by the sort orders below.
  constexpr CEPROPID kShort = 0x40300002;
  constexpr CEPROPID kUnsignedShort = 0x40310012;
  constexpr CEPROPID kUnsignedLong = 0x40320013;
  qel::test::TempDataFolder folder;
  // The orders mix descending, ascending and unknown-first flags over signed, unsigned and
  // FILETIME values, so the reads cover each type, sign and direction.
  std::vector<SORTORDERSPECEX> orders = {
      SortOrder({{kShort, CEDB_SORT_DESCENDING}, {kUnsignedLong, 0}, {kStart, CEDB_SORT_UNKNOWNFIRST}}),
      SortOrder({{kCount, CEDB_SORT_DESCENDING}, {kFlag, 0}, {kUnsignedShort, CEDB_SORT_DESCENDING}})};
  const CEOID oid = CreateDatabase(u"Keys", 5, orders);
  // Range extremes: −32768 and 32767, 0xFFFFFFFF and 0, INT32_MIN and INT32_MAX, 65535. The second
  // record lacks kStart, which must read back as nullopt.
  const std::vector<std::vector<Property>> records = {
      {Int(kShort, -32768), Int(kUnsignedLong, 0xFFFFFFFF), FileTime(kStart, 0x0123456789ABCDEF),
       Int(kCount, INT32_MIN), Int(kFlag, 1), Int(kUnsignedShort, 65535)},
      {Int(kShort, 7), Int(kUnsignedLong, 0), Int(kCount, -1), Int(kFlag, 0), Int(kUnsignedShort, 0)},
      {Int(kShort, 32767), Int(kUnsignedLong, 12), FileTime(kStart, 1), Int(kCount, INT32_MAX), Int(kFlag, -5),
       Int(kUnsignedShort, 300)},
  };
  {
    // Closed at the end of this block, before any reading handle opens.
    Database writer(oid);
    for (const std::vector<Property>& record : records) {
      ASSERT_NE(Write(writer.get(), 0, record), 0u);
    }
  }
  for (SORTORDERSPECEX& order : orders) {
    // Each handle opens with one of the orders, so records are sorted by it, and the ids read are
    // its properties.
    Database db(oid, CEDB_AUTOINCREMENT, &order);
    const std::vector<CEPROPID> ids(order.rgPropID, order.rgPropID + order.wNumProps);
    for (DWORD i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "order on " << std::hex << ids[0] << ", record " << std::dec << i);
      ASSERT_NE(CeSeekDatabase(db.get(), CEDB_SEEK_BEGINNING, i, nullptr), 0u);
      const std::vector<std::optional<Property>> sortProperties = ReadIds(db.get(), ids);
      // The read of sort properties moved the auto-incrementing cursor on, so the same record is
      // sought again before it is read whole.
      ASSERT_NE(CeSeekDatabase(db.get(), CEDB_SEEK_BEGINNING, i, nullptr), 0u);
      const Record whole = Read(db.get());
      std::vector<std::optional<Property>> expected;
      // Builds the expected values from the whole record in the order of ids, with nullopt for any
      // id it lacks.
      for (CEPROPID id : ids) {
        auto stored = std::find_if(whole.properties.begin(), whole.properties.end(),
                                   [&](const Property& property) { return property.id == id; });
        expected.push_back(stored == whole.properties.end() ? std::nullopt : std::optional<Property>(*stored));
      }
      EXPECT_EQ(sortProperties, expected);
    }
  }
}

TEST(ObjectStoreSeek, DatabaseWithoutSortOrderKeepsTheOrderOfAdding) {
  qel::test::TempDataFolder folder;
  Database db(CreateDatabase(u"Plain", 3, {}));
  std::vector<CEOID> added;
  for (int i = 0; i < 5; ++i) {
    // Counts fall from 10 to 6, so ordering by kCount would reverse the order of adding.
    added.push_back(Write(db.get(), 0, {Int(kCount, 10 - i)}));
  }
  std::vector<CEOID> read;
  while (CEOID oid = Read(db.get()).oid) {
    read.push_back(oid);
  }
  EXPECT_EQ(read, added);
  DWORD index = 0;
  EXPECT_EQ(CeSeekDatabase(db.get(), CEDB_SEEK_BEGINNING, 3, &index), added[3]);
  // From index 3, two back gives index 1.
  EXPECT_EQ(CeSeekDatabase(db.get(), CEDB_SEEK_CURRENT, static_cast<DWORD>(-2), &index), added[1]);
  EXPECT_EQ(index, 1u);
  // With no sort order a value seek has nothing to compare, so it is refused with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekInt(kCount, 8)}), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The index of a seek is counted from whichever end is nearer; both ways give the same answer.
TEST(ObjectStoreSeek, IndexesOfALargeDatabase) {
  qel::test::TempDataFolder folder;
  Database db(CreateDatabase(u"Large", 3, {SortOrder({{kCount, 0}})}));
  constexpr int kRecords = 10000;
  {
    qel::ObjectStoreBatch batch(db.get());
    for (int i = 0; i < kRecords; ++i) {
      // 7919 is prime and divides neither 2 nor 5, so i·7919 mod 10000 takes each value 0..9999
      // exactly once (i = 1 gives 7919). Each count therefore sits at the index equal to it.
      ASSERT_NE(Write(db.get(), 0, {Int(kCount, (i * 7919) % kRecords)}), 0u);
    }
    ASSERT_TRUE(batch.Commit());
  }
  // The values lie near the start, the middle and the end, so indexes counted from both ends are
  // checked.
  for (int value : {0, 1, 17, 4999, 5000, 9000, 9998, 9999}) {
    SCOPED_TRACE(value);
    DWORD index = 0;
    EXPECT_NE(SeekValues(db.get(), CEDB_SEEK_VALUEFIRSTEQUAL, {SeekInt(kCount, value)}, &index), 0u);
    EXPECT_EQ(index, static_cast<DWORD>(value));
    // 9999 is the last record and has no next one, so CURRENT +1 is skipped for it.
    if (value + 1 < kRecords) {
      EXPECT_NE(CeSeekDatabase(db.get(), CEDB_SEEK_CURRENT, 1, &index), 0u);
      EXPECT_EQ(index, static_cast<DWORD>(value + 1));
    }
  }
  DWORD index = 0;
  EXPECT_NE(CeSeekDatabase(db.get(), CEDB_SEEK_END, 0, &index), 0u);
  // END with distance 0 lands on the last record, at index 9999.
  EXPECT_EQ(index, static_cast<DWORD>(kRecords - 1));
}
