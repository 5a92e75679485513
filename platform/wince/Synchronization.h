#pragma once
// The device's synchronisation calls: mutexes, named ones shared with every process of the
// device. A thread that holds a mutex may take it again through any handle of the same name;
// each take is paired with one ReleaseMutex.

#include "wince/KernelObject.h"  // CloseHandle closes mutex handles too
#include "wince/WinCETypes.h"

// Never looked at: the program passes null.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Answers of WaitForSingleObject.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u  // taken, but its previous holder ended without releasing it
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// A handle to the mutex of that name, created when no process has it open; afterwards
// GetLastError() is ERROR_ALREADY_EXISTS when this or another process already had the name open,
// else ERROR_SUCCESS. A null or empty name gives a mutex of this process alone. initialOwner takes
// the mutex at once, only when it was created by this call. Null on failure.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);

// Takes the mutex, waiting at most `milliseconds` (INFINITE: no limit). WAIT_OBJECT_0 or
// WAIT_ABANDONED mean the caller holds it now and must release it; WAIT_TIMEOUT means it does not;
// WAIT_FAILED (with the last error set) for a handle that is no mutex.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Gives back one take. FALSE with ERROR_NOT_OWNER when the calling thread does not hold the mutex.
BOOL ReleaseMutex(HANDLE mutex);
