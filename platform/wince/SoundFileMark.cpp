#include "wince/SoundFileMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "wince/FolderLock.h"

namespace qel {
namespace {

constexpr const char* kMarkSuffix = ".sound";
constexpr const char* kFormat = "sound-file-mark-1";

// The file's identity and state as the file system tells them, on one line.
std::optional<std::string> State(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  std::ostringstream line;
  line << kFormat << ' ' << info.st_dev << ' ' << info.st_ino << ' ' << info.st_size << ' '
       << info.st_mtim.tv_sec << ' ' << info.st_mtim.tv_nsec;
  return line.str();
}

// Writes made through the log and not yet copied into the file change what the file holds
// without changing the file itself.
bool LogHoldsWrites(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file.string() + "-wal", error);
  if (error) {
    return error != std::errc::no_such_file_or_directory;  // a log that cannot be read may hold some
  }
  return size > 0;
}

// The mark is made, renewed and taken away under the data folder's lock, so that a process that
// compares it and then writes it is never overtaken by one that takes it away meanwhile. Waits
// are bounded as every wait of the program's.
constexpr int kLockWaitMs = 10000;

FolderLock LockFor(const std::filesystem::path& file) { return FolderLock(file.parent_path(), kLockWaitMs); }

void RemoveMarkFile(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(SoundFileMark::MarkFile(file), ignored);
}

// Writes the mark for the file as it is now, or takes it away; the caller holds the lock.
void WriteMark(const std::filesystem::path& file) {
  const std::optional<std::string> state = State(file);
  if (!state || LogHoldsWrites(file)) {
    RemoveMarkFile(file);
    return;
  }
  // Written aside and renamed into place: a reader finds the old mark or the new one, whole.
  const std::string aside = SoundFileMark::MarkFile(file).string() + ".new" + std::to_string(getpid());
  const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    RemoveMarkFile(file);
    return;
  }
  const std::string line = *state + "\n";
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(aside.c_str(), SoundFileMark::MarkFile(file).c_str()) != 0) {
    unlink(aside.c_str());
    RemoveMarkFile(file);
  }
}

}  // namespace

std::filesystem::path SoundFileMark::MarkFile(const std::filesystem::path& file) {
  return file.string() + kMarkSuffix;
}

bool SoundFileMark::Holds(const std::filesystem::path& file) { return !Holding(file).empty(); }

std::string SoundFileMark::Holding(const std::filesystem::path& file) {
  const std::optional<std::string> state = State(file);
  if (!state || LogHoldsWrites(file)) {
    return {};
  }
  std::string mark = Read(file);
  return mark == *state ? mark : std::string();
}

std::string SoundFileMark::Read(const std::filesystem::path& file) {
  std::ifstream mark(MarkFile(file));
  std::string recorded;
  return std::getline(mark, recorded) ? recorded : std::string();
}

void SoundFileMark::Renew(const std::filesystem::path& file, const std::string& seen) {
  const FolderLock lock = LockFor(file);
  if (lock.Error() == 0 && !seen.empty() && Read(file) == seen) {
    WriteMark(file);
  }
}

void SoundFileMark::Make(const std::filesystem::path& file) {
  const FolderLock lock = LockFor(file);
  if (lock.Error() != 0) {
    RemoveMarkFile(file);  // an older mark would otherwise stand for what was not looked at
    return;
  }
  WriteMark(file);
}

void SoundFileMark::Remove(const std::filesystem::path& file) {
  // Without the lock too: a mark taken away only makes the next start read every page.
  const FolderLock lock = LockFor(file);
  RemoveMarkFile(file);
}

}  // namespace qel
