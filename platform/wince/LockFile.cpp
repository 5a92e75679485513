#include "wince/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  if (head_) {
    ::munmap(head_, headSize_);
  }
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

bool LockFile::MapHead(std::size_t size) {
  struct stat status {};
  if (descriptor_ < 0 || head_ || size == 0 || ::fstat(descriptor_, &status) != 0) {
    return false;
  }
  // Only ever grown: bytes that another process wrote stay. A mapped byte beyond the end of the
  // file would not be the file's.
  if (static_cast<std::size_t>(status.st_size) < size &&
      ::ftruncate(descriptor_, static_cast<off_t>(size)) != 0) {
    return false;
  }
  void* head = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
  if (head == MAP_FAILED) {
    return false;
  }
  head_ = static_cast<char*>(head);
  headSize_ = size;
  return true;
}

std::string LockFile::ReadHead(std::size_t size) const {
  if (head_ && size <= headSize_) {
    return std::string(head_, size);
  }
  std::string bytes(size, '\0');
  ssize_t count = descriptor_ >= 0 ? ::pread(descriptor_, bytes.data(), size, 0) : -1;
  bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return bytes;
}

bool LockFile::WriteHead(std::string_view bytes) {
  if (head_ && bytes.size() <= headSize_) {
    std::memcpy(head_, bytes.data(), bytes.size());
    return true;
  }
  return descriptor_ >= 0 &&
         ::pwrite(descriptor_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

}  // namespace qel
