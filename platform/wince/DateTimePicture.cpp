/*
 * Reads date and time pictures in the device's syntax into a list of fields and literal runs,
 * writes a date or a time by such a list, and turns Qt's locale formats into pictures. ReadPicture
 * is the common step: WriteDate, WriteTime and FirstSeparator each parse the picture afresh, then
 * walk the elements, copying literals as they stand and formatting fields through DateField or
 * TimeField. AppendLiteral merges adjacent literal text, so fields and literals alternate in a
 * parsed list, and RemoveField relies on that. DevicePictureFromQt has its own tokenizer, since
 * Qt's letters and quoting differ from the device's.
 */
#include "wince/DateTimePicture.h"

#include <QDate>
#include <algorithm>

#include "wince/WideQString.h"

namespace qel {
namespace {

bool IsField(char16_t c, PictureKind kind) {
  return kind == PictureKind::Date ? (c == u'd' || c == u'M' || c == u'y')
                                   : (c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't');
}

void AppendLiteral(std::vector<PictureElement>& elements, std::u16string_view text) {
  if (text.empty()) {
    return;
  }
  // Text goes into a literal that already ends the list, so two literals never stand side by side:
  // "'at' h" gives the one literal "at " and then the field h.
  if (elements.empty() || elements.back().letter != 0) {
    elements.push_back(PictureElement{});
  }
  elements.back().literal += text;
}

// Reads a quoted text starting after the opening quote; answers the position after it.
size_t ReadQuoted(std::u16string_view picture, size_t at, std::u16string& text) {
  while (at < picture.size()) {
    if (picture[at] == u'\'') {
      // A doubled quote inside quoted text stands for one quote: 'o''c' reads as o'c.
      if (at + 1 < picture.size() && picture[at + 1] == u'\'') {
        text += u'\'';
        at += 2;
        continue;
      }
      return at + 1;
    }
    text += picture[at++];
  }
  return at;  // an unclosed quote runs to the end
}

std::u16string Number(int value, int digits) {
  std::u16string text = ToU16(QString::number(value));
  // Pads with leading zeros up to `digits` but never cuts: Number(7, 2) is "07", and Number(123,
  // 2) stays "123".
  if (static_cast<int>(text.size()) < digits) {
    text.insert(0, digits - text.size(), u'0');
  }
  return text;
}

bool HasDayNumber(const std::vector<PictureElement>& elements) {
  return std::any_of(elements.begin(), elements.end(),
                     [](const PictureElement& e) { return e.letter == u'd' && e.count <= 2; });
}

std::u16string DateField(const QLocale& locale, const QDate& date, const PictureElement& field,
                         bool withDayNumber) {
  switch (field.letter) {
    case u'd':
      // d and dd give the day number, ddd the short day name, and dddd or more the long one; M
      // follows the same counts with month names.
      if (field.count <= 2) {
        return Number(date.day(), field.count);
      }
      return ToU16(locale.dayName(date.dayOfWeek(),
                                  field.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
    case u'M': {
      if (field.count <= 2) {
        return Number(date.month(), field.count);
      }
      const auto format = field.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
      // With a day number the month name takes the form that goes with it (the genitive in
      // the languages that have one); alone it takes the standalone form.
      return ToU16(withDayNumber ? locale.monthName(date.month(), format)
                                 : locale.standaloneMonthName(date.month(), format));
    }
    default:  // y
      // For 2009: y gives "9", yy gives "09", and three or more y's give the full year padded to
      // four digits.
      if (field.count == 1) {
        return Number(date.year() % 100, 1);
      }
      return field.count == 2 ? Number(date.year() % 100, 2) : Number(date.year(), 4);
  }
}

std::u16string TimeField(const QLocale& locale, const SYSTEMTIME& time, const PictureElement& field) {
  // A letter repeated beyond two still gives two digits, so hhh writes as hh does.
  const int digits = std::min(field.count, 2);
  switch (field.letter) {
    case u'h':
      // On the twelve-hour clock hour 0 writes as 12, 12 as 12, and 13 as 1.
      return Number(time.wHour % 12 == 0 ? 12 : time.wHour % 12, digits);
    case u'H':
      return Number(time.wHour, digits);
    case u'm':
      return Number(time.wMinute, digits);
    case u's':
      return Number(time.wSecond, digits);
    default: {  // t
      const std::u16string marker = ToU16(time.wHour < 12 ? locale.amText() : locale.pmText());
      // A single t takes only the marker's first character.
      return field.count == 1 ? marker.substr(0, 1) : marker;
    }
  }
}

// Takes a field out of a picture together with the literal text that joins it to the field
// before it (or, for a leading field, to the field after it): "hh:mm:ss tt" without seconds
// is "hh:mm tt".
void RemoveField(std::vector<PictureElement>& elements, size_t index) {
  // Because literals are merged, a literal at index-1 with index above 1 means a field stands at
  // index-2, so that literal joins two fields and goes out with this one. Otherwise a leading
  // field takes the literal after it, and a field with no literal beside it goes alone.
  const bool literalBefore = index > 0 && elements[index - 1].letter == 0;
  const bool fieldBeforeThat = index > 1;
  if (literalBefore && fieldBeforeThat) {
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index) - 1,
                   elements.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  } else if (!literalBefore && index + 1 < elements.size() && elements[index + 1].letter == 0) {
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index),
                   elements.begin() + static_cast<std::ptrdiff_t>(index) + 2);
  } else {
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

bool IsRemovedByFlags(char16_t letter, DWORD flags) {
  // Removing minutes-or-seconds takes out both m and s; removing seconds takes out s alone.
  constexpr DWORD kNoMinutesOrSeconds = 0x1, kNoSeconds = 0x2, kNoTimeMarker = 0x4;
  return (letter == u't' && (flags & kNoTimeMarker)) ||
         (letter == u's' && (flags & (kNoSeconds | kNoMinutesOrSeconds))) ||
         (letter == u'm' && (flags & kNoMinutesOrSeconds));
}

// Qt's format letters, with the two-letter AM/PM marker as one token.
struct QtToken {
  QString letters;  // empty for literal text
  QString literal;
};

std::vector<QtToken> ReadQtFormat(const QString& format) {
  static const QString kLetters = QStringLiteral("dMyhHmsztAa");
  std::vector<QtToken> tokens;
  auto appendLiteral = [&tokens](const QString& text) {
    if (tokens.empty() || !tokens.back().letters.isEmpty()) {
      tokens.push_back(QtToken{});
    }
    tokens.back().literal += text;
  };
  for (qsizetype at = 0; at < format.size();) {
    const QChar c = format[at];
    if (c == u'\'') {
      std::u16string text;
      const std::u16string rest = ToU16(format);
      // ReadQuoted works on the UTF-16 text of the whole format, whose indexes match the
      // QString's, so its answer serves as the next index.
      at = static_cast<qsizetype>(ReadQuoted(rest, static_cast<size_t>(at) + 1, text));
      // An empty quoted text ('' with no text between) is Qt's way of writing a single quote, so
      // it becomes a literal quote.
      appendLiteral(text.empty() ? QStringLiteral("'") : WideToQString(text));
      continue;
    }
    if (!kLetters.contains(c)) {
      appendLiteral(QString(c));
      ++at;
      continue;
    }
    qsizetype end = at + 1;
    // AP or ap (or a mixed-case pair) makes one marker token, and a lone A or a is a marker by
    // itself; every other letter takes its whole run, so yyyy is one token.
    if (c == u'A' || c == u'a') {
      if (end < format.size() && (format[end] == u'P' || format[end] == u'p')) {
        ++end;
      }
    } else {
      while (end < format.size() && format[end] == c) {
        ++end;
      }
    }
    tokens.push_back(QtToken{format.mid(at, end - at), QString()});
    at = end;
  }
  return tokens;
}

// Literal text for a device picture: quoted when it holds letters, which could be fields.
std::u16string QuotedLiteral(const QString& text) {
  // Plain separators such as ":" or "/" stay bare; text with a letter or a quote is quoted, with
  // inner quotes doubled: de becomes 'de', o'c becomes 'o''c'.
  const bool hasLetter = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  if (!hasLetter && !text.contains(u'\'')) {
    return ToU16(text);
  }
  QString quoted = text;
  quoted.replace(QStringLiteral("'"), QStringLiteral("''"));
  return ToU16(QStringLiteral("'") + quoted + QStringLiteral("'"));
}

}  // namespace

std::u16string ToU16(const QString& text) {
  // Copies the UTF-16 code units as they stand, with no conversion.
  return std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                        static_cast<size_t>(text.size()));
}

std::vector<PictureElement> ReadPicture(std::u16string_view picture, PictureKind kind) {
  std::vector<PictureElement> elements;
  for (size_t at = 0; at < picture.size();) {
    const char16_t c = picture[at];
    if (c == u'\'') {
      std::u16string text;
      // Outside quotes a doubled quote is one literal quote; otherwise the quoted text runs to its
      // closing quote.
      if (at + 1 < picture.size() && picture[at + 1] == u'\'') {
        text = u"'";
        at += 2;
      } else {
        at = ReadQuoted(picture, at + 1, text);
      }
      AppendLiteral(elements, text);
    } else if (IsField(c, kind)) {
      size_t end = at + 1;
      while (end < picture.size() && picture[end] == c) {
        ++end;
      }
      elements.push_back(PictureElement{c, static_cast<int>(end - at), {}});
      at = end;
    } else {
      AppendLiteral(elements, picture.substr(at, 1));
      ++at;
    }
  }
  return elements;
}

std::u16string WriteDate(const QLocale& locale, const SYSTEMTIME& date, std::u16string_view picture) {
  const QDate day(date.wYear, date.wMonth, date.wDay);
  const std::vector<PictureElement> elements = ReadPicture(picture, PictureKind::Date);
  // Decided once for the whole picture: a day number anywhere makes every month name take the form
  // used with one.
  const bool withDayNumber = HasDayNumber(elements);
  std::u16string text;
  for (const PictureElement& element : elements) {
    text += element.letter ? DateField(locale, day, element, withDayNumber) : element.literal;
  }
  return text;
}

std::u16string WriteTime(const QLocale& locale, const SYSTEMTIME& time, std::u16string_view picture,
                         DWORD flags) {
  constexpr DWORD kForce24Hours = 0x8;
  std::vector<PictureElement> elements = ReadPicture(picture, PictureKind::Time);
  // Walks from the end, so erasing never shifts elements still to be checked. For example, "tt
  // hh:mm" without the marker loses "tt" with the blank after it and writes as hh:mm.
  for (size_t index = elements.size(); index-- > 0;) {
    if (elements[index].letter && IsRemovedByFlags(elements[index].letter, flags)) {
      RemoveField(elements, index);
      // After an erase the index may lie past the shortened list; clamping keeps the next step
      // down inside it.
      index = std::min(index, elements.size());
    }
  }
  std::u16string text;
  for (PictureElement element : elements) {
    // The element is a copy, so turning h into H for a forced 24-hour clock leaves the parsed list
    // unchanged.
    if (element.letter == u'h' && (flags & kForce24Hours)) {
      element.letter = u'H';
    }
    text += element.letter ? TimeField(locale, time, element) : element.literal;
  }
  return text;
}

std::u16string DevicePictureFromQt(const QString& format) {
  std::vector<QtToken> tokens = ReadQtFormat(format);
  // Without a marker, Qt's h counts hours on the 24-hour clock, so the check below turns it into
  // the device's H.
  const bool hasMarker = std::any_of(tokens.begin(), tokens.end(), [](const QtToken& t) {
    return t.letters.startsWith(u'A') || t.letters.startsWith(u'a');
  });
  // Leave out the time zone and the milliseconds with the text that leads to them.
  for (size_t index = tokens.size(); index-- > 0;) {
    const QString& letters = tokens[index].letters;
    if (letters.startsWith(u't') || letters.startsWith(u'z')) {
      const bool literalBefore = index > 0 && tokens[index - 1].letters.isEmpty();
      // The field goes with the literal just before it, and index moves to the first erased
      // position, so the loop goes on with the token before them: "HH:mm:ss.zzz t" becomes
      // "HH:mm:ss".
      const auto first = static_cast<std::ptrdiff_t>(literalBefore ? index - 1 : index);
      tokens.erase(tokens.begin() + first, tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1);
      index = static_cast<size_t>(first);
    }
  }
  std::u16string picture;
  for (const QtToken& token : tokens) {
    if (token.letters.isEmpty()) {
      picture += QuotedLiteral(token.literal);
    } else if (token.letters.startsWith(u'A') || token.letters.startsWith(u'a')) {
      picture += u"tt";
    } else if (token.letters.startsWith(u'h') && !hasMarker) {
      // h becomes H and hh becomes HH, so the count is kept.
      picture += ToU16(QString(token.letters).replace(u'h', u'H'));
    } else {
      picture += ToU16(token.letters);
    }
  }
  return picture;
}

std::u16string FirstSeparator(std::u16string_view picture, PictureKind kind) {
  const std::vector<PictureElement> elements = ReadPicture(picture, kind);
  // Starting at 1 and stopping before the last element keeps both neighbours in range, so a
  // leading or trailing literal is never the answer: "yyyy" gives empty.
  for (size_t index = 1; index + 1 < elements.size(); ++index) {
    if (elements[index].letter == 0 && elements[index - 1].letter && elements[index + 1].letter) {
      return elements[index].literal;
    }
  }
  return {};
}

}  // namespace qel
