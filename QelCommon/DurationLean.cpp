/*
 * Turns a signed count of seconds into duration text under the duration flags. FormatDuration
 * strips the sign and hands the magnitude to DurationFormatter, whose Measure must run before
 * Text. Measure takes days, hours, minutes and seconds out of one remaining amount in that order;
 * each step may first add a rounding amount and may carry a full unit into the next larger one.
 * Text joins the shown parts with names or colons and decimal separators. The sign is restored
 * only when a non-zero count shows, and with writeBack the caller's seconds become the value the
 * text stands for.
 */
#include "QelCommon/DurationLean.h"

#include <algorithm>
#include <climits>
#include <string>

#include "QelCommon/DateTimeLean.h"

namespace {

using Count = long long;

constexpr UINT kDayUnitTextId = 65012;

struct DurationFlags {
  explicit DurationFlags(DWORD flags)
      : days(flags & kDurationDays),
        hours(flags & kDurationHours),
        minutes(flags & kDurationMinutes),
        seconds(flags & kDurationSeconds),
        decimal(flags & kDurationDecimal),
        names(flags & kDurationNames),
        truncate(flags & kDurationTruncate),
        nearest(flags & kDurationNearest),
        up(flags & kDurationUp),
        whole(flags & kDurationWhole),
        quarter(flags & kDurationQuarter),
        half(flags & kDurationHalf),
        tenth(flags & kDurationTenth) {}

  bool Stepped() const { return tenth || quarter || half; }
  // The value for the tenth, quarter or half step (in that order of precedence), else `other`.
  Count ByStep(Count forTenth, Count forQuarter, Count forHalf, Count other) const {
    return tenth ? forTenth : quarter ? forQuarter : half ? forHalf : other;
  }

  bool days, hours, minutes, seconds, decimal, names, truncate, nearest, up, whole, quarter, half,
      tenth;
};

// A rounding amount below one second adds nothing: a day unit too short for its step.
Count AtLeastZero(Count amount) { return std::max<Count>(amount, 0); }

// The value floored to a multiple of the step; a step below 1 does not floor.
Count FloorTo(Count value, Count step) { return step > 0 ? value / step * step : value; }

// Hundredths of the next larger unit from 100 on wrap to 0, as the carried unit shows the rest.
Count Hundredths(Count value) { return value >= 100 ? 0 : value; }

// Decimal digits widened to UTF-16, with a leading 0 below 10 when twoDigits is set: 7 gives "07",
// 12 stays "12".
std::u16string Number(Count value, bool twoDigits) {
  std::u16string text;
  for (char c : std::to_string(value)) {
    text.push_back(static_cast<char16_t>(c));
  }
  return twoDigits && value < 10 ? u"0" + text : text;
}

// The steps below work on the remaining magnitude S, each taking its unit out of it.
class DurationFormatter {
 public:
  // daySeconds_ is derived once from the day length in minutes, so a 480-minute day gives 28800.
  DurationFormatter(Count magnitude, DWORD flags, Count dayMinutes)
      : f_(flags), remaining_(magnitude), dayMinutes_(dayMinutes), daySeconds_(dayMinutes * 60) {}

  void Measure() {
    CountDays();
    CountHours();
    CountMinutes();
    CountSeconds();
  }

  std::u16string Text(const std::u16string& dayUnit, const std::u16string& decimalSeparator) const;

  // The shown counts before any decimal conversion, in seconds: 0 means no minus sign.
  Count ShownCountSeconds() const {
    return ((hours_ * 60 + minutes_ + days_ * dayMinutes_) * 60) + seconds_;
  }

  // The duration the text shows, a decimal fraction converted back.
  Count ShownSeconds() const {
    Count minutes = days_ * dayMinutes_;
    Count seconds = 0;
    // When the hours show as a fraction of the day, hours_ is not added, because the hundredths
    // already hold it. For example, 50 day hundredths of 480 minutes add 240 minutes, 25 hour
    // hundredths add 900 seconds, and 50 minute hundredths add 30 seconds.
    if (dayHundredths_ >= 0) {
      minutes += dayHundredths_ * dayMinutes_ / 100;
    } else {
      seconds += hours_ * 3600;
    }
    seconds += hourHundredths_ >= 0 ? hourHundredths_ * 36 : minutes_ * 60;
    seconds += minuteHundredths_ >= 0 ? minuteHundredths_ * 60 / 100 : seconds_;
    return minutes * 60 + seconds;
  }

