/*
 * Implements the reference-counted wide string. Each text lives in a Rep, usually one allocation
 * holding the header with the characters behind it, or a header pointing at a buffer adopted from
 * AllocBuffer. Constructors and factories build a fresh Rep with count 1, and copies share it
 * through AddRef and Release. Every changing operation builds a complete new Rep and passes it to
 * Install, which releases the old one, so a shared text is never written in place. Null strings
 * point at nullRep_, which AddRef and Release skip.
 */
#include "QelCommon/StringLean.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "wince/Resources.h"
#include "wince/WideFormat.h"
#include "wince/WideText.h"

namespace {

// A resource text is loaded into a buffer of this many characters first, doubled while it fills.
constexpr int kFirstResourceBufferLength = 64;
constexpr int kMaxFloatTextLength = 50;
constexpr int kIntTextBufferLength = 16;

// Linear search in the zero-terminated set; the trim functions call it for each character they
// test.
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

namespace {

// Never written and never freed: the text of every null string.
constinit WCHAR sharedEmptyBuffer[1] = {0};

// The first byte after a header of repSize bytes, where NewTextRep puts the characters; Rep begins
// with a pointer, so its size keeps them aligned for WCHAR.
WCHAR* TextBehind(void* rep, size_t repSize) {
  return reinterpret_cast<WCHAR*>(static_cast<char*>(rep) + repSize);
}

}  // namespace

// Constant-initialised: null strings made by other static objects find it ready.
constinit CStringLean::Rep CStringLean::nullRep_{sharedEmptyBuffer, 0, false};

// Plain new[], because Free releases adopted buffers with delete[]; a negative length counts as 0,
// so the smallest buffer holds only the terminator.
WCHAR* CStringLean::AllocBuffer(int length) {
  WCHAR* buffer = new WCHAR[static_cast<size_t>(std::max(length, 0)) + 1];
  buffer[0] = 0;
  return buffer;
}

// One allocation for the header and length + 1 characters, with the Rep placement-constructed at
// its start, so Free must destroy it and use operator delete. Example: length 3 allocates
// sizeof(Rep) + 8 bytes.
CStringLean::Rep* CStringLean::NewTextRep(int length) {
  const size_t characters = static_cast<size_t>(std::max(length, 0)) + 1;
  void* memory = ::operator new(sizeof(Rep) + characters * sizeof(WCHAR));
  WCHAR* text = TextBehind(memory, sizeof(Rep));
  text[0] = 0;
  return new (memory) Rep{text, 1, false};
}

// The source needs only `length` readable characters and no terminator, which lets Left, Right and
// FromRange copy from the middle of another text.
CStringLean::Rep* CStringLean::NewTextRep(LPCWSTR text, int length) {
  Rep* rep = NewTextRep(length);
  std::memcpy(rep->buffer, text, static_cast<size_t>(length) * sizeof(WCHAR));
  rep->buffer[length] = 0;
  return rep;
}

// The count starts at 1 for the adopting string; the buffer stays where it is until Free releases
// it with delete[].
CStringLean::Rep* CStringLean::AdoptRep(WCHAR* buffer) {
  // Room for the representation alone: the text lies in the adopted buffer.
  void* memory = ::operator new(sizeof(Rep));
  return new (memory) Rep{buffer, 1, true};
}

// Runs only once the count has reached zero; the adopted flag decides whether the text is a
// separate allocation.
void CStringLean::Free(Rep* rep) {
  if (rep->adopted) {
    delete[] rep->buffer;
  }
  rep->~Rep();
  ::operator delete(rep);
}

// Releases before assigning, so the old representation may be freed here; callers build the new
// one from the old text first.
void CStringLean::Install(Rep* rep) {
  Release(rep_);
  rep_ = rep;
}

// ---------------------------------------------------------------------------------------------
// Construction

CStringLean::CStringLean(LPCWSTR text, bool attach) : rep_(&nullRep_) {
  // A null pointer keeps the null representation and allocates nothing.
  if (!text) {
    return;
  }
  rep_ = attach ? AdoptRep(const_cast<WCHAR*>(text))
                : NewTextRep(text, static_cast<int>(wcslen(text)));
}

// A negative length copies nothing and gives an empty, not a null, string.
CStringLean CStringLean::FromRange(LPCWSTR text, int length) {
  CStringLean range;
  range.rep_ = NewTextRep(text, std::max(length, 0));
  return range;
}

// Each unit is built from two bytes, low byte first; on a little-endian machine that is already
// the memory layout, so a byte copy does it whatever the alignment. Example: bytes 0x41 0x00 give
// unit 0x0041.
CStringLean CStringLean::FromLittleEndianUnits(const char* bytes, int length) {
  CStringLean text;
  text.rep_ = NewTextRep(length);
  WCHAR* units = text.rep_->buffer;
  length = std::max(length, 0);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units, bytes, static_cast<size_t>(length) * sizeof(WCHAR));
  } else {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; i < length; ++i) {
      units[i] = static_cast<WCHAR>(b[2 * i] | b[2 * i + 1] << 8);
    }
  }
  units[length] = 0;
  return text;
}

