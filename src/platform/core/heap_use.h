// The bytes the program's heap holds at this moment, for a long scripted run to show that
// nothing grows: the allocator's own count of bytes handed out and not yet freed.
#pragma once
#include <cstdint>

namespace lockstep::platform {

// Under AddressSanitizer its allocator's figure (bytes requested and not yet freed);
// otherwise glibc's, from mallinfo2 (in-use bytes of every arena plus mapped blocks).
// glibc counts the blocks its per-thread caches hold after a free as in use; with those
// caches off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0) the figure is the live heap.
uint64_t HeapBytesInUse();

}  // namespace lockstep::platform
