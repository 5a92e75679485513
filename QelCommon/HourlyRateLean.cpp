/*
 * Stores an hourly rate's amount and unit as two LF-separated lines of the second text, and
 * converts amounts to and from whole hundredths for both rates and their exceptions. The exception
 * list is built only on demand: GetExceptions parses the extra text into owned exception objects,
 * and every read of the extra text first turns the list back into records. SetExtraText stores the
 * new text and then reparses it, so the list and the text agree after every call.
 */
#include "QelCommon/HourlyRateLean.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/StringTokenizerLean.h"
#include "wince/WideFormat.h"

namespace {

// Bucket count (and initial capacity) of the exception list.
constexpr int kExceptionBuckets = 100;

}  // namespace

CHourlyRateLean::CHourlyRateLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetKind(kKindHourlyRate);
}

CHourlyRateLean::CHourlyRateLean(ForStoredValues tag) : CQelTypeLean(tag) {
  SetKind(kKindHourlyRate);
}

CHourlyRateLean::~CHourlyRateLean() = default;

CQelTypeLean* CHourlyRateLean::Clone() const {
  return FinishClone(new CHourlyRateLean(false));
}

void CHourlyRateLean::GetDisplayName(CStringLean& out) const {
  out = GetName();
}

// --- Amounts ---------------------------------------------------------------------------------

bool CHourlyRateLean::AmountToHundredths(double amount, LONG& hundredths) {
  // std::round and the range check would give no meaningful result for NaN or an infinity.
  if (!std::isfinite(amount)) {
    return false;
  }
  // Halves round away from zero: -0.125 gives -12.5, which rounds to -13.
  const double rounded = std::round(amount * 100.0);
  // Checked as a double before the cast, because converting an out-of-range double to an integer
  // type is undefined behaviour.
  if (rounded < std::numeric_limits<LONG>::min() || rounded > std::numeric_limits<LONG>::max()) {
    return false;
  }
  hundredths = static_cast<LONG>(rounded);
  return true;
}

double CHourlyRateLean::HundredthsToAmount(LONG hundredths) {
  return static_cast<double>(hundredths) / 100.0;
}

CStringLean CHourlyRateLean::HundredthsText(LONG hundredths) {
  // Widened first, because the absolute value of the smallest 32-bit value does not fit in 32
  // bits.
  const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(hundredths));
  WCHAR text[32];
  // The sign is written separately: -5 gives magnitude 5 and the text "-0.05", while a plain 5 /
  // 100 would give 0 and lose the sign.
  _snwprintf(text, 32, u"%s%d.%02d", hundredths < 0 ? u"-" : u"", static_cast<int>(magnitude / 100),
             static_cast<int>(magnitude % 100));
  return CStringLean(text);
}

CStringArrayLean CHourlyRateLean::SplitSecondText() const {
  CStringArrayLean items;
  CStringTokenizerLean(GetSecondText().GetBuffer()).Split(items, u"\n", false, true);
  return items;
}

void CHourlyRateLean::StoreAmountAndUnit(const CStringLean& amount, const CStringLean& unit) {
  SetSecondText(amount + CStringLean(u"\n") + unit);
}

double CHourlyRateLean::GetRate() const {
  const CStringArrayLean items = SplitSecondText();
  if (items.GetCount() == 0) {
    return 0.0;
  }
  // The first line is read as an integer number of hundredths, so "1205" gives 12.05.
  return HundredthsToAmount(items.GetAt(0).ToInt());
}

bool CHourlyRateLean::SetRate(double rate) {
  LONG hundredths = 0;
  if (!AmountToHundredths(rate, hundredths)) {
    return false;
  }
  // The unit is read back and written again, so only the amount line changes.
  StoreAmountAndUnit(CStringLean(static_cast<int>(hundredths)), GetUnit());
  return true;
}

CStringLean CHourlyRateLean::GetUnit() const {
  const CStringArrayLean items = SplitSecondText();
  // With fewer than two lines the unit is a default-constructed (null) string, not an empty one.
  return items.GetCount() >= 2 ? items.GetAt(1) : CStringLean();
}

void CHourlyRateLean::SetUnit(const CStringLean& unit) {
  const CStringArrayLean items = SplitSecondText();
  // A missing amount line is stored as empty text, which GetRate then reads through ToInt.
  const CStringLean amount = items.GetCount() > 0 ? items.GetAt(0) : CStringLean(u"");
  StoreAmountAndUnit(amount, unit);
}

// --- Exceptions ------------------------------------------------------------------------------

CQelTypeListLean* CHourlyRateLean::GetExceptions() {
  if (!exceptions_) {
    // The list owns its items, so they are deleted together with the list.
    exceptions_ = std::make_unique<CQelTypeListLean>(true, kExceptionBuckets);
    // Parsing happens only here, after the list exists, because ParseExceptions does nothing
    // without a list.
    ParseExceptions(StoredExtraText());
  }
  return exceptions_.get();
}

void CHourlyRateLean::ParseExceptions(const CStringLean& text) {
  if (!exceptions_) {
    return;
  }
  // The text may be the stored extra text itself, which the emptied list must not change.
  const CStringLean records = text;
  // Emptied before the parse, so any exceptions changed in the list but not yet written to the
  // text are dropped.
  exceptions_->RemoveAll(true);
  if (records.GetLength() == 0) {
    return;
  }
  CStringArrayLean fields;
  CStringTokenizerLean(records.GetBuffer()).Split(fields, u"\n", false, false);
  const int count = fields.GetCount();
  // Only complete records are read. Example: 45 fields give records starting at 0 and 22, and the
  // last field is ignored.
  for (int start = 0; start + CHourlyRateExceptionLean::kFieldCount <= count;
       start += CHourlyRateExceptionLean::kFieldCount) {
    auto* exception = new CHourlyRateExceptionLean(fields, start);
    // Each exception can reach the rate whose list holds it.
    exception->SetOwner(this);
    exceptions_->AddType(exception);
  }
}

void CHourlyRateLean::BuildExtraText(CStringLean& out) const {
  if (exceptions_) {
    CStringLean text(u"");
    for (int i = 0; i < exceptions_->GetCount(); ++i) {
      // Only exceptions belong in the list; anything else would break the record structure.
      const auto* exception = dynamic_cast<const CHourlyRateExceptionLean*>(exceptions_->GetAt(i));
      // Items of any other kind are skipped rather than written.
      if (exception) {
        CStringLean record;
        exception->ToText(record);
        text.Append(record);
      }
    }
    // Called from a const method; the stored text follows the list without stamping the record.
    ReplaceExtraTextSilently(text);
  }
  out = StoredExtraText();
}

void CHourlyRateLean::GetExtraText(CStringLean& out) const {
  BuildExtraText(out);
}

void CHourlyRateLean::SetExtraText(const CStringLean& text) {
  // Compared with the current exceptions, not with a text the list has since moved away from.
  CStringLean current;
  // Brings the stored text up to date with the list first, so the base setter compares the new
  // text with the current exceptions.
  BuildExtraText(current);
  CQelTypeLean::SetExtraText(text);
  ParseExceptions(StoredExtraText());
}
