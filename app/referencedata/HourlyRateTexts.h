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

// Reads a typed amount as the rate dialogs take it, in double precision so that every amount of
// two decimals keeps its cents: digits with '.' or ',' as the decimal separator ("85,50" is
// 85.5), blanks around them allowed; a text without any number (empty, "abc") reads as 0. False
// for a text that begins as a number but is not one whole ("85,5x", "8 5", "1e3"), and for an
// amount that may not be stored: negative or beyond what the hundredths hold.
bool ReadRateAmount(const CString& text, double& amount);

// A rate's node: "Standard (45.00 EUR)", or "Standard (45.00)" without a unit.
CStringLean RateNodeText(const CHourlyRateLean& rate);

// An exception's node under its rate: the summary of its conditions, then its amount and the
// rate's unit in brackets, "Lu - Ve, 08:00 - 12:00 (50.00 EUR)".
CStringLean ExceptionNodeText(const CQelDevSettings& settings, const CHourlyRateExceptionLean& exception,
                              const CHourlyRateLean& rate);

// Shows the warning (string textId) in a box with Retry and Cancel, captioned "Quellorax -
// Avertissement", owned by the window; TRUE when the user chose Retry.
bool RetryAfterWarning(const CWnd* window, UINT textId);
