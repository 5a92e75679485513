#pragma once
// Helpers for the command tests: a command sink with an undo history that behaves as the
// document's, local times on the test day (support/LocalFileTimes.h), and a child process holding a named mutex.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands/CommandHistory.h"
#include "app/commands/CommandSink.h"
#include "support/LocalFileTimes.h"
#include "wince/Synchronization.h"
#include "wince/Time.h"
#include "wince/WinCETypes.h"

namespace qel::test {

// Checks, executes and records; undo and redo leave the cursor where it was when the command
// refuses.
class TestCommandSink : public CCommandSink {
 public:
  BOOL ExecuteCommand(std::unique_ptr<CCommand> command) override {
    if (!command || !command->CanExecute() || !command->Execute()) {
      return FALSE;
    }
    history.Add(std::move(command));
    return TRUE;
  }
  bool Undo() {
    CCommand* command = history.TakeUndo(FALSE);
    if (command && !command->Unexecute()) {
      history.TakeRedo(FALSE);
      return false;
    }
    return command != nullptr;
  }
  bool Redo() {
    CCommand* command = history.TakeRedo(FALSE);
    if (command && !command->Execute()) {
      history.TakeUndo(FALSE);
      return false;
    }
    return command != nullptr;
  }

  CCommandHistory history{200};
};

// A forked child that takes the named mutex and keeps it until it is ended.
class MutexHoldingChild {
 public:
  explicit MutexHoldingChild(const char16_t* name) {
    int ready[2];
    if (pipe(ready) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
      const bool held = mutex && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
      char byte = held ? 'y' : 'n';
      (void)!write(ready[1], &byte, 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    held_ = read(ready[0], &byte, 1) == 1 && byte == 'y';
    close(ready[0]);
  }
  ~MutexHoldingChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  MutexHoldingChild(const MutexHoldingChild&) = delete;
  MutexHoldingChild& operator=(const MutexHoldingChild&) = delete;

  bool Holds() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace qel::test
