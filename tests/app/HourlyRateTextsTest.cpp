// The texts of hourly rates and exceptions in the rate dialogs, and the reading of a typed
// amount: always with '.' (the tests run under a French locale, whose separator is ','), and
// never an amount that may not be stored.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "app/QelDevSettings.h"
#include "app/referencedata/HourlyRateTexts.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/Time.h"

namespace {

using document_test::Narrow;

std::string Text(const CStringLean& text) { return Narrow(text.GetBuffer()); }

std::unique_ptr<CHourlyRateLean> MakeRate(float amount, const char16_t* unit) {
  auto rate = std::make_unique<CHourlyRateLean>(true);
  rate->SetName(CStringLean(u"Standard"));
  rate->SetRate(amount);
  if (unit != nullptr) {
    rate->SetUnit(CStringLean(unit));
  }
  return rate;
}

struct NodeCase {
  const char* what;
  float rateAmount;
  const char16_t* unit;  // null: none
  float exceptionAmount;
  std::string rateText;
  std::string exceptionText;
};

TEST(HourlyRateTextsTest, NodesShowTheAmountWithTwoDecimalsAndTheUnitWhenThereIsOne) {
  qel::test::TempDataFolder device;
  CQelDevSettings settings;
  const std::vector<NodeCase> cases = {
      {"with a unit", 45, u"EUR", 60.5f, "Standard (45.00 EUR)", "Lu - Ve (60.50 EUR)"},
      {"without a unit", 45, nullptr, 0.53f, "Standard (45.00)", "Lu - Ve (0.53)"},
      {"with an empty unit", 4.2f, u"", 0, "Standard (4.20)", "Lu - Ve (0.00)"},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rate = MakeRate(c.rateAmount, c.unit);
    CHourlyRateExceptionLean exception(true);
    exception.SetWeekdayFrom(0);
    exception.SetWeekdayTo(4);
    exception.SetRate(c.exceptionAmount);
    EXPECT_EQ(Text(RateNodeText(*rate)), c.rateText);
    EXPECT_EQ(Text(ExceptionNodeText(settings, exception, *rate)), c.exceptionText);
  }
  // An exception without conditions shows its amount alone.
  const auto rate = MakeRate(1, u"CHF");
  EXPECT_EQ(Text(ExceptionNodeText(settings, CHourlyRateExceptionLean(true), *rate)), " (0.00 CHF)");
}

TEST(HourlyRateTextsTest, AnExceptionsTimeBeyondWhatADateHoldsShowsNoText) {
  // Another program may store any halves; 08:00 is stored with the zone's standard offset.
  qel::test::TempDataFolder device;
  qel::test::ScopedTestTimeZone paris("Europe/Paris");
  CQelDevSettings settings;
  const FILETIME eight = qel::TicksToFileTime(
      qel::kTicksPerDay * (qel::kUnixEpochTicks / qel::kTicksPerDay) + 7 * 3600 * qel::kTicksPerSecond);
  const auto rate = MakeRate(45, u"EUR");
  for (const ULONGLONG ticks : {ULONGLONG{0xFFFFFFFF00000000}, ULONGLONG{0x7FFFFFFFFFFFFFFF},
                                ULONGLONG{0x7FFFFFFF00000000}, ~ULONGLONG{0}}) {
    SCOPED_TRACE(ticks);
    CHourlyRateExceptionLean exception(true);
    exception.SetTimeFrom(eight);
    exception.SetTimeTo(qel::TicksToFileTime(ticks));
    exception.SetRate(50);
    EXPECT_EQ(Text(ExceptionNodeText(settings, exception, *rate)), "08:00 -  (50.00 EUR)");
  }
}

constexpr UINT kNotAnAmount = kRateNotAnAmount;
constexpr UINT kNegative = kRateNegative;
constexpr UINT kTooLarge = kRateTooLarge;

struct AmountCase {
  const char* typed;
  UINT warning;   // 0: accepted
  double amount;  // when accepted
};

TEST(HourlyRateTextsTest, ATypedAmountIsReadWholeWithAPointOrACommaOrRefusedWithTheReason) {
  const std::vector<AmountCase> cases = {
      {"12.5", 0, 12.5f},
      {" 7.25 ", 0, 7.25f},
      {"85,50", 0, 85.5},  // the French decimal comma
      {"1,5", 0, 1.5},
      {",5", 0, 0.5},
      {"12.", 0, 12.0},
      {"85,5x", kNotAnAmount, 0},  // never read up to the stray character
      {"8 5", kNotAnAmount, 0},
      {"1.234,50", kNotAnAmount, 0},
      {"12,5,0", kNotAnAmount, 0},
      {"€85", kNotAnAmount, 0},  // a digit after something else is no amount either
      {"x85", kNotAnAmount, 0},
      {"85 €", kNotAnAmount, 0},
      {"- 5", kNotAnAmount, 0},
      {"abc", 0, 0.0f},  // only a text without any digit reads as 0
      {"", 0, 0.0f},
      {"€", 0, 0.0f},
      {"0", 0, 0.0f},
      {"1000000", 0, 1000000.0f},
      {"150000.07", 0, 150000.07},  // cents that single precision would lose
      {"21474836.47", 0, 21474836.47},
      {"-1", kNegative, 0},
      {"-0.01", kNegative, 0},
      {"21474836.48", kTooLarge, 0},  // beyond the hundredths a rate stores
      {"30000000", kTooLarge, 0},
      {"1e30", kNotAnAmount, 0},
      {"9e999", kNotAnAmount, 0},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.typed);
    double amount = -99;
    EXPECT_EQ(ReadRateAmount(CString(QString::fromUtf8(c.typed)), amount), c.warning);
    if (c.warning == 0) {
      EXPECT_DOUBLE_EQ(amount, c.amount);
    }
  }
  EXPECT_EQ(Text(FormatRateAmount(1234.5f)), "1234.50");
  EXPECT_EQ(Text(FormatRateAmount(21474836.47)), "21474836.47");
  EXPECT_EQ(Text(FormatRateAmount(-0.005)), "-0.01");
}

}  // namespace
