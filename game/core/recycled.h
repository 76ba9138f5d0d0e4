// MakeRecycled: std::make_shared whose storage comes from free lists of
// earlier blocks of the same size class, so objects made and dropped again
// and again (creature states, map cells) reach the heap only while their
// number still grows. Blocks are kept for the life of the program; the lists
// never hold more than the most such objects alive at once.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace dapple {

namespace recycled {

// 16-byte classes up to 512 bytes; larger blocks go straight to the heap.
constexpr size_t kStep = 16;
constexpr size_t kClasses = 32;

void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;
// Blocks waiting in the class of `bytes` (for tests and measurements).
size_t Waiting(size_t bytes);
// Makes blocks until at least `count` wait in the class of `bytes`, so the
// first surge of such objects takes them instead of reaching the heap.
void Reserve(size_t bytes, size_t count);

template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not recycled");
    return static_cast<T*>(Take(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace recycled

template <class T, class... Args>
std::shared_ptr<T> MakeRecycled(Args&&... args) {
  return std::allocate_shared<T>(recycled::Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace dapple
