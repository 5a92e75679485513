/*
 * Both writers read the write entry point at each call, so a site made before the library loads
 * writes once the library is bound; the variable arguments are forwarded as one va_list, closed
 * after the call.
 */
#include "QelCommon/LogSite.h"

#include <cstdarg>

CLogSite::CLogSite(const char*, const char* method, int, DWORD level)
    : method_(method), level_(level) {}

void CLogSite::Write(LPCWSTR format, ...) {
  const QelLogWriteProc write = qel::BoundLogEntryPoints().write;
  if (!write) {
    return;
  }
  va_list args;
  va_start(args, format);
  write(level_, format, args);
  va_end(args);
}

void CLogSite::WriteLevel(DWORD level, LPCWSTR format, ...) {
  const QelLogWriteProc write = qel::BoundLogEntryPoints().write;
  if (!write) {
    return;
  }
  va_list args;
  va_start(args, format);
  write(level, format, args);
  va_end(args);
}
