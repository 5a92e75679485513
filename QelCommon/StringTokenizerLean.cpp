/*
 * Reads tokens out of one wide text held by the base tokenizer: each read first checks through
 * CanProceed that it may go on, optionally after skipping blanks and comments, then looks at the
 * character at cursor_. It moves the cursor only through Advance or AdvanceTo, so line counting
 * and the switch to the empty text at the end stay in the base. Identifiers, digit runs and quoted
 * texts go through a stack buffer and fail beyond 1023 characters, while ReadUntil and
 * ReadUntilAny collect text of any length through PieceCollector. Split is built from
 * ReadUntilAny, SkipAny and GetChar.
 */
#include "QelCommon/StringTokenizerLean.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "wince/WideText.h"

namespace {

// Identifiers, digit runs and quoted texts are read into a buffer of this many characters
// (one of them the terminator); longer texts are refused.
constexpr int kReadBufferLength = 1024;
constexpr int kMaxReadLength = kReadBufferLength - 1;
constexpr int kSplitCapacity = 100;

// False for a null set and for the terminator, so ReadUntilAny's scan ends at the end of the
// buffer rather than treating the terminator as a member; InSet(u";,", u',') is true.
bool InSet(LPCWSTR set, WCHAR c) {
  if (!set || c == 0) {
    return false;
  }
  for (LPCWSTR p = set; *p; ++p) {
    if (*p == c) {
      return true;
    }
  }
  return false;
}

bool IsDigit(WCHAR c) {
  return c >= u'0' && c <= u'9';
}

bool IsIdentifierChar(WCHAR c) {
  // iswalnum accepts whatever the C library classifies as a wide letter or digit, not only ASCII.
  return iswalnum(c) || c == u'_';
}

// Collects text of any length into a string, piece by piece: the result is always an own
// string (empty when nothing was read) with tag 0. A text that fits into one piece is made in
// one step.
class PieceCollector {
 public:
  explicit PieceCollector(CStringLean& out) : out_(out) {}

  // Flushing as soon as the piece holds kMaxReadLength characters keeps one slot free for the
  // terminator written in Flush and Finish.
  void Put(WCHAR c) {
    piece_[length_++] = c;
    if (length_ == kMaxReadLength) {
      Flush();
    }
  }

  void Put(const WCHAR* text, size_t length) {
    while (length > 0) {
      // Copies as much as the piece has room for; with 1000 characters held and 50 given, 23 are
      // taken, the piece is flushed, then the other 27 are taken.
      const size_t taken = std::min(length, static_cast<size_t>(kMaxReadLength - length_));
      std::memcpy(piece_ + length_, text, taken * sizeof(WCHAR));
      length_ += static_cast<int>(taken);
      text += taken;
      length -= taken;
      if (length_ == kMaxReadLength) {
        Flush();
      }
    }
  }

  // Puts the collected text into out.
  void Finish() {
    // Nothing was flushed yet, so the whole text is still in piece_ and becomes out in one step,
    // even when it is empty.
    if (!flushed_) {
      piece_[length_] = 0;
      out_ = CStringLean(piece_);
      return;
    }
    Flush();
    out_ = collected_;
  }

 private:
  void Flush() {
    // Happens when Finish follows a flush of exactly full pieces; appending an empty piece is
    // skipped.
    if (length_ == 0) {
      return;
    }
    piece_[length_] = 0;
    if (!flushed_) {
      collected_ = CStringLean(piece_);
      flushed_ = true;
    } else {
      collected_.Append(CStringLean(piece_));
    }
    length_ = 0;
  }

  CStringLean& out_;
  CStringLean collected_;
  bool flushed_ = false;
  WCHAR piece_[kReadBufferLength];
  int length_ = 0;
};

}  // namespace

CStringTokenizerLean::CStringTokenizerLean(LPCWSTR text) {
  // The result is dropped here; a failed copy still shows in GetLastError and GetState.
  SetText(text);
}

bool CStringTokenizerLean::SetText(LPCWSTR text) {
  lastError_ = kNoError;
  // SetInput fails only when a non-null text cannot be copied; a null text succeeds with no input.
  if (!SetInput(text)) {
    lastError_ = kOutOfMemory;
    return false;
  }
  return true;
}

bool CStringTokenizerLean::ReadMore() {
  // With only one text, Refill at the end of the buffer always falls back to the shared empty text
  // and state 2.
  return false;
}

bool CStringTokenizerLean::IsBlank(WCHAR c) const {
  // A line feed counts as a blank only while lines are counted; otherwise it is an ordinary
  // character that stops the skip.
  return c == u' ' || c == u'\t' || c == u'\r' || (c == u'\n' && countLines_);
}

