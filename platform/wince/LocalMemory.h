#pragma once
// The device's local heap: LocalAlloc, LocalReAlloc, LocalFree and LocalSize. Buffers that a
// system call hands to the caller (a record read with CEDB_ALLOWREALLOC) come from here and are
// freed with LocalFree.

#include <cstddef>

#include "wince/WinCETypes.h"

using HLOCAL = void*;

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// A block of `bytes` (zeroed with LMEM_ZEROINIT), or null with ERROR_NOT_ENOUGH_MEMORY.
HLOCAL LocalAlloc(UINT flags, size_t bytes);
// The block grown or shrunk, perhaps moved; a grown tail is zeroed with LMEM_ZEROINIT. Null (the
// old block still valid) with ERROR_NOT_ENOUGH_MEMORY.
HLOCAL LocalReAlloc(HLOCAL memory, size_t bytes, UINT flags);
// Null on success (null memory is accepted).
HLOCAL LocalFree(HLOCAL memory);
// The size asked for the block.
size_t LocalSize(HLOCAL memory);
