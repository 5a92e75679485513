#pragma once
// Who holds one mutex, as seen from this process. Every handle of one name in this process shares
// one MutexOwnership, which keeps the holding thread, its take count and, for a named mutex, the
// two lock files in the data folder's "locks" folder that extend the mutex to other processes:
//  - <name>.lock holds the mutex of all processes (ProcessSharedMutex), taken while a thread of
//    this process holds the mutex; a take within the process (a recursive one) does not touch it.
//    Its marker records "held" or "free": a taker that finds "held", or whose previous holder
//    ended holding it, knows that the previous holder ended without releasing (its process died,
//    or its handle was closed) and hears WAIT_ABANDONED.
//  - <name>.open is held with flock(LOCK_SH) while this process has a handle of the name open;
//    a process that cannot take it exclusively knows that the name already exists elsewhere.
// Names are escaped into file names (and hashed when long), one file name per name. The files
// stay in place after use: removing a lock file that another process may be opening would split
// one name into two locks.
// Handles do not survive fork(): a child process opens its own.
// A thread that ends while holding a mutex is not noticed within the process (the program has
// one thread): the mutex stays held here until the handles it took it through are closed or the
// process ends.

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "wince/LockFile.h"
#include "wince/ProcessSharedMutex.h"
#include "wince/WinCETypes.h"

namespace qel {

struct MutexNameTable;

class MutexOwnership {
 public:
  struct Opened {
    std::shared_ptr<MutexOwnership> ownership;  // null on failure, with the last error set
    bool existed = false;  // a handle of the name was already open here or in another process
  };

  static Opened OpenNamed(std::u16string_view name);
  static std::shared_ptr<MutexOwnership> CreateUnnamed();
  // A handle of a named mutex goes away; the last one here closes the lock files.
  static void CloseNamed(std::shared_ptr<MutexOwnership> ownership);

  ~MutexOwnership();
  MutexOwnership(const MutexOwnership&) = delete;
  MutexOwnership& operator=(const MutexOwnership&) = delete;

  bool IsNamed() const { return processLock_.has_value(); }

  // The calls behind WaitForSingleObject and ReleaseMutex; `handle` tells which handle the take
  // goes to, so that closing that handle gives back what it still holds.
  DWORD Wait(const void* handle, DWORD milliseconds);
  BOOL Release(const void* handle);
  // The handle is closed: what it still holds is released, and the next taker hears
  // WAIT_ABANDONED, as when a holder ends without releasing.
  void DropHandle(const void* handle);

 private:
  class Deadline;
  class Tag {
    explicit Tag() = default;
    friend class MutexOwnership;
  };

 public:
  // For OpenNamed and CreateUnnamed only (make_shared needs them public; Tag is private).
  MutexOwnership(Tag, std::string key);

 private:
  bool OpenLockFiles(const std::filesystem::path& folder, const std::string& stem, bool* existed);
  bool InCreatingProcess() const;
  std::vector<std::pair<const void*, DWORD>>::iterator FindTakes(const void* handle);
  // The takes of the handle, a new entry of none when it has none.
  DWORD& TakesOf(const void* handle);
  bool WaitForOtherThreads(std::unique_lock<std::mutex>& guard, Deadline& deadline);
  // Under lock_: the threads of this process waiting for the mutex are told it changed hands.
  void WakeWaiters();
  bool MarkHeldAndFindAbandoned();
  void GiveUp(bool cleanly);

  const pid_t process_;
  const std::string key_;  // the name table's key (the ownership lock file's path); empty: unnamed
  std::shared_ptr<MutexNameTable> table_;  // kept alive while a handle of a name is open
  std::optional<ProcessSharedMutex> processLock_;
  const ProcessSharedMutex::MarkerBytes heldMarker_;  // "held" and this process's id
  std::optional<LockFile> openFile_;

  std::mutex lock_;
  std::condition_variable released_;
  int waiters_ = 0;  // threads of this process waiting on released_
  std::thread::id owner_;  // the holding thread, or the one trying for the lock file; none: free
  DWORD count_ = 0;
  // The takes of each handle; a few handles at most, and the room stays for the next take.
  std::vector<std::pair<const void*, DWORD>> takesByHandle_;
  bool abandoned_ = false;  // for a mutex without lock file: its holder's handle was closed
};

}  // namespace qel
