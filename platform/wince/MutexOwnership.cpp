#include "wince/MutexOwnership.h"

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "wince/DataFolder.h"
#include "wince/DataFolderCheck.h"
#include "wince/ProcessId.h"
#include "wince/Synchronization.h"

namespace qel {

namespace {

using Clock = std::chrono::steady_clock;

// Longer escaped names are hashed, so that "<stem>.lock" stays well inside NAME_MAX.
constexpr std::size_t kLongestPlainStem = 200;
// The first bytes of the ownership lock file; the holder's pid follows "held" for whoever looks.
constexpr std::string_view kHeldMarker = "held";
constexpr std::string_view kFreeMarker = "free";

bool IsPlainInFileName(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit == u'.';
}

// Every other UTF-16 unit becomes "%XX" (below 0x80) or "%uXXXX", so that no two names share a
// stem and a stem holds neither '/' nor '\\' (the framework's single-instance mutex is named
// after a path). A stem too long for a file name becomes '#' and its SHA-256: no escaped stem
// starts with '#'.
std::string LockFileStem(std::u16string_view name) {
  std::string stem;
  for (char16_t unit : name) {
    if (IsPlainInFileName(unit)) {
      stem += static_cast<char>(unit);
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, unit < 0x80 ? "%%%02X" : "%%u%04X",
                  static_cast<unsigned>(unit));
    stem += escaped;
  }
  if (stem.size() <= kLongestPlainStem) {
    return stem;
  }
  QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(stem.data(), static_cast<qsizetype>(stem.size())),
                               QCryptographicHash::Sha256);
  return "#" + digest.toHex().toStdString();
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:  // a link in a lock file's place
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
    case ENOLCK:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNAL_ERROR;
  }
}

}  // namespace

// The named mutexes this process has a handle of, by lock file path. Each state holds the table
// alive, so that handles closed while the program's static objects are destroyed still find it.
struct MutexNameTable {
  struct Entry {
    std::shared_ptr<MutexOwnership> ownership;
    std::size_t handles = 0;
  };

  static std::shared_ptr<MutexNameTable> Instance() {
    static const std::shared_ptr<MutexNameTable> instance = std::make_shared<MutexNameTable>();
    return instance;
  }

  // A child made by fork() inherits the table; it must open the names again as a process of its
  // own, or it would share its parent's locks.
  void ForgetParentProcess() {
    if (process != ThisProcessId()) {
      entries.clear();
      process = ThisProcessId();
    }
  }

  std::mutex lock;
  pid_t process = ThisProcessId();
  std::unordered_map<std::string, Entry> entries;
};

// The end of a wait, counted from the moment the take first has to wait: a take that finds the
// mutex free (most of them) reads no clock.
class MutexOwnership::Deadline {
 public:
  explicit Deadline(DWORD milliseconds) : milliseconds_(milliseconds) {}

  const std::optional<Clock::time_point>& End() {
    if (!started_) {
      started_ = true;
      if (milliseconds_ != INFINITE) {
        end_ = Clock::now() + std::chrono::milliseconds(milliseconds_);
      }
    }
    return end_;
  }

 private:
  DWORD milliseconds_;
  bool started_ = false;
  std::optional<Clock::time_point> end_;
};

namespace {

ProcessSharedMutex::MarkerBytes HeldMarker(pid_t process) {
  char marker[ProcessSharedMutex::kMarkerRoom];
  const int length = std::snprintf(marker, sizeof marker, "%s %d\n", kHeldMarker.data(), static_cast<int>(process));
  const auto written = std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof marker - 1);
  return ProcessSharedMutex::MakeMarker(std::string_view(marker, written));
}

const ProcessSharedMutex::MarkerBytes kFreeMarkerBytes = ProcessSharedMutex::MakeMarker(kFreeMarker);

}  // namespace

MutexOwnership::MutexOwnership(Tag, std::string key)
    : process_(ThisProcessId()), key_(std::move(key)), heldMarker_(HeldMarker(process_)) {}

