#pragma once
// The logging values that the logging library reads, under HKEY_CURRENT_USER
// "SOFTWARE\Quellorax\<module>\Logging" (all DWORD 0 or 1): LevelProtocol, LevelErrors and
// LevelWarnings, LevelEnterLeave, LevelInfo and LevelVerbose, MessageBoxOnError and
// MessageBoxOnWarning, MaxFileSize, Enabled. Every group of writes is followed by an increment
// of LogChangeCounter under HKEY_CURRENT_USER "SOFTWARE\Quellorax", which tells the library to
// read them again. A key that cannot be opened makes a writer do nothing.

#include "QelCommon/StringLean.h"

// "SOFTWARE\Quellorax\<module>\Logging".
CStringLean GetLogModuleKeyPath(LPCWSTR module);

void WriteLogProtocol(LPCWSTR module, DWORD value);
// LevelErrors and LevelWarnings, in this order.
void WriteLogErrorsAndWarnings(LPCWSTR module, DWORD value);
// LevelEnterLeave, LevelInfo and LevelVerbose, in this order.
void WriteLogDetails(LPCWSTR module, DWORD value);
// LogChangeCounter + 1 (from 0 when absent, wrapping at 32 bits).
void BumpLogChangeCounter();
