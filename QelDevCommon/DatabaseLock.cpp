#include "QelDevCommon/DatabaseLock.h"

#include "QelCommon/LogSite.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/Synchronization.h"

namespace qel {

DatabaseLock::DatabaseLock(HANDLE mutex, bool take, const char* method) : mutex_(mutex) {
  if (!take) {
    return;
  }
  held_ = Wait(mutex_);
  if (!held_) {
    failed_ = true;
    QEL_LOG_SITE(method, kLogFailure)
        .Write(u"Cannot lock database; waited %lu ms; Error = %d", kWaitMilliseconds,
               static_cast<int>(GetLastError()));
  }
}

DatabaseLock::~DatabaseLock() { Release(); }

void DatabaseLock::Release() {
  if (held_) {
    ReleaseMutex(mutex_);
    held_ = false;
  }
}

bool DatabaseLock::Wait(HANDLE mutex) {
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const DWORD result = WaitForSingleObject(mutex, kWaitMilliseconds);
  if (result == WAIT_TIMEOUT) {
    SetLastError(ERROR_TIMEOUT);
  }
  const bool taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  if (taken && ObjectStoreTransaction::IsOpen() && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    // A change stored whole keeps the database until it ends: another process that took the
    // mutex meanwhile would wait for the store's lock that the change holds.
    ObjectStoreTransaction::HoldUntilEnd([mutex] { ReleaseMutex(mutex); });
  }
  return taken;
}

}  // namespace qel
