#pragma once
// Which records the logging library writes for a module, from the values the program's logging
// page writes under HKEY_CURRENT_USER "SOFTWARE\Quellorax\<module>\Logging" (all DWORD, absent
// values read as 0):
//   Enabled          logging on for the module; 0 writes nothing at all
//   LevelProtocol    start and stop lines (1024)
//   LevelErrors      failures (16)
//   LevelWarnings    unexpected states (64)
//   LevelInfo        progress details (256)
//   LevelVerbose     verbose details and notifications (512)
//   LevelEnterLeave  entry and exit lines, with the argument (4) and result (8) values
//   MaxFileSize      the log file's size limit in bytes; 0 or absent: no limit
// Without the module's key (logging never configured) the library writes failures, unexpected
// states and start and stop lines. The message-box switches are not used: the library shows no
// windows.

#include <string_view>

#include "wince/WinCETypes.h"

namespace qel::devlog {

class LogSettings {
 public:
  // The settings of a module whose logging was never configured.
  LogSettings() = default;

  static LogSettings Read(std::u16string_view module);
  // LogChangeCounter under HKEY_CURRENT_USER "SOFTWARE\Quellorax", raised by every change of the
  // logging values; 0 when absent.
  static DWORD ReadChangeCounter();

  // True when a record of that level is written: its level shares a bit with the chosen levels.
  bool Writes(DWORD level) const { return (levels_ & level) != 0; }
  bool WritesEnterLeave() const { return enterLeave_; }
  DWORD MaxFileSize() const { return maxFileSize_; }

 private:
  DWORD levels_ = 16 | 64 | 1024;
  bool enterLeave_ = false;
  DWORD maxFileSize_ = 0;
};

}  // namespace qel::devlog
