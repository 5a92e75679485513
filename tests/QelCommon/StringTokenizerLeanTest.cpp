/*
 * Checks the scanner over a UTF-16 text through its public calls: splitting into an array, reading
 * digits, matching and skipping texts, reading quoted texts, identifiers and text up to a stop,
 * and its states, line count, white space and comment handling. Each read reports success by its
 * result and the reason by GetLastError, and the tests check both along with what is left unread,
 * taken by Rest. The state moves between kNoInput, kCharactersAvailable and kEndReached as the
 * text is set and consumed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QelCommon/StringTokenizerLean.h"

namespace {

using Error = CStringTokenizerLean::Error;
using Texts = std::vector<std::u16string>;

// Reads the elements 0 to GetCount - 1 of the array through GetBuffer into UTF-16 strings.
Texts TextsOf(const CStringArrayLean& array) {
  Texts texts;
  for (int i = 0; i < array.GetCount(); ++i) {
    texts.emplace_back(array.GetAt(i).GetBuffer());
  }
  return texts;
}

// What is left after a scan, read to the end.
std::u16string Rest(CStringTokenizerLean& tokenizer) {
  // An empty stop set matches no character, so this reads everything left; it consumes it, so each
  // test calls Rest last.
  CStringLean rest;
  tokenizer.ReadUntilAny(rest, u"", false);
  return rest.GetBuffer();
}

std::string Narrow(const std::u16string& text) {
  // Converts each UTF-16 unit to char by truncation, so it is exact only for ASCII, which is all
  // it gets here.
  return std::string(text.begin(), text.end());
}

// ---------------------------------------------------------------------------------------------
// Split

struct SplitCase {
  const char* name;
  const char16_t* text;
  const char16_t* separators;
  bool skipWhitespaceFirst;
  bool merge;
  Texts tokens;
};

TEST(StringTokenizerLeanSplit, CutsTextsAsThePersonsRatesAndDatesNeedIt) {
  // Without merging, two separators give an empty token between them and a leading separator an
  // empty first token, but a trailing separator adds no empty last token, so ";" alone gives one
  // empty token. Merging treats a run of separators as one, and skipping white space first drops
  // the leading blanks of "  PE1;; ;PE2 ".
  const std::vector<SplitCase> cases = {
      {"empty text", u"", u";", false, false, {}},
      {"null text", nullptr, u";", false, false, {}},
      {"two separators", u"a;;b", u";", false, false, {u"a", u"", u"b"}},
      {"two separators merged", u"a;;b", u";", false, true, {u"a", u"b"}},
      {"trailing separator", u"a;", u";", false, false, {u"a"}},
      {"leading separator", u";a", u";", false, false, {u"", u"a"}},
      {"only a separator", u";", u";", false, false, {u""}},
      {"persons joined by '; '", u"PE1; PE2", u"; ", true, true, {u"PE1", u"PE2"}},
      {"persons joined by a space", u"PE1 PE2", u"; ", true, true, {u"PE1", u"PE2"}},
      {"persons joined by a run", u"  PE1;; ;PE2 ", u"; ", true, true, {u"PE1", u"PE2"}},
      {"rate fields merged", u"1250\n\nTaux", u"\n", false, true, {u"1250", u"Taux"}},
      {"exception fields keep empty ones", u"1\n\n3\n", u"\n", false, false,
       {u"1", u"", u"3"}},
      {"build date", u"Mar  7 2024\t10:15:00", u" \t\n", true, true,
       {u"Mar", u"7", u"2024", u"10:15:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringTokenizerLean tokenizer(c.text);
    // The array starts at capacity 1 holding "stale": Split must drop that text and, as checked
    // below, leave the array at capacity 100.
    CStringArrayLean tokens(1, 0);
    tokens.Add(CStringLean(u"stale"));
    CStringArrayLean& result = tokenizer.Split(tokens, c.separators, c.skipWhitespaceFirst, c.merge);
    // Split returns the array it was given.
    EXPECT_EQ(&result, &tokens);
    EXPECT_EQ(TextsOf(tokens), c.tokens);
    for (int i = 0; i < tokens.GetCount(); ++i) {
      // Empty tokens are empty rather than null, and every token carries tag 0.
      EXPECT_FALSE(tokens.GetAt(i).IsNull()) << "an empty token is empty, not null";
      EXPECT_EQ(tokens.GetAt(i).GetTag(), 0);
    }
    EXPECT_EQ(tokens.GetCapacity(), 100);
  }
}

// ---------------------------------------------------------------------------------------------
// Digits

struct DigitsCase {
  const char* name;
  std::u16string text;
  int maxCount;
  bool skipWhitespaceFirst;
  int read;
  std::u16string digits;
  int error;
  std::u16string rest;
};

TEST(StringTokenizerLeanDigits, ReadsUpToTheMaximumAndReportsWhy) {
  const std::u16string many(1024, u'7');
  const std::u16string allowed(1023, u'7');
  // A maximum of 0 means no limit, and a limit past the run stops at the first non-digit. With
  // blanks not skipped, no digit is read and nothing is consumed. A negative maximum reads nothing
  // and reports kNegativeMaxCount. 1023 digits are read whole, while 1024 give 0 digits and
  // kTooManyDigits yet consume 1023 of them, leaving one 7.
  const std::vector<DigitsCase> cases = {
      {"two of four", u"1234", 2, false, 2, u"12", Error::kNoError, u"34"},
      {"no limit", u"1234h", 0, false, 4, u"1234", Error::kNoError, u"h"},
      {"limit beyond the run", u"12:30", 5, false, 2, u"12", Error::kNoError, u":30"},
      {"blanks skipped", u"  42", 0, true, 2, u"42", Error::kNoError, u""},
      {"blanks not skipped", u"  42", 0, false, 0, u"", Error::kNoDigit, u"  42"},
      {"no digit", u"h12", 0, false, 0, u"", Error::kNoDigit, u"h12"},
      {"negative maximum", u"12", -1, false, 0, u"", Error::kNegativeMaxCount, u"12"},
      {"1024 digits", many, 0, false, 0, u"", Error::kTooManyDigits, u"7"},
      {"1023 digits", allowed, 0, false, 1023, allowed, Error::kNoError, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringTokenizerLean tokenizer(c.text.c_str());
    CStringLean digits;
    EXPECT_EQ(tokenizer.ReadDigits(digits, c.maxCount, c.skipWhitespaceFirst), c.read);
    EXPECT_EQ(std::u16string(digits.GetBuffer()), c.digits);
    EXPECT_EQ(tokenizer.GetLastError(), c.error);
    EXPECT_EQ(Rest(tokenizer), c.rest);
  }
}

// ---------------------------------------------------------------------------------------------
// Expect, SkipPast, SkipTo

struct MatchCase {
  const char* name;
  const char16_t* text;
  std::function<bool(CStringTokenizerLean&)> scan;
  bool result;
  int error;
  std::u16string rest;
};

TEST(StringTokenizerLeanMatch, ConsumesWhatMatchedAndReportsWhy) {
  // Expect consumes what matched: against "\\x" the first backslash is used up before the
  // mismatch, and input ending mid-match gives kInputEnded; an empty text succeeds without
  // consuming. SkipPast consumes through the character, or everything with kCharacterMissing.
  // SkipTo consumes through its text and resumes inside a partial match ("aab-", "ababc!"); it
  // reports kTextMissing when the first character never occurs and kInputEnded when the end cuts a
  // partial match.
  const std::vector<MatchCase> cases = {
      {"Expect two backslashes", u"\\\\Storage\\x",
       [](CStringTokenizerLean& t) { return t.Expect(u"\\\\", false); }, true, Error::kNoError,
       u"Storage\\x"},
      {"Expect against one backslash", u"\\x",
       [](CStringTokenizerLean& t) { return t.Expect(u"\\\\", false); }, false, Error::kMismatch,
       u"x"},
      {"Expect past the end", u"\\",
       [](CStringTokenizerLean& t) { return t.Expect(u"\\\\", false); }, false,
       Error::kInputEnded, u""},
      {"Expect after blanks", u"  am",
       [](CStringTokenizerLean& t) { return t.Expect(u"am", true); }, true, Error::kNoError, u""},
      {"Expect nothing", u"abc", [](CStringTokenizerLean& t) { return t.Expect(u"", false); },
       true, Error::kNoError, u"abc"},
      {"SkipPast", u"a;b;c", [](CStringTokenizerLean& t) { return t.SkipPast(u';'); }, true,
       Error::kNoError, u"b;c"},
      {"SkipPast a missing character", u"abc",
       [](CStringTokenizerLean& t) { return t.SkipPast(u';'); }, false,
       Error::kCharacterMissing, u""},
      {"SkipTo", u"abcabd-", [](CStringTokenizerLean& t) { return t.SkipTo(u"abd", false); },
       true, Error::kNoError, u"-"},
      {"SkipTo resumes inside a partial match", u"aab-",
       [](CStringTokenizerLean& t) { return t.SkipTo(u"ab", false); }, true, Error::kNoError,
       u"-"},
      {"SkipTo overlapping start", u"ababc!",
       [](CStringTokenizerLean& t) { return t.SkipTo(u"abc", false); }, true, Error::kNoError,
       u"!"},
      {"SkipTo a missing first character", u"xyz",
       [](CStringTokenizerLean& t) { return t.SkipTo(u"q", false); }, false,
       Error::kTextMissing, u""},
      {"SkipTo cut by the end", u"xab",
       [](CStringTokenizerLean& t) { return t.SkipTo(u"abc", false); }, false,
       Error::kInputEnded, u""},
      {"SkipTo an empty text", u"xyz",
       [](CStringTokenizerLean& t) { return t.SkipTo(u"", false); }, true, Error::kNoError,
       u"xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringTokenizerLean tokenizer(c.text);
    EXPECT_EQ(c.scan(tokenizer), c.result);
    EXPECT_EQ(tokenizer.GetLastError(), c.error);
    EXPECT_EQ(Rest(tokenizer), c.rest);
  }
}

// ---------------------------------------------------------------------------------------------
// Quoted texts and identifiers

struct ReadCase {
  const char* name;
  std::u16string text;
  std::function<bool(CStringTokenizerLean&, CStringLean&)> read;
  bool result;
  std::u16string out;
  int error;
};

TEST(StringTokenizerLeanRead, QuotedTextsAndIdentifiers) {
  const std::u16string longBody(1024, u'q');
  const std::u16string longName(1024, u'n');
  auto quoted = [](CStringTokenizerLean& t, CStringLean& out) { return t.ReadQuoted(out, true); };
  auto identifier = [](CStringTokenizerLean& t, CStringLean& out) {
    return t.ReadIdentifier(out, true);
  };
  // With true, leading blanks are skipped; a doubled quote inside a quoted text stands for one
  // quote, and a body of 1024 characters fails as kQuoteNotClosed like a missing closing quote.
  // Identifiers such as ab_1 and début may hold an underscore, digits and accented letters, cannot
  // start with a digit and fail at 1024 characters; after each failure the output reads as empty.
  const std::vector<ReadCase> cases = {
      {"quoted", u" \"abc\" x", quoted, true, u"abc", Error::kNoError},
      {"doubled quote", u"\"a\"\"b\"", quoted, true, u"a\"b", Error::kNoError},
      {"empty quoted", u"\"\"", quoted, true, u"", Error::kNoError},
      {"no opening quote", u"abc", quoted, false, u"", Error::kNoOpeningQuote},
      {"unclosed", u"\"abc", quoted, false, u"", Error::kQuoteNotClosed},
      {"quote at the end", u"\"", quoted, false, u"", Error::kQuoteNotClosed},
      {"too long", u"\"" + longBody + u"\"", quoted, false, u"", Error::kQuoteNotClosed},
      {"identifier", u"  ab_1 cd", identifier, true, u"ab_1", Error::kNoError},
      {"accented identifier", u"d\u00e9but-", identifier, true, u"d\u00e9but", Error::kNoError},
      {"starts with a digit", u"1ab", identifier, false, u"", Error::kNoIdentifier},
      {"no identifier", u"-ab", identifier, false, u"", Error::kNoIdentifier},
      {"identifier too long", longName, identifier, false, u"", Error::kIdentifierTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStringTokenizerLean tokenizer(c.text.c_str());
    CStringLean out;
    EXPECT_EQ(c.read(tokenizer, out), c.result);
    EXPECT_EQ(std::u16string(out.GetBuffer()), c.out);
    EXPECT_EQ(tokenizer.GetLastError(), c.error);
  }
}

TEST(StringTokenizerLeanRead, TheLastIdentifierIsKept) {
  // GetLastIdentifier is false until an identifier has been read, and the failed read of "1"
  // leaves "alpha" as the last one.
  CStringTokenizerLean tokenizer(u"alpha 1");
  CStringLean last;
  EXPECT_FALSE(tokenizer.GetLastIdentifier(last));
  CStringLean read;
  ASSERT_TRUE(tokenizer.ReadIdentifier(read, true));
  EXPECT_FALSE(tokenizer.ReadIdentifier(read, true));
  ASSERT_TRUE(tokenizer.GetLastIdentifier(last));
  EXPECT_EQ(std::u16string(last.GetBuffer()), u"alpha");
}

// ---------------------------------------------------------------------------------------------
// ReadUntil

TEST(StringTokenizerLeanUntil, ReadsTextOfAnyLengthAndConsumesTheStop) {
  // Without its stop, ReadUntil still succeeds and returns the whole 3000 characters, leaving the
  // scanner in kEndReached so the next call fails.
  const std::u16string long3000(3000, u'z');
  CStringTokenizerLean whole(long3000.c_str());
  CStringLean out;
  EXPECT_TRUE(whole.ReadUntil(out, u';'));
  EXPECT_EQ(std::u16string(out.GetBuffer()), long3000);
  EXPECT_EQ(whole.GetState(), CTokenizerLean::kEndReached);
  EXPECT_FALSE(whole.ReadUntil(out, u';'));

  // The stop is consumed, so two semicolons give an empty column and the last column is read
  // without one.
  CStringTokenizerLean columns(u"Titre;;Début");
  Texts read;
  while (columns.ReadUntil(out, u';')) {
    read.emplace_back(out.GetBuffer());
  }
  EXPECT_EQ(read, (Texts{u"Titre", u"", u"Début"}));
}

TEST(StringTokenizerLeanUntil, ReadUntilAnyStopsBeforeTheSetAndGivesAnEmptyString) {
  // ReadUntilAny stops before a character of the set without consuming it and succeeds with an
  // empty result when that character comes first: "9h30" gives "", then ReadDigits takes 9, then
  // "h" with 3 next.
  CStringTokenizerLean tokenizer(u"9h30");
  CStringLean out;
  ASSERT_TRUE(tokenizer.ReadUntilAny(out, u"0123456789", false));
  EXPECT_TRUE(out.IsEmpty());
  CStringLean digits;
  tokenizer.ReadDigits(digits, 0, false);
  ASSERT_TRUE(tokenizer.ReadUntilAny(out, u"0123456789", false));
  EXPECT_EQ(std::u16string(out.GetBuffer()), u"h");
  EXPECT_EQ(tokenizer.Peek(false), u'3');
}

// Tokens around the length of the pieces the scanner reads in (1023 characters), with line feeds
// inside: the whole token comes back, as an own string with tag 0, and its lines are counted.
TEST(StringTokenizerLeanUntil, ReadUntilAnyReadsLongTokensWholeAndCountsTheirLines) {
  // A line feed falls at every 100th character, e.g. ten of them in 1024 characters, so GetLine
  // after the read must equal that count.
  for (size_t length : {1u, 1022u, 1023u, 1024u, 2046u, 3000u}) {
    SCOPED_TRACE(length);
    std::u16string token;
    long lineFeeds = 0;
    for (size_t i = 0; i < length; ++i) {
      const bool lineFeed = i % 100 == 99;
      token += lineFeed ? u'\n' : static_cast<char16_t>(u'a' + i % 26);
      lineFeeds += lineFeed ? 1 : 0;
    }
    for (bool stopFollows : {true, false}) {
      CStringTokenizerLean tokenizer((token + (stopFollows ? u";z" : u"")).c_str());
      CStringLean out;
      // Tag 4 set beforehand must become 0, so the result is a new string rather than a change to
      // the old one.
      out.SetTag(4);
      ASSERT_TRUE(tokenizer.ReadUntilAny(out, u";", false));
      EXPECT_EQ(std::u16string(out.GetBuffer()), token);
      EXPECT_EQ(out.GetTag(), 0);
      EXPECT_EQ(tokenizer.GetLine(), lineFeeds);
      // With ";z" after the token the stop is left unread; without it the text ends and the next
      // call fails.
      if (stopFollows) {
        EXPECT_EQ(tokenizer.Peek(false), u';');
      } else {
        EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kEndReached);
        EXPECT_FALSE(tokenizer.ReadUntilAny(out, u";", false));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// States, white space, lines, comments

TEST(StringTokenizerLeanState, ANullTextHasNoInputAndEveryReadFails) {
  // A null text gives kNoInput and line -1; every read fails or answers 0 or -1, the output stays
  // null, and the failures set no error.
  CStringTokenizerLean tokenizer(nullptr);
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kNoInput);
  EXPECT_EQ(tokenizer.GetLine(), -1);
  CStringLean out;
  EXPECT_FALSE(tokenizer.HasMore());
  EXPECT_EQ(tokenizer.SkipWhitespace(), 0);
  EXPECT_FALSE(tokenizer.ReadIdentifier(out, true));
  EXPECT_FALSE(tokenizer.ReadIdentifier(out, false));
  EXPECT_FALSE(tokenizer.Expect(u"a", false));
  EXPECT_EQ(tokenizer.ReadDigits(out, 0, true), 0);
  EXPECT_FALSE(tokenizer.SkipPast(u'a'));
  EXPECT_FALSE(tokenizer.SkipTo(u"a", true));
  EXPECT_FALSE(tokenizer.ReadQuoted(out, false));
  EXPECT_EQ(tokenizer.Peek(false), -1);
  EXPECT_EQ(tokenizer.GetChar(true), -1);
  EXPECT_FALSE(tokenizer.ReadUntil(out, u';'));
  EXPECT_FALSE(tokenizer.ReadUntilAny(out, u";", false));
  EXPECT_FALSE(tokenizer.SkipAny(u";", false));
  EXPECT_TRUE(out.IsNull());
  EXPECT_EQ(tokenizer.GetLastError(), Error::kNoError);
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kNoInput);
}

TEST(StringTokenizerLeanState, StatesFollowTheInput) {
  CStringTokenizerLean tokenizer(u"");
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kEndReached);
  EXPECT_EQ(tokenizer.GetLine(), 0);

  ASSERT_TRUE(tokenizer.SetText(u"ab"));
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kCharactersAvailable);
  EXPECT_EQ(tokenizer.GetChar(false), u'a');
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kCharactersAvailable);
  // Reading the last character moves the state to kEndReached at once, not on the next read, which
  // then returns -1.
  EXPECT_EQ(tokenizer.GetChar(false), u'b');
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kEndReached);
  EXPECT_EQ(tokenizer.GetChar(false), -1);
  EXPECT_EQ(tokenizer.Peek(true), -1);

  // SetText with nullptr succeeds and returns the scanner to kNoInput with line -1.
  ASSERT_TRUE(tokenizer.SetText(nullptr));
  EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kNoInput);
  EXPECT_EQ(tokenizer.GetLine(), -1);
}

TEST(StringTokenizerLeanState, WhiteSpaceLinesAndComments) {
  struct Case {
    const char16_t* text;
    WCHAR commentChar;
    int skipped;
    LONG line;                // after the skip
    std::vector<std::u16string> words;  // then read one by one
  };
  const std::vector<Case> cases = {
      {u" \t\r\n# note\n  first\nsecond", u'#', 13, 2, {u"first", u"second"}},
      // The comment character is consumed first: a line feed as comment character starts a
      // comment at every line, and the skip ends.
      {u" \nnote\nword", u'\n', 11, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    CStringTokenizerLean tokenizer(c.text);
    tokenizer.SetCommentChar(c.commentChar);
    EXPECT_EQ(tokenizer.SkipWhitespace(), c.skipped);
    EXPECT_EQ(tokenizer.GetLine(), c.line);
    CStringLean word;
    for (const std::u16string& expected : c.words) {
      ASSERT_TRUE(tokenizer.ReadIdentifier(word, true));
      EXPECT_EQ(std::u16string(word.GetBuffer()), expected);
    }
    EXPECT_FALSE(tokenizer.ReadIdentifier(word, true));
    EXPECT_EQ(tokenizer.GetState(), CTokenizerLean::kEndReached);
  }
}

TEST(StringTokenizerLeanState, WithoutCountingLinesALineFeedIsNotBlank) {
  // With line counting off, SkipWhitespace stops at the line feed after skipping one space, and
  // reading that line feed leaves the line at 0.
  CStringTokenizerLean tokenizer(u" \nx");
  tokenizer.SetCountLines(false);
  EXPECT_EQ(tokenizer.SkipWhitespace(), 1);
  EXPECT_EQ(tokenizer.Peek(false), u'\n');
  EXPECT_EQ(tokenizer.GetChar(false), u'\n');
  EXPECT_EQ(tokenizer.GetLine(), 0);
}

TEST(StringTokenizerLeanState, SkipAnySkipsTheRunOfTheSet) {
  // SkipAny with true skips the blanks first, then ";;", and stops at the space outside the set;
  // the second call with "; " skips " ;" to reach x.
  CStringTokenizerLean tokenizer(u"  ;; ;x");
  EXPECT_TRUE(tokenizer.SkipAny(u";", true));
  EXPECT_EQ(tokenizer.Peek(false), u' ');
  EXPECT_TRUE(tokenizer.SkipAny(u"; ", false));
  EXPECT_EQ(tokenizer.Peek(false), u'x');
}

TEST(StringTokenizerLeanState, TheScannerWorksOnItsOwnCopyOfTheText) {
  // The scanner is made from text.c_str(), and a change to that text afterwards must not reach
  // what it reads.
  std::u16string text = u"abc";
  CStringTokenizerLean tokenizer(text.c_str());
  text[0] = u'z';
  EXPECT_EQ(tokenizer.GetChar(false), u'a');
  EXPECT_EQ(Narrow(Rest(tokenizer)), "bc");
}

}  // namespace
