// CString's printf-style formatting, kept apart so that only callers of Format link the
// device's wide formatter.
#include <vector>

#include "framework/core/String.h"
#include "wince/WideFormat.h"
#include "wince/WideQString.h"

namespace {

// Formats into a buffer that grows until the text fits; outside text is only ever an
// argument, never the format.
QString FormatWide(LPCWSTR format, va_list args) {
  if (format == nullptr) {
    return {};
  }
  std::vector<WCHAR> buffer(256);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int written = _vsnwprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (written >= 0 && static_cast<size_t>(written) < buffer.size()) {
      return qel::WideToQString(buffer.data(), written);
    }
    if (buffer.size() >= (size_t{1} << 24)) {
      return qel::WideToQString(buffer.data());
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

void CString::FormatV(LPCWSTR format, va_list args) { m_str = FormatWide(format, args); }

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_str += FormatWide(format, args);
  va_end(args);
}
