#pragma once
// Waiting for a child process of a test with a deadline, so that a child that hangs fails its
// test instead of holding it forever.

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/Patience.h"

namespace qel::test {

// Waits as waitpid(pid, status, options) does, until the child changes state or the time is
// up; answers waitpid's answer: the pid, 0 when the time ran out, -1 on an error. The child's
// state is polled, since waitpid itself has no deadline.
inline pid_t WaitForChild(pid_t pid, int* status, int options, int timeoutMs = kPatienceMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t answer = waitpid(pid, status, options | WNOHANG);
    if (answer != 0 || std::chrono::steady_clock::now() >= deadline) {
      return answer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace qel::test
