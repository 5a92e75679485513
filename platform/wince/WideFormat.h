#pragma once
// printf-style formatting of wide text with the device's rules: %s takes a wide string (null
// prints "(null)"), %S a narrow one (UTF-8), %c a wide character, %C a narrow one; 'h' asks for
// narrow text and 'l' or 'w' for wide whatever the letter's case.
// %d %i %u %x %X %o take 32-bit values, and so do %ld %lu %lx: the device's long is 32 bits
// (LONG, DWORD). %lld %llu %llx and %I64d... take 64-bit values, %zu and %Iu a size_t, %p a
// pointer. Flags '-', '0', '+', ' ', '#', width and precision (also as '*').
// %f %e %g (%.2f...) always write '.' as decimal point, never the session locale's separator.
// %% is a percent sign; any other letter after '%' (%n included) stands for itself and takes no
// argument, so that no conversion reads more arguments than the format names.
// The result is always zero-terminated within count characters; the return value is the
// number of characters written, or -1 when the text was cut (or count is 0).

#include <cstdarg>
#include <cstddef>

#include "wince/WinCETypes.h"

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// The device's wsprintf: as above into a buffer of 1024 characters; longer text is cut to 1023
// characters, and the return value is the number of characters stored.
int wsprintfW(WCHAR* buffer, const WCHAR* format, ...);
int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args);
