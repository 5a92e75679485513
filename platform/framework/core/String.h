#pragma once
// The framework's wide string for window code: a thin value type over QString (implicitly
// shared, copied before a write) with the operations window code calls. It reads as a
// zero-terminated WCHAR text wherever an LPCWSTR is expected.

#include <QHashFunctions>
#include <QString>

#include <cstdarg>
#include <string>

#include "wince/WinCETypes.h"

class CString {
 public:
  CString() = default;
  CString(LPCWSTR text);                // null reads as the empty text
  CString(LPCWSTR text, int length);    // the first length characters
  CString(WCHAR ch, int repeat = 1);
  CString(const char* utf8);            // 8-bit text in UTF-8
  CString(const QString& text) : m_str(text) {}
  explicit CString(const std::u16string& text);

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.isEmpty(); }
  void Empty() { m_str.clear(); }

  WCHAR GetAt(int index) const;
  void SetAt(int index, WCHAR ch);
  WCHAR operator[](int index) const { return GetAt(index); }

  LPCWSTR GetString() const { return reinterpret_cast<LPCWSTR>(m_str.utf16()); }
  operator LPCWSTR() const { return GetString(); }
  const QString& ToQString() const { return m_str; }
  std::u16string ToStdString() const { return m_str.toStdU16String(); }

  CString& operator=(LPCWSTR text);
  CString& operator=(WCHAR ch);
  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(WCHAR ch);

  // Ordinal comparison (<0, 0, >0), and one that ignores case.
  int Compare(LPCWSTR text) const;
  int CompareNoCase(LPCWSTR text) const;

  // Positions are 0-based; -1 when not found.
  int Find(WCHAR ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  int FindOneOf(LPCWSTR chars) const;

  // Out-of-range counts and positions are clamped to the text.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& Trim();  // white space at both ends
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(LPCWSTR chars);
  CString& TrimLeft(LPCWSTR chars);
  CString& TrimRight(LPCWSTR chars);

  // Each returns the number of replacements or removals.
  int Replace(WCHAR oldCh, WCHAR newCh);
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  int Remove(WCHAR ch);
  // Each returns the new length.
  int Insert(int index, WCHAR ch);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);

  // The next token after start, skipping leading delimiters; start moves past it, and
  // becomes -1 (with an empty result) when no token is left.
  CString Tokenize(LPCWSTR delimiters, int& start) const;

  // A writable buffer of at least minLength characters plus the terminator; the text keeps
  // its characters. ReleaseBuffer(-1) takes the length up to the first zero.
  LPWSTR GetBuffer();
  LPWSTR GetBuffer(int minLength);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // printf-style with the device's wide-format rules (%s wide, %S narrow).
  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormat(LPCWSTR format, ...);

  // String id of the program's string table; FALSE (and empty) when there is no such string.
  BOOL LoadString(UINT id);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCWSTR b);
  friend CString operator+(LPCWSTR a, const CString& b);
  friend CString operator+(const CString& a, WCHAR b);
  friend CString operator+(WCHAR a, const CString& b);

  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
  friend bool operator!=(LPCWSTR a, const CString& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
  friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
  friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

 private:
  QString m_str;
};

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& text) const noexcept { return qHash(text.ToQString()); }
};
