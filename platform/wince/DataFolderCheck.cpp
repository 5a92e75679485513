/*
 * Checks that a folder can hold this user's data before anything is stored in it, and narrows the
 * permissions of an existing data folder. CheckDataFolder stats the folder and creates missing
 * levels through CreatePrivateFolders. It then requires a folder owned by the effective user, not
 * writable by group or others, and readable and searchable. It ends with TryWrite, whose trial
 * file turns read-only, permission and disk-full failures into FolderProblem kinds. CheckDataFile
 * and CheckLockFolder report nothing for a missing path. MakeDataFolderPrivate strips group and
 * other bits, touching the lock folder only when IsPrivateFolderOfThisUser accepts it.
 */
#include "wince/DataFolderCheck.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>


namespace qel {

namespace {

using Kind = FolderProblem::Kind;

// Bytes the trial write puts down: a few pages of a database and its log.
constexpr size_t kTrialBytes = 64 * 1024;

FolderProblem Problem(Kind kind, const std::filesystem::path& path, int error = 0) { return {kind, path, error}; }

// The kind of problem a failed write or creation reports.
Kind WriteFailureKind(int error) {
  // Quota exhaustion counts as a full disk. Any errno not listed here becomes kFileSystemError.
  switch (error) {
    case EROFS:
      return Kind::kReadOnlyFileSystem;
    case EACCES:
    case EPERM:
      return Kind::kNotWritable;
    case ENOSPC:
    case EDQUOT:
      return Kind::kDiskFull;
    default:
      return Kind::kFileSystemError;
  }
}

// Returns 0 once every byte is written and fsync succeeds, otherwise the errno of the failing
// call. A partial write goes on from where it stopped, and EINTR retries the same write. The fsync
// makes a failure the system reports only on syncing count too.
int WriteAll(int descriptor, const std::vector<char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    done += static_cast<size_t>(written);
  }
  return ::fsync(descriptor) == 0 ? 0 : errno;
}

// A trial file written, synced and removed: the folder takes writes and has room for them. Its
// name is made unique when it is created (as mkstemp makes it): one left by a start killed during
// its trial never stands in the way of a later one.
FolderProblem TryWrite(const std::filesystem::path& folder) {
  std::string trial = (folder / ".write-trial-XXXXXX").string();
  // mkostemp replaces the six X's inside trial's own buffer, so trial.c_str() then names the file
  // actually created and unlinked below.
  const int descriptor = ::mkostemp(trial.data(), O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    return Problem(WriteFailureKind(error), folder, error);
  }
  // The file is closed and unlinked whatever the write returned, so a failed trial leaves no file
  // behind.
  const int error = WriteAll(descriptor, std::vector<char>(kTrialBytes, '\0'));
  ::close(descriptor);
  ::unlink(trial.c_str());
  return error == 0 ? FolderProblem{} : Problem(WriteFailureKind(error), folder, error);
}

}  // namespace

FolderProblem CheckDataFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return Problem(Kind::kNoHome, folder);
  }
  struct stat status {};
  // stat follows links, so a link to a folder passes here, unlike the lstat of CheckLockFolder.
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOTDIR) {
      return Problem(Kind::kNotAFolder, folder, errno);
    }
    if (errno != ENOENT) {
      return Problem(errno == EACCES ? Kind::kNotReadable : Kind::kFileSystemError, folder, errno);
    }
    // Only ENOENT gets here. The folder is stat'ed again after creation so that status holds the
    // new folder for the checks below.
    if (FolderProblem problem = CreatePrivateFolders(folder)) {
      return problem;
    }
    if (::stat(folder.c_str(), &status) != 0) {
      return Problem(Kind::kCannotCreate, folder, errno);
    }
  }
  if (!S_ISDIR(status.st_mode)) {
    return Problem(Kind::kNotAFolder, folder, ENOTDIR);
  }
  if (status.st_uid != ::geteuid()) {
    return Problem(Kind::kForeignOwner, folder);
  }
  // Only write bits for group and others are refused; read bits pass and are left for
  // MakeDataFolderPrivate to remove.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Problem(Kind::kOpenToOthers, folder);
  }
  if (::access(folder.c_str(), R_OK | X_OK) != 0) {
    return Problem(Kind::kNotReadable, folder, errno);
  }
  return TryWrite(folder);
}