 private:
  void CountDays() {
    if (!f_.days) {
      return;
    }
    // Days are rounded here only when they are the smallest unit shown as a whole count. Nearest
    // adds half a day less a second, so with a 480-minute day 14401 seconds give 1 day and 14400
    // give 0. Up adds a whole day less a second.
    if (f_.whole && !f_.hours && !f_.truncate) {
      if (f_.nearest) {
        remaining_ += AtLeastZero(dayMinutes_ * 30 - 1);
      } else if (f_.up) {
        remaining_ += AtLeastZero(daySeconds_ - 1);
      }
    }
    if (daySeconds_ > 0) {  // a day unit of no length counts no days
      days_ = remaining_ / daySeconds_;
      remaining_ -= days_ * daySeconds_;
    }
  }

  void CountHours() {
    if (!f_.hours) {
      return;
    }
    // Without minutes the hours take the rounding. Otherwise the minutes step rounds instead.
    if (!f_.minutes) {
      RoundForHours();
    }
    if (f_.minutes || f_.whole) {
      hours_ = remaining_ / 3600;
    } else if (f_.Stepped()) {
      // Steps of the hours-only display are fractions of the day unit.
      const Count stepMinutes = f_.ByStep(dayMinutes_ / 10, dayMinutes_ / 4, dayMinutes_ / 2, 0);
      // With a 480-minute day and the quarter step, the step is 120 minutes. 19000 seconds are 316
      // minutes, which floor to 240 and give 4 hours.
      hours_ = FloorTo(remaining_ / 60, stepMinutes) / 60;
    }
    CarryIntoDay();
    // With decimal days and no minutes, the hours stay in remaining_ and are shown as hundredths
    // of the day instead of being subtracted.
    if (f_.days && f_.decimal && !f_.minutes) {
      dayHundredths_ = Hundredths(DayHundredths());
    } else {
      remaining_ -= hours_ * 3600;
    }
  }

  void RoundForHours() {
    if (f_.nearest) {
      // A decimal fraction without a step rounds to a hundredth of the day: with 480 minutes,
      // nearest adds 143 seconds and up adds 287. Without decimal it rounds to the hour with 1799
      // or 3599.
      const Count other = f_.decimal ? daySeconds_ / 200 - 1 : 1799;
      remaining_ += AtLeastZero(
          f_.ByStep(daySeconds_ / 20 - 1, daySeconds_ / 8 - 1, daySeconds_ / 4 - 1, other));
    } else if (f_.up) {
      const Count other = f_.decimal ? daySeconds_ / 100 - 1 : 3599;
      remaining_ += AtLeastZero(
          f_.ByStep(daySeconds_ / 10 - 1, daySeconds_ / 4 - 1, daySeconds_ / 2 - 1, other));
    } else if (f_.truncate && !f_.decimal) {
      // Truncation cuts to the whole hour only when no fraction is shown; the hundredths are
      // floored by integer division when they are computed.
      remaining_ -= remaining_ % 3600;
    }
  }

  // The remaining hours as hundredths of the day unit; 0 for a day unit under one hour.
  Count DayHundredths() const {
    const Count dayHours = dayMinutes_ / 60;
    if (dayHours <= 0) {
      return 0;
    }
    if (f_.whole) {
      return remaining_ / 36 / dayHours;
    }
    // 9000 seconds in a 480-minute (8-hour) day give 9000 * 100 / 3600 / 8 = 31 hundredths, which
    // floor to 30 with the tenth step.
    const Count hundredths = remaining_ * 100 / 3600 / dayHours;
    return f_.ByStep(FloorTo(hundredths, 10), FloorTo(hundredths, 25), FloorTo(hundredths, 50), 0);
  }

  // Hours that make up a whole day unit become one more day.
  void CarryIntoDay() {
    // Only an exact match carries: with a 480-minute day, 8 rounded hours become one more day and
    // 0 hours.
    if (f_.days && dayMinutes_ > 0 && hours_ * 60 == dayMinutes_) {
      hours_ = 0;
      ++days_;
    }
  }

  void CarryIntoHour() {
    ++hours_;
    minutes_ = 0;
    // The extra hour may itself complete a day unit.
    CarryIntoDay();
  }

