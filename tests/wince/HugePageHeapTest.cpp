#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "wince/HugePageHeap.h"

namespace {

bool HugePagesOnRequest() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(setting, text);
  return text.find("[madvise]") != std::string::npos || text.find("[always]") != std::string::npos;
}

// Whether the mapping that holds `address` is advised for huge pages ("hg" among its flags).
bool InHugePageMapping(const void* address) {
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    // A mapping's first line starts with its range; the lines of its figures start with a name.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = wanted >= from && wanted < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.find(" hg") != std::string::npos;
    }
  }
  return false;
}

void* volatile keptAfterTheFreedBlock = nullptr;

// A block larger than all the heap's free memory comes from its top.
void* TakeFromTheTop(std::size_t more) { return std::malloc(mallinfo2().fordblks + more); }

// Leaves a freed block larger than the heap's free top, kept apart from the top by a block in use
// after it: a start's earlier work (the window system's setup, the locale) can leave one.
void LeaveAFreedBlockLargerThanTheTop() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Volatile: the compiler may not leave out a block that is freed unused.
  void* volatile const freed = TakeFromTheTop(std::size_t{1} << 20);
  keptAfterTheFreedBlock = TakeFromTheTop(4096);
  std::free(freed);
}

int CheckHeapInHugePages() {
  constexpr std::size_t kReserve = std::size_t{16} << 20;
  const std::size_t advised = qel::ReserveHeapInHugePages(kReserve);
  // The reserve less the alignment of both its ends.
  if (advised < kReserve - (std::size_t{4} << 20)) {
    std::fprintf(stderr, "advised %zu bytes\n", advised);
    return 1;
  }
  // The first stretch of the heap's top may share a 2 MiB page with blocks in use: another thread
  // fills past it first. Then blocks of that thread and blocks above the allocator's usual mapping
  // threshold come from the advised heap (small blocks may reuse freed ones anywhere).
  std::vector<std::unique_ptr<char[]>> otherThreads(3 << 10);
  std::thread([&otherThreads] {
    for (auto& block : otherThreads) {
      block.reset(new char[1 << 10]);
    }
  }).join();
  const std::unique_ptr<char[]> large(new char[std::size_t{1} << 20]);
  const struct {
    const char* what;
    const void* block;
  } blocks[] = {{"other thread's block", otherThreads.back().get()}, {"1 MiB block", large.get()}};
  int failed = 0;
  for (const auto& block : blocks) {
    if (!InHugePageMapping(block.block)) {
      std::fprintf(stderr, "the %s is not in a mapping advised for huge pages\n", block.what);
      failed = 1;
    }
  }
  return failed;
}

}  // namespace

TEST(HugePageHeap, TheHeapGrowsAdvisedForHugePagesAndServesEveryThreadAndLargeBlocks) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator takes the place of the heap";
#endif
  if (!HugePagesOnRequest()) {
    GTEST_SKIP() << "this system gives no transparent huge pages on request";
  }
  const struct {
    const char* heap;
    void (*prepare)();
  } cases[] = {{"as the process left it", [] {}}, {"with a freed block larger than its top", LeaveAFreedBlockLargerThanTheTop}};
  for (const auto& heap : cases) {
    SCOPED_TRACE(heap.heap);
    // The allocator's settings last for the process: each check runs in a child of its own.
    EXPECT_EXIT((heap.prepare(), std::_Exit(CheckHeapInHugePages())), testing::ExitedWithCode(0), "");
  }
}

TEST(HugePageHeap, NothingIsAdvisedForAnEmptyOrImpossibleReserve) {
  EXPECT_EQ(qel::ReserveHeapInHugePages(0), 0u);
  EXPECT_EQ(qel::ReserveHeapInHugePages(std::size_t{1} << 40), 0u);
}
