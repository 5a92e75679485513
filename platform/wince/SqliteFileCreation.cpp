#include "wince/SqliteFileCreation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qel {

namespace {

// The files SQLite may keep beside a database.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

// The folder's creation lock, held while the object lives.
class FolderCreationLock {
 public:
  explicit FolderCreationLock(const std::filesystem::path& folder)
      : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (folder_.Get() < 0) {
      error_ = errno;
      return;
    }
    int answer;
    do {
      answer = ::flock(folder_.Get(), LOCK_EX);
    } while (answer != 0 && errno == EINTR);
    error_ = answer == 0 ? 0 : errno;
  }
  // The lock goes with the descriptor.
  int Error() const { return error_; }
  int Folder() const { return folder_.Get(); }

 private:
  Descriptor folder_;
  int error_ = 0;
};

bool Missing(const std::filesystem::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) {
    return errno == ENOENT;
  }
  return S_ISREG(status.st_mode) && status.st_size == 0;
}

// The build file and what SQLite kept beside it go, whatever happened.
class BuildFile {
 public:
  explicit BuildFile(std::filesystem::path path) : path_(std::move(path)) { Remove(); }
  ~BuildFile() { Remove(); }
  BuildFile(const BuildFile&) = delete;
  BuildFile& operator=(const BuildFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  int Create() const {
    const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      return errno;
    }
    ::close(descriptor);
    return 0;
  }

 private:
  void Remove() const {
    for (const char* companion : kCompanions) {
      ::unlink((path_.string() + companion).c_str());
    }
  }

  std::filesystem::path path_;
};

}  // namespace

int MakeSqliteFileWhole(const std::filesystem::path& file,
                        const std::function<void(const std::filesystem::path& building)>& build) {
  if (!Missing(file)) {
    return 0;
  }
  const FolderCreationLock lock(file.parent_path());
  if (lock.Error() != 0) {
    return lock.Error();
  }
  // Another process may have made it while this one waited for the lock.
  if (!Missing(file)) {
    return 0;
  }
  // Only the holder of the lock builds, so one name serves; what a killed builder left goes first.
  const BuildFile building(file.parent_path() / ("." + file.filename().string() + ".new"));
  if (const int error = building.Create(); error != 0) {
    return error;
  }
  build(building.Path());
  if (::rename(building.Path().c_str(), file.c_str()) != 0) {
    return errno;
  }
  // The new name is kept across a crash of the machine too.
  return ::fsync(lock.Folder()) == 0 ? 0 : errno;
}

}  // namespace qel
