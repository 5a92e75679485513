#pragma once
// Whether a folder can serve as this user's data folder before the program puts anything in it:
// it exists (or can be created) as a folder, belongs to this user, is open to no other user, can
// be read and written, and has room for a write. A data file found in it must be a file that
// can be read and written. The checks change nothing that exists: the write is tried with a
// small file of its own, removed at once.

#include <filesystem>

namespace qel {

// The data folder's folder of the named mutexes' lock files.
inline constexpr char kLockFolderName[] = "locks";

struct FolderProblem {
  enum class Kind {
    kNone,
    kNoHome,              // no home folder is known to hold the data folder
    kNotAFolder,          // something else stands in the folder's place
    kCannotCreate,        // the folder is missing and cannot be created
    kForeignOwner,        // the folder belongs to another user
    kOpenToOthers,        // other users may write in the folder
    kNotReadable,         // the folder or the file cannot be read
    kNotWritable,         // the folder or the file cannot be written
    kReadOnlyFileSystem,  // the folder lies on a read-only file system
    kDiskFull,            // no room for a write
    kNotAFile,            // a data file's name is taken by something else
    kFileSystemError,     // any other failure of the file system
  };
  Kind kind = Kind::kNone;
  std::filesystem::path path;  // the folder, or the file the problem is about
  int error = 0;               // errno, when the system gave one

  explicit operator bool() const { return kind != Kind::kNone; }
};

// The folder (DataFolderLocation()), created for its owner alone when missing.
FolderProblem CheckDataFolder(const std::filesystem::path& folder);

// Creates each missing level of the folder for its owner alone (0700); the problem with the
// first level that could not be made. Existing levels are left as they are.
FolderProblem CreatePrivateFolders(const std::filesystem::path& folder);

// A data file of the folder; nothing to say when it does not exist yet.
FolderProblem CheckDataFile(const std::filesystem::path& file);

// The folder of the named mutexes' lock files ("locks" in the data folder), when there is one
// already: a real folder (no link) of this user that no one else may write in, holding nothing
// but files of this user. The lock files are written through, so anything else is refused.
FolderProblem CheckLockFolder(const std::filesystem::path& locks);

// A real folder (no link) of this user in which no one else may write.
bool IsPrivateFolderOfThisUser(const std::filesystem::path& folder);

// The data folder, its files, its lock folder and the lock files, when they belong to this user
// and others may read them: made readable by this user alone (0700 for folders, the owner's bits
// alone for files). Other folders in it are left as they are.
void MakeDataFolderPrivate(const std::filesystem::path& folder);

}  // namespace qel
