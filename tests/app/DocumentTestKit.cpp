/*
 * Runs a test body in a forked child process and keeps in step with it through two pipes. The
 * child calls SignalReady and then WaitForParent; the parent calls WaitUntilReady, does its
 * checks, then Release and Join. If the object is destroyed without a Join, the child is killed
 * and reaped. HoldNamedMutex is one such body: it holds a named mutex until it is released.
 */
#include "DocumentTestKit.h"

#include <cstdio>

#include "wince/Synchronization.h"
#include "wince/Time.h"

namespace document_test {

SecondProcess::SecondProcess(std::function<int(SecondProcess&)> body) {
  if (pipe(m_toParent) != 0 || pipe(m_toChild) != 0) {
    return;
  }
  m_pid = fork();
  if (m_pid == 0) {
    close(m_toParent[0]);
    close(m_toChild[1]);
    // An exception escaping the body ends the child with exit code 2.
    int result = 1;
    try {
      result = body(*this);
    } catch (...) {
      result = 2;
    }
    // No exit handlers: they belong to the parent's objects.
    _exit(result);
  }
  close(m_toParent[1]);
  close(m_toChild[0]);
  // Marks the ends closed in the parent so the destructor does not close them again.
  m_toParent[1] = m_toChild[0] = -1;
}

SecondProcess::~SecondProcess() {
  if (m_pid > 0 && !m_joined) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  for (int fd : {m_toParent[0], m_toParent[1], m_toChild[0], m_toChild[1]}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void SecondProcess::SignalReady() {
  const char byte = 'r';
  (void)!write(m_toParent[1], &byte, 1);
}

void SecondProcess::WaitForParent() {
  char byte = 0;
  (void)!read(m_toChild[0], &byte, 1);
}

bool SecondProcess::WaitUntilReady() {
  char byte = 0;
  // Returns false when there is no child, or when the pipe closes before the child signals, for
  // example because it exited.
  return m_pid > 0 && read(m_toParent[0], &byte, 1) == 1;
}

void SecondProcess::Release() {
  const char byte = 'g';
  (void)!write(m_toChild[1], &byte, 1);
}

int SecondProcess::Join() {
  if (m_pid <= 0) {
    return -1;
  }
  if (!m_joined) {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_joined = true;
    // A child that was killed rather than exited yields -1. The code is cached, so later Joins
    // return it without waiting again.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return m_exitCode;
}

int HoldNamedMutex(SecondProcess& self, LPCWSTR name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  // With a zero timeout, the body returns 3 at once if another process already holds the mutex.
  if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) {
    return 3;
  }
  self.SignalReady();
  self.WaitForParent();
  ReleaseMutex(mutex);
  return 0;
}

}  // namespace document_test
