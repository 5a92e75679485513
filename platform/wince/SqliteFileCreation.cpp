#include "wince/SqliteFileCreation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "wince/FolderLock.h"
#include "wince/SqliteFileCheck.h"

namespace qel {

namespace {

// The files SQLite may keep beside a database.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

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

// `<file><suffix>.orphan-<time>`, or with a number after it when that name is taken already.
std::filesystem::path OrphanName(const std::filesystem::path& leftover, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = leftover.string() + ".orphan-" + stamp;
  if (attempt > 0) {
    name += "-" + std::to_string(attempt);
  }
  return name;
}

// rename(2) that never replaces a file; -1 with EEXIST when `to` exists.
int RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
  // A file system without the flag: only this process renames while it holds the folder's lock.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// A write-ahead log or a rollback journal left beside a file that is missing or empty (a writer
// killed before it copied its log back into the file, then the file removed or emptied) belongs
// to a file that is gone: renamed beside it, so that it is kept but never applied to the new
// file, and named on standard error. 0, or the errno value of a failed rename.
int SetAsideLeftovers(const std::filesystem::path& file) {
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::filesystem::path leftover = file.string() + suffix;
    struct stat status {};
    if (::lstat(leftover.c_str(), &status) != 0) {
      continue;
    }
    for (int attempt = 0;; ++attempt) {
      const std::filesystem::path orphan = OrphanName(leftover, attempt);
      if (RenameToFreeName(leftover, orphan) == 0) {
        ReportFileProblemOnce(leftover, "was left by a file that is gone; set aside as " +
                                            orphan.filename().string() + " so that it is not applied to a new file");
        break;
      }
      if (errno != EEXIST) {
        return errno;
      }
    }
  }
  return 0;
}

}  // namespace

int MakeSqliteFileWhole(const std::filesystem::path& file,
                        const std::function<void(const std::filesystem::path& building)>& build) {
  if (!Missing(file)) {
    return 0;
  }
  const FolderLock lock(file.parent_path());
  if (lock.Error() != 0) {
    return lock.Error();
  }
  // Another process may have made it while this one waited for the lock.
  if (!Missing(file)) {
    return 0;
  }
  // SQLite would replay them onto the new file.
  if (const int error = SetAsideLeftovers(file); error != 0) {
    return error;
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
