/*
 * Tests the locale calls against the session's locale, chosen from LC_ALL, LC_TIME and LANG:
 * GetLocaleInfoW values and buffer rules, GetDateFormatW and GetTimeFormatW by picture and by
 * flags, and lstrcmpiW together with the WordRanks ordering that must agree with it. Most tests
 * run under FrenchSession, which forces LC_ALL to French for the test's life, and ScopedVariable
 * puts each variable back afterwards. The LocaleInfo, DateText and TimeText helpers also check
 * that each call counts the written text plus its terminator.
 */
#include "wince/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedTestClock.h"

namespace {

using qel::test::MakeSystemTime;
using qel::test::ScopedTestClock;
using qel::test::ScopedTestTimeZone;

// Converts through QString so that expectations compare, and print on failure, as UTF-8 strings.
std::string Utf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

// Sets or unsets one environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) {
      previous_ = old;
    }
    // A null value unsets the variable; setenv's third argument 1 overwrites any value already
    // there.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the value seen at construction, or unsets the variable if it had none; several of
  // these in one scope undo in reverse order.
  ~ScopedVariable() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // Empty when the variable was unset at construction, which differs from a variable set to an
  // empty string.
  std::optional<std::string> previous_;
};

// The session of the tests: French (France), whatever the machine's own locale.
class FrenchSession : public ::testing::Test {
 protected:
  // Built before each test body and destroyed after it, so every FrenchSession test sees
  // LC_ALL=fr_FR.UTF-8 and then the former value returns.
  ScopedVariable lcAll_{"LC_ALL", "fr_FR.UTF-8"};
};

std::u16string LocaleInfo(LCTYPE type, LCID locale = LOCALE_USER_DEFAULT) {
  // Zeroed so that the u16string built from it stops at a terminator even when the call writes
  // nothing.
  WCHAR buffer[80] = {};
  const int written = GetLocaleInfoW(locale, type, buffer, 80);
  EXPECT_GT(written, 0) << "value 0x" << std::hex << type;
  // A successful call counts the terminator too: "dd/MM/yyyy" gives 11.
  EXPECT_EQ(written, static_cast<int>(std::u16string(buffer).size()) + 1);
  return buffer;
}

std::u16string DateText(DWORD flags, const SYSTEMTIME& date, const char16_t* picture) {
  WCHAR buffer[255] = {};
  // Same count rule as LocaleInfo; a null picture lets the flags choose the locale's format.
  const int written = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, picture, buffer, 255);
  EXPECT_EQ(written, static_cast<int>(std::u16string(buffer).size()) + 1);
  return buffer;
}

std::u16string TimeText(DWORD flags, const SYSTEMTIME& time, const char16_t* picture) {
  WCHAR buffer[255] = {};
  const int written = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, picture, buffer, 255);
  EXPECT_EQ(written, static_cast<int>(std::u16string(buffer).size()) + 1);
  return buffer;
}

