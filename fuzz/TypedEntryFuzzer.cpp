// What the user types, and the times and amounts records carry: typed times normalised and
// read, times of any FILETIME and durations of any length formatted under any flags, and
// amounts read from text into hourly rates and exceptions and through the exception record.
// Besides the sanitizers' findings it checks that an amount of two decimals within the stored
// 32-bit hundredths is stored as its own hundredths and reads back as the same text, and that a
// record's amount reads back as the number it holds.
//
// Typed times are also read for the half of the day their suffix names, and stored times of any
// count are shown in their true local time and in standard time (an exception's hours).
//
// Input: the typed text from the front, up to a backslash and another character (a plain text
// seed is all text); then, from the back, whether it is raw UTF-16 (see FuzzText.h), a FILETIME,
// the time and duration flags, the date style and a duration in seconds.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzText.h"
#include "QelCommon/DateTimeLean.h"
#include "QelCommon/DurationLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/StringTokenizerLean.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

std::u16string Units(const CStringLean& text) { return text.GetBuffer() ? text.GetBuffer() : u""; }

std::u16string Decimal(std::int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// The hundredths of a text of the form [-]digits.dd whose value fits in 32-bit hundredths.
std::optional<std::int64_t> TwoDecimalHundredths(const std::u16string& text) {
  size_t i = text.size() > 0 && text[0] == u'-' ? 1 : 0;
  const size_t point = text.size() >= 3 ? text.size() - 3 : 0;
  if (text.size() < i + 4 || point < i + 1 || text[point] != u'.' || point - i > 12) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (k == point) continue;
    if (text[k] < u'0' || text[k] > u'9') return std::nullopt;
    value = value * 10 + (text[k] - u'0');
  }
  value = i == 1 ? -value : value;
  if (value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return value;
}

// The amount as the program writes it: [-]units.hundredths.
std::u16string AmountText(std::int64_t hundredths) {
  const std::int64_t magnitude = std::llabs(hundredths);
  std::u16string cents = Decimal(magnitude % 100);
  if (cents.size() < 2) cents = u"0" + cents;
  return (hundredths < 0 ? u"-" : u"") + Decimal(magnitude / 100) + u"." + cents;
}

std::u16string AmountField(const CHourlyRateExceptionLean& exception) {
  CStringLean record;
  exception.ToText(record);
  CStringArrayLean fields;
  CStringTokenizerLean(record.GetBuffer()).Split(fields, u"\n", false, false);
  Require(fields.GetCount() == CHourlyRateExceptionLean::kFieldCount);
  return Units(fields.GetAt(3));
}

void CheckTypedAmount(const std::u16string& typed) {
  const CStringLean text(typed.c_str());
  CHourlyRateLean rate(true);
  CHourlyRateExceptionLean exception(true);
  const bool rateTaken = rate.SetRate(text.ToDouble());
  exception.SetRate(text.ToDouble());
  AmountField(exception);
  rate.SetRate(text.ToFloat());
  exception.SetRate(text.ToFloat());
  AmountField(exception);

  const std::optional<std::int64_t> hundredths = TwoDecimalHundredths(typed);
  if (!hundredths) {
    return;
  }
  Require(rateTaken);
  for (bool singlePrecision : {false, true}) {
    // Single precision (the dialogs' reading) keeps two decimals up to 131071.99.
    if (singlePrecision && std::llabs(*hundredths) > 13107199) {
      continue;
    }
    const double amount = singlePrecision ? text.ToFloat() : text.ToDouble();
    Require(rate.SetRate(amount) && exception.SetRate(amount));
    Require(Units(rate.GetSecondText()).substr(0, Units(rate.GetSecondText()).find(u'\n')) == Decimal(*hundredths));
    Require(Units(exception.GetName()) == AmountText(*hundredths));
    Require(AmountField(exception) == Decimal(*hundredths));
  }
}

// The amount a record carries: the exception's field and the rate's second text.
void CheckStoredAmount(const std::u16string& field) {
  const LONG stored = CStringLean(field.c_str()).ToInt();
  std::u16string record = u"402\nE1\n\n" + field + u"\n";
  for (int i = 4; i < CHourlyRateExceptionLean::kFieldCount; ++i) {
    record += u"0\n";
  }
  CHourlyRateLean rate(true);
  rate.SetExtraText(record.c_str());
  CQelTypeListLean* exceptions = rate.GetExceptions();
  if (field.find(u'\n') == std::u16string::npos) {
    Require(exceptions->GetCount() == 1);
    const auto* exception = static_cast<const CHourlyRateExceptionLean*>(exceptions->GetAt(0));
    Require(Units(exception->GetName()) == AmountText(stored));
    Require(AmountField(*exception) == Decimal(stored));
  }
  rate.SetSecondText((Decimal(stored) + u"\nEUR").c_str());
  Require(rate.SetRate(rate.GetRate()));
  Require(Units(rate.GetSecondText()) == Decimal(stored) + u"\nEUR");
}

// A time read with the half of the day its suffix names: the same reading as without it, and a
// marked hour lies in the half it names.
void CheckDayHalf(const CStringLean& text) {
  int hour = 0, minute = 0, second = 0;
  DayHalfMarker marker = DayHalfMarker::kNone;
  const bool read = ParseTime(text, hour, minute, second, marker);
  int plainHour = 0, plainMinute = 0, plainSecond = 0;
  Require(ParseTime(text, plainHour, plainMinute, plainSecond) == read);
  Require(plainHour == hour && plainMinute == minute && plainSecond == second);
  Require(read || marker == DayHalfMarker::kNone);
  Require(marker != DayHalfMarker::kMorning || hour < 12);
  Require(marker != DayHalfMarker::kAfternoon || hour >= 12);
}

void CheckTimes(const std::u16string& typed, FuzzedDataProvider& input) {
  int hour = 0, minute = 0, second = 0;
  const CStringLean normalized = NormalizeTimeEntry(CStringLean(typed.c_str()));
  if (ParseTime(normalized, hour, minute, second) || ParseTime(CStringLean(typed.c_str()), hour, minute, second)) {
    Require(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59);
  }
  CheckDayHalf(normalized);
  const std::uint64_t ticks = input.ConsumeIntegral<std::uint64_t>();
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // A stored time no date holds shows as none, never as a time carried round the range.
  SYSTEMTIME local{};
  Require(!GetShownLocalTime(time, local) || ticks <= 0x7FFFFFFFFFFFFFFF);
  Require(!FileTimeToStandardTime(time, local) || ticks <= 0x7FFFFFFFFFFFFFFF);
  const DWORD timeFlags = input.ConsumeIntegral<DWORD>();
  const bool isLocal = input.ConsumeBool();
  FormatTime(time, isLocal, input.ConsumeBool(), timeFlags);
  FormatDate(time, isLocal, input.ConsumeIntegral<int>());
  FormatDayName(time, isLocal);
  FormatYear(time, isLocal);
  const LONG seconds = input.ConsumeIntegral<LONG>();
  const DWORD durationFlags = input.ConsumeIntegral<DWORD>();
  FormatDurationText(seconds, durationFlags, input.ConsumeIntegral<int>(), input.ConsumeBool());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string bytes = input.ConsumeRandomLengthString(256);
  std::u16string typed = qel::fuzz::WideText(bytes, input.ConsumeBool());
  typed.resize(std::u16string_view(typed.c_str()).size());  // a text of the program ends at a zero unit
  CheckTimes(typed, input);
  CheckTypedAmount(typed);
  CheckStoredAmount(typed);
  return 0;
}
