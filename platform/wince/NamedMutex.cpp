/*
 * Provides CreateMutexW, WaitForSingleObject and ReleaseMutex over NamedMutex handle objects. Each
 * NamedMutex wraps the MutexOwnership of its name, or a fresh one for an unnamed mutex, and passes
 * its own address so that every take is counted against the handle it came through.
 */
#include "wince/NamedMutex.h"

#include <string_view>
#include <utility>

#include "wince/Synchronization.h"

namespace qel {

NamedMutex::NamedMutex(std::shared_ptr<MutexOwnership> ownership)
    : ownership_(std::move(ownership)) {}

NamedMutex::~NamedMutex() {
  // DropHandle runs first, so the takes counted against this handle are given back before the last
  // handle of a name closes the lock files.
  ownership_->DropHandle(this);
  if (ownership_->IsNamed()) {
    MutexOwnership::CloseNamed(std::move(ownership_));
  }
}

}  // namespace qel

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL initialOwner, LPCWSTR name) {
  qel::MutexOwnership::Opened opened;
  if (name && *name) {
    opened = qel::MutexOwnership::OpenNamed(std::u16string_view(name));
    if (!opened.ownership) {
      return nullptr;
    }
  } else {
    opened.ownership = qel::MutexOwnership::CreateUnnamed();
  }
  // The object is referenced before it is moved into the handle table, so the initial take can
  // still reach it.
  auto mutex = std::make_unique<qel::NamedMutex>(std::move(opened.ownership));
  qel::NamedMutex& created = *mutex;
  HANDLE handle = qel::RegisterHandle(std::move(mutex));
  if (initialOwner && !opened.existed) {
    // Nobody else has the name open, so nobody holds it: this take does not wait.
    created.Wait(0);
  }
  // Set after the take, so that the caller sees ERROR_ALREADY_EXISTS on success even if the take
  // changed the last error.
  SetLastError(opened.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  qel::NamedMutex* mutex = qel::HandleObject<qel::NamedMutex>(handle);
  // A handle that is not a NamedMutex gives null, and the call fails without waiting.
  return mutex ? mutex->Wait(milliseconds) : WAIT_FAILED;
}

BOOL ReleaseMutex(HANDLE handle) {
  qel::NamedMutex* mutex = qel::HandleObject<qel::NamedMutex>(handle);
  return mutex ? mutex->Release() : FALSE;
}
