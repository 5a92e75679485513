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

}  // namespace qel
