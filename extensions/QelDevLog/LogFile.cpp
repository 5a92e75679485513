/*
 * Appends lines to a file that Append opens when needed; Close, the destructor and a failed write
 * release the descriptor. Before each line, MoveAsideWhenFull renames a file that the line would
 * take past the limit and then reopens the path.
 */
#include "extensions/QelDevLog/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace qel::devlog {

LogFile::LogFile(std::filesystem::path path) : path_(std::move(path)) {}

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool LogFile::Open() {
  if (fd_ < 0 && !path_.empty()) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  }
  return fd_ >= 0;
}

void LogFile::MoveAsideWhenFull(size_t lineSize, DWORD maxSize) {
  struct stat status {};
  // An empty file is never moved aside, so a line longer than the limit is still written. Example:
  // a 900-byte file, a 200-byte line and a limit of 1000 give 1100 > 1000, so the file is moved.
  if (maxSize == 0 || ::fstat(fd_, &status) != 0 || status.st_size == 0 ||
      static_cast<unsigned long long>(status.st_size) + lineSize <= maxSize) {
    return;
  }
  Close();
  std::filesystem::path old = path_;
  old += ".old";
  std::error_code ignored;
  std::filesystem::rename(path_, old, ignored);
  Open();
}

bool LogFile::Append(std::string_view line, DWORD maxSize) {
  if (!Open()) {
    return false;
  }
  MoveAsideWhenFull(line.size(), maxSize);
  // fd_ is closed here when the reopen after moving the file aside failed; nothing is then written
  // and Append returns false.
  while (!line.empty() && fd_ >= 0) {
    const ssize_t written = ::write(fd_, line.data(), line.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      Close();  // reopened by the next record
      return false;
    }
    line.remove_prefix(static_cast<size_t>(written));
  }
  return line.empty();
}

}  // namespace qel::devlog
