/*
 * Keeps the cursor over the current buffer of wide text and moves it: SetInput installs an own
 * copy, Advance and AdvanceTo step through it and count line feeds, and at the terminator Refill
 * asks the subclass's ReadMore for more input. Without more input the buffer becomes a shared
 * static empty text, so cursor_ never points into freed memory and state_ becomes 2. HasMore is
 * the check every read relies on.
 */
#include "QelCommon/TokenizerLean.h"

#include <cstring>
#include <new>

#include "wince/WideText.h"

namespace {

WCHAR* SharedEmptyText() {
  // Never written: the buffer of a scanner whose input is exhausted.
  static WCHAR empty[1] = {0};
  return empty;
}

}  // namespace

CTokenizerLean::~CTokenizerLean() {
  FreeBuffer();
  state_ = kNoInput;
}

void CTokenizerLean::FreeBuffer() {
  if (ownsBuffer_) {
    // Only an own buffer is deleted; the shared empty text is installed with ownsBuffer_ cleared,
    // so it is never deleted.
    delete[] buffer_;
  }
  ownsBuffer_ = false;
  buffer_ = nullptr;
  cursor_ = nullptr;
}

bool CTokenizerLean::SetInput(LPCWSTR text) {
  // Copy before freeing: the new text may lie in the current buffer.
  WCHAR* copy = nullptr;
  size_t length = 0;
  if (text) {
    length = wcslen(text);
    copy = new (std::nothrow) WCHAR[length + 1];
    if (copy) {
      std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
    }
  }
  FreeBuffer();
  state_ = kNoInput;
  line_ = -1;
  if (!copy) {
    // A null text gives true with no buffer and state 3; a failed copy of a non-null text gives
    // false.
    return !text;
  }
  buffer_ = copy;
  cursor_ = copy;
  ownsBuffer_ = true;
  line_ = 0;
  state_ = kCharactersAvailable;
  if (length == 0) {
    // An empty text is at its end at once, so the scanner starts in the state Refill chooses.
    Refill();
  }
  return true;
}

bool CTokenizerLean::Refill() {
  if (ReadMore()) {
    state_ = kCharactersAvailable;
    return true;
  }
  if (!buffer_) {
    state_ = kNoInput;
    return false;
  }
  if (buffer_ != SharedEmptyText()) {
    FreeBuffer();
    buffer_ = SharedEmptyText();
    cursor_ = buffer_;
  }
  state_ = kEndReached;
  return false;
}

bool CTokenizerLean::HasMore() {
  if (!buffer_) {
    state_ = kNoInput;
    return false;
  }
  if (*cursor_) {
    return true;
  }
  return Refill() && *cursor_;
}

void CTokenizerLean::SetCountLines(bool countLines) {
  countLines_ = countLines;
}

void CTokenizerLean::Advance() {
  // At the end or without input the cursor stays where it is and the line is not counted.
  if (!buffer_ || !*cursor_) {
    return;
  }
  if (*cursor_ == u'\n' && countLines_) {
    ++line_;
  }
  ++cursor_;
  if (!*cursor_) {
    Refill();
  }
}

void CTokenizerLean::AdvanceTo(const WCHAR* stop) {
  if (!buffer_ || stop <= cursor_) {
    return;
  }
  if (countLines_) {
    for (const WCHAR* c = cursor_; c < stop; ++c) {
      if (*c == u'\n') {
        ++line_;
      }
    }
  }
  cursor_ = stop;
  if (!*cursor_) {
    Refill();
  }
}