  void CountMinutes() {
    if (!f_.minutes) {
      return;
    }
    if (!f_.seconds) {
      RoundForMinutes();
    }
    bool carries = true;
    if (f_.seconds || f_.whole) {
      minutes_ = remaining_ / 60;
    } else if (f_.Stepped()) {
      // The tenth, quarter and half steps are 6, 15 and 30 minutes. Without seconds, whole or a
      // step, the minute count stays 0 and nothing carries.
      minutes_ = FloorTo(remaining_ / 60, f_.ByStep(6, 15, 30, 1));
    } else {
      minutes_ = 0;
      carries = false;
    }
    // With whole, nearest and no seconds shown, 3599 seconds plus 29 give 60 minutes, which become
    // 1 hour and 0 minutes.
    if (carries && minutes_ == 60 && f_.hours) {
      CarryIntoHour();
    }
    if (f_.decimal && f_.hours && !f_.seconds) {
      // Dividing by 36 turns seconds into hundredths of an hour, so 900 seconds give 25.
      const Count hundredths = remaining_ / 36;
      hourHundredths_ = Hundredths(
          f_.whole ? hundredths
                   : f_.ByStep(FloorTo(hundredths, 10), FloorTo(hundredths, 25), FloorTo(hundredths, 50), 0));
    } else {
      remaining_ -= minutes_ * 60;
    }
  }

  void RoundForMinutes() {
    if (f_.nearest) {
      // Nearest adds half a step less a second (29 for whole minutes, 179 for 6-minute tenths); up
      // adds a whole step less a second.
      remaining_ += f_.ByStep(179, 449, 899, 29);
    } else if (f_.up) {
      remaining_ += f_.ByStep(359, 899, 1799, 59);
    } else if (f_.truncate && !f_.decimal) {
      remaining_ -= remaining_ % 60;
    }
  }

  void CountSeconds() {
    if (!f_.seconds) {
      return;
    }
    if (!f_.truncate && !f_.whole) {
      if (f_.nearest) {
        // With the tenth step, nearest adds 2 before flooring to 6 seconds: 57 gives 54, and 58
        // reaches 60.
        remaining_ += f_.ByStep(2, 7, 14, 0);
      } else if (f_.up) {
        remaining_ += f_.ByStep(5, 14, 29, 0);
      }
    }
    seconds_ = f_.whole ? remaining_
                        : f_.ByStep(FloorTo(remaining_, 6), FloorTo(remaining_, 15), FloorTo(remaining_, 30), 0);
    // A rounded 60 seconds becomes one more minute, and that minute may carry on into the hour.
    if (seconds_ == 60 && f_.minutes) {
      ++minutes_;
      seconds_ = 0;
      if (minutes_ == 60 && f_.hours) {
        CarryIntoHour();
      }
    }
    if (f_.decimal && f_.minutes) {
      // 45 seconds give 75 hundredths of a minute. Without whole or a step, the plain seconds are
      // kept as they are.
      const Count hundredths = remaining_ * 100 / 60;
      minuteHundredths_ = Hundredths(
          f_.whole ? hundredths
                   : f_.ByStep(FloorTo(hundredths, 10), FloorTo(hundredths, 25), FloorTo(hundredths, 50),
                               remaining_));
    }
  }

