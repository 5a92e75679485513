#pragma once
// The device's locale calls: locale values, and dates and times written by pictures.
//
// The user's locale is the session's (LC_ALL, else LC_TIME, else LANG); French (France) when
// that is unset, C or POSIX, or a locale Qt does not know. Pictures use the device's syntax:
//   dates: d dd (day), ddd dddd (abbreviated and full day name), M MM (month), MMM MMMM
//          (abbreviated and full month name), y (year in the century), yy (two digits),
//          yyyy (full year);
//   times: h hh (12-hour clock), H HH (24-hour clock), m mm, s ss, t tt (first character or
//          whole AM/PM marker);
//   'text' is copied as it stands ('' is one quote); any other character is copied.
// Results follow the device's conventions: the answer is the number of characters written,
// the terminator included; a count of 0 asks for that number without writing; a buffer too
// small answers 0 with ERROR_INSUFFICIENT_BUFFER; an unknown value or flag answers 0 with
// ERROR_INVALID_FLAGS; a bad date, time, locale or argument 0 with ERROR_INVALID_PARAMETER.

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QStringView>

#include <vector>

#include "wince/WinCETypes.h"

using LCID = DWORD;
using LCTYPE = DWORD;

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

// Locales.
#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

// Flags that may be added to a value or to the flags of the formatting calls.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u

// Locale values (LCTYPE).
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_SLONGDATE 0x00000020u
#define LOCALE_ITIME 0x00000023u
#define LOCALE_S1159 0x00000028u
#define LOCALE_S2359 0x00000029u
#define LOCALE_SDAYNAME1 0x0000002Au  // Monday; up to LOCALE_SDAYNAME7, Sunday
#define LOCALE_SDAYNAME2 0x0000002Bu
#define LOCALE_SDAYNAME3 0x0000002Cu
#define LOCALE_SDAYNAME4 0x0000002Du
#define LOCALE_SDAYNAME5 0x0000002Eu
#define LOCALE_SDAYNAME6 0x0000002Fu
#define LOCALE_SDAYNAME7 0x00000030u
#define LOCALE_SABBREVDAYNAME1 0x00000031u
#define LOCALE_SABBREVDAYNAME2 0x00000032u
#define LOCALE_SABBREVDAYNAME3 0x00000033u
#define LOCALE_SABBREVDAYNAME4 0x00000034u
#define LOCALE_SABBREVDAYNAME5 0x00000035u
#define LOCALE_SABBREVDAYNAME6 0x00000036u
#define LOCALE_SABBREVDAYNAME7 0x00000037u
#define LOCALE_SMONTHNAME1 0x00000038u  // January; up to LOCALE_SMONTHNAME12
#define LOCALE_SMONTHNAME2 0x00000039u
#define LOCALE_SMONTHNAME3 0x0000003Au
#define LOCALE_SMONTHNAME4 0x0000003Bu
#define LOCALE_SMONTHNAME5 0x0000003Cu
#define LOCALE_SMONTHNAME6 0x0000003Du
#define LOCALE_SMONTHNAME7 0x0000003Eu
#define LOCALE_SMONTHNAME8 0x0000003Fu
#define LOCALE_SMONTHNAME9 0x00000040u
#define LOCALE_SMONTHNAME10 0x00000041u
#define LOCALE_SMONTHNAME11 0x00000042u
#define LOCALE_SMONTHNAME12 0x00000043u
#define LOCALE_SABBREVMONTHNAME1 0x00000044u
#define LOCALE_SABBREVMONTHNAME2 0x00000045u
#define LOCALE_SABBREVMONTHNAME3 0x00000046u
#define LOCALE_SABBREVMONTHNAME4 0x00000047u
#define LOCALE_SABBREVMONTHNAME5 0x00000048u
#define LOCALE_SABBREVMONTHNAME6 0x00000049u
#define LOCALE_SABBREVMONTHNAME7 0x0000004Au
#define LOCALE_SABBREVMONTHNAME8 0x0000004Bu
#define LOCALE_SABBREVMONTHNAME9 0x0000004Cu
#define LOCALE_SABBREVMONTHNAME10 0x0000004Du
#define LOCALE_SABBREVMONTHNAME11 0x0000004Eu
#define LOCALE_SABBREVMONTHNAME12 0x0000004Fu
#define LOCALE_STIMEFORMAT 0x00001003u
#define LOCALE_SYEARMONTH 0x00001006u
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100Cu  // "0" Monday to "6" Sunday

// GetDateFormatW flags.
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define DATE_USE_ALT_CALENDAR 0x00000004u
#define DATE_YEARMONTH 0x00000008u
#define DATE_LTRREADING 0x00000010u
#define DATE_RTLREADING 0x00000020u

// GetTimeFormatW flags (also with a picture: they take elements out of it).
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int count);
// A null date means today (local time); a null picture the locale's short date, or with
// DATE_LONGDATE its long date, with DATE_YEARMONTH its year-and-month picture. A picture with
// any of those three flags answers ERROR_INVALID_FLAGS. The day of the week is taken from the
// date, never from wDayOfWeek.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR text,
                   int count);
// A null time means now (local time); a null picture the locale's time picture.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR text,
                   int count);
// Compares two texts as words of the user's locale, ignoring case (accented letters sort beside
// their base letters): negative, 0 or positive. A null text counts as empty; the empty text goes
// before every other one, also before one of ignorable characters alone (a soft hyphen).
int lstrcmpiW(LPCWSTR first, LPCWSTR second);

namespace qel {

// The user's locale as described above.
QLocale SessionLocale();
// The comparison of lstrcmpiW: the session locale's collation, ignoring case. A sort that
// compares many texts may take their sort keys from it; they order as lstrcmpiW does.
const QCollator& WordCollator();
// Changes whenever WordCollator is made anew for another locale: an order found with it before
// may no longer hold.
unsigned long long WordOrderGeneration();
// Each text's place in lstrcmpiW's order: two places compare as their texts compare, texts
// that compare equal share one. Each distinct text is collated once, so that a sort of many
// rows compares numbers.
std::vector<int> WordRanks(const std::vector<QStringView>& texts);
// The same places in the order of another collator.
std::vector<int> CollatedRanks(const std::vector<QStringView>& texts, const QCollator& collator);

// The places CollatedRanks finds, the texts given one at a time, so that the work may be spread
// over a while: each distinct text is collated as it comes, the places are found at the end. The
// texts must stay as they are, where they are, until then; so must the collator.
class CollatedRankMaker {
 public:
  explicit CollatedRankMaker(const QCollator& collator, std::size_t expected = 0);
  void Add(QStringView text);
  // The places of the texts in the order they came; the maker starts again empty.
  std::vector<int> Ranks();

 private:
  struct Key {
    QCollatorSortKey key;
    bool empty;
    int distinct;
  };
  const QCollator& m_collator;
  QHash<QStringView, int> m_distinctOf;  // each distinct text's key
  std::vector<int> m_distinct;           // each text's key
  std::vector<Key> m_keys;
};

}  // namespace qel
