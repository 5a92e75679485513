#pragma once
// The log file: UTF-8 lines appended one write at a time, so that each line reaches the file
// whole even when the program ends right after it. Created readable by its owner only (records
// may hold the user's texts). With a size limit, a file that a new line would take beyond it is
// first moved aside to "<name>.old" (replacing an older one) and a new file begun.

#include <filesystem>
#include <string_view>

#include "wince/WinCETypes.h"

namespace qel::devlog {

class LogFile {
 public:
  explicit LogFile(std::filesystem::path path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Opens the file when needed (its folder must exist) and appends the line; maxSize 0: no
  // limit. False when the file cannot be opened or written; a later call tries again.
  bool Append(std::string_view line, DWORD maxSize);
  void Close();

 private:
  bool Open();
  void MoveAsideWhenFull(size_t lineSize, DWORD maxSize);

  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace qel::devlog
