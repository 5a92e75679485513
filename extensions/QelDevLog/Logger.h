#pragma once
// The logging library's one logger: the module it logs for, its settings from the registry and
// its log file. Each record becomes one line: local time with milliseconds, the level in brackets
// ("[enter]" and "[leave]" for entry and exit lines) and the text, in UTF-8. Line breaks inside a
// text are written as blanks, so that a record never looks like two.
//
// The settings are read when the logger is initialised and again when LogChangeCounter has
// changed; the counter is looked at no more than once a second, so that tracing costs no registry
// access per record. Records before QelLogInit, after QelLogExit or while writing to the file is
// off are dropped. Any thread may write: one mutex guards the settings and the file.

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "extensions/QelDevLog/LogFile.h"
#include "extensions/QelDevLog/LogSettings.h"
#include "wince/WinCETypes.h"

namespace qel::devlog {

class Logger {
 public:
  static constexpr std::chrono::seconds kChangeCheckInterval{1};

  static Logger& Instance();

  // Logs for the module (its registry key) into the file (a device path); a new call replaces both.
  void Init(LPCWSTR module, LPCWSTR logFilePath);
  void Exit();
  void Write(DWORD level, LPCWSTR format, va_list args);
  void WriteEnter(const char* method);
  void WriteLeave(const char* method);
  void SetWriteToFile(bool writeToFile);
  bool WriteToFile();

 private:
  Logger() = default;

  void RereadSettingsWhenChanged();
  void AppendLine(std::string_view tag, std::string_view text);
  void WriteEnterLeave(std::string_view tag, const char* method);

  std::mutex mutex_;
  std::u16string module_;
  std::optional<LogFile> file_;
  LogSettings settings_;
  DWORD changeCounter_ = 0;
  std::chrono::steady_clock::time_point lastChangeCheck_;
  bool writeToFile_ = true;
};

}  // namespace qel::devlog
