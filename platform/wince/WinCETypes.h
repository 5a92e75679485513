/*
 * Declares the device's integer, text, handle and time types with fixed widths, so structures and
 * numbers keep the device's sizes on Linux: DWORD and LONG are 32 bits and WCHAR is one UTF-16
 * unit. It adds the device's constants and the error codes passed through SetLastError and
 * GetLastError.
 */
#pragma once
// The basic types and constants of the device's system interface, on Linux.
// Wide text is UTF-16 (char16_t); literals are written u"...".

#include <cstdint>

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCVOID = const void*;
using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;
using CEOID = DWORD;
using CEPROPID = DWORD;

#ifndef TRUE
// Guarded so that a definition from another header is kept, not redefined.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using HANDLE = void*;
using HMODULE = struct QelModule*;
using HINSTANCE = HMODULE;
using HKEY = struct QelRegistryKey*;
using FARPROC = void (*)();

// All bits set, so it differs from a null HANDLE.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
#define MAX_PATH 260
// Every bit of a DWORD set.
#define INFINITE 0xFFFFFFFFu

// One 64-bit value split into two 32-bit halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct TIME_ZONE_INFORMATION {
  // Example: Bias 60 with local time 12:00 gives UTC 13:00.
  LONG Bias;  // minutes: UTC = local time + bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // wMonth 0 when the zone keeps no daylight saving
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

// TIME_ZONE_ID_INVALID has every DWORD bit set, so it matches none of the three small values.
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

// Error codes kept by SetLastError / GetLastError.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
// Out of memory has two distinct codes, 8 and 14, so a test for one does not catch the other.
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NO_DATA 232L
#define ERROR_TIMEOUT 1460L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_DATABASE_FULL 4314L
#define ERROR_INVALID_DATA 13L
#define ERROR_NOT_OWNER 288L
#define ERROR_INTERNAL_ERROR 1359L

DWORD GetLastError();
void SetLastError(DWORD error);
