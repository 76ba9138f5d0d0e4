#include "engine/core/alloc_counter.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

bool AllocCounter::TuneMalloc() {
#if defined(__GLIBC__)
  // 64 MB: above any block a frame asks for, so none goes through mmap/munmap.
  constexpr int kThreshold = 64 * 1024 * 1024;
  const bool mmapSet = mallopt(M_MMAP_THRESHOLD, kThreshold) == 1;
  const bool trimSet = mallopt(M_TRIM_THRESHOLD, kThreshold) == 1;
  return mmapSet && trimSet;
#else
  return false;
#endif
}

bool AllocCounter::TrimHeap() {
#if defined(__GLIBC__)
  return malloc_trim(0) == 1;
#else
  return false;
#endif
}

AllocCounter::HeapUse AllocCounter::Heap() {
  HeapUse use;
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  use.liveBytes = info.uordblks + info.hblkhd;  // small and mmapped blocks in use
  use.freeBytes = info.fordblks;
#endif
  return use;
}

}  // namespace engine
