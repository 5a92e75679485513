#pragma once
// The C run time's wide-text functions the program uses, on UTF-16 text.
// Numbers are read with '.' as the decimal separator whatever the session locale.

#include <cstddef>
// The C library's wchar_t functions of the same names come first: the standard library takes
// their addresses through std:: (std::stol and friends), and a using-declaration that saw our
// char16_t overloads too would make those addresses ambiguous.
#include <cwchar>
#include <cwctype>

#include "wince/WinCETypes.h"

size_t wcslen(const WCHAR* text);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);  // case-insensitive, by lower-case mapping
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);
WCHAR* wcscat(WCHAR* destination, const WCHAR* source);
// Appends at most count characters of source, then always a terminating zero.
WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count);
const WCHAR* wcschr(const WCHAR* text, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* text, WCHAR c);
const WCHAR* wcsstr(const WCHAR* text, const WCHAR* find);
// The same searches on writable text, as the C++ run time offers them.
WCHAR* wcschr(WCHAR* text, WCHAR c);
WCHAR* wcsrchr(WCHAR* text, WCHAR c);
WCHAR* wcsstr(WCHAR* text, const WCHAR* find);
// Decimal (or other radix) text to a 32-bit long: leading blanks and a sign accepted, stops at
// the first non-digit, clamps to LONG_MIN/LONG_MAX of 32 bits; *end (when given) gets the stop.
// Radix 0 reads "0x..." as hexadecimal and "0..." as octal; radix 16 accepts a "0x" prefix.
// Without any digit the result is 0 and *end is the start of the text. A clamped value sets
// errno to ERANGE.
LONG wcstol(const WCHAR* text, WCHAR** end, int radix);
ULONG wcstoul(const WCHAR* text, WCHAR** end, int radix);  // "-1" gives 0xFFFFFFFF, as in C
// [blanks][sign]digits[.digits][e|E[sign]digits], always '.' as decimal separator whatever the
// session locale. "inf", "nan" and hexadecimal forms are not numbers here (result 0). Out of
// range gives HUGE_VAL (0 when too small) with errno ERANGE.
double wcstod(const WCHAR* text, WCHAR** end);
LONG _wtol(const WCHAR* text);
int _wtoi(const WCHAR* text);
// Radix 10 writes a minus sign for negative values; other radices write the 32-bit pattern
// unsigned, in lower case. The buffer needs room for 33 characters.
WCHAR* _itow(int value, WCHAR* buffer, int radix);
WCHAR* _ltow(LONG value, WCHAR* buffer, int radix);
WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix);
// Character classes and case mappings follow Unicode (accented letters are letters and have
// cases); digits are the ASCII digits 0-9, the ones the number readers understand.
int iswalnum(WCHAR c);
int iswalpha(WCHAR c);
int iswdigit(WCHAR c);
int iswspace(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);
