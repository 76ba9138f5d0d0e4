// A steady-state tick allocates nothing: the pools are preallocated and no
// callback is copied per frame. Counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tween_fixture.h"

// AddressSanitizer brings its own operator new; there the count is skipped.
#if !defined(__SANITIZE_ADDRESS__)
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC cannot see that our operator new is malloc underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
class AllocationCount {
 public:
  AllocationCount() {
    g_allocations = 0;
    g_counting = true;
  }
  ~AllocationCount() { g_counting = false; }
  long count() const { return g_allocations.load(); }
};
#else
struct AllocationCount {
  long count() const { return 0; }
};
#endif

TEST_F(TweenTest, SteadyStateTickDoesNotAllocate) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer owns operator new; counted in the plain build";
#endif
  Tweens().SetCapacity(2000, 200);
  std::vector<GameObject*> objects;
  int completions = 0, sequenceCallbacks = 0;
  for (int i = 0; i < 1800; ++i) {
    objects.push_back(Make("o"));
    // Staggered durations, so tweens complete (and are killed) during the measured frames.
    Tweens().Move(objects.back()->transform(), Vec3(1, 2, 3), 0.5f + 0.0005f * i).OnComplete([&] { ++completions; });
  }
  for (int i = 0; i < 150; ++i) {
    GameObject* o = Make("s");
    SequenceHandle s = Tweens().CreateSequence();
    s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.2f))
        .AppendCallback([&] { ++sequenceCallbacks; })
        .Join(Tweens().PunchScale(o->transform(), Vec3(0.2f), 0.3f))
        .Append(Tweens().ShakePosition(o->transform(), 0.3f, 0.1f));
    s.SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
  }
  Frames(1);  // first tick starts everything
  long allocations = 0;
  {
    AllocationCount counter;
    Frames(120);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  {
    // The counter does see allocations: building a callback with a large capture allocates.
    AllocationCount counter;
    std::vector<int>* big = nullptr;
    double padding[8] = {};
    Tweens().CreateSequence().AppendCallback([big, padding] { (void)big, (void)padding; });
    EXPECT_GT(counter.count(), 0);
  }
  EXPECT_EQ(completions, 1800);
  EXPECT_GT(sequenceCallbacks, 150);
}

}  // namespace
}  // namespace engine