  DurationFlags f_;
  Count remaining_;
  Count dayMinutes_;
  Count daySeconds_;
  Count days_ = 0;
  Count hours_ = 0;
  Count minutes_ = 0;
  Count seconds_ = 0;
  // The parts shown as hundredths of the next larger unit; -1 when shown as counts.
  Count dayHundredths_ = -1;
  Count hourHundredths_ = -1;
  Count minuteHundredths_ = -1;
};

std::u16string DurationFormatter::Text(const std::u16string& dayUnit,
                                       const std::u16string& decimalSeparator) const {
  std::u16string text;
  const auto append = [&text](const std::u16string& separator, const std::u16string& number,
                              const std::u16string& unit) {
    if (!text.empty()) {
      text += separator;
    }
    text += number + unit;
  };
  // With names, parts are joined by ", " and each number gets its unit; without names they are
  // joined by colons.
  const std::u16string listSeparator = f_.names ? u", " : u":";

  // A zero day count is left out only with names and hours as counts. Without names it always
  // leads, as in 0:02:30.
  if (f_.days && (days_ > 0 || !f_.names || !f_.hours || (f_.decimal && !f_.minutes))) {
    const bool unitAfterFraction = f_.decimal && f_.hours && !f_.minutes;
    // When the hours show as a day fraction, the day unit goes after that fraction instead, and
    // the hours part adds it.
    append(u"", Number(days_, false), f_.names && !unitAfterFraction ? u" " + dayUnit : u"");
  }
  if (f_.hours) {
    const Count value = dayHundredths_ >= 0 ? dayHundredths_ : hours_;
    // A leading zero hour is dropped with names when minutes follow as counts, so 300 seconds can
    // read "5 min" rather than starting with "0 h".
    const bool leftOut = text.empty() && value <= 0 && f_.names && f_.minutes && (!f_.decimal || f_.seconds);
    if (!leftOut) {
      std::u16string unit;
      if (f_.names) {
        // A decimal fraction takes the unit it is a fraction of: a day fraction ends in the day
        // unit, and an hour fraction gets " h" from the minutes part.
        unit = f_.decimal && f_.days && !f_.minutes      ? u" " + dayUnit
               : f_.decimal && f_.minutes && !f_.seconds ? u""
                                                         : u" h";
      }
      const bool twoDigits = f_.days && (!f_.names || (f_.decimal && !f_.minutes));
      // Before a fraction the locale's decimal separator joins the parts, so 1 day and 50
      // hundredths read as "1", the separator, then "50".
      append(f_.decimal && !f_.minutes ? decimalSeparator : listSeparator, Number(value, twoDigits), unit);
    }
  }
  if (f_.minutes) {
    const Count value = hourHundredths_ >= 0 ? hourHundredths_ : minutes_;
    const bool leftOut = text.empty() && value <= 0 && f_.names && f_.seconds && !f_.decimal;
    if (!leftOut) {
      std::u16string unit;
      if (f_.names) {
        unit = f_.decimal && f_.hours && !f_.seconds ? u" h" : f_.decimal && f_.seconds ? u"" : u" min";
      }
      const bool twoDigits = f_.hours && (!f_.names || (f_.decimal && !f_.seconds));
      append(f_.decimal && !f_.seconds ? decimalSeparator : listSeparator, Number(value, twoDigits), unit);
    }
  }
  if (f_.seconds) {
    const Count value = minuteHundredths_ >= 0 ? minuteHundredths_ : seconds_;
    std::u16string unit;
    if (f_.names) {
      unit = f_.decimal && f_.minutes ? u" min" : u" s";
    }
    const bool twoDigits = f_.minutes && (!f_.names || f_.decimal);
    append(f_.decimal ? decimalSeparator : listSeparator, Number(value, twoDigits), unit);
  }
  return text;
}

}  // namespace

// Loaded from the string resource on first use, and again whenever it is still empty. The static
// keeps the returned reference valid for the life of the process.
const CStringLean& GetDayUnitText() {
  static CStringLean dayUnit;
  if (dayUnit.GetLength() == 0) {
    dayUnit = CStringLean(static_cast<HINSTANCE>(nullptr), kDayUnitTextId);
  }
  return dayUnit;
}

CStringLean FormatDuration(LONG& seconds, DWORD flags, int dayLength, const CStringLean& dayUnitText,
                           bool writeBack) {
  const bool negative = seconds < 0;
  // Widened before negating so that even the smallest LONG has a magnitude.
  const Count magnitude = negative ? -static_cast<Count>(seconds) : seconds;
  DurationFormatter formatter(magnitude, flags, dayLength);
  formatter.Measure();
  std::u16string text = formatter.Text(dayUnitText.GetBuffer(), GetDecimalSeparator());
  // ShownCountSeconds ignores hundredths and is zero when everything rounded away, so -20 seconds
  // shown as 0 minutes get no minus sign.
  if (negative && formatter.ShownCountSeconds() != 0) {
    text = u"-" + text;
  }
  if (writeBack) {
    const Count shown = negative ? -formatter.ShownSeconds() : formatter.ShownSeconds();
    // The sign is put back first, then the result is clamped into the LONG range, since rounding
    // up can carry the value past it.
    seconds = static_cast<LONG>(std::clamp<Count>(shown, INT32_MIN, INT32_MAX));
  }
  return CStringLean(text.c_str());
}

CStringLean FormatDurationText(LONG seconds, DWORD flags, int dayLength, bool writeBack) {
  // The copy takes any write-back, so the caller's value is never changed.
  LONG copy = seconds;
  return FormatDuration(copy, flags, dayLength, GetDayUnitText(), writeBack);
}
