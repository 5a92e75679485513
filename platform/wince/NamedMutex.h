#pragma once
// The object behind a mutex HANDLE (CreateMutexW). Several handles of one name share the
// name's MutexOwnership; each handle keeps the takes made through it, and closing the handle
// gives them back.

#include <memory>

#include "wince/KernelObject.h"
#include "wince/MutexOwnership.h"
#include "wince/WinCETypes.h"

namespace qel {

class NamedMutex : public KernelObject {
 public:
  explicit NamedMutex(std::shared_ptr<MutexOwnership> ownership);
  ~NamedMutex() override;

  DWORD Wait(DWORD milliseconds) { return ownership_->Wait(this, milliseconds); }
  BOOL Release() { return ownership_->Release(this); }

 private:
  std::shared_ptr<MutexOwnership> ownership_;
};

}  // namespace qel
