/*
 * Keeps one hourly-rate exception in the generic fields of CQelTypeLean: the amount as the name's
 * text, the weekdays in the first and second numbers, the time range as four LF-joined numbers in
 * the third text, the activity type in the second text, and the holidays flag and both flag
 * conditions in flag positions 4 to 8. The reading constructor takes LF-split fields that start at
 * a record's tag and sets each value through its setter. ToText writes the same fields back in the
 * same order. The time-range setters always rewrite all four numbers, reading the other end back
 * first.
 */
#include "QelCommon/HourlyRateExceptionLean.h"

#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/StringTokenizerLean.h"

namespace {

// Field numbers of the record (field 1 is the tag).
enum Field {
  // Numbered from the tag, so field(n) reads fields[start + n - 1]; the tag itself is never read
  // back.
  kFieldTag = 1,
  kFieldId = 2,
  kFieldComment = 3,
  kFieldAmount = 4,
  kFieldModifiedHigh = 5,
  kFieldModifiedLow = 6,
  kFieldCreatedHigh = 7,
  kFieldCreatedLow = 8,
  kFieldWeekdayFrom = 9,
  kFieldWeekdayTo = 10,
  kFieldHolidays = 11,
  kFieldTimeFromHigh = 12,
  kFieldTimeFromLow = 13,
  kFieldTimeToHigh = 14,
  kFieldTimeToLow = 15,
  kFieldWorkTypeNumber = 16,
  kFieldCondition1 = 17,
  kFieldCondition2 = 18,
};

constexpr LONG kNoWeekday = -1;
constexpr int kNoCondition = -1;

// A FILETIME half as the record writes it: signed, so 2^31 and above come out negative.
CStringLean HalfText(DWORD half) {
  // Example: the half 3000000000 is written as -1294967296.
  return CStringLean(static_cast<int>(static_cast<LONG>(half)));
}

DWORD HalfValue(const CStringLean& text) {
  // The reverse of HalfText: -1294967296 read back wraps through the DWORD cast to 3000000000
  // again.
  return static_cast<DWORD>(text.ToInt());
}

// A field goes into the record as it is, except that a line feed (possible only in data
// written by another program) would shift every later field: it becomes a blank.
CStringLean FieldText(const CStringLean& text) {
  CStringLean field = text;
  field.Replace(u"\n", u" ");
  return field;
}

}  // namespace

CHourlyRateExceptionLean::CHourlyRateExceptionLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetDefaults();
}

CHourlyRateExceptionLean::CHourlyRateExceptionLean(const CStringArrayLean& fields, int start)
    : CQelTypeLean(false) {
  SetDefaults();
  // A reference into the caller's array, valid only while the constructor runs.
  auto field = [&](int number) -> const CStringLean& { return fields.GetAt(start + number - 1); };
  SetId(field(kFieldId));
  SetComment(field(kFieldComment));
  SetRate(CHourlyRateLean::HundredthsToAmount(field(kFieldAmount).ToInt()));
  // FILETIME takes its low half first, while the record stores the high half first, so the fields
  // are read in swapped order.
  SetCreated(FILETIME{HalfValue(field(kFieldCreatedLow)), HalfValue(field(kFieldCreatedHigh))});
  SetWeekdayFrom(field(kFieldWeekdayFrom).ToInt());
  SetWeekdayTo(field(kFieldWeekdayTo).ToInt());
  // Any nonzero number counts as a holiday condition.
  SetHolidays(field(kFieldHolidays).ToInt() != 0);
  // Written directly: SetTimeFrom and SetTimeTo would first read back the other end of the default
  // range.
  WriteTimeRange(
      FILETIME{HalfValue(field(kFieldTimeFromLow)), HalfValue(field(kFieldTimeFromHigh))},
      FILETIME{HalfValue(field(kFieldTimeToLow)), HalfValue(field(kFieldTimeToHigh))});
  SetWorkTypeNumber(field(kFieldWorkTypeNumber));
  // -1 clears the condition; any other value sets it, and only 0 requires the flag to be clear.
  SetFlagCondition(0, field(kFieldCondition1).ToInt());
  SetFlagCondition(1, field(kFieldCondition2).ToInt());
  // Last, so that the exception keeps the time its record carries.
  SetLastModified(
      FILETIME{HalfValue(field(kFieldModifiedLow)), HalfValue(field(kFieldModifiedHigh))}, false);
}

void CHourlyRateExceptionLean::SetDefaults() {
  SetKind(kKindHourlyRateException);
  SetRate(0.0);
  SetWeekdayFrom(kNoWeekday);
  SetWeekdayTo(kNoWeekday);
  // Four zero numbers, so ReadTimeRange finds exactly four items and reports a range of 0 to 0.
  SetThirdText(u"0\n0\n0\n0");
  SetWorkTypeNumber(u"");
  // Clears positions 4 to 8: both conditions, their two flag values and the holidays flag.
  for (int position = kFlagCondition1; position <= kFlagHolidays; ++position) {
    SetFlag(position, false);
  }
  owner_ = nullptr;
}

CQelTypeLean* CHourlyRateExceptionLean::Clone() const {
  auto* clone = new CHourlyRateExceptionLean(false);
  // The clone shares the same owning rate; the owner pointer is copied, not the rate.
  clone->SetOwner(owner_);
  return FinishClone(clone);
}

// --- Amount ----------------------------------------------------------------------------------

