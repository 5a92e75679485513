#pragma once
// The data folder's lock for changes that other processes must see whole: a new data file put
// into place, the sound mark made or taken away. It is an exclusive flock on the folder itself,
// which writes nothing, held while the object lives, and dropped with its descriptor (a process
// that ends drops it too).

#include <filesystem>

namespace qel {

class FolderLock {
 public:
  // Waits as long as it takes.
  explicit FolderLock(const std::filesystem::path& folder);
  // Waits at most `timeoutMs` milliseconds.
  FolderLock(const std::filesystem::path& folder, int timeoutMs);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // 0 when the lock is held, else the errno value of the failure (EWOULDBLOCK: the wait ran out).
  int Error() const { return error_; }
  // The folder's descriptor, for fsync.
  int Folder() const { return folder_; }

 private:
  void Open(const std::filesystem::path& folder);

  int folder_ = -1;
  int error_ = 0;
};

}  // namespace qel
