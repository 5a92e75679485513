#pragma once
// File versions, read from the version record our build writes into each program and library
// (ElfVersionRecord.h, cmake/QelVersion.cmake). The version block that GetFileVersionInfoW fills
// holds only the fixed file information: VerQueryValueW answers the root sub-block "\" and
// nothing else. A file without a record has no version information.
//
// The record's four numbers a.b.c.d give dwFileVersionMS = a << 16 | b and
// dwFileVersionLS = c << 16 | d (the product version is the same).

#include "wince/WinCETypes.h"

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;     // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;  // VS_FFI_STRUCVERSION
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;    // 0
  DWORD dwFileOS;       // 0
  DWORD dwFileType;     // 0
  DWORD dwFileSubtype;  // 0
  DWORD dwFileDateMS;   // 0
  DWORD dwFileDateLS;   // 0
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the file's version block; 0 with ERROR_FILE_NOT_FOUND for a missing file and
// ERROR_RESOURCE_DATA_NOT_FOUND for a file without a version record. *handle (when given) is 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);

// Fills `data` (of `size` bytes) with the file's version block. FALSE with the errors above, or
// ERROR_INSUFFICIENT_BUFFER when `size` is smaller than GetFileVersionInfoSizeW's answer.
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);

// Points *buffer at the VS_FIXEDFILEINFO inside a version block for the sub-block "\"
// (*length = 52). FALSE for any other sub-block or for a buffer that is not a version block.
BOOL VerQueryValueW(LPVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
