#pragma once
// The program's heap in huge pages. Reading tens of thousands of reference items fills megabytes
// of fresh memory at the start, and on a virtual machine every 4 KiB page faulted in can cost ten
// microseconds or more: a third of the start. Memory the kernel backs with 2 MiB pages costs one
// fault per 2 MiB instead.

#include <cstddef>

namespace qel {

// Makes the heap grow now by `reserve` bytes (and later by as much at a time, keeping as much when
// it shrinks), asks the kernel to back that part with huge pages, and has every thread and every
// block up to 32 MiB allocate from this one heap, so that the advice serves all of them. Returns
// the bytes advised: 0 where the system has no huge pages or refuses the advice (the heap then
// works as before). Called once, before the program's data are read.
std::size_t ReserveHeapInHugePages(std::size_t reserve);

}  // namespace qel
