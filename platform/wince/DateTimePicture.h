#pragma once
// Date and time pictures in the device's syntax (see wince/Locale.h): reading them, writing a
// date or a time by them, and turning the locale's own Qt formats into them.

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "wince/WinCETypes.h"

namespace qel {

// One element of a picture: a field (a letter repeated count times) or literal text.
struct PictureElement {
  char16_t letter = 0;  // 0 for literal text
  int count = 0;
  std::u16string literal;
};

enum class PictureKind { Date, Time };

// The letters that are fields depend on the kind: d M y for dates, h H m s t for times; every
// other character is literal.
std::vector<PictureElement> ReadPicture(std::u16string_view picture, PictureKind kind);

// A valid calendar date (the day of the week is worked out, wDayOfWeek is not read).
std::u16string WriteDate(const QLocale& locale, const SYSTEMTIME& date, std::u16string_view picture);
// A valid time of day; flags are the TIME_* flags of GetTimeFormatW.
std::u16string WriteTime(const QLocale& locale, const SYSTEMTIME& time, std::u16string_view picture,
                         DWORD flags);

// A Qt date or time format as a device picture: "h" without an AM/PM marker becomes "H", the
// marker "AP"/"ap" becomes "tt", the time zone "t" and the milliseconds "z" are left out
// (with the blank or separator before them).
std::u16string DevicePictureFromQt(const QString& format);

// The literal text between the first two fields of a picture ("/" in "dd/MM/yyyy"); empty when
// there is none.
std::u16string FirstSeparator(std::u16string_view picture, PictureKind kind);

std::u16string ToU16(const QString& text);

}  // namespace qel
