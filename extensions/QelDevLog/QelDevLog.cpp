// The seven entry points of the logging library, bound by name by the program's tracing bridge.
// Only these are exported (QelDevLog.map).

#include <type_traits>

#include "QelCommon/LogLibrary.h"
#include "extensions/QelDevLog/Logger.h"

#define QEL_LOG_EXPORT extern "C" __attribute__((visibility("default")))

using qel::devlog::Logger;

QEL_LOG_EXPORT void QelLogInit(LPCWSTR moduleName, LPCWSTR logFilePath) {
  Logger::Instance().Init(moduleName, logFilePath);
}

QEL_LOG_EXPORT void QelLogExit() { Logger::Instance().Exit(); }

QEL_LOG_EXPORT void QelLogWrite(DWORD level, LPCWSTR format, va_list args) {
  Logger::Instance().Write(level, format, args);
}

QEL_LOG_EXPORT void QelLogWriteEnter(const char* method) { Logger::Instance().WriteEnter(method); }

QEL_LOG_EXPORT void QelLogWriteLeave(const char* method) { Logger::Instance().WriteLeave(method); }

QEL_LOG_EXPORT void QelLogSetWriteToFile(BOOL writeToFile) {
  Logger::Instance().SetWriteToFile(writeToFile != FALSE);
}

QEL_LOG_EXPORT BOOL QelLogGetWriteToFile() {
  return Logger::Instance().WriteToFile() ? TRUE : FALSE;
}

// The program calls them through these types: a change on either side must show here.
static_assert(std::is_same_v<decltype(&QelLogInit), QelLogInitProc>);
static_assert(std::is_same_v<decltype(&QelLogExit), QelLogExitProc>);
static_assert(std::is_same_v<decltype(&QelLogWrite), QelLogWriteProc>);
static_assert(std::is_same_v<decltype(&QelLogWriteEnter), QelLogWriteEnterProc>);
static_assert(std::is_same_v<decltype(&QelLogWriteLeave), QelLogWriteLeaveProc>);
static_assert(std::is_same_v<decltype(&QelLogSetWriteToFile), QelLogSetWriteToFileProc>);
static_assert(std::is_same_v<decltype(&QelLogGetWriteToFile), QelLogGetWriteToFileProc>);
