#pragma once
// Every HANDLE the platform gives out (mutexes, open databases, find handles) points at a
// KernelObject; CloseHandle checks that the handle is live before it destroys the object, so a
// stale or foreign handle is refused with ERROR_INVALID_HANDLE instead of crashing.

#include <memory>
#include <typeinfo>

#include "wince/WinCETypes.h"

namespace qel {

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;
};

// Registers the object and returns its handle; the handle owns the object until CloseHandle.
HANDLE RegisterHandle(std::unique_ptr<KernelObject> object);

// The live object behind a handle, or null (with ERROR_INVALID_HANDLE) for a handle that is not
// live or not of type T.
template <typename T>
T* HandleObject(HANDLE handle);

KernelObject* LiveHandleObject(HANDLE handle);

template <typename T>
T* HandleObject(HANDLE handle) {
  KernelObject* live = LiveHandleObject(handle);
  // Most handles are asked for as their own type: no search of the class hierarchy for them.
  T* object = live && typeid(*live) == typeid(T) ? static_cast<T*>(live) : dynamic_cast<T*>(live);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return object;
}

}  // namespace qel

BOOL CloseHandle(HANDLE handle);
