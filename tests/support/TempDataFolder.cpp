/*
 * Creates two private temporary folders, one for data and one for runtime files.
 * Environment-variable guards point at them while the object lives.
 */
#include "support/TempDataFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace qel::test {

namespace {

// A new folder in the temporary folder, readable by its owner only.
std::filesystem::path MakeTemporaryFolder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot create a temporary folder " + pattern);
  }
  return pattern;
}

}  // namespace

TempDataFolder::TempDataFolder() : path_(MakeTemporaryFolder("qeltest")), runtime_(MakeTemporaryFolder("qelrun")) {
  home_.emplace("QUELLORAX_HOME", path_.c_str());
  runtimeVariable_.emplace("XDG_RUNTIME_DIR", runtime_.c_str());
}

TempDataFolder::~TempDataFolder() {
  // The variables are restored before the folders are removed. Removal errors are ignored, so the
  // destructor never throws.
  runtimeVariable_.reset();
  home_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::remove_all(runtime_, ignored);
}

}  // namespace qel::test
