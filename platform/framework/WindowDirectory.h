#pragma once
// Where the windows that other processes of the device may find are published: a folder of
// the user's runtime folder (XDG_RUNTIME_DIR, else "runtime-<user>" in the temporary folder,
// which must then be a folder itself, never a link; either only when it is a folder of this user
// that no one else may enter) with mode 0700, one per device (named after a hash of the data
// folder, so that two devices of one user never see each other's windows).
// Each published window listens on a local socket in that folder, named after the window's
// class (or another name the framework gives it), lower-cased: window class names are
// case-insensitive.

#include <QString>

#include <filesystem>
#include <string_view>

namespace qel {

class WindowDirectory {
 public:
  WindowDirectory() = delete;

  // The user's runtime folder, usable or not.
  static std::filesystem::path RuntimeFolder();
  // The folder, created when missing and asked to. Empty when it cannot be used: it or the
  // runtime folder is not a folder of this user, its mode cannot be made 0700, or it does not
  // exist and is not to be created.
  static std::filesystem::path Folder(bool create = true);
  // The socket path of the window published under that name; empty when the folder cannot
  // be used (or, without create, does not exist) or the path would not fit a local socket
  // address. A search for windows does not create the folder; publishing one does.
  static QString SocketPath(std::u16string_view name, bool create = true);
  // Removes the folder when no window is published in it any more.
  static void RemoveIfEmpty(const QString& socketPath);
  // The socket's file name for a window name: the lower-cased name when it is made of
  // letters, digits, '.', '_' and '-' only (and short), else '#' and a hash of it.
  static QString SocketName(std::u16string_view name);
};

}  // namespace qel
