/*
 * Tests the hourly rate type and its exceptions. A rate keeps its amount as whole hundredths in
 * its second text, followed by LF and a unit. Each exception is written as a 22-field record of
 * LF-ended fields, and a rate's extra text holds its exceptions' records one after another. The
 * tests check how the rate reads the exception list from that text, rebuilds the text from the
 * list after edits, and hands the list to clones and copies. Most tests create a ReferenceClock
 * before any rate or exception. The helpers build records and split them back at LF.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/StringTokenizerLean.h"
#include "ReferenceTestSupport.h"

namespace {

using qel::test::ChangeObserver;
using qel::test::Narrow;
using qel::test::ReferenceClock;
using qel::test::SameTime;
using qel::test::Text;

// Float infinity and NaN, passed to SetRate as double, show that amounts that are not finite are
// refused.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One record: the fields, each followed by LF.
std::u16string Record(const std::vector<std::u16string>& fields) {
  // Every field, the last included, is followed by LF, so Record({u"a", u"b"}) gives u"a\nb\n".
  std::u16string text;
  for (const std::u16string& field : fields) {
    text += field + u"\n";
  }
  return text;
}

// A record of 22 fields with the given id and amount in hundredths, the other fields plain.
std::u16string SimpleRecord(const std::u16string& id, const std::u16string& hundredths) {
  // The fields are tag 402, id, an empty comment, the amount, zero last-modified and created
  // times, weekdays -1 and -1, holidays 0, zero time range, an empty work type, flag conditions -1
  // and -1, and four empty fields.
  return Record({u"402", id, u"", hundredths, u"0", u"0", u"0", u"0", u"-1", u"-1", u"0", u"0",
                 u"0", u"0", u"0", u"", u"-1", u"-1", u"", u"", u"", u""});
}

// The final LF of a record adds no entry, but empty fields inside it are kept, so one 22-field
// record gives 22 entries and two give 44.
std::vector<std::u16string> Fields(const CStringLean& text) {
  CStringArrayLean fields;
  CStringTokenizerLean(text.GetBuffer()).Split(fields, u"\n", false, false);
  std::vector<std::u16string> result;
  for (int i = 0; i < fields.GetCount(); ++i) {
    result.push_back(fields.GetAt(i).GetBuffer());
  }
  return result;
}

// The list hands out base-type items, so the cast relies on every item of a rate's exception list
// being an exception.
CHourlyRateExceptionLean* ExceptionAt(CHourlyRateLean& rate, int index) {
  return static_cast<CHourlyRateExceptionLean*>(rate.GetExceptions()->GetAt(index));
}

// Reads the rate's extra text through GetExtraText, which later tests show rebuilds it from the
// current exception list.
std::u16string ExtraText(const CQelTypeLean& item) {
  CStringLean text;
  item.GetExtraText(text);
  return Text(text);
}

// ---------------------------------------------------------------------------------------------
// Amounts in hundredths

struct AmountCase {
  const char* name;
  float amount;
  // The expected second text after SetRate: the hundredths and LF, with no unit because none is
  // set.
  const char16_t* secondText;
  // What GetRate gives back from those hundredths.
  float readBack;
};

TEST(HourlyRateAmount, SetRateStoresHundredthsTheSameWayForBothSigns) {
  const std::vector<AmountCase> cases = {
      {"4.20", 4.2f, u"420\n", 4.2f},
      {"0.53", 0.53f, u"53\n", 0.53f},
      {"0.07", 0.07f, u"7\n", 0.07f},
      {"1.01", 1.01f, u"101\n", 1.01f},
      {"zero", 0.0f, u"0\n", 0.0f},
      {"negative zero", -0.0f, u"0\n", 0.0f},
      {"-4.20", -4.2f, u"-420\n", -4.2f},
      {"-0.53", -0.53f, u"-53\n", -0.53f},
      // A third decimal rounds to the nearest hundredth: 1.005 is 1.00499... in single precision.
      {"1.005", 1.005f, u"100\n", 1.0f},
      {"-1.005", -1.005f, u"-100\n", -1.0f},
      {"2.675", 2.675f, u"267\n", 2.67f},
      {"-2.675", -2.675f, u"-267\n", -2.67f},
      {"12.999", 12.999f, u"1300\n", 13.0f},
      {"-12.999", -12.999f, u"-1300\n", -13.0f},
      {"12.994", 12.994f, u"1299\n", 12.99f},
      {"large", 20000000.0f, u"2000000000\n", 20000000.0f},
      {"large negative", -20000000.0f, u"-2000000000\n", -20000000.0f},
  };
  // Each case gets a fresh clock and rate, so no case sees the text left by another.
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CHourlyRateLean rate(true);

    EXPECT_TRUE(rate.SetRate(c.amount));

    // For example, 4.2f is stored as u"420\n", and GetRate divides it back to 4.2.
    EXPECT_EQ(Text(rate.GetSecondText()), c.secondText);
    EXPECT_FLOAT_EQ(rate.GetRate(), c.readBack);
  }
}

TEST(HourlyRateAmount, AmountsBeyond32BitHundredthsInfinitiesAndNaNAreRefused) {
  // 21474836.48 is 2147483648 hundredths, one above the 32-bit maximum. -21474836.49 is one below
  // the 32-bit minimum. The other values are far out of range or not numbers.
  for (double amount : {double{kInfinity}, double{-kInfinity}, double{kNaN}, 30000000.0, -30000000.0,
                        21474836.48, -21474836.49, 1e30}) {
    SCOPED_TRACE(amount);
    ReferenceClock clock;
    CHourlyRateLean rate(true);
    // A known text, with the modified mark cleared, shows that a refused amount leaves both
    // untouched.
    rate.SetSecondText(u"1250\n€/h");
    rate.SetModified(false);

    EXPECT_FALSE(rate.SetRate(amount));

    EXPECT_EQ(Text(rate.GetSecondText()), u"1250\n€/h");
    EXPECT_FALSE(rate.IsModified());

    // The exception refuses the same amounts and keeps the name it holds, which is its amount with
    // two decimals.
    CHourlyRateExceptionLean exception(true);
    exception.SetRate(3.5f);
    EXPECT_FALSE(exception.SetRate(amount));
    EXPECT_EQ(Text(exception.GetName()), u"3.50");
  }
}

struct SecondTextCase {
  const char* name;
  const char16_t* secondText;
  float rate;
  // Null means GetUnit must return a null string, not an empty one.
  const char16_t* unit;  // null: no unit
};

TEST(HourlyRateAmount, TheSecondTextReadsAsAmountAndUnit) {
  // The amount in hundredths comes before the first run of LF and the unit after it. An amount
  // that is missing or is not a number reads as 0.
  const std::vector<SecondTextCase> cases = {
      {"amount and unit", u"1250\n€/h", 12.5f, u"€/h"},
      {"amount only", u"1250", 12.5f, nullptr},
      {"amount and LF", u"1250\n", 12.5f, nullptr},
      {"runs of LF are one", u"1250\n\n€/h", 12.5f, u"€/h"},
      {"unit only", u"\n€/h", 0.0f, u"€/h"},
      {"empty", u"", 0.0f, nullptr},
      {"not a number", u"abc\nCHF", 0.0f, u"CHF"},
      {"negative", u"-420\nEUR", -4.2f, u"EUR"},
  };
  for (const SecondTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CHourlyRateLean rate(true);
    rate.SetSecondText(c.secondText);
    EXPECT_FLOAT_EQ(rate.GetRate(), c.rate);
    if (c.unit) {
      EXPECT_EQ(Text(rate.GetUnit()), c.unit);
    } else {
      EXPECT_TRUE(rate.GetUnit().IsNull());
    }
  }
}

TEST(HourlyRateAmount, RateAndUnitAreSetEachKeepingTheOther) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  // SetUnit appends LF and the unit after the amount u"420", and SetRate then rewrites only the
  // amount and keeps the unit.
  rate.SetSecondText(u"420");
  rate.SetUnit(u"€/h");
  EXPECT_EQ(Text(rate.GetSecondText()), u"420\n€/h");
  rate.SetRate(5.0f);
  EXPECT_EQ(Text(rate.GetSecondText()), u"500\n€/h");

  CHourlyRateLean withoutAmount(true);
  // With no amount, the unit still goes after LF, so the text starts with an empty amount field.
  withoutAmount.SetUnit(u"CHF");
  EXPECT_EQ(Text(withoutAmount.GetSecondText()), u"\nCHF");
}

// ---------------------------------------------------------------------------------------------
// Exception fields

TEST(HourlyRateException, ANewExceptionHasTheDefaultsAndIsModified) {
  ReferenceClock clock;
  // The defaults checked below are kind 6, amount u"0.00", both weekdays -1, four zero time
  // fields, an empty work type, both flag conditions -1, no holidays, no owner, and a set modified
  // mark.
  CHourlyRateExceptionLean exception(false);
  EXPECT_EQ(exception.GetKind(), 6);
  EXPECT_EQ(Text(exception.GetName()), u"0.00");
  EXPECT_EQ(exception.GetWeekdayFrom(), -1);
  EXPECT_EQ(exception.GetWeekdayTo(), -1);
  EXPECT_EQ(Text(exception.GetThirdText()), u"0\n0\n0\n0");
  EXPECT_TRUE(exception.GetWorkTypeNumber().IsEmpty());
  EXPECT_EQ(exception.GetFlagCondition(0), -1);
  EXPECT_EQ(exception.GetFlagCondition(1), -1);
  EXPECT_FALSE(exception.GetHolidays());
  EXPECT_EQ(exception.GetOwner(), nullptr);
  EXPECT_TRUE(exception.IsModified());
  CStringLean displayed;
  exception.GetDisplayName(displayed);
  EXPECT_EQ(Text(displayed), u"");
}

struct ConditionCase {
  int index;
  int value;
  // The four characters at positions 4 to 7 of the flag string, which hold the two flag
  // conditions.
  const char16_t* flags;  // positions 4 to 7
  int condition0;
  int condition1;
};

TEST(HourlyRateException, FlagConditionsUseTwoPositionsPerFlag) {
  // Condition 0 uses positions 4 and 5, and condition 1 uses 6 and 7. The first position says
  // whether a condition is set, the second says whether it is 1: -1 gives u"00", 0 gives u"10",
  // any other value gives u"11" and reads back as 1. Indexes 2 and -1 change nothing.
  const std::vector<ConditionCase> cases = {
      {0, -1, u"0000", -1, -1},
      {0, 0, u"1000", 0, -1},
      {0, 1, u"1100", 1, -1},
      {0, 7, u"1100", 1, -1},
      {1, 0, u"0010", -1, 0},
      {1, 1, u"0011", -1, 1},
      {2, 1, u"0000", -1, -1},
      {-1, 1, u"0000", -1, -1},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
    ReferenceClock clock;
    CHourlyRateExceptionLean exception(true);
    exception.SetFlagCondition(c.index, c.value);
    EXPECT_EQ(std::u16string(exception.GetFlags()).substr(4, 4), c.flags);
    EXPECT_EQ(exception.GetFlagCondition(0), c.condition0);
    EXPECT_EQ(exception.GetFlagCondition(1), c.condition1);
    EXPECT_EQ(exception.GetFlagCondition(2), -1);
  }
  // Setting a condition and then setting it to -1 clears both of its positions again.
  ReferenceClock clock;
  CHourlyRateExceptionLean exception(true);
  exception.SetFlagCondition(0, 1);
  exception.SetFlagCondition(0, -1);
  EXPECT_EQ(std::u16string(exception.GetFlags()).substr(4, 2), u"00");
}

struct TimeTextCase {
  const char* name;
  const char16_t* thirdText;
  // FILETIME is {low, high}. The third text holds from-high, from-low, to-high, to-low, as signed
  // 32-bit numbers.
  FILETIME from;
  FILETIME to;
};

TEST(HourlyRateException, TheTimeRangeNeedsExactlyFourNumbers) {
  // The text must hold exactly four fields; a trailing LF is allowed, and an empty field counts as
  // 0. With three, five or no fields, both ends read as zero.
  const std::vector<TimeTextCase> cases = {
      {"four", u"1\n2\n3\n4", FILETIME{2, 1}, FILETIME{4, 3}},
      {"negative halves", u"0\n-1\n0\n-2147483648", FILETIME{0xFFFFFFFFu, 0},
       FILETIME{0x80000000u, 0}},
      {"trailing LF", u"1\n2\n3\n4\n", FILETIME{2, 1}, FILETIME{4, 3}},
      {"three", u"1\n2\n3", FILETIME{}, FILETIME{}},
      {"five", u"1\n2\n3\n4\n5", FILETIME{}, FILETIME{}},
      {"an empty field counts", u"1\n\n3\n4", FILETIME{0, 1}, FILETIME{4, 3}},
      {"empty", u"", FILETIME{}, FILETIME{}},
  };
  for (const TimeTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CHourlyRateExceptionLean exception(true);
    exception.SetThirdText(c.thirdText);
    EXPECT_TRUE(SameTime(exception.GetTimeFrom(), c.from));
    EXPECT_TRUE(SameTime(exception.GetTimeTo(), c.to));
  }
}

TEST(HourlyRateException, SettingOneEndRewritesTheRangeKeepingTheOther) {
  ReferenceClock clock;
  CHourlyRateExceptionLean exception(true);
  // Setting only the end writes the start as 0 and 0. 0x80000000 appears as -2147483648 because
  // each half is written signed.
  exception.SetTimeTo(FILETIME{0x80000000u, 7});
  EXPECT_EQ(Text(exception.GetThirdText()), u"0\n0\n7\n-2147483648");
  // Setting the start rewrites the whole text and keeps the end; 0xC0000000 appears as
  // -1073741824.
  exception.SetTimeFrom(FILETIME{0xC0000000u, 6});
  EXPECT_EQ(Text(exception.GetThirdText()), u"6\n-1073741824\n7\n-2147483648");
  EXPECT_TRUE(SameTime(exception.GetTimeTo(), FILETIME{0x80000000u, 7}));
}

// ---------------------------------------------------------------------------------------------
// Exception records

// An exception with every field away from the defaults.
void FillException(CHourlyRateExceptionLean& exception) {
  // Every value differs from the defaults, and the times have their top bits set, so the test
  // shows each field and the signed writing of time halves.
  exception.SetId(u"CE-1d9a-b0c0-3-2710");
  exception.SetComment(u"Le week-end");
  exception.SetRate(-12.5f);
  exception.SetCreated(FILETIME{0x90000001u, 0x01d9aaaau});
  exception.SetWeekdayFrom(5);
  exception.SetWeekdayTo(6);
  exception.SetHolidays(true);
  exception.SetTimeFrom(FILETIME{0x80000000u, 1});
  exception.SetTimeTo(FILETIME{0xFFFFFFFFu, 2});
  exception.SetWorkTypeNumber(u"14");
  exception.SetFlagCondition(0, 0);
  exception.SetFlagCondition(1, 1);
  // Set after all other fields, so the record written next carries exactly this last-modified
  // time.
  exception.SetLastModified(FILETIME{0xA0000000u, 0x01d9bbbbu}, false);
}

TEST(HourlyRateExceptionRecord, ToTextWritesTheTwentyTwoFieldsInOrder) {
  ReferenceClock clock;
  CHourlyRateExceptionLean exception(true);
  FillException(exception);
  CStringLean text;
  exception.ToText(text);

  // Field 3 is the amount -12.5 in hundredths. Each time is written high half then low half, and
  // 0x01d9bbbb is 31046587 while 0xA0000000 is -1610612736 as signed 32 bits.
  const std::vector<std::u16string> expected = {
      u"402", u"CE-1d9a-b0c0-3-2710", u"Le week-end", u"-1250",
      u"31046587", u"-1610612736",  // last modified: high, low
      u"31042218", u"-1879048191",  // created
      u"5", u"6", u"1",
      u"1", u"-2147483648",  // time from: high, low
      u"2", u"-1",           // time to
      u"14", u"0", u"1", u"", u"", u"", u""};
  EXPECT_EQ(Text(text), Record(expected));
}

TEST(HourlyRateExceptionRecord, AnExceptionReadBackFromItsRecordHasTheSameValues) {
  ReferenceClock clock;
  CHourlyRateExceptionLean written(true);
  FillException(written);
  CStringLean text;
  written.ToText(text);
  CStringArrayLean fields;
  // The split keeps empty fields, so the count of 22 shows the record has no missing or extra
  // fields.
  CStringTokenizerLean(text.GetBuffer()).Split(fields, u"\n", false, false);
  ASSERT_EQ(fields.GetCount(), 22);
  // The clock moves an hour before reading, so a read that stamped the time would fail the
  // last-modified check below.
  clock.Tick(3600);

  CHourlyRateExceptionLean read(fields, 0);

  EXPECT_EQ(Text(read.GetId()), Text(written.GetId()));
  EXPECT_EQ(Text(read.GetComment()), u"Le week-end");
  EXPECT_EQ(Text(read.GetName()), u"-12.50");
  EXPECT_FLOAT_EQ(read.GetRate(), -12.5f);
  // Reading from fields keeps the stored last-modified time rather than stamping the time of
  // reading.
  EXPECT_TRUE(SameTime(read.GetLastModified(), written.GetLastModified()));
  EXPECT_TRUE(SameTime(read.GetCreated(), written.GetCreated()));
  EXPECT_EQ(read.GetWeekdayFrom(), 5);
  EXPECT_EQ(read.GetWeekdayTo(), 6);
  EXPECT_TRUE(read.GetHolidays());
  EXPECT_TRUE(SameTime(read.GetTimeFrom(), FILETIME{0x80000000u, 1}));
  EXPECT_TRUE(SameTime(read.GetTimeTo(), FILETIME{0xFFFFFFFFu, 2}));
  EXPECT_EQ(Text(read.GetWorkTypeNumber()), u"14");
  EXPECT_EQ(read.GetFlagCondition(0), 0);
  EXPECT_EQ(read.GetFlagCondition(1), 1);
  EXPECT_EQ(std::u16string(read.GetFlags()), std::u16string(written.GetFlags()));
  EXPECT_EQ(read.GetKind(), 6);

  CStringLean again;
  read.ToText(again);
  // Written again, the read exception gives the same record text, field for field.
  EXPECT_EQ(Text(again), Text(text));
}

struct RecordAmountCase {
  const char* name;
  std::u16string field;
  const char16_t* stored;
  // Field 3 of the record when the exception read from this field is written again.
  std::u16string written;  // the field when the exception is written again
};

TEST(HourlyRateExceptionRecord, TheAmountFieldReadsAsHundredths) {
  // The field is read as a 32-bit count of hundredths and kept as two-decimal text, so 2147483647
  // stays exact as 21474836.47 even past single precision. A field that is not a number reads as
  // 0.00 and is written as 0.
  const std::vector<RecordAmountCase> cases = {
      {"positive", u"420", u"4.20", u"420"},
      {"negative", u"-420", u"-4.20", u"-420"},
      {"a cent", u"-5", u"-0.05", u"-5"},
      {"the largest stored amount", u"2147483647", u"21474836.47", u"2147483647"},
      {"the smallest stored amount", u"-2147483648", u"-21474836.48", u"-2147483648"},
      {"beyond single precision", u"1677721601", u"16777216.01", u"1677721601"},
      {"not a number", u"x", u"0.00", u"0"},
      {"empty", u"", u"0.00", u"0"},
  };
  for (const RecordAmountCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CHourlyRateLean rate(true);
    rate.SetExtraText(SimpleRecord(u"E1", c.field).c_str());
    CHourlyRateExceptionLean* exception = ExceptionAt(rate, 0);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Text(exception->GetName()), c.stored);
    CStringLean text;
    exception->ToText(text);
    EXPECT_EQ(Fields(text)[3], c.written);
  }
}

TEST(HourlyRateAmount, TheLargestStoredAmountsReadBackAsTheyAre) {
  struct Case {
    const char16_t* secondText;
    const char* shown;
  };
  // The 32-bit extremes and a value past single precision, read from a second text and printed to
  // the hundredth, must give back the same digits.
  for (const Case& c : {Case{u"2147483647\nEUR", "21474836.47"}, Case{u"-2147483648\nEUR", "-21474836.48"},
                        Case{u"1677721601\nEUR", "16777216.01"}}) {
    SCOPED_TRACE(c.shown);
    ReferenceClock clock;
    CHourlyRateLean rate(true);
    rate.SetSecondText(c.secondText);
    char shown[32];
    std::snprintf(shown, sizeof(shown), "%.2f", rate.GetRate());
    EXPECT_STREQ(shown, c.shown);
    // Setting the rate it reads gives the same text again, so reading and writing lose no
    // hundredth.
    EXPECT_TRUE(rate.SetRate(rate.GetRate()));
    EXPECT_EQ(Text(rate.GetSecondText()), c.secondText);
  }
}

// Every amount from 0.00 to 999.99 as the dialogs take it (typed text read with ToFloat) and as
// a record holds it: stored as its own hundredths, and read back as the same text.
TEST(HourlyRateAmount, EveryAmountOfTwoDecimalsRoundTripsThroughTheRecordText) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  CHourlyRateExceptionLean exception(true);
  int mismatches = 0;
  // Goes through 0.00 to 999.99 and stops after five mismatches so that one fault does not flood
  // the output.
  for (int hundredths = 0; hundredths <= 99999 && mismatches < 5; ++hundredths) {
    char typed[16];
    // Hundredths 1205 give the typed text "12.05", and CStringLean(1205) gives the field u"1205".
    std::snprintf(typed, sizeof(typed), "%d.%02d", hundredths / 100, hundredths % 100);
    const std::u16string typedText(typed, typed + std::strlen(typed));
    const std::u16string field = Text(CStringLean(hundredths));

    rate.SetRate(CStringLean(typedText.c_str()).ToFloat());
    exception.SetRate(CStringLean(typedText.c_str()).ToFloat());
    CStringLean record;
    exception.ToText(record);
    CStringArrayLean fields;
    CStringTokenizerLean(record.GetBuffer()).Split(fields, u"\n", false, false);
    const CHourlyRateExceptionLean read(fields, 0);
    char shown[32];
    std::snprintf(shown, sizeof(shown), "%.2f", rate.GetRate());

    // Each amount must agree in five places: the rate's second text, the rate printed with two
    // decimals, the exception's name, the record's amount field, and the name of an exception read
    // back from that record.
    const bool same = Text(rate.GetSecondText()) == field + u"\n" && shown == std::string(typed) &&
                      Text(exception.GetName()) == typedText && Fields(record)[3] == field &&
                      Text(read.GetName()) == typedText;
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << typed << " is stored as " << Narrow(Text(rate.GetSecondText())) << " and "
                    << Narrow(Fields(record)[3]) << ", read back as " << shown << " and "
                    << Narrow(Text(read.GetName()));
    }
  }
}

TEST(HourlyRateExceptionRecord, ANameThatIsNoStorableAmountIsWrittenAsZero) {
  ReferenceClock clock;
  // 1e12 is beyond 32-bit hundredths, and the others are not numbers; each is written as amount 0.
  for (const char16_t* name : {u"1e12", u"-1e12", u"inf", u"nan", u"abc"}) {
    SCOPED_TRACE(Narrow(name));
    CHourlyRateExceptionLean exception(true);
    exception.SetName(name);
    CStringLean text;
    exception.ToText(text);
    EXPECT_EQ(Fields(text)[3], u"0");
  }
}

TEST(HourlyRateExceptionRecord, LineFeedsInTextFieldsDoNotShiftTheRecord) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  CQelTypeListLean* exceptions = rate.GetExceptions();
  auto* first = new CHourlyRateExceptionLean(true);
  // LF inside the comment and the work type would split these fields; 44 fields for two exceptions
  // show that no extra field is written.
  first->SetComment(u"deux\nlignes");
  first->SetWorkTypeNumber(u"1\n2");
  first->SetRate(7.0f);
  exceptions->AddType(first);
  auto* second = new CHourlyRateExceptionLean(true);
  second->SetRate(8.0f);
  exceptions->AddType(second);

  const std::u16string text = ExtraText(rate);
  EXPECT_EQ(Fields(CStringLean(text.c_str())).size(), 44u);

  CHourlyRateLean copy(false);
  copy.SetExtraText(text.c_str());
  ASSERT_EQ(copy.GetExceptions()->GetCount(), 2);
  // The LF in a text field comes back as a space.
  EXPECT_EQ(Text(ExceptionAt(copy, 0)->GetComment()), u"deux lignes");
  EXPECT_EQ(Text(ExceptionAt(copy, 0)->GetWorkTypeNumber()), u"1 2");
  EXPECT_EQ(Text(ExceptionAt(copy, 1)->GetName()), u"8.00");
}

// ---------------------------------------------------------------------------------------------
// The rate's exception list

struct ParseCase {
  const char* name;
  std::u16string text;
  // The exception ids expected in list order.
  std::vector<std::u16string> ids;
};

TEST(HourlyRateExceptions, OnlyComplete22FieldRecordsBecomeExceptions) {
  // Records are read 22 fields at a time. A trailing partial record, such as the single field
  // after two whole records or a record with only 21 fields, makes no exception. The tag field is
  // not checked.
  const std::u16string one = SimpleRecord(u"E1", u"100");
  const std::u16string two = SimpleRecord(u"E2", u"200");
  const std::vector<ParseCase> cases = {
      {"none", u"", {}},
      {"one", one, {u"E1"}},
      {"two", one + two, {u"E1", u"E2"}},
      {"45 fields: the last is ignored", one + two + u"402\n", {u"E1", u"E2"}},
      {"21 fields", one.substr(0, one.size() - 1), {}},
      {"the tag is not examined", Record({u"999", u"E9", u"", u"1", u"0", u"0", u"0", u"0",
                                          u"-1", u"-1", u"0", u"0", u"0", u"0", u"0", u"", u"-1",
                                          u"-1", u"", u"", u"", u""}),
       {u"E9"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CHourlyRateLean rate(false);
    rate.SetExtraText(c.text.c_str());  // no list yet: stored only

    CQelTypeListLean* exceptions = rate.GetExceptions();

    std::vector<std::u16string> ids;
    for (int i = 0; i < exceptions->GetCount(); ++i) {
      ids.push_back(Text(exceptions->GetAt(i)->GetId()));
      // Every exception read from the text has the rate as its owner.
      EXPECT_EQ(ExceptionAt(rate, i)->GetOwner(), &rate);
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(rate.GetExceptions(), exceptions);  // the same list on later calls
    if (!c.ids.empty()) {
      // FindById finds the first exception by the id read from its record.
      EXPECT_EQ(exceptions->FindById(c.ids[0].c_str()), exceptions->GetAt(0));
    }
  }
}

TEST(HourlyRateExceptions, ReadingTheExtraTextRebuildsItFromTheList) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  rate.SetExtraText((SimpleRecord(u"E1", u"100") + SimpleRecord(u"E2", u"200")).c_str());
  // The modified mark is cleared here so the check at the end can show that the rebuild sets
  // nothing.
  rate.SetModified(false);

  ExceptionAt(rate, 1)->SetRate(2.5f);
  // The list is edited directly, so the stored extra text no longer matches it until it is
  // rebuilt.
  rate.GetExceptions()->RemoveAt(0, false);

  CStringLean rebuilt;
  // The rebuilt text holds only E2, with its new amount 2.5 written as 250.
  rate.BuildExtraText(rebuilt);
  const std::vector<std::u16string> fields = Fields(rebuilt);
  ASSERT_EQ(fields.size(), 22u);
  EXPECT_EQ(fields[1], u"E2");
  EXPECT_EQ(fields[3], u"250");
  EXPECT_EQ(ExtraText(rate), Text(rebuilt));
  EXPECT_FALSE(rate.IsModified());  // the rebuild neither stamps nor notifies
}

TEST(HourlyRateExceptions, DeletingTheLastExceptionStoresAnEmptyText) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  rate.SetExtraText(SimpleRecord(u"E1", u"100").c_str());
  // After the last exception is removed, the extra text is empty rather than holding a partial
  // record.
  rate.GetExceptions()->RemoveAt(0, false);

  const std::u16string stored = ExtraText(rate);
  EXPECT_EQ(stored, u"");

  CHourlyRateLean readBack(false);
  readBack.SetExtraText(stored.c_str());
  EXPECT_EQ(readBack.GetExceptions()->GetCount(), 0);
}

TEST(HourlyRateExceptions, SettingTheExtraTextRebuildsAnExistingList) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  CQelTypeListLean* exceptions = rate.GetExceptions();
  ChangeObserver observer;
  // The list exists and is watched before the text is set, so replacing its content can be
  // counted.
  exceptions->AddObserver(&observer);

  rate.SetExtraText((SimpleRecord(u"E1", u"100") + SimpleRecord(u"E2", u"200")).c_str());

  // The list is emptied once in one step and then gets one insert per record.
  EXPECT_EQ(observer.allRemoved, 1);
  EXPECT_EQ(observer.inserted, 2);
  EXPECT_EQ(exceptions->GetCount(), 2);
  EXPECT_TRUE(rate.IsModified());
}

TEST(HourlyRateExceptions, SetExtraTextComparesWithTheCurrentExceptions) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  const std::u16string original = SimpleRecord(u"E1", u"100");
  rate.SetExtraText(original.c_str());
  // After this edit the list no longer matches the stored text, although the stored text itself
  // has not changed.
  ExceptionAt(rate, 0)->SetRate(9.0f);  // edited in place: the list moved away from the text
  rate.SetModified(false);

  // The stored text again: the exceptions change back, and the rate says so.
  rate.SetExtraText(original.c_str());
  // The same text as stored still counts as a change, because it is compared with the edited
  // exceptions, not with the stored text.
  EXPECT_TRUE(rate.IsModified());
  EXPECT_EQ(Text(ExceptionAt(rate, 0)->GetName()), u"1.00");

  // The text of the current exceptions: nothing changes.
  rate.SetModified(false);
  // The text built from the current exceptions matches them, so nothing changes and the rate stays
  // unmodified.
  rate.SetExtraText(ExtraText(rate).c_str());
  EXPECT_FALSE(rate.IsModified());
}

TEST(HourlyRateExceptions, CopyingARateHandsOverItsCurrentExceptions) {
  ReferenceClock clock;
  CHourlyRateLean source(true);
  source.SetName(u"Standard");
  source.SetSecondText(u"5000\n€/h");
  source.SetExtraText(SimpleRecord(u"E1", u"100").c_str());
  ExceptionAt(source, 0)->SetComment(u"edited");

  // The clone takes the edited list, not the stored text: it holds copies of the exceptions that
  // are owned by the clone, and it starts unmodified.
  std::unique_ptr<CQelTypeLean> clone(source.Clone());
  auto* clonedRate = static_cast<CHourlyRateLean*>(clone.get());
  ASSERT_EQ(clonedRate->GetExceptions()->GetCount(), 1);
  CHourlyRateExceptionLean* cloned = ExceptionAt(*clonedRate, 0);
  EXPECT_EQ(Text(cloned->GetComment()), u"edited");
  EXPECT_EQ(cloned->GetOwner(), clonedRate);
  EXPECT_NE(cloned, ExceptionAt(source, 0));
  EXPECT_FALSE(clonedRate->IsModified());

  CHourlyRateLean target(true);
  CQelTypeListLean* targetList = target.GetExceptions();
  target.CopyFrom(source);
  // CopyFrom refills the target's own list object rather than replacing it, and copies the name
  // and the second text, whose 5000 reads as rate 50.
  EXPECT_EQ(target.GetExceptions(), targetList);
  ASSERT_EQ(targetList->GetCount(), 1);
  EXPECT_EQ(Text(ExceptionAt(target, 0)->GetComment()), u"edited");
  EXPECT_EQ(ExceptionAt(target, 0)->GetOwner(), &target);
  EXPECT_EQ(Text(target.GetName()), u"Standard");
  EXPECT_FLOAT_EQ(target.GetRate(), 50.0f);
  EXPECT_EQ(Text(target.GetUnit()), u"€/h");
}

TEST(HourlyRateExceptions, AClonedExceptionKeepsItsOwnerAndValues) {
  ReferenceClock clock;
  CHourlyRateLean rate(true);
  CHourlyRateExceptionLean exception(true);
  FillException(exception);
  // The owner is set by hand, since this exception is not in the rate's list.
  exception.SetOwner(&rate);

  std::unique_ptr<CQelTypeLean> clone(exception.Clone());
  auto* cloned = static_cast<CHourlyRateExceptionLean*>(clone.get());

  EXPECT_EQ(cloned->GetOwner(), &rate);
  // The clone keeps the same owner pointer and starts unmodified.
  EXPECT_FALSE(cloned->IsModified());
  CStringLean original, copy;
  exception.ToText(original);
  cloned->ToText(copy);
  const std::vector<std::u16string> originalFields = Fields(original);
  std::vector<std::u16string> copyFields = Fields(copy);
  // A clone is stamped when it is made: all but the last-modified time agree.
  copyFields[4] = originalFields[4];
  copyFields[5] = originalFields[5];
  EXPECT_EQ(copyFields, originalFields);
}

}  // namespace
