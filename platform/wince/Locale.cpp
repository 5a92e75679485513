/*
 * Implements the device's locale calls over Qt: LocaleOf turns a locale id into a QLocale,
 * LocaleValue and the picture helpers derive values from it, and CopyOut hands each result back
 * under the buffer conventions. lstrcmpiW and the rank functions share a per-thread collator that
 * CurrentWordCollator rebuilds only when the environment's locale name changes, counting each
 * rebuild in a generation. CollatedRankMaker turns many texts into integer ranks, collating each
 * distinct text once, so that a sort compares numbers.
 */
#include "wince/Locale.h"

#include <QCollator>
#include <QDate>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "wince/DateTimePicture.h"
#include "wince/Time.h"
#include "wince/WideQString.h"

namespace qel {

namespace {

// The value of the first of the locale variables that is set and not empty, or null.
const char* SessionLocaleValue() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      return value;
    }
  }
  return nullptr;
}

// The locale name the environment gives, without codeset and modifier (fr_FR.UTF-8@euro ->
// fr_FR); empty for none.
std::string SessionLocaleName() {
  const std::string name = SessionLocaleValue() != nullptr ? SessionLocaleValue() : "";
  // Cut at the first '.' or '@'; when neither appears, find_first_of gives npos and the whole name
  // is kept.
  return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

QLocale SessionLocale() {
  const QLocale fallback(QLocale::French, QLocale::France);
  const std::string name = SessionLocaleName();
  if (name.empty() || name == "C" || name == "POSIX") {
    return fallback;
  }
  const QLocale locale(QString::fromStdString(name));
  // A name Qt does not recognise gives the C locale, which is replaced by French (France) as an
  // unset one is.
  return locale.language() == QLocale::C ? fallback : locale;
}

namespace {

// The collator of lstrcmpiW, made once per locale: a collator is costly to open, and a sort
// compares thousands of times. The variable's value is looked at by address first: a sort asks
// at every comparison.
struct CachedCollator {
  const char* value = nullptr;
  std::string name;
  std::optional<QCollator> collator;
  // Becomes 1 with a thread's first collator, so that build counts as a change too.
  unsigned long long generation = 0;
};

CachedCollator& CurrentWordCollator() {
  // Each thread keeps its own collator and generation, so no lock guards them; generations from
  // different threads are not comparable.
  thread_local CachedCollator cached;
  const char* value = SessionLocaleValue();
  if (cached.collator && value == cached.value) {
    return cached;
  }
  std::string name = SessionLocaleName();
  // A new pointer carrying the same name, such as the variable set again to the same locale, keeps
  // the collator and the generation; only the pointer is remembered.
  if (!cached.collator || cached.name != name) {
    cached.collator.emplace(SessionLocale());
    cached.collator->setCaseSensitivity(Qt::CaseInsensitive);
    cached.name = std::move(name);
    ++cached.generation;
  }
  cached.value = value;
  return cached;
}

}  // namespace

// The reference stays valid only until this thread's next call finds another locale name, when
// emplace replaces the collator.
const QCollator& WordCollator() { return *CurrentWordCollator().collator; }

unsigned long long WordOrderGeneration() { return CurrentWordCollator().generation; }

std::vector<int> WordRanks(const std::vector<QStringView>& texts) { return CollatedRanks(texts, WordCollator()); }

std::vector<int> CollatedRanks(const std::vector<QStringView>& texts, const QCollator& collator) {
  CollatedRankMaker maker(collator, texts.size());
  for (const QStringView text : texts) {
    maker.Add(text);
  }
  return maker.Ranks();
}

CollatedRankMaker::CollatedRankMaker(const QCollator& collator, std::size_t expected) : m_collator(collator) {
  m_distinct.reserve(expected);
}

void CollatedRankMaker::Add(QStringView text) {
  // Equal texts compare equal without the collator, and repeated ones (cost centres, rates)
  // are collated once.
  const auto found = m_distinctOf.constFind(text);
  if (found != m_distinctOf.constEnd()) {
    m_distinct.push_back(found.value());
    return;
  }
  // Distinct texts are numbered in the order they first appear; m_keys holds one entry per number
  // until Ranks sorts it.
  const int next = static_cast<int>(m_keys.size());
  m_distinctOf.insert(text, next);
  m_distinct.push_back(next);
  // fromRawData wraps the view's characters without copying them; the empty flag is kept apart
  // because an empty key cannot tell the empty text from ignorable characters.
  m_keys.push_back({m_collator.sortKey(QString::fromRawData(text.data(), text.size())), text.isEmpty(), next});
}

std::vector<int> CollatedRankMaker::Ranks() {
  // The collator's comparison puts the empty text before every other one, also before a text of
  // ignorable characters alone (a soft hyphen), whose sort key is the empty text's.
  const auto compare = [](const Key& a, const Key& b) {
    if (a.empty != b.empty) {
      return a.empty ? -1 : 1;
    }
    return a.empty ? 0 : a.key.compare(b.key);
  };
  std::sort(m_keys.begin(), m_keys.end(), [&compare](const Key& a, const Key& b) { return compare(a, b) < 0; });
  std::vector<int> rankOfDistinct(m_keys.size(), 0);
  int rank = 0;
  for (std::size_t at = 0; at < m_keys.size(); ++at) {
    // Tied keys share the position of the first of them: sorted keys "a", "a", "b" get ranks 0, 0
    // and 2.
    if (at > 0 && compare(m_keys[at], m_keys[at - 1]) != 0) {
      rank = static_cast<int>(at);
    }
    // Indexed by distinct number, since the sort has moved m_keys out of that order.
    rankOfDistinct[static_cast<std::size_t>(m_keys[at].distinct)] = rank;
  }
  std::vector<int> ranks(m_distinct.size());
  for (std::size_t at = 0; at < m_distinct.size(); ++at) {
    ranks[at] = rankOfDistinct[static_cast<std::size_t>(m_distinct[at])];
  }
  // Clearing lets the maker take a new batch and drops the views, whose texts may then go.
  m_distinctOf.clear();
  m_distinct.clear();
  m_keys.clear();
  return ranks;
}

}  // namespace qel