// Tries buffers of 64, 128, 256 characters and so on, passing length + 1 so the terminator fits; a
// result equal to length may mean a cut text, so that buffer is freed and the next one tried.
CStringLean::CStringLean(HINSTANCE instance, UINT id) : rep_(&nullRep_) {
  for (int length = kFirstResourceBufferLength;; length *= 2) {
    Rep* rep = NewTextRep(length);
    int loaded = LoadStringW(instance, id, rep->buffer, length + 1);
    // Zero means the resource is missing or empty: the string stays null.
    if (loaded <= 0) {
      Free(rep);
      return;
    }
    if (loaded != length) {
      // Terminates at the loaded count; min keeps the index inside the buffer.
      rep->buffer[std::min(loaded, length)] = 0;
      rep_ = rep;
      return;
    }
    // The buffer is full: the text may go on.
    Free(rep);
  }
}

// Sixteen characters hold a sign, the ten digits of any 32-bit int and the terminator.
CStringLean::CStringLean(int value) {
  WCHAR text[kIntTextBufferLength];
  _itow(value, text, 10);
  rep_ = NewTextRep(text, static_cast<int>(wcslen(text)));
}

// ---------------------------------------------------------------------------------------------
// Reading

int CStringLean::GetLength() const {
  // Counts to the first zero on every call, since no length is stored; a text with an embedded
  // zero reads as shorter.
  return static_cast<int>(wcslen(rep_->buffer));
}

// Example: "abc" gives (3 + 1) * 2 = 8 bytes.
DWORD CStringLean::GetByteSize() const {
  return static_cast<DWORD>(GetLength() + 1) * sizeof(WCHAR);
}

bool CStringLean::IsEmpty() const {
  // The null buffer also starts with 0, so only the IsNull test keeps a null string from counting
  // as empty.
  return !IsNull() && rep_->buffer[0] == 0;
}

bool CStringLean::operator==(const CStringLean& other) const {
  // A shared representation is equal without scanning; otherwise characters decide, so a null and
  // an empty string are equal.
  return rep_ == other.rep_ || *this == other.GetBuffer();
}

bool CStringLean::operator==(LPCWSTR text) const {
  // A null pointer compares as the empty text.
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

// Searching for 0 never matches: the loop stops at the terminator and returns -1.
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
  // An empty other text is found at index 0, where wcsstr reports the start of the searched text.
  LPCWSTR found = wcsstr(GetBuffer(), other.GetBuffer());
  return found ? static_cast<int>(found - GetBuffer()) : -1;
}

CStringLean CStringLean::Left(int n) const {
  int length = GetLength();
  // Example: "abcdef" with n 10 clamps to 6, the whole text; with n -2 to 0, an empty string, not
  // a null one.
  n = std::clamp(n, 0, length);
  CStringLean left;
  left.rep_ = NewTextRep(GetBuffer(), n);
  return left;
}

CStringLean CStringLean::Right(int n) const {
  int length = GetLength();
  n = std::clamp(n, 0, length);
  CStringLean right;
  // Starts length - n characters in: "abcdef" with n 2 copies from index 4, giving "ef".
  right.rep_ = NewTextRep(GetBuffer() + (length - n), n);
  return right;
}

LONG CStringLean::ToInt() const {
  // Reads a leading decimal number and ignores what follows; text without one gives 0, and "010"
  // gives 10.
  return wcstol(GetBuffer(), nullptr, 10);
}

float CStringLean::ToFloat() const {
  return static_cast<float>(ToDouble());
}

double CStringLean::ToDouble() const {
  return wcstod(GetBuffer(), nullptr);
}

CStringLean CStringLean::operator+(const CStringLean& other) const {
  return Concat(*this, other);
}

