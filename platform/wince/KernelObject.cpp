#include "wince/KernelObject.h"

#include <mutex>
#include <unordered_map>

namespace qel {

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

HANDLE RegisterHandle(std::unique_ptr<KernelObject> object) {
  HANDLE handle = object.get();
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  table.objects.emplace(handle, std::move(object));
  return handle;
}

KernelObject* LiveHandleObject(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(handle);
  return found == table.objects.end() ? nullptr : found->second.get();
}

}  // namespace qel

BOOL CloseHandle(HANDLE handle) {
  std::unique_ptr<qel::KernelObject> closing;
  {
    qel::HandleTable& table = qel::Table();
    std::lock_guard guard(table.lock);
    auto found = table.objects.find(handle);
    if (found == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    closing = std::move(found->second);
    table.objects.erase(found);
  }
  // Destroyed outside the table's lock: an object's destructor may close other handles.
  closing.reset();
  return TRUE;
}
