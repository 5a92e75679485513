#pragma once
// Files and folders of the device, on the Linux file system through the device-path mapping of
// DevicePath.h ("\home\ann\x" is "/home/ann/x"; "X.dll" in the installation folder is "libX.so").
//
// FindFirstFileW takes a path whose last component may hold the wildcards '*' and '?'; "*.*"
// matches every name. As on the device, a search lists neither "." nor "..", and names match
// case-sensitively (the Linux file system's own rule). Entries come in name order.

#include "wince/WinCETypes.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;  // the time of the last status change (Linux keeps no birth time here)
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;  // always 0
  WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Creates one folder (its parent must exist). FALSE with ERROR_ALREADY_EXISTS,
// ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED. Security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);

// The first entry matching `pattern` and a search handle for FindNextFileW, to be closed with
// FindClose. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches (or
// ERROR_PATH_NOT_FOUND when the folder is missing). A name longer than MAX_PATH - 1 characters
// is skipped.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

// The attributes of a file or folder; INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND when it does not exist.
DWORD GetFileAttributesW(LPCWSTR path);
