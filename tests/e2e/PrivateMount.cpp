/*
 * Mounts file systems for a test inside a mount namespace that belongs to this process alone.
 * NamespaceProblem sets that namespace up once and keeps any failure as text. Tmpfs and ReadOnly
 * copy that text into the mount's error and stop when it is not empty. Otherwise they mount and
 * record the folder, which the destructor detaches. FillUp writes into a file until its file
 * system takes no more.
 */
#include "PrivateMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace qel::test {

namespace {

// Made once: the process's own namespace, in which no mount reaches the machine's.
const std::string& NamespaceProblem() {
  // The lambda runs on the first call only; its result, empty or an error, answers every later
  // call.
  static const std::string problem = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("cannot have a mount namespace of its own: ") + std::strerror(errno);
    }
    // Marking "/" and everything under it private keeps later mounts from spreading back to the
    // namespace the process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make its mounts private: ") + std::strerror(errno);
    }
    return {};
  }();
  return problem;
}

}  // namespace

std::string PrivateMount::Unavailable() { return NamespaceProblem(); }

PrivateMount PrivateMount::Tmpfs(const std::filesystem::path& folder, std::size_t bytes) {
  PrivateMount mount;
  // The namespace error becomes this mount's error, and the object stays unmounted.
  if (!(mount.error_ = NamespaceProblem()).empty()) {
    return mount;
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700,uid=" + std::to_string(::geteuid()) +
                              ",gid=" + std::to_string(::getegid());
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    mount.error_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return mount;
  }
  mount.at_ = folder;
  return mount;
}

PrivateMount PrivateMount::ReadOnly(const std::filesystem::path& folder) {
  PrivateMount mount;
  if (!(mount.error_ = NamespaceProblem()).empty()) {
    return mount;
  }
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    mount.error_ = std::string("cannot bind the folder: ") + std::strerror(errno);
    return mount;
  }
  // Set before the remount, so a failed read-only step still leaves the bind mount to be detached,
  // with Mounted() true and Error() set.
  mount.at_ = folder;
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    mount.error_ = std::string("cannot make the folder read-only: ") + std::strerror(errno);
  }
  return mount;
}

PrivateMount::PrivateMount(PrivateMount&& other) noexcept
    : at_(std::move(other.at_)), error_(std::move(other.error_)) {
  // The emptied path keeps the moved-from object's destructor from unmounting.
  other.at_.clear();
}

PrivateMount::~PrivateMount() {
  if (!at_.empty()) {
    ::umount2(at_.c_str(), MNT_DETACH);
  }
}

std::size_t FillUp(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return 0;
  }
  const std::vector<char> block(4096, 'f');
  std::size_t size = 0;
  while (true) {
    const ssize_t written = ::write(descriptor, block.data(), block.size());
    // A full file system makes write fail or write nothing, which ends the loop; short writes
    // still count, so the size is the bytes stored.
    if (written <= 0) {
      break;
    }
    size += static_cast<std::size_t>(written);
  }
  ::fsync(descriptor);
  ::close(descriptor);
  return size;
}

}  // namespace qel::test
