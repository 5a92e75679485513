#pragma once
// The model's own wide string. Copies share one reference-counted buffer and a string takes its
// own copy only before it is changed. Besides its text a string carries an integer tag that
// copies keep. A string is null (never given a text) or holds an own text, which may be empty;
// both a null and an empty string read as "", only IsNull and IsEmpty tell them apart.
//
// Strings are used by the user-interface thread only: the reference counts are plain integers.

#include "wince/WinCETypes.h"

class CStringLean {
 public:
  // A null string, tag 0.
  CStringLean();
  // Shares the other's text and copies its tag.
  CStringLean(const CStringLean& other);
  // A null text gives a null string. With attach the string adopts the heap buffer, which must
  // come from AllocBuffer, and frees it later; otherwise the text is copied ("" gives an empty,
  // not a null, string). Tag 0.
  CStringLean(LPCWSTR text, bool attach = false);
  // The string resource of that id, loaded whole; null when it is missing or empty.
  CStringLean(HINSTANCE instance, UINT id);
  // The decimal text of the value.
  explicit CStringLean(int value);
  virtual ~CStringLean();

  CStringLean& operator=(const CStringLean& other);

  // A buffer for `length` characters and the terminator that CStringLean(text, true) may adopt.
  static WCHAR* AllocBuffer(int length);

  // The zero-terminated text: read only, never null.
  LPCWSTR GetBuffer() const;
  int GetLength() const;
  // (length + 1) * 2: the size in bytes with the terminator, as registry string values take it.
  DWORD GetByteSize() const;
  bool IsNull() const;
  // True only for an own text of length 0; a null string is not empty.
  bool IsEmpty() const;
  int GetTag() const { return tag_; }

  bool operator==(const CStringLean& other) const;
  bool operator==(LPCWSTR text) const;
  bool operator!=(const CStringLean& other) const { return !(*this == other); }
  bool operator!=(LPCWSTR text) const { return !(*this == text); }

  // ignoreCase: the run time's case-insensitive comparison (negative, 0, positive); otherwise
  // the first differing character decides, as unsigned 16-bit values: -1, 0 or 1.
  int Compare(const CStringLean& other, bool ignoreCase) const;
  // Index of the first occurrence, or -1.
  int FindChar(WCHAR c) const;
  int Find(const CStringLean& other) const;
  // The first (last) n characters as a new string; n beyond the length gives the whole text,
  // n below 1 an empty string.
  CStringLean Left(int n) const;
  CStringLean Right(int n) const;
  // Decimal text to a number; '.' is the decimal separator whatever the session locale.
  LONG ToInt() const;
  float ToFloat() const;

  // The first text followed by the second, with the tag of the first.
  CStringLean operator+(const CStringLean& other) const;
  static CStringLean Concat(const CStringLean& first, const CStringLean& second);

  // The changing operations below never alter the text another string shares.
  void Append(const CStringLean& other);
  // Replaces every non-overlapping occurrence, left to right; returns the number replaced.
  int Replace(LPCWSTR find, LPCWSTR replacement);
  // Remove the leading (trailing) characters that occur in the set.
  void TrimLeft(LPCWSTR set);
  void TrimRight(LPCWSTR set);
  void Trim(LPCWSTR set);
  // The value as "%.2f" (always '.'), tag 0.
  void SetFloat(float value);
  void SetTag(int tag) { tag_ = tag; }
  void SetNull();
  void SetEmpty();
  void CopyBeforeWrite();

 private:
  struct Rep {
    WCHAR* buffer;  // never null; the shared empty buffer for a null string
    LONG refs;      // strings pointing at this representation
  };

  static Rep* NewRep(WCHAR* buffer);
  static WCHAR* SharedEmptyBuffer();
  static WCHAR* CopyText(LPCWSTR text, int length);
  static void Release(Rep* rep);
  // Makes `buffer` (an own heap buffer) the text of this string, leaving any other sharer alone.
  void Install(WCHAR* buffer);

  Rep* rep_;
  int tag_ = 0;
};
