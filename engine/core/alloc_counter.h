// AllocCounter: the count of heap allocations made through the counting
// global operator new (engine/core/counting_new.cpp, the engine_counting_new
// object library), so a run can tell how many allocations its frames make.
// Programs that do not link it read zero.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

class AllocCounter {
 public:
  // Told of every allocation, on the allocating thread, before the count. It
  // may allocate itself (the call is then reported again: guard against it).
  using Observer = void (*)(std::size_t bytes);

  // Called by the replaced operator new, from any thread.
  static void Note(std::size_t bytes = 0) {
    if (Observer observer = observer_.load(std::memory_order_acquire)) observer(bytes);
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
  // One observer at a time; nullptr removes it.
  static void SetObserver(Observer observer) { observer_.store(observer, std::memory_order_release); }
  // Raises glibc's mmap and trim thresholds so large, short-lived blocks (the
  // GL driver's per-frame buffers) are recycled from the heap instead of being
  // mapped and unmapped by the kernel every frame. False off glibc.
  static bool TuneMalloc();
  // Gives the heap's free pages back to the kernel (glibc's malloc_trim). The
  // raised thresholds keep freed memory in the heap for ever, and the driver's
  // churn slowly touches more of it, so resident memory creeps up over a long
  // run although little of it is live. Cheap (a walk of the free lists), but
  // the next allocations that land there fault their pages in again: call it
  // now and then, between frames. False off glibc or when nothing was freed.
  static bool TrimHeap();
  // The heap as malloc sees it, over all arenas: bytes handed out and not yet
  // freed, and bytes free inside the heap (kept by malloc, resident or not).
  // Tells live growth from churn when resident memory creeps. Zero off glibc.
  struct HeapUse {
    std::size_t liveBytes = 0;
    std::size_t freeBytes = 0;
  };
  static HeapUse Heap();

 private:
  static inline std::atomic<uint64_t> count_{0};
  static inline std::atomic<bool> onlyMarked_{false};
  static inline std::atomic<Observer> observer_{nullptr};
  static inline thread_local bool marked_ = false;
};

}  // namespace engine