bool CStringTokenizerLean::CanProceed(bool skipWhitespaceFirst) {
  if (skipWhitespaceFirst) {
    SkipWhitespace();
    // A skip that reaches the end leaves state 2 through Advance's refill, so this check also
    // fails on a text that holds only blanks.
    return state_ == kCharactersAvailable;
  }
  return HasMore();
}

int CStringTokenizerLean::SkipWhitespace() {
  if (!buffer_) {
    state_ = kNoInput;
    return 0;
  }
  int skipped = 0;
  while (HasMore()) {
    // Example with '#': in "# x\nab" the three comment characters are skipped, the line feed then
    // as a blank, giving 4 with the cursor on 'a'.
    if (commentChar_ != 0 && *cursor_ == commentChar_) {
      // The comment character itself goes first, so that a line feed as comment character
      // cannot hold the cursor where it stands.
      Advance();
      ++skipped;
      // The line feed that ends the comment is left for the blank test, so it is skipped and
      // counted only when lines are counted.
      while (HasMore() && *cursor_ != u'\n') {
        Advance();
        ++skipped;
      }
    } else if (IsBlank(*cursor_)) {
      Advance();
      ++skipped;
    } else {
      break;
    }
  }
  return skipped;
}

bool CStringTokenizerLean::ReadIdentifier(CStringLean& out, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  if (IsDigit(*cursor_) || !IsIdentifierChar(*cursor_)) {
    lastError_ = kNoIdentifier;
    return false;
  }
  WCHAR text[kReadBufferLength];
  int length = 0;
  while (HasMore() && IsIdentifierChar(*cursor_)) {
    // Refuses the 1024th character; the 1023 characters already read stay consumed and out is not
    // changed.
    if (length == kMaxReadLength) {
      lastError_ = kIdentifierTooLong;
      return false;
    }
    text[length++] = *cursor_;
    Advance();
  }
  text[length] = 0;
  out = CStringLean(text);
  // Only a successful read replaces the last identifier.
  lastIdentifier_ = out;
  lastError_ = kNoError;
  return true;
}

bool CStringTokenizerLean::GetLastIdentifier(CStringLean& out) const {
  if (lastIdentifier_.IsNull()) {
    return false;
  }
  out = lastIdentifier_;
  return true;
}

bool CStringTokenizerLean::Expect(LPCWSTR text, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  // A null text is treated as empty and succeeds without consuming anything; on "ax", Expect("ab")
  // consumes 'a' and stops at 'x' with kMismatch.
  for (LPCWSTR expected = text ? text : u""; *expected; ++expected) {
    if (!HasMore()) {
      lastError_ = kInputEnded;
      return false;
    }
    if (*cursor_ != *expected) {
      lastError_ = kMismatch;
      return false;
    }
    Advance();
  }
  lastError_ = kNoError;
  return true;
}

int CStringTokenizerLean::ReadDigits(CStringLean& out, int maxCount, bool skipWhitespaceFirst) {
  if (maxCount < 0) {
    lastError_ = kNegativeMaxCount;
    return 0;
  }
  if (!CanProceed(skipWhitespaceFirst)) {
    return 0;
  }
  if (!IsDigit(*cursor_)) {
    lastError_ = kNoDigit;
    return 0;
  }
  // A maxCount of 2 on "2024" reads "20" and leaves the cursor on the second '2'; without a limit
  // the buffer still caps a run at 1023 digits.
  const int limit = maxCount == 0 ? INT_MAX : maxCount;
  WCHAR digits[kReadBufferLength];
  int count = 0;
  while (count < limit && HasMore() && IsDigit(*cursor_)) {
    // A longer run fails, returning 0 with out unchanged and the digits read so far consumed.
    if (count == kMaxReadLength) {
      lastError_ = kTooManyDigits;
      return 0;
    }
    digits[count++] = *cursor_;
    Advance();
  }
  digits[count] = 0;
  out = CStringLean(digits);
  lastError_ = kNoError;
  return count;
}

int CStringTokenizerLean::GetLastError() const {
  return lastError_;
}

bool CStringTokenizerLean::SkipPast(WCHAR c) {
  if (!HasMore()) {
    return false;
  }
  while (HasMore()) {
    // The character is copied before Advance, because at the end Refill frees the own buffer that
    // cursor_ pointed into.
    const WCHAR passed = *cursor_;
    Advance();
    if (passed == c) {
      lastError_ = kNoError;
      return true;
    }
  }
  lastError_ = kCharacterMissing;
  return false;
}

LONG CStringTokenizerLean::GetLine() const {
  return line_;
}

