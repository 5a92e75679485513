#pragma once
// The tracing bridge: the program's side of the logging library QelDevLog.dll ("libQelDevLog.so"
// in the installation folder). LoadLogLibrary loads it once at start-up and binds its seven entry
// points by name; LogEnter, LogLeave and CLogSite (LogSite.h) forward to them. While the library
// or an entry point is missing, every call does nothing and returns at once, and nothing is ever
// reported. The library stays loaded until the process ends.
//
// The library is loaded only from the installation folder recorded in the registry
// (GetInstallPath), never by its bare name: with no installation folder recorded, nothing is
// loaded and tracing stays off.

#include <cstdarg>

#include "wince/WinCETypes.h"

// Record levels: bit values.
constexpr DWORD kLogArguments = 4;     // argument values written at method entry
constexpr DWORD kLogResults = 8;       // result values written at method exit
constexpr DWORD kLogFailure = 16;      // failures
constexpr DWORD kLogUnexpected = 64;   // unexpected states
constexpr DWORD kLogProgress = 256;    // progress details
constexpr DWORD kLogVerbose = 512;     // verbose details and notifications
constexpr DWORD kLogStartStop = 1024;  // start and stop lines

// The entry points of the logging library, as the program calls them.
extern "C" {
using QelLogInitProc = void (*)(LPCWSTR moduleName, LPCWSTR logFilePath);
using QelLogExitProc = void (*)();
using QelLogWriteProc = void (*)(DWORD level, LPCWSTR format, va_list args);
using QelLogWriteEnterProc = void (*)(const char* method);
using QelLogWriteLeaveProc = void (*)(const char* method);
using QelLogSetWriteToFileProc = void (*)(BOOL writeToFile);
using QelLogGetWriteToFileProc = BOOL (*)();
}

// Loads the library from the installation folder, binds its entry points and, when QelLogInit is
// bound, initialises it with the module name and the log file's full path. Called once, by the
// application's start-up; later calls do nothing while a library is bound.
void LoadLogLibrary(LPCWSTR moduleName, LPCWSTR logFilePath);

// The first statement of a traced method, and the last before each of its returns.
void LogEnter(const char* method);
void LogLeave(const char* method);

namespace qel {

// The process-wide table that LoadLogLibrary fills: the module handle, then each entry point or
// null when the library does not export it.
struct LogEntryPoints {
  HMODULE module;
  QelLogInitProc init;
  QelLogExitProc exit;
  QelLogWriteProc write;
  QelLogWriteEnterProc writeEnter;
  QelLogWriteLeaveProc writeLeave;
  QelLogSetWriteToFileProc setWriteToFile;
  QelLogGetWriteToFileProc getWriteToFile;
};

namespace detail {
// Filled once at start-up and read without locking afterwards.
extern LogEntryPoints boundLogEntryPoints;
}  // namespace detail

inline const LogEntryPoints& BoundLogEntryPoints() { return detail::boundLogEntryPoints; }

// True while the library's QelLogWrite is bound: one test of a null entry. A log statement whose
// arguments cost something to make (dates and times formatted only for the log line) asks this
// first and makes them only when the line can be written.
inline bool IsLogWriteBound() { return detail::boundLogEntryPoints.write != nullptr; }

// LoadLogLibrary's work once the library's path is known (a full device path; the platform loads
// code from the installation folder only).
void LoadLogLibraryFile(LPCWSTR libraryPath, LPCWSTR moduleName, LPCWSTR logFilePath);

// Forgets the bound entry points (the library stays loaded), so that a test can bind another one.
void ResetLogLibraryForTest();

}  // namespace qel