// The second copy takes the terminator along, so no separate terminating write is needed. Example:
// "ab" and "cde" allocate 5 characters, copying 2 units, then 4.
CStringLean CStringLean::Concat(const CStringLean& first, const CStringLean& second) {
  int firstLength = first.GetLength();
  int secondLength = second.GetLength();
  CStringLean result;
  result.rep_ = NewTextRep(firstLength + secondLength);
  WCHAR* buffer = result.rep_->buffer;
  std::memcpy(buffer, first.GetBuffer(), static_cast<size_t>(firstLength) * sizeof(WCHAR));
  std::memcpy(buffer + firstLength, second.GetBuffer(),
              static_cast<size_t>(secondLength + 1) * sizeof(WCHAR));
  result.SetTag(first.GetTag());
  return result;
}

// ---------------------------------------------------------------------------------------------
// Changing

void CStringLean::Append(const CStringLean& other) {
  // Read both texts before installing: `other` may be this string.
  const int length = GetLength();
  const int otherLength = other.GetLength();
  // Always a fresh representation, even when unshared, so the old text stays readable until
  // Install releases it.
  Rep* rep = NewTextRep(length + otherLength);
  std::memcpy(rep->buffer, GetBuffer(), static_cast<size_t>(length) * sizeof(WCHAR));
  std::memcpy(rep->buffer + length, other.GetBuffer(),
              static_cast<size_t>(otherLength + 1) * sizeof(WCHAR));
  Install(rep);
}

// Two passes over the old text: the first counts matches so the new length is known and one
// allocation suffices; the second copies the pieces between matches. Example: "a-b-c" with "-" to
// "--" has 2 matches, new length 5 + 2 * (2 - 1) = 7.
int CStringLean::Replace(LPCWSTR find, LPCWSTR replacement) {
  // An empty pattern would match everywhere without advancing, so nothing is replaced.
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
  // Each search restarts after the previous match, so matches never overlap: "aaa" with "aa"
  // counts 1.
  for (LPCWSTR at = wcsstr(text, find); at; at = wcsstr(at + findLength, find)) {
    ++occurrences;
  }
  if (occurrences == 0) {
    return 0;
  }

  const int newLength = GetLength() + occurrences * (replacementLength - findLength);
  Rep* rep = NewTextRep(newLength);
  WCHAR* out = rep->buffer;
  LPCWSTR rest = text;
  for (LPCWSTR at = wcsstr(rest, find); at; at = wcsstr(rest, find)) {
    size_t before = static_cast<size_t>(at - rest);
    std::memcpy(out, rest, before * sizeof(WCHAR));
    out += before;
    std::memcpy(out, replacement, static_cast<size_t>(replacementLength) * sizeof(WCHAR));
    out += replacementLength;
    rest = at + findLength;
  }
  // Copies the tail after the last match together with its terminator.
  std::memcpy(out, rest, (wcslen(rest) + 1) * sizeof(WCHAR));
  Install(rep);
  return occurrences;
}

// A new text is built only when something was skipped; a null string stays null, and trimming
// every character leaves an empty string.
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
  Install(NewTextRep(text + skipped, length - skipped));
}

void CStringLean::TrimRight(LPCWSTR set) {
  if (!set || !*set) {
    return;
  }
  LPCWSTR text = GetBuffer();
  int length = GetLength();
  int kept = length;
  // Example: "ab  " with set " " stops kept at 2 and installs "ab".
  while (kept > 0 && InSet(set, text[kept - 1])) {
    --kept;
  }
  if (kept == length) {
    return;
  }
  Install(NewTextRep(text, kept));
}

// Left first, then right; each installs its own representation only when it removes something.
void CStringLean::Trim(LPCWSTR set) {
  TrimLeft(set);
  TrimRight(set);
}

// Example: 3.14159f gives "3.14"; unlike the other changes, this one also resets the tag.
void CStringLean::SetFloat(float value) {
  WCHAR text[kMaxFloatTextLength + 1];
  _snwprintf(text, kMaxFloatTextLength + 1, u"%.2f", static_cast<double>(value));
  Install(NewTextRep(text, static_cast<int>(wcslen(text))));
  tag_ = 0;
}

// Drops the text and returns to the shared null representation; the tag stays.
void CStringLean::SetNull() {
  if (IsNull()) {
    return;
  }
  Release(rep_);
  rep_ = &nullRep_;
}

// An empty text, shared or not, is kept as it is; a null or non-empty string gets a new empty
// representation.
void CStringLean::SetEmpty() {
  if (IsEmpty()) {
    return;
  }
  Install(NewTextRep(0));
}

// An unshared text, adopted or not, is already this string's own; a shared one is copied into a
// new representation with count 1, and the other sharers keep the old one.
void CStringLean::CopyBeforeWrite() {
  // The null representation is never written: a null string stays as it is.
  if (IsNull() || rep_->refs <= 1) {
    return;
  }
  Install(NewTextRep(GetBuffer(), GetLength()));
}
