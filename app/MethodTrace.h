#pragma once
// The entry and exit trace of one method: LogEnter when built, LogLeave when the scope ends, so
// that every return of the method is traced.

#include "QelCommon/LogLibrary.h"

namespace qel {

class MethodTrace {
 public:
  explicit MethodTrace(const char* method) : method_(method) { LogEnter(method_); }
  ~MethodTrace() { LogLeave(method_); }
  MethodTrace(const MethodTrace&) = delete;
  MethodTrace& operator=(const MethodTrace&) = delete;

 private:
  const char* method_;
};

}  // namespace qel
