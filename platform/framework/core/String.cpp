/*
 * Implements CString on its QString member, converting WCHAR text through the wince helpers. A
 * null LPCWSTR reads as the empty text wherever one is taken. Indexes or counts outside the text
 * are clamped, ignored or answered with 0 or -1 rather than failing. Searches, comparisons and
 * trims work on UTF-16 code units.
 */
#include "framework/core/String.h"

#include "wince/Resources.h"

#include <algorithm>

#include "wince/WideQString.h"

namespace {

// A negative length means reading up to the terminator. Callers with an explicit length clamp it
// to 0 first, so only the default reaches that path.
QString FromWide(LPCWSTR text, qsizetype length = -1) {
  if (text == nullptr) {
    return {};
  }
  return length < 0 ? qel::WideToQString(text) : qel::WideToQString(text, length);
}

// Null becomes an empty view, so appends, comparisons, searches and trims accept null as the empty
// text.
QStringView ViewOf(LPCWSTR text) {
  return text == nullptr ? QStringView() : QStringView(text);
}

bool IsWhiteSpace(QChar ch) { return ch.isSpace(); }

bool IsOneOf(QChar ch, QStringView chars) { return chars.contains(ch); }

}  // namespace

CString::CString(LPCWSTR text) : m_str(FromWide(text)) {}

CString::CString(LPCWSTR text, int length) : m_str(FromWide(text, std::max(length, 0))) {}

CString::CString(WCHAR ch, int repeat) : m_str(std::max(repeat, 0), QChar(ch)) {}

CString::CString(const char* utf8) : m_str(utf8 == nullptr ? QString() : QString::fromUtf8(utf8)) {}

CString::CString(const std::u16string& text) : m_str(qel::WideToQString(text)) {}

WCHAR CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) {
    return 0;
  }
  return m_str.at(index).unicode();
}

void CString::SetAt(int index, WCHAR ch) {
  if (index >= 0 && index < GetLength()) {
    m_str[index] = QChar(ch);
  }
}

CString& CString::operator=(LPCWSTR text) {
  m_str = FromWide(text);
  return *this;
}

CString& CString::operator=(WCHAR ch) {
  m_str = QString(QChar(ch));
  return *this;
}

CString& CString::operator+=(const CString& text) {
  m_str += text.m_str;
  return *this;
}

CString& CString::operator+=(LPCWSTR text) {
  m_str += ViewOf(text);
  return *this;
}

CString& CString::operator+=(WCHAR ch) {
  m_str += QChar(ch);
  return *this;
}

// Compares code units, so a null argument compares equal to an empty CString.
int CString::Compare(LPCWSTR text) const {
  return QStringView(m_str).compare(ViewOf(text), Qt::CaseSensitive);
}

int CString::CompareNoCase(LPCWSTR text) const {
  return QStringView(m_str).compare(ViewOf(text), Qt::CaseInsensitive);
}

// Here a start equal to the length answers -1, while the text overload accepts it and finds an
// empty substring there. A null substring answers -1, and an empty one answers start.
int CString::Find(WCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) {
    return -1;
  }
  return static_cast<int>(m_str.indexOf(QChar(ch), start));
}

int CString::Find(LPCWSTR sub, int start) const {
  if (start < 0 || start > GetLength() || sub == nullptr) {
    return -1;
  }
  return static_cast<int>(m_str.indexOf(ViewOf(sub), start));
}

int CString::ReverseFind(WCHAR ch) const { return static_cast<int>(m_str.lastIndexOf(QChar(ch))); }

int CString::FindOneOf(LPCWSTR chars) const {
  const QStringView set = ViewOf(chars);
  for (int i = 0; i < GetLength(); ++i) {
    if (IsOneOf(m_str.at(i), set)) {
      return i;
    }
  }
  return -1;
}

CString CString::Left(int count) const { return m_str.left(std::max(count, 0)); }

CString CString::Right(int count) const { return m_str.right(std::max(count, 0)); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Example: on a 5-character text, Mid(3, 10) keeps first at 3 and clamps count to 5 - 3 = 2,
// giving the last two characters; Mid(-2, 1) starts at 0.
CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return m_str.mid(first, count);
}

CString& CString::MakeUpper() {
  m_str = m_str.toUpper();
  return *this;
}