double CHourlyRateExceptionLean::GetRate() const {
  return GetName().ToDouble();
}

bool CHourlyRateExceptionLean::SetRate(double rate) {
  LONG hundredths = 0;
  if (!CHourlyRateLean::AmountToHundredths(rate, hundredths)) {
    return false;
  }
  // Written from the hundredths, so that the name and the stored record say the same amount.
  SetName(CHourlyRateLean::HundredthsText(hundredths));
  return true;
}

// --- Time range ------------------------------------------------------------------------------

bool CHourlyRateExceptionLean::ReadTimeRange(FILETIME& from, FILETIME& to) const {
  CStringArrayLean items;
  // Anything other than exactly four items, such as an empty third text, leaves both ends at 0.
  CStringTokenizerLean(GetThirdText().GetBuffer()).Split(items, u"\n", false, false);
  if (items.GetCount() != 4) {
    from = FILETIME{};
    to = FILETIME{};
    return false;
  }
  // Items alternate high and low halves: item 0 is the start's high half and item 1 its low half.
  from = FILETIME{HalfValue(items.GetAt(1)), HalfValue(items.GetAt(0))};
  to = FILETIME{HalfValue(items.GetAt(3)), HalfValue(items.GetAt(2))};
  return true;
}

void CHourlyRateExceptionLean::WriteTimeRange(const FILETIME& from, const FILETIME& to) {
  const CStringLean lf(u"\n");
  SetThirdText(HalfText(from.dwHighDateTime) + lf + HalfText(from.dwLowDateTime) + lf +
               HalfText(to.dwHighDateTime) + lf + HalfText(to.dwLowDateTime));
}

FILETIME CHourlyRateExceptionLean::GetTimeFrom() const {
  FILETIME from{}, to{};
  ReadTimeRange(from, to);
  return from;
}

FILETIME CHourlyRateExceptionLean::GetTimeTo() const {
  FILETIME from{}, to{};
  ReadTimeRange(from, to);
  return to;
}

void CHourlyRateExceptionLean::SetTimeFrom(const FILETIME& time) {
  // If the stored range cannot be read, the other end is written as 0.
  WriteTimeRange(time, GetTimeTo());
}

void CHourlyRateExceptionLean::SetTimeTo(const FILETIME& time) {
  WriteTimeRange(GetTimeFrom(), time);
}

// --- Flag conditions -------------------------------------------------------------------------

int CHourlyRateExceptionLean::GetFlagCondition(int index) const {
  if (index != 0 && index != 1) {
    return kNoCondition;
  }
  // Each condition's required value sits in the position just after it: 4 then 5, 6 then 7.
  const int condition = index == 0 ? kFlagCondition1 : kFlagCondition2;
  if (!IsFlagSet(condition)) {
    return kNoCondition;
  }
  // Example: positions 6 and 7 both set give 1 for index 1; position 6 set and 7 clear gives 0.
  return IsFlagSet(condition + 1) ? 1 : 0;
}

void CHourlyRateExceptionLean::SetFlagCondition(int index, int value) {
  if (index != 0 && index != 1) {
    return;
  }
  const int condition = index == 0 ? kFlagCondition1 : kFlagCondition2;
  if (value == kNoCondition) {
    SetFlag(condition, false);
    SetFlag(condition + 1, false);
  } else {
    SetFlag(condition, true);
    // Example: a value of 5 sets the condition with the flag required set, the same as 1.
    SetFlag(condition + 1, value != 0);
  }
}

// --- Record ----------------------------------------------------------------------------------

void CHourlyRateExceptionLean::ToText(CStringLean& out) const {
  // An amount that cannot be written as 32-bit hundredths (only a name set directly can hold
  // one) is written as 0.
  LONG hundredths = 0;
  // GetRate parses the name, so a name holding "12.05" yields 1205 hundredths.
  if (!CHourlyRateLean::AmountToHundredths(GetRate(), hundredths)) {
    hundredths = 0;
  }
  const FILETIME modified = GetLastModified();
  const FILETIME created = GetCreated();
  const FILETIME from = GetTimeFrom();
  const FILETIME to = GetTimeTo();
  // Eighteen values fill an array of kFieldCount (22), so the last four fields are
  // default-constructed strings.
  const CStringLean fields[kFieldCount] = {
      CStringLean(kRecordTag),
      FieldText(GetId()),
      FieldText(GetComment()),
      CStringLean(static_cast<int>(hundredths)),
      HalfText(modified.dwHighDateTime),
      HalfText(modified.dwLowDateTime),
      HalfText(created.dwHighDateTime),
      HalfText(created.dwLowDateTime),
      CStringLean(static_cast<int>(GetWeekdayFrom())),
      CStringLean(static_cast<int>(GetWeekdayTo())),
      CStringLean(GetHolidays() ? u"1" : u"0"),
      HalfText(from.dwHighDateTime),
      HalfText(from.dwLowDateTime),
      HalfText(to.dwHighDateTime),
      HalfText(to.dwLowDateTime),
      FieldText(GetWorkTypeNumber()),
      CStringLean(GetFlagCondition(0)),
      CStringLean(GetFlagCondition(1)),
  };
  CStringLean text(u"");
  const CStringLean lf(u"\n");
  // The last field also gets its LF, so records can be appended to one another with nothing in
  // between.
  for (const CStringLean& field : fields) {
    text.Append(field);
    text.Append(lf);
  }
  out = text;
}
