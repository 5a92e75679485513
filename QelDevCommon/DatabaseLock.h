#pragma once
// Takes a database's named mutex for the whole of one record operation, when the operation was
// asked to lock, and gives it back when the operation ends. The mutex is shared with every other
// process that opens the same database (the synchronisation side) and is recursive for the
// thread that holds it, so an operation may call another one that locks again.
//
// Under an open ObjectStoreTransaction the mutex stays taken until that transaction ends.
//
// A wait lasts at most 10 seconds. When it runs out (or the mutex cannot be waited for), the
// operation must fail: Failed() says so, the failure is logged at level 16 under the
// operation's name, and nothing is released at the end, since nothing was taken.

#include "wince/WinCETypes.h"

namespace qel {

class DatabaseLock {
 public:
  static constexpr DWORD kWaitMilliseconds = 10000;

  // With take, waits for the mutex; without, the caller already holds it and nothing happens.
  // `method` names the operation in the failure log.
  DatabaseLock(HANDLE mutex, bool take, const char* method);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  // True when the operation was asked to lock and did not get the mutex.
  bool Failed() const { return failed_; }
  // Gives the mutex back now rather than at the end of the scope (once).
  void Release();

  // One wait of at most 10 seconds: true when the caller holds the mutex afterwards (also when
  // its previous holder ended without releasing it).
  static bool Wait(HANDLE mutex);

 private:
  HANDLE mutex_;
  bool held_ = false;
  bool failed_ = false;
};

}  // namespace qel
