#pragma once
// Whether a folder can serve as this user's data folder before the program puts anything in it:
// it exists (or can be created) as a folder, belongs to this user, is open to no other user, can
// be read and written, and has room for a write. A data file found in it must be a file that
// can be read and written. The checks change nothing that exists: the write is tried with a
// small file of its own, removed at once.

#include <filesystem>

namespace qel {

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

}  // namespace qel
