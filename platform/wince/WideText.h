#pragma once
// The C run time's wide-text functions the program uses, on UTF-16 text.
// Numbers are read with '.' as the decimal separator whatever the session locale.

#include <cstddef>

#include "wince/WinCETypes.h"

size_t wcslen(const WCHAR* text);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);  // case-insensitive, by lower-case mapping
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);
WCHAR* wcscat(WCHAR* destination, const WCHAR* source);
const WCHAR* wcschr(const WCHAR* text, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* text, WCHAR c);
const WCHAR* wcsstr(const WCHAR* text, const WCHAR* find);
// Decimal (or other radix) text to a 32-bit long: leading blanks and a sign accepted, stops at
// the first non-digit, clamps to LONG_MIN/LONG_MAX of 32 bits; *end (when given) gets the stop.
LONG wcstol(const WCHAR* text, WCHAR** end, int radix);
ULONG wcstoul(const WCHAR* text, WCHAR** end, int radix);
double wcstod(const WCHAR* text, WCHAR** end);  // always '.' as decimal separator
LONG _wtol(const WCHAR* text);
int _wtoi(const WCHAR* text);
WCHAR* _itow(int value, WCHAR* buffer, int radix);
WCHAR* _ltow(LONG value, WCHAR* buffer, int radix);
WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix);
int iswalnum(WCHAR c);
int iswalpha(WCHAR c);
int iswdigit(WCHAR c);
int iswspace(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);