MutexOwnership::~MutexOwnership() = default;

MutexOwnership::Opened MutexOwnership::OpenNamed(std::u16string_view name) {
  const std::filesystem::path device = DataFolder();
  if (device.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  const std::filesystem::path folder = device / kLockFolderName;
  if (const FolderProblem problem = CreatePrivateFolders(folder)) {
    SetLastError(ErrorFromErrno(problem.error != 0 ? problem.error : ENOTDIR));
    return {};
  }
  if (!IsPrivateFolderOfThisUser(folder)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  const std::string stem = LockFileStem(name);
  std::string key = (folder / (stem + ".lock")).string();

  std::shared_ptr<MutexNameTable> table = MutexNameTable::Instance();
  std::lock_guard guard(table->lock);
  table->ForgetParentProcess();
  if (auto found = table->entries.find(key); found != table->entries.end()) {
    ++found->second.handles;
    return {found->second.ownership, true};
  }
  auto ownership = std::make_shared<MutexOwnership>(Tag{}, key);
  bool existed = false;
  if (!ownership->OpenLockFiles(folder, stem, &existed)) {
    return {};
  }
  ownership->table_ = table;
  table->entries.emplace(std::move(key), MutexNameTable::Entry{ownership, 1});
  return {std::move(ownership), existed};
}

std::shared_ptr<MutexOwnership> MutexOwnership::CreateUnnamed() {
  return std::make_shared<MutexOwnership>(Tag{}, std::string());
}

void MutexOwnership::CloseNamed(std::shared_ptr<MutexOwnership> ownership) {
  std::shared_ptr<MutexNameTable> table = ownership->table_;
  if (!table) {
    return;
  }
  std::lock_guard guard(table->lock);
  table->ForgetParentProcess();
  auto found = table->entries.find(ownership->key_);
  if (found != table->entries.end() && found->second.ownership == ownership &&
      --found->second.handles == 0) {
    table->entries.erase(found);
  }
  // The last handle's state goes under the table's lock: its lock files are closed before
  // another thread can open the name again and would find them still held.
  ownership.reset();
}

bool MutexOwnership::OpenLockFiles(const std::filesystem::path& folder, const std::string& stem,
                                   bool* existed) {
  openFile_.emplace(folder / (stem + ".open"));
  // Probing <name>.open exclusively and then holding it shared is no atomic step: the guard
  // keeps two processes opening names at the same moment from both finding the name free. It
  // also keeps them from both making the mutex of a new lock file.
  LockFile guard(folder / "create.guard");
  for (const LockFile* file : {&*openFile_, &guard}) {
    if (!file->IsOpen()) {
      SetLastError(ErrorFromErrno(file->Error()));
      return false;
    }
  }
  if (guard.LockExclusive() != LockFile::Result::Locked) {
    SetLastError(ErrorFromErrno(guard.Error()));
    return false;
  }
  processLock_.emplace(folder / (stem + ".lock"));
  if (!processLock_->IsOpen()) {
    SetLastError(ErrorFromErrno(processLock_->Error()));
    return false;
  }
  const LockFile::Result probe = openFile_->TryLockExclusive();
  if (probe == LockFile::Result::Failed || openFile_->TryLockShared() != LockFile::Result::Locked) {
    SetLastError(ErrorFromErrno(openFile_->Error()));
    return false;
  }
  *existed = probe == LockFile::Result::Busy;
  return true;
}

bool MutexOwnership::InCreatingProcess() const { return ThisProcessId() == process_; }

DWORD MutexOwnership::Wait(const void* handle, DWORD milliseconds) {
  if (!InCreatingProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  Deadline deadline(milliseconds);
  std::unique_lock guard(lock_);
  const std::thread::id self = std::this_thread::get_id();
  if (owner_ == self) {
    ++count_;
    ++TakesOf(handle);
    return WAIT_OBJECT_0;
  }
  if (!WaitForOtherThreads(guard, deadline)) {
    return WAIT_TIMEOUT;
  }
  // Claimed: from here on the other threads of this process wait for this one, also while it
  // waits for other processes without holding lock_.
  owner_ = self;
  bool abandoned = false;
  if (processLock_) {
    ProcessSharedMutex::Result result = processLock_->TryLock();
    if (result == ProcessSharedMutex::Result::Busy) {
      guard.unlock();
      result = processLock_->Lock(deadline.End());
      guard.lock();
    }
    if (result == ProcessSharedMutex::Result::Busy || result == ProcessSharedMutex::Result::Failed) {
      owner_ = std::thread::id();
      WakeWaiters();
      if (result == ProcessSharedMutex::Result::Busy) {
        return WAIT_TIMEOUT;
      }
      SetLastError(ErrorFromErrno(processLock_->Error()));
      return WAIT_FAILED;
    }
    abandoned = MarkHeldAndFindAbandoned() || result == ProcessSharedMutex::Result::Abandoned;
  }
  abandoned = std::exchange(abandoned_, false) || abandoned;
  count_ = 1;
  takesByHandle_.assign(1, {handle, 1});
  return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

BOOL MutexOwnership::Release(const void* handle) {
  if (!InCreatingProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard guard(lock_);
  if (owner_ != std::this_thread::get_id() || count_ == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // The take goes back to this handle when it has one, else to another handle of the name.
  auto take = FindTakes(handle);
  if (take == takesByHandle_.end()) {
    take = takesByHandle_.begin();
  }
  if (--take->second == 0) {
    takesByHandle_.erase(take);
  }
  if (--count_ == 0) {
    GiveUp(true);
  }
  return TRUE;
}

void MutexOwnership::DropHandle(const void* handle) {
  if (!InCreatingProcess()) {
    return;  // an inherited copy: releasing here would release the parent's lock
  }
  std::lock_guard guard(lock_);
  auto take = FindTakes(handle);
  if (take == takesByHandle_.end()) {
    return;
  }
  count_ -= take->second;
  takesByHandle_.erase(take);
  if (count_ == 0) {
    GiveUp(false);
  }
}

std::vector<std::pair<const void*, DWORD>>::iterator MutexOwnership::FindTakes(const void* handle) {
  return std::find_if(takesByHandle_.begin(), takesByHandle_.end(),
                      [handle](const auto& takes) { return takes.first == handle; });
}

DWORD& MutexOwnership::TakesOf(const void* handle) {
  auto take = FindTakes(handle);
  return take != takesByHandle_.end() ? take->second : takesByHandle_.emplace_back(handle, 0).second;
}

bool MutexOwnership::WaitForOtherThreads(std::unique_lock<std::mutex>& guard, Deadline& deadline) {
  while (owner_ != std::thread::id()) {
    const std::optional<Clock::time_point>& end = deadline.End();
    ++waiters_;
    bool timedOut = false;
    if (end) {
      timedOut = released_.wait_until(guard, *end) == std::cv_status::timeout;
    } else {
      released_.wait(guard);
    }
    --waiters_;
    if (timedOut) {
      return owner_ == std::thread::id();
    }
  }
  return true;
}

void MutexOwnership::WakeWaiters() {
  if (waiters_ > 0) {
    released_.notify_all();
  }
}

// The marker still reads "held" when the previous holder never released: its process died, or
// the handle it held through was closed.
bool MutexOwnership::MarkHeldAndFindAbandoned() {
  const bool abandoned = processLock_->MarkerStartsWith(kHeldMarker);
  processLock_->SetMarker(heldMarker_);
  return abandoned;
}

void MutexOwnership::GiveUp(bool cleanly) {
  if (processLock_) {
    if (cleanly) {
      processLock_->SetMarker(kFreeMarkerBytes);
    }
    processLock_->Unlock();
  } else {
    abandoned_ = !cleanly;
  }
  owner_ = std::thread::id();
  count_ = 0;
  takesByHandle_.clear();
  WakeWaiters();
}

}  // namespace qel
