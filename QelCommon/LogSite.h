#pragma once
// One log statement: a site record for the current file, method, line and level, then one write
// to the logging library, all in one expression:
//
//   LogEnter("CQelUtilLean::CreateGUID");
//   ...
//   QEL_LOG_SITE("CQelUtilLean::CreateGUID", kLogResults).Write(u"Guid = %s", LogText(guid));
//   LogLeave("CQelUtilLean::CreateGUID");
//
// Write passes the site's level, WriteLevel the level given; both do nothing while the library
// or its QelLogWrite is missing. Texts that may be null go through LogText, which writes "NULL".

#include "QelCommon/LogLibrary.h"
#include "QelCommon/StringLean.h"

class CLogSite {
 public:
  // The file and the line are accepted for the statement's sake and not kept.
  CLogSite(const char* file, const char* method, int line, DWORD level);

  void Write(LPCWSTR format, ...);
  void WriteLevel(DWORD level, LPCWSTR format, ...);

  const char* GetMethod() const { return method_; }
  DWORD GetLevel() const { return level_; }

 private:
  const char* method_;
  DWORD level_;
};

#define QEL_LOG_SITE(method, level) CLogSite(__FILE__, (method), __LINE__, (level))

// The text, or "NULL" for a null text or a null string.
inline LPCWSTR LogText(LPCWSTR text) { return text ? text : u"NULL"; }
inline LPCWSTR LogText(const CStringLean& text) {
  return text.IsNull() ? u"NULL" : text.GetBuffer();
}
