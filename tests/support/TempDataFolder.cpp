#include "support/TempDataFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace qel::test {

TempDataFolder::TempDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qeltest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot create a temporary data folder");
  }
  path_ = pattern;
  if (const char* old = std::getenv("QUELLORAX_HOME")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("QUELLORAX_HOME", path_.c_str(), 1);
}

TempDataFolder::~TempDataFolder() {
  if (hadPrevious_) {
    setenv("QUELLORAX_HOME", previous_.c_str(), 1);
  } else {
    unsetenv("QUELLORAX_HOME");
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qel::test
