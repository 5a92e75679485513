#pragma once
// The system's message texts for error codes (FormatMessageW from the system table), in the
// device's language, French. Inserts and other message sources are not offered: the program
// asks for the text of the last error only.

#include <cstdarg>

#include "wince/WinCETypes.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
constexpr DWORD MAKELANGID(DWORD primary, DWORD sub) { return (sub << 10) | primary; }

#define ERROR_MR_MID_NOT_FOUND 317L

// With FORMAT_MESSAGE_FROM_SYSTEM: the text of messageId, ending in "\r\n". With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really an LPWSTR* that receives a LocalAlloc block
// the caller frees with LocalFree (size is then the least number of characters to allocate);
// otherwise the text goes into buffer of size characters. Answers the text's length without
// the terminator, or 0 with the last error: ERROR_MR_MID_NOT_FOUND for a code without a
// text, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER for any other source.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
