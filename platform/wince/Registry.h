#pragma once
// The device's registry: keys below three root keys, each with typed values, kept in the SQLite
// file registry.sqlite3 of the data folder (see RegistryDatabase.h) and shared by every process.
//
// As on the device:
//  - key paths are separated by backslashes; a leading backslash is allowed ("\ControlPanel\Owner")
//    and empty components are skipped; names of keys and values are case-insensitive;
//  - the functions return ERROR_SUCCESS or an error code and leave the last error alone;
//  - the access mask is accepted and not checked (the device ignored it);
//  - RegDeleteKeyW deletes the key with all its subkeys and values;
//  - a handle whose key was deleted answers ERROR_KEY_DELETED.
// Enumeration (RegEnumKeyExW, RegEnumValueW) runs in case-insensitive name order.
// A string value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) is stored with a terminating zero
// character even when the writer left it out, so a reader always finds the end of the text.

#include <cstdint>

#include "wince/WinCETypes.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

using PHKEY = HKEY*;
using REGSAM = DWORD;
using PFILETIME = FILETIME*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

// Access masks (accepted and ignored).
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_OPTION_NON_VOLATILE 0u

// Dispositions of RegCreateKeyExW.
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Opens the key `subKey` below `key` (null or empty: the key itself). *result is null on failure.
// ERROR_FILE_NOT_FOUND for a missing key, ERROR_INVALID_HANDLE for a handle that is not open.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);

// Opens the key, creating every missing level; *disposition (when given) tells which happened.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);

// Reads a value (null or empty name: the key's default value). *type gets its type. With `data`
// null, *dataSize gets the size in bytes. With a buffer smaller than the value: ERROR_MORE_DATA,
// nothing copied and *dataSize = the size needed. ERROR_FILE_NOT_FOUND for a missing value.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);

// Writes a value of any type: `size` bytes from `data` (REG_SZ: the text with its terminator).
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Deletes `subKey` below `key` with everything below it. A null or empty `subKey` is refused
// (ERROR_INVALID_PARAMETER), and so are the root keys themselves.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);

// The name of the index-th subkey. *nameLength: in, the buffer's size in characters with the
// terminator; out, the name's length without it. A buffer too small: ERROR_MORE_DATA and
// *nameLength = the size needed with the terminator. Past the last subkey: ERROR_NO_MORE_ITEMS.
// Keys have no class (an empty one is returned) and no recorded write time (zero).
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                   LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);

// The index-th value: name as for RegEnumKeyExW, type and data as for RegQueryValueExW (each
// optional).
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength,
                   LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

// Closes an open key; closing a root key does nothing and succeeds.
LONG RegCloseKey(HKEY key);
