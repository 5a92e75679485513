#pragma once
// printf-style formatting of wide text with the device's rules: %s takes a wide string (null
// prints "(null)"), %S a narrow one, %c a wide character, %d %i %u %x %X %ld %lu %lx with the
// usual flags, width and precision, %f/%.2f always with '.', %% a percent sign.
// The result is always zero-terminated within count characters; the return value is the
// number of characters written, or -1 when the text was cut.

#include <cstdarg>
#include <cstddef>

#include "wince/WinCETypes.h"

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// The device's wsprintf: as above into a buffer of 1024 characters.
int wsprintfW(WCHAR* buffer, const WCHAR* format, ...);
int wvsprintfW(WCHAR* buffer, const WCHAR* format, va_list args);
