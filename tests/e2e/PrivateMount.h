#pragma once
// File systems mounted for one test: a small tmpfs that fills up, a folder made read-only. The
// first mount gives the test process a mount namespace of its own (its children, the programs it
// starts, share it), so nothing is mounted where the rest of the machine could see it, and all of
// it goes when the test ends. Only where the test may mount (as the superuser, in a container
// that allows it); elsewhere the reason is given and the test is skipped.

#include <cstddef>
#include <filesystem>
#include <string>

namespace qel::test {

class PrivateMount {
 public:
  // Why this process cannot mount; empty when it can.
  static std::string Unavailable();

  // A tmpfs of `bytes` on the folder (made when missing), readable by its owner only.
  static PrivateMount Tmpfs(const std::filesystem::path& folder, std::size_t bytes);
  // The folder mounted again on itself, read-only.
  static PrivateMount ReadOnly(const std::filesystem::path& folder);

  PrivateMount(PrivateMount&& other) noexcept;
  PrivateMount& operator=(PrivateMount&&) = delete;
  ~PrivateMount();  // unmounted

  bool Mounted() const { return !at_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  PrivateMount() = default;
  std::filesystem::path at_;
  std::string error_;
};

// Writes a file in the folder until the file system has no room left; its size.
std::size_t FillUp(const std::filesystem::path& file);

}  // namespace qel::test
