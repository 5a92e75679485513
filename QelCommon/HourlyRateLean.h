#pragma once
// An hourly rate (reference kind 5): a named amount per hour with a unit, and an ordered list
// of exceptions (CHourlyRateExceptionLean) that apply instead under conditions.
//
// The second text holds the amount in hundredths as signed decimal text, one LF, then the unit.
// The exceptions travel in the extra text as consecutive 22-field records; the rate turns that
// text into a list of exception objects only when someone asks for the list, and rebuilds the
// text from the list whenever the extra text is read.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"

class CHourlyRateLean : public CQelTypeLean {
 public:
  explicit CHourlyRateLean(bool makeNew);
  // Of this kind, about to take the values of a stored record (CQelTypeLean::ForStoredValues).
  explicit CHourlyRateLean(ForStoredValues tag);
  // Deletes the exception list and with it the exceptions.
  ~CHourlyRateLean() override;

  CQelTypeLean* Clone() const override;
  // The name.
  void GetDisplayName(CStringLean& out) const override;
  // BuildExtraText.
  void GetExtraText(CStringLean& out) const override;
  // Stores the text (stamping when it differs from the current exceptions), then rebuilds the
  // exception list from it when the list exists.
  void SetExtraText(const CStringLean& text) override;

  // The amount per hour: the stored hundredths times 0.01; 0 without an amount.
  double GetRate() const;
  // Stores the amount in hundredths, keeping the unit. Infinities, NaN and amounts whose
  // hundredths do not fit in 32 bits are refused (false, nothing changes).
  bool SetRate(double rate);
  // The unit text, or a null string when the second text holds no unit.
  CStringLean GetUnit() const;
  void SetUnit(const CStringLean& unit);

  // The exception list (owning): made on the first call from the extra text, the same list
  // afterwards.
  CQelTypeListLean* GetExceptions();
  // While the list exists: empties it (with notification, deleting the exceptions) and fills
  // it with one exception per complete 22-field record of the text. A shorter remainder is
  // ignored.
  void ParseExceptions(const CStringLean& text);
  // The extra text, first rebuilt from the exception list when the list exists (without stamp
  // or notification).
  void BuildExtraText(CStringLean& out) const;

  // Amount to hundredths as rates and exceptions store it: rounded to the nearest hundredth
  // (halves away from zero, so a negative amount gives the negation of its magnitude's), in
  // double precision. So an amount of two decimals, typed or read back in single or double
  // precision, is stored as its own hundredths; no nudge of a fixed size could do that for
  // every amount, since single precision has fewer digits behind the point the larger the
  // amount. False for infinities, NaN and hundredths beyond 32 bits.
  static bool AmountToHundredths(double amount, LONG& hundredths);
  // Exact to the hundredth for every 32-bit value.
  static double HundredthsToAmount(LONG hundredths);
  // The hundredths as an amount of two decimals ("-12.05"), as "%.2f" writes it, made from the
  // integer itself.
  static CStringLean HundredthsText(LONG hundredths);

 private:
  // Item 0 (the amount) and item 1 (the unit) of the second text.
  CStringArrayLean SplitSecondText() const;
  void StoreAmountAndUnit(const CStringLean& amount, const CStringLean& unit);

  std::unique_ptr<CQelTypeListLean> exceptions_;
};
