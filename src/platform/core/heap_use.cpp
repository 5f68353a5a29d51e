#include "platform/core/heap_use.h"

#if defined(__SANITIZE_ADDRESS__)
#define LOCKSTEP_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOCKSTEP_HEAP_FROM_ASAN 1
#endif
#endif

#if defined(LOCKSTEP_HEAP_FROM_ASAN)
#include <cstddef>
// The sanitizer runtime's own count; GCC ships no header declaring it (clang's
// <sanitizer/allocator_interface.h> does), so it is declared as that header has it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace lockstep::platform {

uint64_t HeapBytesInUse() {
#if defined(LOCKSTEP_HEAP_FROM_ASAN)
  // glibc's malloc is not the one in use: the sanitizer's allocator keeps the count.
  return static_cast<uint64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__EMSCRIPTEN__)
  // emscripten's malloc keeps only the older counts, which fit a 32-bit heap.
  const struct mallinfo info = mallinfo();
  return static_cast<uint64_t>(static_cast<unsigned>(info.uordblks)) + static_cast<unsigned>(info.hblkhd);
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
#endif
}

}  // namespace lockstep::platform
