/*
 * Takes an exclusive flock on a folder's own descriptor: Open gets the descriptor, then one
 * constructor blocks until the lock comes and the other polls without blocking until a deadline.
 * Either leaves its outcome in error_, and the destructor's close releases the lock.
 */
#include "wince/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace qel {

void FolderLock::Open(const std::filesystem::path& folder) {
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    error_ = errno;
  }
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
  Open(folder);
  if (folder_ < 0) {
    return;
  }
  int answer;
  do {
    // A signal that interrupts the wait gives EINTR, and the call is simply made again.
    answer = ::flock(folder_, LOCK_EX);
  } while (answer != 0 && errno == EINTR);
  error_ = answer == 0 ? 0 : errno;
}

FolderLock::FolderLock(const std::filesystem::path& folder, int timeoutMs) {
  Open(folder);
  if (folder_ < 0) {
    return;
  }
  // flock has no timed wait: tried again every few milliseconds until the time runs out.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (::flock(folder_, LOCK_EX | LOCK_NB) == 0) {
      error_ = 0;
      return;
    }
    error_ = errno;
    // Only contention or an interruption keeps waiting; with timeoutMs 0 or less, exactly one try
    // is made.
    if ((error_ != EWOULDBLOCK && error_ != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FolderLock::~FolderLock() {
  if (folder_ >= 0) {
    ::close(folder_);
  }
}

}  // namespace qel
