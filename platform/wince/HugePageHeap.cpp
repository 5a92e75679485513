#include "wince/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace qel {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// The largest threshold the allocator takes: larger blocks keep mappings of their own.
constexpr int kLargestHeapBlock = 32 << 20;

std::uintptr_t AlignUp(std::uintptr_t address) { return (address + kHugePage - 1) & ~(kHugePage - 1); }
std::uintptr_t AlignDown(std::uintptr_t address) { return address & ~(kHugePage - 1); }

}  // namespace

std::size_t ReserveHeapInHugePages(std::size_t reserve) {
  if (reserve == 0 || reserve > static_cast<std::size_t>(INT_MAX)) {
    return 0;
  }
  // Other threads would otherwise get heaps of their own, which no advice covers.
  mallopt(M_ARENA_MAX, 1);
  // Large blocks (images, read buffers) come from the heap too, not from mappings faulted in page
  // by page.
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TOP_PAD, static_cast<int>(reserve));
  // A block larger than all the free memory the heap holds cannot be a freed block taken again: the
  // heap's top grows for it, by the block and the pad. Freed at once, the block joins the top again,
  // which then starts where the block started. (A block only larger than the top could be a larger
  // freed block, and the heap would not grow.)
  const std::size_t request = mallinfo2().fordblks + static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (request >= static_cast<std::size_t>(kLargestHeapBlock)) {
    return 0;
  }
  void* block = std::malloc(request);
  if (block == nullptr) {
    return 0;
  }
  const auto topStart = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // A heap that could not grow in place gives a block of a mapping elsewhere: nothing to advise.
  if (topStart > heapEnd || heapEnd - topStart < request) {
    return 0;
  }
  const std::uintptr_t first = AlignUp(topStart);
  const std::uintptr_t last = AlignDown(heapEnd);
  if (last <= first) {
    return 0;
  }
  // Pages already in use stay as they are; the untouched 2 MiB stretches get huge pages when used.
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0 ? last - first : 0;
}

}  // namespace qel
