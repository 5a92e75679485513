#pragma once
// The lock that one named mutex holds across processes: a robust, process-shared pthread mutex
// kept in the name's lock file, which every process of the user maps. Taking and giving it back
// while no other process contends costs no system call. When its holder ends without giving it
// back (killed, or exited), the kernel frees it and the next taker is told (Abandoned).
//
// The file also carries a marker, "held <pid>" while a process holds the mutex and "free" once
// it gave it back cleanly, so that a holder that closed its handle without releasing is known
// too, and whoever looks at the file sees who holds it.
//
// The mutex is made (initialised) when the file is new, was left by an earlier boot of the
// machine (whose holders are all gone), or does not hold one of this layout: only while the
// caller holds the folder's creation guard, so that no two processes make it at once.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qel {

class ProcessSharedMutex {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Result { Locked, Abandoned, Busy, Failed };

  // Maps the file (created, mode 0600, when missing; only a file of this user, never through a
  // symbolic link: LockFile::OpenOwn). IsOpen() tells whether that worked;
  // Error() holds the errno value when it did not.
  explicit ProcessSharedMutex(const std::filesystem::path& file);
  ~ProcessSharedMutex();
  ProcessSharedMutex(const ProcessSharedMutex&) = delete;
  ProcessSharedMutex& operator=(const ProcessSharedMutex&) = delete;

  bool IsOpen() const { return state_ != nullptr; }
  int Error() const { return error_; }

  // Waits until the deadline (none: as long as it takes). Busy when the deadline passed first;
  // Abandoned when the previous holder ended without giving it back. The calling thread holds it
  // afterwards and must be the one to unlock it.
  Result Lock(const std::optional<Clock::time_point>& deadline);
  // The same without waiting: Busy when another holds it.
  Result TryLock();
  void Unlock();

  // A marker as the file keeps it: its text, then zeros to the end of its room.
  static constexpr std::size_t kMarkerRoom = 32;
  using MarkerBytes = std::array<char, kMarkerRoom>;
  // The marker of a text (cut to the room there is).
  static MarkerBytes MakeMarker(std::string_view text);

  // Whether the marker starts so, and a new one.
  bool MarkerStartsWith(std::string_view prefix) const;
  void SetMarker(const MarkerBytes& marker);

 private:
  struct State;
  void MakeMutexWhenNeeded();
  Result Answer(int pthreadResult);

  State* state_ = nullptr;
  int error_ = 0;
};

}  // namespace qel
