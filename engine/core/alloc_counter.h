// AllocCounter: the count of heap allocations a program's replaced global
// operator new reports (the game binary's lives in app/counting_new.cpp), so
// a run can tell how many allocations its frames make. Programs without the
// replacement read zero.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class AllocCounter {
 public:
  // Called by the replaced operator new, from any thread.
  static void Note() {
    if (!onlyMarked_.load(std::memory_order_relaxed) || marked_) count_.fetch_add(1, std::memory_order_relaxed);
  }
  // From now on only the calling thread's allocations are counted (the
  // frame's own thread; background savers and driver threads are not the
  // frame's work). Until then every thread counts.
  static void CountOnlyThisThread() {
    marked_ = true;
    onlyMarked_.store(true, std::memory_order_relaxed);
  }
  static uint64_t Count() { return count_.load(std::memory_order_relaxed); }
  // Raises glibc's mmap and trim thresholds so large, short-lived blocks (the
  // GL driver's per-frame buffers) are recycled from the heap instead of being
  // mapped and unmapped by the kernel every frame. False off glibc.
  static bool TuneMalloc();

 private:
  static inline std::atomic<uint64_t> count_{0};
  static inline std::atomic<bool> onlyMarked_{false};
  static inline thread_local bool marked_ = false;
};

}  // namespace engine
