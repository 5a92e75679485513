#pragma once
// Libraries loaded by name, their entry points, and the file names of modules.
//
// LoadLibraryW loads code from the installation folder only (the folder of the running program,
// see DevicePath.h), so that no other file can be slipped in as one of the program's libraries:
//  - the path must be a full device path (beginning with a backslash); a bare name such as
//    "QelDevLog.dll" or a relative path is refused with ERROR_MOD_NOT_FOUND;
//  - "X.dll" stands for the shared library "libX.so" in that folder;
//  - the file, with ".." and symbolic links resolved, must lie directly in the installation
//    folder; any other file is refused with ERROR_ACCESS_DENIED;
//  - a missing file or one that does not load gives ERROR_MOD_NOT_FOUND.
// Libraries are loaded with all their symbols bound at once and kept private to their module.
// Every LoadLibraryW gives a handle of its own, released by FreeLibrary.

#include "wince/WinCETypes.h"

HMODULE LoadLibraryW(LPCWSTR path);

// The entry point `name` (narrow names only, as exported); null with ERROR_PROC_NOT_FOUND when
// the library does not export it, ERROR_INVALID_HANDLE for a module that is not loaded.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);

// Releases a library loaded by LoadLibraryW; the program's own module stays (TRUE).
BOOL FreeLibrary(HMODULE module);

// The running program's module for a null name (the application's instance handle); else a
// library already loaded under that name ("QelDevLog.dll"), or null with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR name);

// The device path of a module's file: the running program's for a null module (or the program's
// own module), else the loaded library's. Copies at most size - 1 characters and a terminator and
// returns the length copied; a buffer too small gets the cut path, the result `size` and
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