TEST_F(FrenchSession, LocaleValuesAreTheFrenchOnes) {
  struct Case {
    LCTYPE type;
    std::u16string expected;
  };
  // ITIME "1" is the 24-hour clock and IFIRSTDAYOFWEEK "0" is Monday; the last case ORs
  // LOCALE_NOUSEROVERRIDE onto LOCALE_SDATE and must answer as the bare type does.
  const std::vector<Case> cases = {
      {LOCALE_SDATE, u"/"},
      {LOCALE_STIME, u":"},
      {LOCALE_SDECIMAL, u","},
      {LOCALE_SSHORTDATE, u"dd/MM/yyyy"},
      {LOCALE_SLONGDATE, u"dddd d MMMM yyyy"},
      {LOCALE_STIMEFORMAT, u"HH:mm:ss"},
      {LOCALE_SYEARMONTH, u"MMMM yyyy"},
      {LOCALE_ITIME, u"1"},
      {LOCALE_IFIRSTDAYOFWEEK, u"0"},
      {LOCALE_SDAYNAME1, u"lundi"},
      {LOCALE_SDAYNAME3, u"mercredi"},
      {LOCALE_SDAYNAME7, u"dimanche"},
      {LOCALE_SABBREVDAYNAME3, u"mer."},
      {LOCALE_SMONTHNAME1, u"janvier"},
      {LOCALE_SMONTHNAME8, u"août"},
      {LOCALE_SMONTHNAME12, u"décembre"},
      {LOCALE_SABBREVMONTHNAME1, u"janv."},
      {LOCALE_SABBREVMONTHNAME12, u"déc."},
      {LOCALE_SDATE | LOCALE_NOUSEROVERRIDE, u"/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(LocaleInfo(c.type)), Utf8(c.expected)) << "value 0x" << std::hex << c.type;
  }
}

TEST_F(FrenchSession, AnswersWithTheDeviceBufferConventions) {
  WCHAR buffer[16];
  // Size asked: the text and its terminator ("dd/MM/yyyy" is 10 characters).
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 11);
  // A buffer of exactly 11 holds the 10 characters and the terminator, so the call succeeds with
  // 11.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, 11), 11);
  EXPECT_EQ(std::u16string(buffer), u"dd/MM/yyyy");

  struct Case {
    LCID locale;
    LCTYPE type;
    LPWSTR data;
    int count;
    DWORD error;
  };
  // In order: one character short of 11, a type the code does not know, a null buffer with a
  // nonzero count, a negative count, and an LCID the code does not know.
  const std::vector<Case> failures = {
      {LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, 10, ERROR_INSUFFICIENT_BUFFER},
      {LOCALE_USER_DEFAULT, 0x7777, buffer, 16, ERROR_INVALID_FLAGS},
      {LOCALE_USER_DEFAULT, LOCALE_SDATE, nullptr, 16, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, -1, ERROR_INVALID_PARAMETER},
      {0x0411, LOCALE_SDATE, buffer, 16, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : failures) {
    // Cleared before each call so that the check sees the error this call set, not one left by the
    // case before.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, c.data, c.count), 0) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(SessionLocale, FollowsTheSessionAndFallsBackToFrench) {
  struct Case {
    const char* lcAll;
    const char* lcTime;
    const char* lang;
    std::u16string shortDate;
    std::u16string timeFormat;
  };
  // LC_ALL wins over LC_TIME and LANG, so "POSIX" with an English LC_TIME still falls back to
  // French; "C", "C.UTF-8", unset and unknown locales all fall back to French; an empty LC_ALL
  // counts as unset, so LC_TIME beats LANG; English via LANG gives "M/d/yy" and a 12-hour clock.
  const std::vector<Case> cases = {
      {"fr_FR.UTF-8", nullptr, nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {"C", nullptr, nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {"POSIX", "en_US.UTF-8", nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {"C.UTF-8", nullptr, nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {nullptr, nullptr, nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {"xx_YY.UTF-8", nullptr, nullptr, u"dd/MM/yyyy", u"HH:mm:ss"},
      {"", "de_DE.UTF-8", "fr_FR.UTF-8", u"dd.MM.yy", u"HH:mm:ss"},
      {nullptr, nullptr, "en_US.UTF-8", u"M/d/yy", u"h:mm:ss tt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcTime ? c.lcTime : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // The three variables are restored at the end of each iteration, so each case starts from the
    // original environment.
    ScopedVariable lcAll("LC_ALL", c.lcAll);
    ScopedVariable lcTime("LC_TIME", c.lcTime);
    ScopedVariable lang("LANG", c.lang);
    EXPECT_EQ(Utf8(LocaleInfo(LOCALE_SSHORTDATE)), Utf8(c.shortDate));
    EXPECT_EQ(Utf8(LocaleInfo(LOCALE_STIMEFORMAT)), Utf8(c.timeFormat));
  }
}

TEST(SessionLocale, KnowsTheProgramsOwnLanguageById) {
  ScopedVariable lcAll("LC_ALL", "en_US.UTF-8");
  // Explicit ids answer their own values whatever the session, while LOCALE_USER_DEFAULT follows
  // the English session, whose ITIME "0" is the 12-hour clock.
  EXPECT_EQ(Utf8(LocaleInfo(LOCALE_SLONGDATE, 0x040C)), "dddd d MMMM yyyy");
  EXPECT_EQ(Utf8(LocaleInfo(LOCALE_SDATE, 0x0407)), ".");
  EXPECT_EQ(Utf8(LocaleInfo(LOCALE_ITIME)), "0");
}

TEST_F(FrenchSession, WritesDatesByPictureAndByTheLocalesFormats) {
  const SYSTEMTIME december16 = MakeSystemTime(2026, 12, 16, 13, 5, 9);
  const SYSTEMTIME february8 = MakeSystemTime(2005, 2, 8);
  struct Case {
    SYSTEMTIME date;
    DWORD flags;
    const char16_t* picture;
    std::u16string expected;
  };
  // Flags 0 with no picture give the short date; in a picture '' inside quotes is one literal
  // quote, letters outside quotes that are no date field stay as they are, and an empty picture
  // gives empty text with a count of 1.
  const std::vector<Case> cases = {
      {december16, DATE_LONGDATE, nullptr, u"mercredi 16 décembre 2026"},
      {december16, DATE_SHORTDATE, nullptr, u"16/12/2026"},
      {december16, 0, nullptr, u"16/12/2026"},
      {december16, DATE_YEARMONTH, nullptr, u"décembre 2026"},
      {december16, 0, u"dd/MM", u"16/12"},
      {december16, 0, u"MM.dd", u"12.16"},
      {december16, 0, u"dddd", u"mercredi"},
      {december16, 0, u"MMMM", u"décembre"},
      {december16, 0, u"yyyy", u"2026"},
      {december16, 0, u"ddd d MMM yy", u"mer. 16 déc. 26"},
      {february8, 0, u"d/M/y", u"8/2/5"},
      {february8, 0, u"dd/MM/yy", u"08/02/05"},
      {february8, 0, u"'le' d 'de l''an' yyyy", u"le 8 de l'an 2005"},
      {february8, 0, u"dd'' hh:mm", u"08' hh:mm"},  // time letters are not date fields
      {february8, 0, u"'open", u"open"},             // an unclosed quote runs to the end
      {february8, 0, u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(DateText(c.flags, c.date, c.picture)), Utf8(c.expected))
        << (c.picture ? Utf8(c.picture) : "flags " + std::to_string(c.flags));
  }
}

TEST_F(FrenchSession, TakesTheDayOfTheWeekFromTheDate) {
  SYSTEMTIME date = MakeSystemTime(2026, 12, 16);
  // The weekday is computed from year, month and day, so the stale wDayOfWeek of 0 is ignored.
  date.wDayOfWeek = 0;  // wrong on purpose: Wednesday it stays
  EXPECT_EQ(Utf8(DateText(0, date, u"dddd")), "mercredi");
}

TEST_F(FrenchSession, WritesTodayWhenNoDateIsGiven) {
  ScopedTestTimeZone zone("Europe/Paris");
  // With no date the call takes the clock's time turned into the zone's local time: 23:30 plus
  // Paris's one hour in December gives 00:30 on the 17th.
  ScopedTestClock clock(MakeSystemTime(2026, 12, 16, 23, 30));  // already the 17th in Paris
  WCHAR buffer[32];
  ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, u"dd/MM/yyyy", buffer, 32), 0);
  EXPECT_EQ(Utf8(buffer), "17/12/2026");
  // No picture and no flags: the locale's "HH:mm:ss".
  ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer, 32), 0);
  EXPECT_EQ(Utf8(buffer), "00:30:00");
}

TEST_F(FrenchSession, WritesTimesByPictureAndFlags) {
  const SYSTEMTIME afternoon = MakeSystemTime(2026, 12, 16, 13, 5, 9);
  const SYSTEMTIME midnight = MakeSystemTime(2026, 12, 16, 0, 7, 0);
  const SYSTEMTIME morning = MakeSystemTime(2026, 12, 16, 9, 30, 0);
  struct Case {
    SYSTEMTIME time;
    DWORD flags;
    const char16_t* picture;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {afternoon, 0, nullptr, u"13:05:09"},
      {afternoon, TIME_NOSECONDS, nullptr, u"13:05"},
      {afternoon, TIME_NOMINUTESORSECONDS, nullptr, u"13"},
      // The pictures the program builds from its time flags.
      {afternoon, 0, u"HH':'mm", u"13:05"},
      {morning, 0, u"H':'mm", u"9:30"},
      {morning, 0, u"hh':'mm':'ss tt", u"09:30:00 AM"},
      {afternoon, 0, u"h':'mm':'ss tt", u"1:05:09 PM"},
      {afternoon, 0, u"h':'mm t", u"1:05 P"},
      {midnight, 0, u"h':'mm tt", u"12:07 AM"},
      {midnight, 0, u"HH:mm", u"00:07"},
      {afternoon, TIME_FORCE24HOURFORMAT, u"hh:mm tt", u"13:05 PM"},
      {afternoon, TIME_NOTIMEMARKER, u"h:mm:ss tt", u"1:05:09"},
      {afternoon, TIME_NOTIMEMARKER, u"tt h:mm", u"1:05"},
      {afternoon, TIME_NOSECONDS, u"hh:mm:ss tt", u"01:05 PM"},
      {afternoon, TIME_NOMINUTESORSECONDS | TIME_NOTIMEMARKER, u"hh:mm:ss tt", u"01"},
      {afternoon, 0, u"HHH'h'mmm", u"13h05"},  // more than two letters count as two
      {afternoon, 0, u"'à' HH 'heures' dd", u"à 13 heures dd"},  // date letters are not time fields
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(TimeText(c.flags, c.time, c.picture)), Utf8(c.expected))
        << (c.picture ? Utf8(c.picture) : "(locale)") << " flags " << c.flags;
  }
}

TEST_F(FrenchSession, RefusesBadFormattingCalls) {
  WCHAR buffer[8];
  const SYSTEMTIME valid = MakeSystemTime(2026, 12, 16, 13, 5, 9);
  // 2026 is no leap year, so 29 February does not exist; hour 24 on the next line is out of range.
  const SYSTEMTIME badDate = MakeSystemTime(2026, 2, 29);
  const SYSTEMTIME badTime = MakeSystemTime(2026, 12, 16, 24, 0, 0);
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  };
  const LCID user = LOCALE_USER_DEFAULT;
  // Each call must return 0 and set the listed error; the numbers in parentheses are the counts
  // needed with the terminator against a buffer of 8.
  const std::vector<Case> cases = {
      {"short date (11) in 8", [&] { return GetDateFormatW(user, DATE_SHORTDATE, &valid, nullptr, buffer, 8); },
       ERROR_INSUFFICIENT_BUFFER},
      {"picture with a date flag", [&] { return GetDateFormatW(user, DATE_LONGDATE, &valid, u"dd", buffer, 8); },
       ERROR_INVALID_FLAGS},
      {"short and long", [&] { return GetDateFormatW(user, DATE_SHORTDATE | DATE_LONGDATE, &valid, nullptr, buffer, 8); },
       ERROR_INVALID_FLAGS},
      {"unknown date flag", [&] { return GetDateFormatW(user, 0x1000, &valid, u"dd", buffer, 8); },
       ERROR_INVALID_FLAGS},
      {"29 February 2026", [&] { return GetDateFormatW(user, 0, &badDate, u"dd", buffer, 8); },
       ERROR_INVALID_PARAMETER},
      {"null buffer", [&] { return GetDateFormatW(user, 0, &valid, u"dd", nullptr, 8); },
       ERROR_INVALID_PARAMETER},
      {"unknown locale", [&] { return GetDateFormatW(0x0411, 0, &valid, u"dd", buffer, 8); },
       ERROR_INVALID_PARAMETER},
      {"hour 24", [&] { return GetTimeFormatW(user, 0, &badTime, u"HH", buffer, 8); },
       ERROR_INVALID_PARAMETER},
      {"unknown time flag", [&] { return GetTimeFormatW(user, 0x10, &valid, u"HH", buffer, 8); },
       ERROR_INVALID_FLAGS},
      {"time (9) in 8", [&] { return GetTimeFormatW(user, 0, &valid, u"HH:mm:ss", buffer, 8); },
       ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first so that a success that left an old error cannot pass as a failure.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(FrenchSession, AnswersTheSizeAndFillsAnExactBuffer) {
  const SYSTEMTIME valid = MakeSystemTime(2026, 12, 16, 13, 5, 9);
  WCHAR buffer[6];
  // A count of 0 asks only for the size, terminator included, whether the buffer is null or not.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &valid, nullptr, nullptr, 0), 11);
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &valid, u"HH:mm:ss", buffer, 0), 9);
  // "13:05" and its terminator fill the 6 characters exactly, which is still a success.
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &valid, u"HH:mm", buffer, 6), 6);
  EXPECT_EQ(Utf8(buffer), "13:05");
}

TEST_F(FrenchSession, ComparesWordsWithoutCaseAndAccentsBesideTheirLetters) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    int sign;
  };
  // Case and accents count only when the letters are otherwise equal: "élan" after "elan", but
  // before "Eland", whose letters differ; null compares as the empty text and before "b".
  const Case cases[] = {
      {u"alpha", u"Zeta", -1},
      {u"ALPHA", u"alpha", 0},
      {u"Échéances", u"Zeta", -1},
      {u"Activités favorites", u"alpha", -1},
      {nullptr, u"", 0},
      {u"b", nullptr, 1},
      // A text of ignorable characters alone (a soft hyphen) is not empty: the empty text goes
      // first; beside letters the soft hyphen counts for nothing.
      {u"\u00AD", u"", 1},
      {u"", u"\u00AD", -1},
      {u"\u00AD", u"a", -1},
      {u"co\u00ADop", u"coop", 0},
      {u"\u00AD", u"\u200B", 0},
      {u"ÉLAN", u"élan", 0},
      {u"élan", u"elan", 1},
      {u"élan", u"Eland", -1},
  };
  for (const Case& c : cases) {
    const int result = lstrcmpiW(c.first, c.second);
    // Only the sign of lstrcmpiW's result matters, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << Utf8(c.first != nullptr ? c.first : u"(null)");
  }
}

