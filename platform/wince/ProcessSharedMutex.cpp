#include "wince/ProcessSharedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "wince/LockFile.h"

namespace qel {

namespace {

// Marks a mutex of this layout, made by this program.
constexpr char kTag[8] = "QELMTX1";
constexpr std::size_t kBootIdRoom = 40;

// The id of the machine's current boot; empty when the system does not tell it.
std::string BootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id.substr(0, kBootIdRoom - 1);
}

timespec MonotonicTime(ProcessSharedMutex::Clock::time_point time) {
  // steady_clock is CLOCK_MONOTONIC on Linux.
  const auto since = time.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec spec{};
  spec.tv_sec = static_cast<time_t>(seconds.count());
  spec.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  return spec;
}

}  // namespace

// The head of the lock file, as every process maps it.
struct ProcessSharedMutex::State {
  MarkerBytes marker;  // first, where earlier versions of the file kept it
  char tag[sizeof kTag];
  char bootId[kBootIdRoom];
  alignas(64) pthread_mutex_t mutex;
};

ProcessSharedMutex::ProcessSharedMutex(const std::filesystem::path& file) {
  const int descriptor = LockFile::OpenOwn(file, error_);
  if (descriptor < 0) {
    return;
  }
  struct stat status {};
  // Only ever grown: what another process wrote stays. A mapped byte beyond the end of the file
  // would not be the file's.
  if (::fstat(descriptor, &status) != 0 ||
      (static_cast<std::size_t>(status.st_size) < sizeof(State) &&
       ::ftruncate(descriptor, static_cast<off_t>(sizeof(State))) != 0)) {
    error_ = errno;
    ::close(descriptor);
    return;
  }
  void* mapped = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  error_ = mapped == MAP_FAILED ? errno : 0;
  ::close(descriptor);  // the mapping stays
  if (mapped == MAP_FAILED) {
    return;
  }
  state_ = static_cast<State*>(mapped);
  MakeMutexWhenNeeded();
}

ProcessSharedMutex::~ProcessSharedMutex() {
  if (state_) {
    ::munmap(state_, sizeof(State));
  }
}

void ProcessSharedMutex::MakeMutexWhenNeeded() {
  const std::string boot = BootId();
  if (std::memcmp(state_->tag, kTag, sizeof kTag) == 0 &&
      std::string_view(state_->bootId, strnlen(state_->bootId, kBootIdRoom)) == boot) {
    return;
  }
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  // A thread that takes it again is told, not blocked (the owning state tracks recursion).
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  pthread_mutex_init(&state_->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  std::memset(state_->bootId, 0, kBootIdRoom);
  boot.copy(state_->bootId, kBootIdRoom - 1);
  std::memcpy(state_->tag, kTag, sizeof kTag);
}

ProcessSharedMutex::Result ProcessSharedMutex::Lock(const std::optional<Clock::time_point>& deadline) {
  if (!state_) {
    return Result::Failed;
  }
  int answer = pthread_mutex_trylock(&state_->mutex);
  if (answer == EBUSY) {
    if (deadline) {
      const timespec until = MonotonicTime(*deadline);
      answer = pthread_mutex_clocklock(&state_->mutex, CLOCK_MONOTONIC, &until);
    } else {
      answer = pthread_mutex_lock(&state_->mutex);
    }
  }
  return Answer(answer);
}

ProcessSharedMutex::Result ProcessSharedMutex::TryLock() {
  return state_ ? Answer(pthread_mutex_trylock(&state_->mutex)) : Result::Failed;
}

ProcessSharedMutex::Result ProcessSharedMutex::Answer(int pthreadResult) {
  switch (pthreadResult) {
    case 0:
      return Result::Locked;
    case EDEADLK:
      // This thread holds it still (its handle was closed elsewhere): it is taken.
      return Result::Locked;
    case EOWNERDEAD:
      pthread_mutex_consistent(&state_->mutex);
      return Result::Abandoned;
    case EBUSY:
    case ETIMEDOUT:
      return Result::Busy;
    default:
      error_ = pthreadResult;
      return Result::Failed;
  }
}

void ProcessSharedMutex::Unlock() {
  if (state_) {
    pthread_mutex_unlock(&state_->mutex);
  }
}

ProcessSharedMutex::MarkerBytes ProcessSharedMutex::MakeMarker(std::string_view text) {
  MarkerBytes marker{};
  text.copy(marker.data(), marker.size());
  return marker;
}

bool ProcessSharedMutex::MarkerStartsWith(std::string_view prefix) const {
  return state_ && prefix.size() <= kMarkerRoom && std::equal(prefix.begin(), prefix.end(), state_->marker.begin());
}

void ProcessSharedMutex::SetMarker(const MarkerBytes& marker) {
  if (state_) {
    state_->marker = marker;
  }
}

}  // namespace qel
