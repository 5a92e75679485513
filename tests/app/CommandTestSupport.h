#pragma once
// Helpers for the command tests: a command sink with an undo history that behaves as the
// document's, local times on the test day, and a child process holding a named mutex.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandHistory.h"
#include "app/CommandSink.h"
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

// A local wall-clock time as the UTC FILETIME an activity stores.
inline FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute = 0,
                          WORD second = 0) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  FILETIME localFileTime{};
  FILETIME utc{};
  SystemTimeToFileTime(&local, &localFileTime);
  LocalFileTimeToFileTime(&localFileTime, &utc);
  return utc;
}

// Local midnight of the day written as a FILETIME without conversion: an activity's day.
inline FILETIME LocalDay(WORD year, WORD month, WORD day) {
  SYSTEMTIME midnight{};
  midnight.wYear = year;
  midnight.wMonth = month;
  midnight.wDay = day;
  FILETIME day_{};
  SystemTimeToFileTime(&midnight, &day_);
  return day_;
}

// "HH:MM:SS" of a UTC FILETIME in local time; "running" for 0.
inline std::string LocalClock(const FILETIME& utc) {
  if (utc.dwLowDateTime == 0 && utc.dwHighDateTime == 0) {
    return "running";
  }
  FILETIME local{};
  SYSTEMTIME time{};
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &time);
  char text[32];
  snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", time.wMonth, time.wDay, time.wHour,
           time.wMinute, time.wSecond);
  return text;
}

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