// The places of many texts compare as lstrcmpiW compares the texts themselves.
TEST_F(FrenchSession, WordRanksOrderTextsAsTheComparisonDoes) {
  // Duplicates, texts equal but for case, and texts of ignorable characters alone are here to
  // check that equal texts get equal ranks.
  const std::vector<std::u16string> texts = {u"Zeta", u"alpha", u"ALPHA", u"Échéances", u"",     u"alpha",
                                             u"étude", u"Etude", u"b", u"A.B",       u"A-",   u"A",
                                             u"\u00AD", u"\u200B", u"", u"co\u00ADop", u"coop", u"\u00ADb"};
  std::vector<QStringView> views;
  for (const std::u16string& text : texts) {
    views.emplace_back(text.data(), static_cast<qsizetype>(text.size()));
  }
  // One rank per view, in the order of the views.
  const std::vector<int> ranks = qel::WordRanks(views);
  ASSERT_EQ(ranks.size(), texts.size());
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (std::size_t first = 0; first < texts.size(); ++first) {
    for (std::size_t second = 0; second < texts.size(); ++second) {
      SCOPED_TRACE(Utf8(texts[first].c_str()) + " / " + Utf8(texts[second].c_str()));
      // Every ordered pair, a text with itself included, must order by rank exactly as lstrcmpiW
      // orders it, ties included.
      EXPECT_EQ(sign(ranks[first] - ranks[second]), sign(lstrcmpiW(texts[first].c_str(), texts[second].c_str())));
    }
  }
  // No texts give no ranks.
  EXPECT_TRUE(qel::WordRanks({}).empty());
}

}  // namespace
