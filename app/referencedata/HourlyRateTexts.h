#pragma once
// The texts of hourly rates and their exceptions as the rate dialogs show them, the reading of a
// typed amount, and the warning about invalid input. Amounts are shown with '.' as the decimal
// separator, whatever the session's locale, as everywhere in the program; a typed amount may
// also use the French decimal comma.

#include "QelCommon/StringLean.h"
#include "framework/core/String.h"

class CHourlyRateExceptionLean;
class CHourlyRateLean;
class CQelDevSettings;
class CWnd;

// The amount rounded to hundredths, with two decimals ("45.00"), exact for every amount the
// stored hundredths hold.
CStringLean FormatRateAmount(double amount);

// The warnings about a typed amount (string ids).
constexpr UINT kRateNegative = 150;     // "Le taux ne doit pas être négatif."
constexpr UINT kRateNotAnAmount = 250;  // "Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50."
constexpr UINT kRateTooLarge = 251;     // "Le taux ne doit pas dépasser 21474836.47."

// Reads a typed amount as the rate dialogs take it, in double precision so that every amount of
// two decimals keeps its cents: digits with '.' or ',' as the decimal separator ("85,50" is
// 85.5), blanks around them allowed; a text without any digit (empty, "abc") reads as 0.
// Answers 0 when the amount may be stored, else the warning that says why not: a text with a
// digit that is not one whole amount ("85,5x", "8 5", "1.234,50", "€85", "1e3"), a negative
// amount, or one beyond what the hundredths hold.
UINT ReadRateAmount(const CString& text, double& amount);
// Reads the typed amount into a rate or an exception (their SetRate): 0 when it was stored, else
// the warning; the item keeps its amount then.
template <class RateItem>
UINT StoreRateAmount(const CString& text, RateItem& item) {
  double amount = 0;
  const UINT warning = ReadRateAmount(text, amount);
  return warning != 0 || item.SetRate(amount) ? warning : kRateTooLarge;
}

// A rate's node: "Standard (45.00 EUR)", or "Standard (45.00)" without a unit.
CStringLean RateNodeText(const CHourlyRateLean& rate);

// An exception's node under its rate: the summary of its conditions, then its amount and the
// rate's unit in brackets, "Lu - Ve, 08:00 - 12:00 (50.00 EUR)".
CStringLean ExceptionNodeText(const CQelDevSettings& settings, const CHourlyRateExceptionLean& exception,
                              const CHourlyRateLean& rate);

// Shows the warning (string textId) in a box with Retry and Cancel, captioned "Quellorax -
// Avertissement", owned by the window; TRUE when the user chose Retry.
bool RetryAfterWarning(const CWnd* window, UINT textId);
