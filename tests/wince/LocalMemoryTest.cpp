/*
 * Exercises the local-memory calls on one block: LPTR gives zeroed bytes, and LocalReAlloc with
 * LMEM_ZEROINIT keeps the first 16 bytes, zeroes the new ones and returns memory aligned for any
 * type.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "wince/LocalMemory.h"

TEST(LocalMemory, BlocksKeepTheirSizeAndContentAndGrowZeroed) {
  auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 16));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalSize(block), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(block[i], 0);
  }
  std::memset(block, 0x5A, 16);

  block = static_cast<unsigned char*>(LocalReAlloc(block, 4096, LMEM_MOVEABLE | LMEM_ZEROINIT));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalSize(block), 4096u);
  EXPECT_EQ(block[15], 0x5A);
  EXPECT_EQ(block[16], 0);
  EXPECT_EQ(block[4095], 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(LocalFree(block), nullptr);

  // A null block with LMEM_MOVEABLE acts as a fresh allocation, here of 8 bytes.
  void* fresh = LocalReAlloc(nullptr, 8, LMEM_MOVEABLE);
  EXPECT_EQ(LocalSize(fresh), 8u);
  EXPECT_EQ(LocalFree(fresh), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);

  // static_cast<size_t>(-1) is the largest size there is; the call must give null and leave
  // ERROR_NOT_ENOUGH_MEMORY as the last error.
  EXPECT_EQ(LocalAlloc(LMEM_FIXED, static_cast<size_t>(-1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}
