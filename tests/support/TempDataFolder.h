#pragma once
// A fresh device for one test: a temporary data folder that QUELLORAX_HOME points at
// while the object lives, removed afterwards.

#include <filesystem>
#include <string>

namespace qel::test {

class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace qel::test
