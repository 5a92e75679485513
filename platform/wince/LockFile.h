#pragma once
// An open lock file. It owns its descriptor, and with it the whole-file flock taken through it:
// a flock belongs to the open file description, so two LockFile objects on one path are two
// separate lock holders even inside one process, and closing (or the process ending) drops the
// lock. The descriptor is not inherited by programs this process executes.

#include <filesystem>

namespace qel {

class LockFile {
 public:
  enum class Result { Locked, Busy, Failed };

  // A lock file opened for reading and writing, created (mode 0600) when missing: only a file
  // of this user, never through a symbolic link (another user who may write the folder could
  // plant one to make this process write the file it points at). -1 with the errno value
  // otherwise (EACCES for a file of another user).
  static int OpenOwn(const std::filesystem::path& path, int& error);

  // Opens the file as OpenOwn does. IsOpen() tells whether that worked; Error() holds the errno
  // value when it did not.
  explicit LockFile(const std::filesystem::path& path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  int Error() const { return error_; }

  // Without waiting: Busy when another holder has a conflicting lock. Taking the other kind of
  // lock than the one held converts it (not atomically: flock drops the old one first).
  Result TryLockExclusive();
  Result TryLockShared();
  // Waits as long as it takes.
  Result LockExclusive();
  void Unlock();

 private:
  Result Lock(int operation);

  int descriptor_ = -1;
  int error_ = 0;
};

}  // namespace qel
