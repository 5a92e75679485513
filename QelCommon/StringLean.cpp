#include "QelCommon/StringLean.h"

#include <algorithm>
#include <cstring>

#include "wince/Resources.h"
#include "wince/WideFormat.h"
#include "wince/WideText.h"

namespace {

// A resource text is loaded into a buffer of this many characters first, doubled while it fills.
constexpr int kFirstResourceBufferLength = 64;
constexpr int kMaxFloatTextLength = 50;
constexpr int kIntTextBufferLength = 16;

bool InSet(LPCWSTR set, WCHAR c) {
  for (LPCWSTR p = set; *p; ++p) {
    if (*p == c) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Representation

WCHAR* CStringLean::SharedEmptyBuffer() {
  // Never written and never freed: a null string points here.
  static WCHAR empty[1] = {0};
  return empty;
}

WCHAR* CStringLean::AllocBuffer(int length) {
  WCHAR* buffer = new WCHAR[static_cast<size_t>(std::max(length, 0)) + 1];
  buffer[0] = 0;
  return buffer;
}

WCHAR* CStringLean::CopyText(LPCWSTR text, int length) {
  WCHAR* buffer = AllocBuffer(length);
  std::memcpy(buffer, text, static_cast<size_t>(length) * sizeof(WCHAR));
  buffer[length] = 0;
  return buffer;
}

CStringLean::Rep* CStringLean::NewRep(WCHAR* buffer) {
  return new Rep{buffer, 1};
}

void CStringLean::Release(Rep* rep) {
  if (--rep->refs > 0) {
    return;
  }
  if (rep->buffer != SharedEmptyBuffer()) {
    delete[] rep->buffer;
  }
  delete rep;
}

void CStringLean::Install(WCHAR* buffer) {
  if (rep_->refs > 1) {
    --rep_->refs;
    rep_ = NewRep(buffer);
    return;
  }
  if (rep_->buffer != SharedEmptyBuffer()) {
    delete[] rep_->buffer;
  }
  rep_->buffer = buffer;
}

// ---------------------------------------------------------------------------------------------
// Construction

CStringLean::CStringLean() : rep_(NewRep(SharedEmptyBuffer())) {}

CStringLean::CStringLean(const CStringLean& other) : rep_(other.rep_), tag_(other.tag_) {
  ++rep_->refs;
}

CStringLean::CStringLean(LPCWSTR text, bool attach) {
  if (!text) {
    rep_ = NewRep(SharedEmptyBuffer());
  } else if (attach) {
    rep_ = NewRep(const_cast<WCHAR*>(text));
  } else {
    rep_ = NewRep(CopyText(text, static_cast<int>(wcslen(text))));
  }
}

CStringLean::CStringLean(HINSTANCE instance, UINT id) : rep_(NewRep(SharedEmptyBuffer())) {
  for (int length = kFirstResourceBufferLength;; length *= 2) {
    WCHAR* buffer = AllocBuffer(length);
    int loaded = LoadStringW(instance, id, buffer, length + 1);
    if (loaded <= 0) {
      delete[] buffer;
      return;
    }
    if (loaded != length) {
      buffer[std::min(loaded, length)] = 0;
      Install(buffer);
      return;
    }
    // The buffer is full: the text may go on.
    delete[] buffer;
  }
}

CStringLean::CStringLean(int value) {
  WCHAR text[kIntTextBufferLength];
  _itow(value, text, 10);
  rep_ = NewRep(CopyText(text, static_cast<int>(wcslen(text))));
}

CStringLean::~CStringLean() {
  Release(rep_);
}

CStringLean& CStringLean::operator=(const CStringLean& other) {
  if (this == &other) {
    return *this;
  }
  ++other.rep_->refs;
  Release(rep_);
  rep_ = other.rep_;
  tag_ = other.tag_;
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Reading

LPCWSTR CStringLean::GetBuffer() const {
  return rep_->buffer;
}

int CStringLean::GetLength() const {
  return static_cast<int>(wcslen(rep_->buffer));
}

DWORD CStringLean::GetByteSize() const {
  return static_cast<DWORD>(GetLength() + 1) * sizeof(WCHAR);
}

bool CStringLean::IsNull() const {
  return rep_->buffer == SharedEmptyBuffer();
}

bool CStringLean::IsEmpty() const {
  return !IsNull() && rep_->buffer[0] == 0;
}

bool CStringLean::operator==(const CStringLean& other) const {
  return rep_ == other.rep_ || *this == other.GetBuffer();
}

bool CStringLean::operator==(LPCWSTR text) const {
  return wcscmp(GetBuffer(), text ? text : u"") == 0;
}

int CStringLean::Compare(const CStringLean& other, bool ignoreCase) const {
  if (ignoreCase) {
    return _wcsicmp(GetBuffer(), other.GetBuffer());
  }
  LPCWSTR a = GetBuffer();
  LPCWSTR b = other.GetBuffer();
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  // char16_t is unsigned: the characters compare as unsigned 16-bit values.
  if (*a == *b) {
    return 0;
  }
  return *a < *b ? -1 : 1;
}

int CStringLean::FindChar(WCHAR c) const {
  LPCWSTR text = GetBuffer();
  for (int i = 0; text[i]; ++i) {
    if (text[i] == c) {
      return i;
    }
  }
  return -1;
}

int CStringLean::Find(const CStringLean& other) const {
  LPCWSTR found = wcsstr(GetBuffer(), other.GetBuffer());
  return found ? static_cast<int>(found - GetBuffer()) : -1;
}

CStringLean CStringLean::Left(int n) const {
  int length = GetLength();
  n = std::clamp(n, 0, length);
  return CStringLean(CopyText(GetBuffer(), n), true);
}

CStringLean CStringLean::Right(int n) const {
  int length = GetLength();
  n = std::clamp(n, 0, length);
  return CStringLean(CopyText(GetBuffer() + (length - n), n), true);
}

LONG CStringLean::ToInt() const {
  return wcstol(GetBuffer(), nullptr, 10);
}

float CStringLean::ToFloat() const {
  return static_cast<float>(wcstod(GetBuffer(), nullptr));
}

CStringLean CStringLean::operator+(const CStringLean& other) const {
  return Concat(*this, other);
}

CStringLean CStringLean::Concat(const CStringLean& first, const CStringLean& second) {
  int firstLength = first.GetLength();
  int secondLength = second.GetLength();
  WCHAR* buffer = AllocBuffer(firstLength + secondLength);
  std::memcpy(buffer, first.GetBuffer(), static_cast<size_t>(firstLength) * sizeof(WCHAR));
  std::memcpy(buffer + firstLength, second.GetBuffer(),
              static_cast<size_t>(secondLength + 1) * sizeof(WCHAR));
  CStringLean result(buffer, true);
  result.SetTag(first.GetTag());
  return result;
}

// ---------------------------------------------------------------------------------------------
// Changing

void CStringLean::Append(const CStringLean& other) {
  // Read both texts before installing: `other` may be this string.
  const int length = GetLength();
  const int otherLength = other.GetLength();
  WCHAR* buffer = AllocBuffer(length + otherLength);
  std::memcpy(buffer, GetBuffer(), static_cast<size_t>(length) * sizeof(WCHAR));
  std::memcpy(buffer + length, other.GetBuffer(),
              static_cast<size_t>(otherLength + 1) * sizeof(WCHAR));
  Install(buffer);
}

int CStringLean::Replace(LPCWSTR find, LPCWSTR replacement) {
  if (!find || !*find) {
    return 0;
  }
  if (!replacement) {
    replacement = u"";
  }
  LPCWSTR text = GetBuffer();
  const int findLength = static_cast<int>(wcslen(find));
  const int replacementLength = static_cast<int>(wcslen(replacement));

  int occurrences = 0;
  for (LPCWSTR at = wcsstr(text, find); at; at = wcsstr(at + findLength, find)) {
    ++occurrences;
  }
  if (occurrences == 0) {
    return 0;
  }

  const int newLength = GetLength() + occurrences * (replacementLength - findLength);
  WCHAR* buffer = AllocBuffer(newLength);
  WCHAR* out = buffer;
  LPCWSTR rest = text;
  for (LPCWSTR at = wcsstr(rest, find); at; at = wcsstr(rest, find)) {
    size_t before = static_cast<size_t>(at - rest);
    std::memcpy(out, rest, before * sizeof(WCHAR));
    out += before;
    std::memcpy(out, replacement, static_cast<size_t>(replacementLength) * sizeof(WCHAR));
    out += replacementLength;
    rest = at + findLength;
  }
  std::memcpy(out, rest, (wcslen(rest) + 1) * sizeof(WCHAR));
  Install(buffer);
  return occurrences;
}

void CStringLean::TrimLeft(LPCWSTR set) {
  if (!set || !*set) {
    return;
  }
  LPCWSTR text = GetBuffer();
  int skipped = 0;
  while (text[skipped] && InSet(set, text[skipped])) {
    ++skipped;
  }
  if (skipped == 0) {
    return;
  }
  int length = GetLength();
  Install(CopyText(text + skipped, length - skipped));
}

void CStringLean::TrimRight(LPCWSTR set) {
  if (!set || !*set) {
    return;
  }
  LPCWSTR text = GetBuffer();
  int length = GetLength();
  int kept = length;
  while (kept > 0 && InSet(set, text[kept - 1])) {
    --kept;
  }
  if (kept == length) {
    return;
  }
  Install(CopyText(text, kept));
}

void CStringLean::Trim(LPCWSTR set) {
  TrimLeft(set);
  TrimRight(set);
}

void CStringLean::SetFloat(float value) {
  WCHAR text[kMaxFloatTextLength + 1];
  _snwprintf(text, kMaxFloatTextLength + 1, u"%.2f", static_cast<double>(value));
  Install(CopyText(text, static_cast<int>(wcslen(text))));
  tag_ = 0;
}

void CStringLean::SetNull() {
  if (IsNull()) {
    return;
  }
  Install(SharedEmptyBuffer());
}

void CStringLean::SetEmpty() {
  if (IsEmpty()) {
    return;
  }
  Install(AllocBuffer(0));
}

void CStringLean::CopyBeforeWrite() {
  if (rep_->refs <= 1) {
    return;
  }
  WCHAR* buffer = IsNull() ? SharedEmptyBuffer() : CopyText(GetBuffer(), GetLength());
  --rep_->refs;
  rep_ = NewRep(buffer);
}
