/*
 * Blocks come from malloc with a hidden header holding the requested size; HeaderOf and BlockOf
 * convert between it and the caller's pointer, so every pointer passed back must come from
 * LocalAlloc or LocalReAlloc.
 */
#include "wince/LocalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block carries its size in front, so that LocalSize and the zeroing of a grown tail know it.
// The header keeps the block aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
  size_t size;
};

BlockHeader* HeaderOf(HLOCAL memory) { return static_cast<BlockHeader*>(memory) - 1; }

HLOCAL BlockOf(BlockHeader* header) { return header + 1; }

// Keeps sizeof(BlockHeader) + bytes from wrapping round to a small allocation.
bool TooLarge(size_t bytes) { return bytes > static_cast<size_t>(-1) - sizeof(BlockHeader); }

}  // namespace

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
  void* raw = TooLarge(bytes) ? nullptr : std::malloc(sizeof(BlockHeader) + bytes);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = new (raw) BlockHeader{bytes};
  if (flags & LMEM_ZEROINIT) {
    std::memset(BlockOf(header), 0, bytes);
  }
  return BlockOf(header);
}

HLOCAL LocalReAlloc(HLOCAL memory, size_t bytes, UINT flags) {
  if (!memory) {
    return LocalAlloc(flags, bytes);
  }
  // Read before realloc, which may move the block and free the old header.
  const size_t oldSize = HeaderOf(memory)->size;
  void* raw = TooLarge(bytes) ? nullptr : std::realloc(HeaderOf(memory), sizeof(BlockHeader) + bytes);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  header->size = bytes;
  // Only bytes past the old size are zeroed: growing 10 bytes to 16 zeroes bytes 10 to 15; a
  // shrink zeroes nothing.
  if ((flags & LMEM_ZEROINIT) && bytes > oldSize) {
    std::memset(static_cast<BYTE*>(BlockOf(header)) + oldSize, 0, bytes - oldSize);
  }
  return BlockOf(header);
}

HLOCAL LocalFree(HLOCAL memory) {
  if (memory) {
    std::free(HeaderOf(memory));
  }
  return nullptr;
}

size_t LocalSize(HLOCAL memory) { return memory ? HeaderOf(memory)->size : 0; }
