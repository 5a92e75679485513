#include "wince/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

LockFile::LockFile(const std::filesystem::path& path) {
  do {
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0) {
    error_ = errno;
  }
}

LockFile::~LockFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

LockFile::Result LockFile::TryLockExclusive() { return Lock(LOCK_EX | LOCK_NB); }

LockFile::Result LockFile::TryLockShared() { return Lock(LOCK_SH | LOCK_NB); }

LockFile::Result LockFile::LockExclusive() { return Lock(LOCK_EX); }

void LockFile::Unlock() {
  if (descriptor_ >= 0) {
    ::flock(descriptor_, LOCK_UN);
  }
}

LockFile::Result LockFile::Lock(int operation) {
  if (descriptor_ < 0) {
    return Result::Failed;
  }
  int answer;
  do {
    answer = ::flock(descriptor_, operation);
  } while (answer != 0 && errno == EINTR);
  if (answer == 0) {
    return Result::Locked;
  }
  error_ = errno;
  return error_ == EWOULDBLOCK ? Result::Busy : Result::Failed;
}

std::string LockFile::ReadHead(std::size_t size) const {
  std::string bytes(size, '\0');
  ssize_t count = descriptor_ >= 0 ? ::pread(descriptor_, bytes.data(), size, 0) : -1;
  bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return bytes;
}

bool LockFile::WriteHead(std::string_view bytes) {
  return descriptor_ >= 0 &&
         ::pwrite(descriptor_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

}  // namespace qel
