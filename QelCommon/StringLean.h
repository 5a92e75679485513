#pragma once
// The model's own wide string. Copies share one reference-counted buffer and a string takes its
// own copy only before it is changed. Besides its text a string carries an integer tag that
// copies keep. A string is null (never given a text) or holds an own text, which may be empty;
// both a null and an empty string read as "", only IsNull and IsEmpty tell them apart.
//
// Strings are used by the user-interface thread only: the reference counts are plain integers.
// A null string points at one process-wide representation that is never counted, written or
// freed, so null strings cost no allocation and may be made on any thread.

#include "wince/WinCETypes.h"

class CStringLean {
 public:
  // A null string, tag 0.
  constexpr CStringLean() noexcept : rep_(&nullRep_) {}
  // Shares the other's text and copies its tag.
  CStringLean(const CStringLean& other) noexcept : rep_(other.rep_), tag_(other.tag_) {
    AddRef(rep_);
  }
  // A null text gives a null string. With attach the string adopts the heap buffer, which must
  // come from AllocBuffer, and frees it later; otherwise the text is copied ("" gives an empty,
  // not a null, string). Tag 0.
  CStringLean(LPCWSTR text, bool attach = false);
  // The first `length` characters of the text as an own string (empty for a length of 0).
  static CStringLean FromRange(LPCWSTR text, int length);
  // `length` UTF-16 units stored little-endian at `bytes`, which need no alignment (a stored
  // record's text), as an own string.
  static CStringLean FromLittleEndianUnits(const char* bytes, int length);
  // The string resource of that id, loaded whole; null when it is missing or empty.
  CStringLean(HINSTANCE instance, UINT id);
  // The decimal text of the value.
  explicit CStringLean(int value);
  virtual ~CStringLean() { Release(rep_); }

  CStringLean& operator=(const CStringLean& other) {
    if (this != &other) {
      AddRef(other.rep_);
      Release(rep_);
      rep_ = other.rep_;
      tag_ = other.tag_;
    }
    return *this;
  }

  // A buffer for `length` characters and the terminator that CStringLean(text, true) may adopt.
  static WCHAR* AllocBuffer(int length);

  // The zero-terminated text: read only, never null.
  LPCWSTR GetBuffer() const { return rep_->buffer; }
  int GetLength() const;
  // (length + 1) * 2: the size in bytes with the terminator, as registry string values take it.
  DWORD GetByteSize() const;
  bool IsNull() const { return rep_ == &nullRep_; }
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
  // The same number without narrowing to single precision.
  double ToDouble() const;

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
  // A representation made by this class holds its text right behind itself (one allocation); an
  // adopted buffer (CStringLean(text, true)) is held by pointer and freed with it.
  struct Rep {
    WCHAR* buffer;  // never null; the shared empty buffer for the null representation
    LONG refs;      // strings pointing at this representation; not kept for the null one
    bool adopted;   // the buffer is a separate heap buffer, freed with the representation
  };

  // The null representation: the shared empty buffer, never counted, written or freed.
  static Rep nullRep_;

  static void AddRef(Rep* rep) {
    if (rep != &nullRep_) {
      ++rep->refs;
    }
  }
  static void Release(Rep* rep) {
    if (rep != &nullRep_ && --rep->refs == 0) {
      Free(rep);
    }
  }
  static void Free(Rep* rep);
  // A representation (count 1) with room for `length` characters and the terminator behind it;
  // its text is "" until the caller writes it.
  static Rep* NewTextRep(int length);
  static Rep* NewTextRep(LPCWSTR text, int length);
  static Rep* AdoptRep(WCHAR* buffer);
  // Makes `rep` (count 1, just made) this string's representation, leaving any sharer alone.
  void Install(Rep* rep);

  Rep* rep_;
  int tag_ = 0;
};
