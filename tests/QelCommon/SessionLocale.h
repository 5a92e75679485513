#pragma once
// The session locale of a date, time or duration test: LC_ALL is set for the life of the object
// and the program's cached locale separators are read again from it, before and after.

#include <QString>
#include <cstdlib>
#include <optional>
#include <string>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/StringLean.h"

namespace qel::test {

class ScopedSessionLocale {
 public:
  explicit ScopedSessionLocale(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) {
      previous_ = old;
    }
    setenv("LC_ALL", name, 1);
    ResetCachedLocaleSeparators();
  }
  ~ScopedSessionLocale() {
    if (previous_) {
      setenv("LC_ALL", previous_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    ResetCachedLocaleSeparators();
  }
  ScopedSessionLocale(const ScopedSessionLocale&) = delete;
  ScopedSessionLocale& operator=(const ScopedSessionLocale&) = delete;

 private:
  std::optional<std::string> previous_;
};

inline std::string Utf8(const std::u16string& text) {
  return QString::fromStdU16String(text).toStdString();
}

inline std::string Utf8(const CStringLean& text) { return Utf8(std::u16string(text.GetBuffer())); }

}  // namespace qel::test
