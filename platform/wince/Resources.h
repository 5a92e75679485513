#pragma once
// The program's string resources: the French string table, compiled in from res/strings.txt.
// The program and the libraries it loads share the one table, so the instance handle given to
// LoadStringW does not matter.

#include <string>

#include "wince/WinCETypes.h"

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// Copies string `id` into buffer: at most bufferMax - 1 characters, then a terminating zero, and
// returns the number of characters copied; 0 (with ERROR_RESOURCE_NAME_NOT_FOUND and an empty
// buffer) when the table has no such string. With bufferMax 0, buffer is read as a
// `const WCHAR**` that receives a read-only pointer to the string itself (zero-terminated here),
// and the return value is the string's length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

namespace qel {

// String `id` of the table, whole; empty when there is none.
std::u16string LoadStringResource(UINT id);

}  // namespace qel