namespace {

// These two modifiers change nothing here: masked off a value type and accepted among the
// formatting flags.
constexpr DWORD kValueModifiers = LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;

// Only the three defaults and these four ids are known; any other gives nullopt, which each caller
// turns into ERROR_INVALID_PARAMETER.
std::optional<QLocale> LocaleOf(LCID id) {
  switch (id) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
      return qel::SessionLocale();
    case 0x040C:
      return QLocale(QLocale::French, QLocale::France);
    case 0x0409:
      return QLocale(QLocale::English, QLocale::UnitedStates);
    case 0x0809:
      return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 0x0407:
      return QLocale(QLocale::German, QLocale::Germany);
    default:
      return std::nullopt;
  }
}

// A count of 0 asks for the size and needs no buffer; a positive count needs one; a negative count
// is refused.
bool IsValidBuffer(LPWSTR buffer, int count) { return count >= 0 && (count == 0 || buffer); }

// Hands a text back by the device's conventions (see wince/Locale.h).
int CopyOut(const std::u16string& text, LPWSTR buffer, int count) {
  // The terminator is counted: "12:30" needs 6.
  const int needed = static_cast<int>(text.size()) + 1;
  if (count == 0) {
    return needed;
  }
  // Nothing is written to a short buffer, not even part of the text.
  if (count < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return needed;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

std::u16string ShortDatePicture(const QLocale& locale) {
  return qel::DevicePictureFromQt(locale.dateFormat(QLocale::ShortFormat));
}

std::u16string LongDatePicture(const QLocale& locale) {
  return qel::DevicePictureFromQt(locale.dateFormat(QLocale::LongFormat));
}

// The long time format carries the seconds, as the device's time picture does.
std::u16string TimePicture(const QLocale& locale) {
  return qel::DevicePictureFromQt(locale.timeFormat(QLocale::LongFormat));
}

std::u16string YearMonthPicture() { return u"MMMM yyyy"; }

std::u16string SeparatorOr(std::u16string separator, std::u16string fallback) {
  return separator.empty() ? fallback : separator;
}

std::optional<std::u16string> LocaleValue(const QLocale& locale, LCTYPE type) {
  using qel::ToU16;
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
    // LOCALE_SDAYNAME1 is Monday, as Qt's day 1 is, so the offset plus one maps directly:
    // LOCALE_SDAYNAME7 gives day 7, Sunday.
    return ToU16(locale.dayName(static_cast<int>(type - LOCALE_SDAYNAME1) + 1, QLocale::LongFormat));
  }
  if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
    return ToU16(locale.dayName(static_cast<int>(type - LOCALE_SABBREVDAYNAME1) + 1, QLocale::ShortFormat));
  }
  if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
    // The standalone form: the month's name as it stands alone rather than inside a date.
    return ToU16(locale.standaloneMonthName(static_cast<int>(type - LOCALE_SMONTHNAME1) + 1,
                                            QLocale::LongFormat));
  }
  if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12) {
    return ToU16(locale.standaloneMonthName(static_cast<int>(type - LOCALE_SABBREVMONTHNAME1) + 1,
                                            QLocale::ShortFormat));
  }
  switch (type) {
    case LOCALE_SDECIMAL:
      return ToU16(locale.decimalPoint());
    case LOCALE_STHOUSAND:
      return ToU16(locale.groupSeparator());
    case LOCALE_SDATE:
      // Taken from the short date picture; a picture without a separator gives "/".
      return SeparatorOr(qel::FirstSeparator(ShortDatePicture(locale), qel::PictureKind::Date), u"/");
    case LOCALE_STIME:
      return SeparatorOr(qel::FirstSeparator(TimePicture(locale), qel::PictureKind::Time), u":");
    case LOCALE_SSHORTDATE:
      return ShortDatePicture(locale);
    case LOCALE_SLONGDATE:
      return LongDatePicture(locale);
    case LOCALE_STIMEFORMAT:
      return TimePicture(locale);
    case LOCALE_SYEARMONTH:
      return YearMonthPicture();
    case LOCALE_ITIME:
      // "1" means a 24-hour clock, chosen when the time picture holds an H.
      return TimePicture(locale).find(u'H') != std::u16string::npos ? u"1" : u"0";
    case LOCALE_S1159:
      return ToU16(locale.amText());
    case LOCALE_S2359:
      return ToU16(locale.pmText());
    case LOCALE_IFIRSTDAYOFWEEK:
      // Qt numbers Monday 1 to Sunday 7, so one less gives the device's 0 to 6.
      return qel::ToU16(QString::number(static_cast<int>(locale.firstDayOfWeek()) - 1));
    default:
      return std::nullopt;
  }
}

