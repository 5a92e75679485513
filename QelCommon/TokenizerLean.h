#pragma once
// The base of the program's scanners: a cursor over a buffer of wide text that a subclass
// supplies through ReadMore. It keeps the scanning state and the line number and knows how to
// move the cursor; the reading operations are CStringTokenizerLean's.

#include "wince/WinCETypes.h"

class CTokenizerLean {
 public:
  enum State {
    kCharactersAvailable = 1,
    kEndReached = 2,
    kNoInput = 3,
  };

  CTokenizerLean() = default;
  CTokenizerLean(const CTokenizerLean&) = delete;
  CTokenizerLean& operator=(const CTokenizerLean&) = delete;
  // Frees an own buffer.
  virtual ~CTokenizerLean();

  // True when a character is available at the cursor (asking ReadMore at the end of a buffer).
  virtual bool HasMore();
  // Set (the default): line feeds count as blanks and are counted.
  virtual void SetCountLines(bool countLines);
  int GetState() const { return state_; }

 protected:
  // Called with the cursor at the end of the buffer: installs further input and answers true,
  // or answers false when there is none.
  virtual bool ReadMore() = 0;

  // At the end of the buffer: asks ReadMore; without more input the buffer becomes the shared
  // empty text (an own buffer is freed) and the state 2, or 3 when there never was a buffer.
  bool Refill();
  // Moves the cursor past the current character, counting a line feed; refills at the end.
  void Advance();
  // Advance for every character from the cursor up to `stop`, a later position in the buffer.
  void AdvanceTo(const WCHAR* stop);
  // Installs an own copy of the text (null: no input). False when the copy cannot be made.
  bool SetInput(LPCWSTR text);
  void FreeBuffer();

  WCHAR* buffer_ = nullptr;  // null when there is no input
  const WCHAR* cursor_ = nullptr;
  LONG line_ = -1;
  bool ownsBuffer_ = false;
  bool countLines_ = true;
  int state_ = kNoInput;
};