FolderProblem CreatePrivateFolders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path level;
  // Builds the path one component at a time: /home/u/data gives "/", "/home", "/home/u", then
  // "/home/u/data". EEXIST is accepted, so a level created meanwhile by another process is no
  // failure.
  for (const std::filesystem::path& part : std::filesystem::absolute(folder, error)) {
    level /= part;
    struct stat status {};
    if (::stat(level.c_str(), &status) != 0) {
      if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
        const int failure = errno;
        return Problem(failure == ENOTDIR ? Kind::kNotAFolder : Kind::kCannotCreate, folder, failure);
      }
    } else if (!S_ISDIR(status.st_mode)) {
      return Problem(Kind::kNotAFolder, level, ENOTDIR);
    }
  }
  return {};
}

FolderProblem CheckDataFile(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    // A file that does not exist yet is no problem; it will be created later.
    return errno == ENOENT ? FolderProblem{} : Problem(Kind::kFileSystemError, file, errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return Problem(Kind::kNotAFile, file);
  }
  if (::access(file.c_str(), R_OK) != 0) {
    return Problem(Kind::kNotReadable, file, errno);
  }
  if (::access(file.c_str(), W_OK) != 0) {
    // A write refusal is classed like a failed write, so EROFS here reads as kReadOnlyFileSystem.
    return Problem(WriteFailureKind(errno), file, errno);
  }
  return {};
}

FolderProblem CheckLockFolder(const std::filesystem::path& locks) {
  struct stat status {};
  // lstat does not follow links, so a link standing as the lock folder is refused as not a folder.
  if (::lstat(locks.c_str(), &status) != 0) {
    return errno == ENOENT ? FolderProblem{} : Problem(Kind::kFileSystemError, locks, errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    return Problem(Kind::kNotAFolder, locks, ENOTDIR);
  }
  if (status.st_uid != ::geteuid()) {
    return Problem(Kind::kForeignOwner, locks);
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Problem(Kind::kOpenToOthers, locks);
  }
  std::error_code error;
  // With an error_code, a folder that cannot be opened yields no entries and is reported after the
  // loop, EACCES as kNotReadable.
  for (const auto& entry : std::filesystem::directory_iterator(locks, error)) {
    struct stat file {};
    if (::lstat(entry.path().c_str(), &file) != 0) {
      continue;  // gone meanwhile
    }
    if (!S_ISREG(file.st_mode)) {
      return Problem(Kind::kNotAFile, entry.path());
    }
    if (file.st_uid != ::geteuid()) {
      return Problem(Kind::kForeignOwner, entry.path());
    }
  }
  if (error) {
    return Problem(error.value() == EACCES ? Kind::kNotReadable : Kind::kFileSystemError, locks, error.value());
  }
  return {};
}

bool IsPrivateFolderOfThisUser(const std::filesystem::path& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// Opened without following a link, so that only the entry itself can be changed.
void MakePrivate(const std::filesystem::path& path, bool folder) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the type check below then skips.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (descriptor < 0) {
    return;
  }
  struct stat status {};
  // Acts only when some group or other bit is set; masking with 0700 turns 0644 into 0600 and 0755
  // into 0700.
  if (::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid() &&
      (folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode)) && (status.st_mode & 077) != 0) {
    ::fchmod(descriptor, status.st_mode & 0700);  // the owner's bits alone
  }
  ::close(descriptor);
}

void MakeFilesPrivate(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
      MakePrivate(entry.path(), false);
    }
  }
}

}  // namespace

void MakeDataFolderPrivate(const std::filesystem::path& folder) {
  MakePrivate(folder, true);
  MakeFilesPrivate(folder);
  const std::filesystem::path locks = folder / kLockFolderName;
  // The lock folder and its files change only when it is already a real folder of this user that
  // no one else may write in.
  if (IsPrivateFolderOfThisUser(locks)) {
    MakePrivate(locks, true);
    MakeFilesPrivate(locks);
  }
}

}  // namespace qel