bool IsValidDate(const SYSTEMTIME& date) {
  // Beyond the year bounds, QDate::isValid refuses impossible days such as a 31 April.
  return date.wYear >= 1601 && date.wYear <= 30827 && QDate::isValid(date.wYear, date.wMonth, date.wDay);
}

bool IsValidTime(const SYSTEMTIME& time) {
  return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int count) {
  const std::optional<QLocale> qtLocale = LocaleOf(locale);
  if (!qtLocale || !IsValidBuffer(data, count)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Masking the modifiers lets a value asked with LOCALE_NOUSEROVERRIDE find the same case as
  // without.
  const std::optional<std::u16string> value = LocaleValue(*qtLocale, type & ~kValueModifiers);
  if (!value) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  return CopyOut(*value, data, count);
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR text,
                   int count) {
  constexpr DWORD kPictureFlags = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
  constexpr DWORD kKnownFlags = kPictureFlags | DATE_USE_ALT_CALENDAR | DATE_LTRREADING |
                                DATE_RTLREADING | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
  const std::optional<QLocale> qtLocale = LocaleOf(locale);
  if (!qtLocale || !IsValidBuffer(text, count)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD pictureFlags = flags & kPictureFlags;
  // Three refusals: an unknown flag; two picture flags at once (x & (x - 1) keeps a bit only when
  // two are set: 1 | 2 = 3, 3 & 2 = 2); a picture flag beside an explicit picture.
  if ((flags & ~kKnownFlags) || (pictureFlags & (pictureFlags - 1)) || (picture && pictureFlags)) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  SYSTEMTIME today{};
  if (!date) {
    GetLocalTime(&today);
    date = &today;
  }
  if (!IsValidDate(*date)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::u16string ownPicture;
  if (!picture) {
    // With no picture flag, or DATE_SHORTDATE alone, the short date picture is used.
    ownPicture = (flags & DATE_LONGDATE)    ? LongDatePicture(*qtLocale)
                 : (flags & DATE_YEARMONTH) ? YearMonthPicture()
                                            : ShortDatePicture(*qtLocale);
  }
  return CopyOut(qel::WriteDate(*qtLocale, *date, picture ? std::u16string_view(picture) : ownPicture),
                 text, count);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR text,
                   int count) {
  constexpr DWORD kKnownFlags = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER |
                                TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
  const std::optional<QLocale> qtLocale = LocaleOf(locale);
  if (!qtLocale || !IsValidBuffer(text, count)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (flags & ~kKnownFlags) {
    return Fail(ERROR_INVALID_FLAGS);
  }
  SYSTEMTIME now{};
  if (!time) {
    GetLocalTime(&now);
    time = &now;
  }
  if (!IsValidTime(*time)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::u16string ownPicture = picture ? std::u16string() : TimePicture(*qtLocale);
  // The two modifiers are taken off, so WriteTime sees only the TIME_ flags.
  return CopyOut(qel::WriteTime(*qtLocale, *time, picture ? std::u16string_view(picture) : ownPicture,
                                flags & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)),
                 text, count);
}

int lstrcmpiW(LPCWSTR first, LPCWSTR second) {
  const auto view = [](LPCWSTR text) {
    // The length is counted up to the terminator; a null text becomes an empty view, so null and
    // empty compare equal.
    return text != nullptr ? QStringView(text, static_cast<qsizetype>(std::char_traits<char16_t>::length(text)))
                           : QStringView();
  };
  const QStringView a = view(first);
  const QStringView b = view(second);
  if (a == b) {
    return 0;  // the same text in any locale, without asking the collator
  }
  return qel::WordCollator().compare(a, b);
}
