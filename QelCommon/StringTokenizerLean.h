#pragma once
// A scanner over one wide text given at construction (or through SetText): the program takes
// apart "; "-separated person ids, LF-separated hourly-rate fields, ";"-separated column
// lists, typed times, folder paths and the build date with it.
//
// Operations that take skipWhitespaceFirst first skip white space when it is set and then go on
// only when characters remain; otherwise they go on only when HasMore. When they cannot go on
// they fail without touching the last error. Every successful read sets the last error to 0.

#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringLean.h"
#include "QelCommon/TokenizerLean.h"

class CStringTokenizerLean : public CTokenizerLean {
 public:
  // Codes of GetLastError.
  enum Error {
    kNoError = 0,
    kInputEnded = 1,          // Expect, SkipTo: the input ended before the text matched
    kMismatch = 2,            // Expect: a character differs from the expected text
    kNoIdentifier = 3,        // ReadIdentifier: no identifier at the cursor
    kIdentifierTooLong = 4,   // ReadIdentifier: 1024 characters or more
    kNoDigit = 5,             // ReadDigits: no digit at the cursor
    kTooManyDigits = 6,       // ReadDigits: 1024 digits or more
    kCharacterMissing = 7,    // SkipPast: the character does not occur
    kTextMissing = 8,         // SkipTo: the first character of the text does not occur
    kNoOpeningQuote = 9,      // ReadQuoted
    kQuoteNotClosed = 10,     // ReadQuotedBody: input ended or 1024 characters read
    kOutOfMemory = 13,        // constructor, SetText: no copy of the text
    kNegativeMaxCount = 14,   // ReadDigits
  };

  // Scans a copy of the text: state 1, or 2 for an empty text, line 0; a null text gives state
  // 3 and line -1, and every read fails.
  explicit CStringTokenizerLean(LPCWSTR text);
  ~CStringTokenizerLean() override = default;

  // Replaces the input as the constructor sets it; false (state 3, error 13) only when the copy
  // cannot be made.
  virtual bool SetText(LPCWSTR text);

  // Skips blanks, tabs, carriage returns, line feeds (when counting lines) and comments (from
  // the comment character to the next line feed); returns the number of characters skipped.
  virtual int SkipWhitespace();
  // Letters, digits and underscores, not starting with a digit; also kept as the last identifier.
  virtual bool ReadIdentifier(CStringLean& out, bool skipWhitespaceFirst);
  // False when no identifier was read yet.
  virtual bool GetLastIdentifier(CStringLean& out) const;
  // Consumes the text when the input matches it; on a mismatch what matched stays consumed.
  virtual bool Expect(LPCWSTR text, bool skipWhitespaceFirst);
  // Decimal digits, at most maxCount of them (0: no limit); returns the number read, 0 on failure.
  virtual int ReadDigits(CStringLean& out, int maxCount, bool skipWhitespaceFirst);
  virtual int GetLastError() const;
  // Moves past the next occurrence of the character; without one the cursor ends at the end.
  virtual bool SkipPast(WCHAR c);
  virtual LONG GetLine() const;
  // Moves past the next occurrence of the whole text; after a partial match the search resumes
  // right after the character where it began. An empty text succeeds at once.
  virtual bool SkipTo(LPCWSTR text, bool skipWhitespaceFirst);
  // The text up to the closing double quote, which is consumed; "" stands for one quote.
  virtual bool ReadQuotedBody(CStringLean& out);
  // A double quote at the cursor, then ReadQuotedBody.
  virtual bool ReadQuoted(CStringLean& out, bool skipWhitespaceFirst);
  // The character at the cursor (GetChar: consumed), or -1.
  virtual int Peek(bool skipWhitespaceFirst);
  virtual int GetChar(bool skipWhitespaceFirst);
  // Everything up to the character (consumed), or to the end; true whenever input was there.
  virtual bool ReadUntil(CStringLean& out, WCHAR c);
  // out becomes an empty string, then takes everything up to the first character of the set
  // (not consumed), or to the end.
  virtual bool ReadUntilAny(CStringLean& out, LPCWSTR set, bool skipWhitespaceFirst);
  // 0: no comment character.
  virtual void SetCommentChar(WCHAR c);

  // Skips the run of characters of the set at the cursor.
  bool SkipAny(LPCWSTR set, bool skipWhitespaceFirst);
  // out becomes a new array (capacity 100) of the tokens between separators: each ReadUntilAny
  // gives a token (tag 0); then with merge the blanks and the run of separators after it are
  // skipped, without merge one separator is consumed. Returns out.
  CStringArrayLean& Split(CStringArrayLean& out, LPCWSTR separators, bool skipWhitespaceFirst,
                          bool merge);

 protected:
  // One text only: there is never more input.
  bool ReadMore() override;

 private:
  bool CanProceed(bool skipWhitespaceFirst);
  bool IsBlank(WCHAR c) const;

  int lastError_ = kNoError;
  CStringLean lastIdentifier_;
  WCHAR commentChar_ = 0;
};
