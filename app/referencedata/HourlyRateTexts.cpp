#include "app/referencedata/HourlyRateTexts.h"

#include <QRegularExpression>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "framework/Wnd.h"

namespace {

// " (amount unit)", or " (amount)" without a unit.
CStringLean AmountInBrackets(double amount, const CStringLean& unit) {
  CStringLean text(u" (");
  text.Append(FormatRateAmount(amount));
  if (unit.GetLength() > 0) {
    text.Append(CStringLean(u" "));
    text.Append(unit);
  }
  text.Append(CStringLean(u")"));
  return text;
}

}  // namespace

CStringLean FormatRateAmount(double amount) {
  LONG hundredths = 0;
  if (!CHourlyRateLean::AmountToHundredths(amount, hundredths)) {
    hundredths = 0;  // no stored amount is beyond them; a name set directly may be
  }
  return CHourlyRateLean::HundredthsText(hundredths);
}

UINT ReadRateAmount(const CString& text, double& amount) {
  // Digits with at most one decimal separator, '.' or the French ','; nothing else around them
  // but blanks: a longer text is refused whole rather than read up to its first stray character.
  static const QRegularExpression wholeAmount(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
  static const QRegularExpression anyDigit(QStringLiteral("\\d"));
  QString typed = text.ToQString().trimmed();
  amount = 0;
  if (!wholeAmount.match(typed).hasMatch()) {
    return anyDigit.match(typed).hasMatch() ? kRateNotAnAmount : 0;
  }
  amount = typed.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
  if (amount < 0) {
    return kRateNegative;
  }
  LONG hundredths = 0;
  return CHourlyRateLean::AmountToHundredths(amount, hundredths) ? 0 : kRateTooLarge;
}

CStringLean RateNodeText(const CHourlyRateLean& rate) {
  CStringLean text;
  rate.GetDisplayName(text);
  text.Append(AmountInBrackets(rate.GetRate(), rate.GetUnit()));
  return text;
}

CStringLean ExceptionNodeText(const CQelDevSettings& settings, const CHourlyRateExceptionLean& exception,
                              const CHourlyRateLean& rate) {
  CStringLean text;
  settings.DescribeRateConditions(text, &exception);
  text.Append(AmountInBrackets(exception.GetRate(), rate.GetUnit()));
  return text;
}

bool RetryAfterWarning(const CWnd* window, UINT textId) {
  return qel::WarningBox(window != nullptr ? window->GetSafeHwnd() : nullptr, qel::LoadText(textId), MB_RETRYCANCEL) ==
         IDRETRY;
}
