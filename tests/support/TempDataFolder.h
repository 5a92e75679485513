#pragma once
// A fresh device for one test: a temporary data folder that QUELLORAX_HOME points at, and a
// runtime folder of its own (mode 0700) that XDG_RUNTIME_DIR points at, while the object lives;
// both removed afterwards. Programs the test starts inherit both, so tests that run at the same
// time share neither files nor the sockets their programs publish.

#include <filesystem>
#include <optional>
#include <string>

#include "support/ScopedVariable.h"

namespace qel::test {

class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& RuntimeFolder() const { return runtime_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path runtime_;
  std::optional<ScopedVariable> home_;
  std::optional<ScopedVariable> runtimeVariable_;
};

}  // namespace qel::test
