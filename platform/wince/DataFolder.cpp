#include "wince/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace qel {

namespace {

std::filesystem::path FromEnvironment() {
  if (const char* home = std::getenv("QUELLORAX_HOME"); home && *home) {
    return home;
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "Quellorax";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/Quellorax";
}

}  // namespace

std::filesystem::path DataFolder() {
  std::filesystem::path folder = FromEnvironment();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace qel
