/*
 * Caches the process id on first use; a pthread_atfork child handler, registered then, stores the
 * child's own id after fork.
 */
#include "wince/ProcessId.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace qel {

namespace {

std::atomic<pid_t>& KnownProcessId() {
  static std::atomic<pid_t> pid = [] {
    pthread_atfork(nullptr, nullptr, [] { KnownProcessId() = getpid(); });
    return getpid();
  }();
  return pid;
}

}  // namespace

pid_t ThisProcessId() { return KnownProcessId().load(std::memory_order_relaxed); }

}  // namespace qel
