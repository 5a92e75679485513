/*
 * Opens a lock file that must be a regular file owned by this user, and takes or drops whole-file
 * flock locks through the descriptor it keeps. The constructor runs OpenOwn once and stores the
 * descriptor and errno value. Every locking call goes through Lock, which retries after signal
 * interruptions and sorts the outcome into Locked, Busy or Failed.
 */
#include "wince/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

int LockFile::OpenOwn(const std::filesystem::path& path, int& error) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  struct stat status {};
  // The checks run on the opened descriptor rather than on the path, so the file judged is the
  // very one that was opened.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    // Another user's file (or no file) in a lock's place: neither written nor locked here.
    error = EACCES;
    ::close(descriptor);
    return -1;
  }
  error = 0;
  return descriptor;
}

LockFile::LockFile(const std::filesystem::path& path) { descriptor_ = OpenOwn(path, error_); }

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
  // Only the non-blocking calls can end in EWOULDBLOCK, which becomes Busy; any other errno stays
  // in error_ and gives Failed.
  return error_ == EWOULDBLOCK ? Result::Busy : Result::Failed;
}

}  // namespace qel
