#include "wince/KernelObject.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace qel {

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

// Bumped by every close, under the table's lock and before the object goes: a thread's recent
// look-ups stand only while it is unchanged. Constant-initialised, so that a look-up needs no
// guard of a static.
constinit std::atomic<std::uint64_t> closes{0};

// The handles this thread looked up last. Every record operation uses the same few handles (a
// database and its mutex) many times in a row; the table's lock and hash cost more than the
// record's own work on a short operation.
struct RecentLookups {
  struct Entry {
    HANDLE handle = nullptr;
    KernelObject* object = nullptr;
    std::uint64_t closes = 0;
  };
  std::array<Entry, 4> entries{};
  std::size_t next = 0;
};

thread_local RecentLookups recentLookups;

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
  // Read before the table: a close after this makes the entry kept below stale at once.
  const std::uint64_t closed = closes.load(std::memory_order_acquire);
  RecentLookups& recent = recentLookups;
  for (const RecentLookups::Entry& entry : recent.entries) {
    if (entry.handle == handle && entry.object && entry.closes == closed) {
      return entry.object;
    }
  }
  KernelObject* object = nullptr;
  {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.objects.find(handle);
    object = found == table.objects.end() ? nullptr : found->second.get();
  }
  if (object) {
    recent.entries[recent.next] = {handle, object, closed};
    recent.next = (recent.next + 1) % recent.entries.size();
  }
  return object;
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
    qel::closes.fetch_add(1, std::memory_order_acq_rel);
  }
  // Destroyed outside the table's lock: an object's destructor may close other handles.
  closing.reset();
  return TRUE;
}