CString& CString::MakeLower() {
  m_str = m_str.toLower();
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
  qsizetype n = 0;
  while (n < m_str.size() && IsWhiteSpace(m_str.at(n))) {
    ++n;
  }
  m_str.remove(0, n);
  return *this;
}

CString& CString::TrimRight() {
  qsizetype end = m_str.size();
  while (end > 0 && IsWhiteSpace(m_str.at(end - 1))) {
    --end;
  }
  m_str.truncate(end);
  return *this;
}

CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft(LPCWSTR chars) {
  const QStringView set = ViewOf(chars);
  qsizetype n = 0;
  while (n < m_str.size() && IsOneOf(m_str.at(n), set)) {
    ++n;
  }
  m_str.remove(0, n);
  return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
  const QStringView set = ViewOf(chars);
  qsizetype end = m_str.size();
  while (end > 0 && IsOneOf(m_str.at(end - 1), set)) {
    --end;
  }
  m_str.truncate(end);
  return *this;
}

int CString::Replace(WCHAR oldCh, WCHAR newCh) {
  const int count = static_cast<int>(m_str.count(QChar(oldCh)));
  m_str.replace(QChar(oldCh), QChar(newCh));
  return count;
}

// An empty or null old text is refused with 0, since it would match between every pair of
// characters.
int CString::Replace(LPCWSTR oldText, LPCWSTR newText) {
  const QStringView from = ViewOf(oldText);
  if (from.isEmpty()) {
    return 0;
  }
  const int count = static_cast<int>(m_str.count(from));
  m_str.replace(from.toString(), ViewOf(newText).toString());
  return count;
}

int CString::Remove(WCHAR ch) {
  const int count = static_cast<int>(m_str.count(QChar(ch)));
  m_str.remove(QChar(ch));
  return count;
}

int CString::Insert(int index, WCHAR ch) {
  m_str.insert(std::clamp(index, 0, GetLength()), QChar(ch));
  return GetLength();
}

int CString::Insert(int index, LPCWSTR text) {
  m_str.insert(std::clamp(index, 0, GetLength()), ViewOf(text));
  return GetLength();
}

// Qt's remove cuts a count that runs past the end, so Delete(3, 100) on 5 characters keeps the
// first 3.
int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) {
    m_str.remove(index, count);
  }
  return GetLength();
}

// Example with delimiters "," on "a,,b" and start 0: the first call returns a and sets start to 2.
// The next skips the comma at 2, returns b and sets start to 4, the length. The third finds
// nothing and sets start to -1. A negative start answers empty and leaves start as it is.
CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  const QStringView set = ViewOf(delimiters);
  if (start < 0) {
    return {};
  }
  int first = start;
  while (first < GetLength() && IsOneOf(m_str.at(first), set)) {
    ++first;
  }
  if (first >= GetLength()) {
    start = -1;
    return {};
  }
  int end = first;
  while (end < GetLength() && !IsOneOf(m_str.at(end), set)) {
    ++end;
  }
  start = std::min(end + 1, GetLength());
  return Mid(first, end - first);
}

// Non-const data() detaches a shared copy first, so writes reach only this string. The pointer
// stays valid only until another operation modifies the string.
LPWSTR CString::GetBuffer() { return reinterpret_cast<LPWSTR>(m_str.data()); }

LPWSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) {
    m_str.resize(minLength, QChar(0));
  }
  return GetBuffer();
}

LPWSTR CString::GetBufferSetLength(int length) {
  m_str.resize(std::max(length, 0), QChar(0));
  return GetBuffer();
}

// With -1 the new length is the first zero's position, or unchanged when there is none. A length
// above the current one is capped, so this can only shorten the text.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    newLength = static_cast<int>(m_str.indexOf(QChar(0)));
    if (newLength < 0) {
      newLength = GetLength();
    }
  }
  m_str.truncate(std::min(newLength, GetLength()));
}

BOOL CString::LoadString(UINT id) {
  m_str = qel::WideToQString(qel::LoadStringResource(id));
  return IsEmpty() ? FALSE : TRUE;
}

CString operator+(const CString& a, const CString& b) { return a.m_str + b.m_str; }

CString operator+(const CString& a, LPCWSTR b) {
  CString result(a);
  result += b;
  return result;
}

// A null left operand yields the right text alone, through the null-tolerant LPCWSTR constructor.
CString operator+(LPCWSTR a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, WCHAR b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(WCHAR a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}
