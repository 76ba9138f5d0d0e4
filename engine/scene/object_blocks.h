// Storage for scene objects and components: blocks of earlier ones of the
// same size class, kept on free lists, so building a template's copy in the
// middle of play (a creature, a friend, a booster) reaches the heap only
// while the number of such objects alive at once still grows. Blocks stay
// for the life of the program; the lists never hold more than the most
// objects of a size alive at once.
#pragma once

#include <array>
#include <cstddef>
#include <new>

namespace engine::object_blocks {

// 16-byte classes up to 2 KiB; larger blocks go straight to the heap.
constexpr size_t kStep = 16;
constexpr size_t kClasses = 128;

void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;
// Blocks waiting in the class of `bytes` (for tests and measurements).
size_t Waiting(size_t bytes);
// Blocks of the class of `bytes` held by live objects now.
size_t InUse(size_t bytes);
// Makes blocks until at least `count` wait in the class of `bytes`.
void Reserve(size_t bytes, size_t count);

// Blocks wanted per class, summed over the kinds of objects a caller means to
// build later (a few friends and boosters at once), then made in one go.
class Need {
 public:
  void Add(size_t bytes, size_t count);
  // Per class, the larger of this and `other` (kinds of which only a few are
  // alive at once, whichever they are).
  void KeepLarger(const Need& other);
  size_t Wanted(size_t bytes) const;
  // Makes blocks until every class has at least its wanted number waiting,
  // plus, for every class in use, `headroomPerCent` of its blocks in use (at
  // least `headroomAtLeast`). A world that still grows a little after it is
  // loaded (more creatures and effects at its busiest) then finds its blocks
  // waiting instead of reaching the heap in the middle of play. Calling it
  // again asks for no more than the first call made.
  void Reserve(size_t headroomPerCent = 0, size_t headroomAtLeast = 0) const;

 private:
  std::array<size_t, kClasses> counts_{};
};

// A standard allocator on the lists, for the containers objects are built
// with (an object's component and child lists), so they reuse blocks too.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not kept on the lists");
    return static_cast<T*>(Take(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::object_blocks

// The class-level allocation functions of a type whose objects take their
// storage from the lists; over-aligned subtypes keep the global heap.
#define DD_OBJECT_BLOCKS                                                                                    \
  static void* operator new(std::size_t bytes) { return ::engine::object_blocks::Take(bytes); }             \
  static void operator delete(void* block, std::size_t bytes) noexcept {                                    \
    ::engine::object_blocks::Give(block, bytes);                                                            \
  }                                                                                                         \
  static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); } \
  static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {                  \
    ::operator delete(block, align);                                                                        \
  }