bool CStringTokenizerLean::SkipTo(LPCWSTR text, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  if (!text || !*text) {
    lastError_ = kNoError;
    return true;
  }
  bool firstFound = false;
  while (HasMore()) {
    if (*cursor_ != text[0]) {
      Advance();
      continue;
    }
    firstFound = true;
    // Look ahead without moving: the whole text lies in the buffer.
    int matched = 1;
    // The buffer's terminator differs from every non-zero character of the text, so this
    // look-ahead stops there and never reads past the buffer.
    while (text[matched] && cursor_[matched] == text[matched]) {
      ++matched;
    }
    if (!text[matched]) {
      for (int i = 0; i < matched; ++i) {
        Advance();
      }
      lastError_ = kNoError;
      return true;
    }
    // Resume right after the character where this match began.
    Advance();
  }
  // On "xaxab", SkipTo("ab") passes 'x', matches only 'a' before 'x', passes on, then matches "ab"
  // and ends at the end; kInputEnded means the first character occurred but the whole text never
  // did.
  lastError_ = firstFound ? kInputEnded : kTextMissing;
  return false;
}

bool CStringTokenizerLean::ReadQuotedBody(CStringLean& out) {
  WCHAR text[kReadBufferLength];
  int length = 0;
  while (HasMore()) {
    WCHAR c = *cursor_;
    Advance();
    if (c == u'"') {
      // A quote not followed by a second one closes the text; for the body a""b" the result is
      // a"b.
      if (!HasMore() || *cursor_ != u'"') {
        text[length] = 0;
        out = CStringLean(text);
        lastError_ = kNoError;
        return true;
      }
      // Two double quotes in a row stand for one.
      Advance();
    }
    // A text reaching 1024 characters is refused with the same code as an unclosed quote.
    if (length == kMaxReadLength) {
      lastError_ = kQuoteNotClosed;
      return false;
    }
    text[length++] = c;
  }
  lastError_ = kQuoteNotClosed;
  return false;
}

bool CStringTokenizerLean::ReadQuoted(CStringLean& out, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  if (*cursor_ != u'"') {
    lastError_ = kNoOpeningQuote;
    return false;
  }
  Advance();
  return ReadQuotedBody(out);
}

int CStringTokenizerLean::Peek(bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return -1;
  }
  // A WCHAR converted to int is never negative, so -1 cannot be mistaken for a character.
  return *cursor_;
}

int CStringTokenizerLean::GetChar(bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return -1;
  }
  const WCHAR c = *cursor_;
  Advance();
  lastError_ = kNoError;
  return c;
}

bool CStringTokenizerLean::ReadUntil(CStringLean& out, WCHAR c) {
  if (!HasMore()) {
    return false;
  }
  PieceCollector collected(out);
  while (HasMore()) {
    const WCHAR read = *cursor_;
    Advance();
    // The delimiter is consumed but not stored; when it stands at the cursor, out becomes an empty
    // string and the call still succeeds.
    if (read == c) {
      break;
    }
    collected.Put(read);
  }
  collected.Finish();
  lastError_ = kNoError;
  return true;
}

bool CStringTokenizerLean::ReadUntilAny(CStringLean& out, LPCWSTR set, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  PieceCollector collected(out);
  // Run by run: everything up to a character of the set or the end of the buffer at once.
  while (HasMore()) {
    const WCHAR* stop = cursor_;
    while (*stop && !InSet(set, *stop)) {
      ++stop;
    }
    // HasMore ensures the cursor is not on the terminator, so a stop that has not moved means a
    // set character at the cursor: out stays empty and the call succeeds.
    if (stop == cursor_) {
      break;
    }
    collected.Put(cursor_, static_cast<size_t>(stop - cursor_));
    // AdvanceTo counts the line feeds in the run and refills at the end, after which HasMore ends
    // the loop.
    AdvanceTo(stop);
  }
  collected.Finish();
  lastError_ = kNoError;
  return true;
}

void CStringTokenizerLean::SetCommentChar(WCHAR c) {
  commentChar_ = c;
}

bool CStringTokenizerLean::SkipAny(LPCWSTR set, bool skipWhitespaceFirst) {
  if (!CanProceed(skipWhitespaceFirst)) {
    return false;
  }
  while (HasMore() && InSet(set, *cursor_)) {
    Advance();
  }
  lastError_ = kNoError;
  return true;
}

CStringArrayLean& CStringTokenizerLean::Split(CStringArrayLean& out, LPCWSTR separators,
                                              bool skipWhitespaceFirst, bool merge) {
  out = CStringArrayLean(kSplitCapacity, 0);
  CStringLean token;
  // The loop ends once ReadUntilAny cannot go on at the end of the input, so a trailing separator
  // adds no empty token: "a;" gives only "a".
  while (ReadUntilAny(token, separators, skipWhitespaceFirst)) {
    out.Add(token, 0);
    if (merge) {
      // Skips blanks and then the whole run of separators, so "a;;b" gives "a" and "b".
      SkipAny(separators, true);
    } else {
      // Consumes just the separator, so "a;;b" gives "a", an empty token and "b".
      GetChar(false);
    }
  }
  return out;
}
