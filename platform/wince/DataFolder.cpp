/*
 * Locates the data folder through Variable, which treats an empty variable like an unset one, and
 * falls back to the account's password entry. DataFolder creates the folder only when exists
 * reports it missing.
 */
#include "wince/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "wince/DataFolderCheck.h"

namespace qel {

namespace {

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The home folder of the account this process runs as.
std::filesystem::path AccountHome() {
  // The buffer holds the entry's strings. When it is too small, getpwuid_r fails and no home is
  // known.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DataFolderLocation() {
  if (const char* home = Variable("QUELLORAX_HOME")) {
    return home;
  }
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  if (const char* xdg = Variable("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "Quellorax";
  }
  const char* home = Variable("HOME");
  const std::filesystem::path base = home ? std::filesystem::path(home) : AccountHome();
  return base.empty() ? base : base / ".local/share/Quellorax";
}

std::filesystem::path DataFolder() {
  std::filesystem::path folder = DataFolderLocation();
  if (!folder.empty()) {
    std::error_code error;
    // Passing an error_code keeps a failed check from throwing; exists then answers false and
    // creation is attempted.
    if (!std::filesystem::exists(folder, error)) {
      CreatePrivateFolders(folder);
    }
  }
  return folder;
}

}  // namespace qel
