// The engine's counting operator new (linked into this binary): every form of
// new reaches AllocCounter, with its size for the observer, and the memory it
// hands out is usable and aligned as asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "engine/core/alloc_counter.h"

namespace engine {
namespace {

std::vector<std::size_t>* g_seen = nullptr;
void Remember(std::size_t bytes) {
  if (g_seen) g_seen->push_back(bytes);
}

// Keeps the compiler from pairing a new with its delete and dropping both.
template <class T>
T* Keep(T* p) {
  asm volatile("" : : "g"(p) : "memory");
  return p;
}

struct Plain {
  char bytes[24];
};
struct alignas(64) Wide {
  char bytes[64];
};

TEST(CountingNewTest, EveryFormIsCountedAndObserved) {
  struct Case {
    const char* form;
    std::size_t bytes;
    std::function<void()> allocateAndFree;
  };
  const std::vector<Case> cases = {
      {"new", sizeof(Plain), [] { delete Keep(new Plain()); }},
      {"new[]", 40, [] { delete[] Keep(new char[40]); }},
      {"nothrow new", 8, [] { delete Keep(new (std::nothrow) std::uint64_t(1)); }},
      {"aligned new", sizeof(Wide),
       [] {
         Wide* w = Keep(new Wide());
         EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 64, 0u);
         delete w;
       }},
      {"nothrow aligned new", 32,
       [] { ::operator delete(Keep(::operator new(32, std::align_val_t(32), std::nothrow)), std::align_val_t(32)); }},
  };
  std::vector<std::size_t> seen;
  seen.reserve(16);
  for (const Case& c : cases) {
    seen.clear();
    g_seen = &seen;
    AllocCounter::SetObserver(&Remember);
    const uint64_t before = AllocCounter::Count();
    c.allocateAndFree();
    AllocCounter::SetObserver(nullptr);
    g_seen = nullptr;
    EXPECT_EQ(AllocCounter::Count() - before, 1u) << c.form;
    ASSERT_EQ(seen.size(), 1u) << c.form;
    EXPECT_GE(seen[0], c.bytes) << c.form;
  }
}

// The heap figures of the exit line: a block held shows in the live bytes and
// leaves them once freed, whether malloc carves it from the heap or maps it.
TEST(CountingNewTest, HeapUseFollowsABlockHeldAndFreed) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "heap figures come from glibc";
#endif
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator serves the blocks, so glibc's figures do not see them";
#endif
  constexpr std::size_t kBytes = 4u << 20;
  const AllocCounter::HeapUse before = AllocCounter::Heap();
  char* block = Keep(new char[kBytes]);
  block[0] = 1;
  const AllocCounter::HeapUse held = AllocCounter::Heap();
  delete[] block;
  const AllocCounter::HeapUse after = AllocCounter::Heap();
  EXPECT_GE(held.liveBytes, before.liveBytes + kBytes);
  EXPECT_LE(after.liveBytes + kBytes, held.liveBytes);
}

}  // namespace
}  // namespace engine
