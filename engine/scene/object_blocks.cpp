/*
 * Recycles storage by size class, so an allocation goes to the heap only when its class has no
 * waiting block or is too large for one. Take pops a block and Give pushes it back, so both must
 * be given sizes of the same class. Reserve stocks a class ahead of time, and Need gathers amounts
 * per class and passes them on to it. One mutex guards the lists and counters of all classes.
 */
#include "engine/scene/object_blocks.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace engine::object_blocks {
namespace {

// The link is written into the waiting block itself, so a list needs no storage of its own.
struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::mutex mutex;  // objects are made on the main thread, but a holder may let go anywhere
  std::array<FreeBlock*, kClasses> heads{};
  std::array<size_t, kClasses> counts{};
  std::array<size_t, kClasses> made{};  // blocks ever taken from the heap
};

Lists& All() {
  // Never destroyed: objects held by statics may be let go after exit began.
  static Lists* lists = new Lists();
  return *lists;
}

// Class c holds blocks of (c + 1) * kStep bytes.
size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* Take(size_t bytes) {
  const size_t c = ClassOf(bytes);
  // Sizes 1 to 16 give class 0, 17 gives 1 and 2048 gives 127; 2049 gives 128, which has no list.
  if (c >= kClasses) return ::operator new(bytes);
  Lists& lists = All();
  {
    std::lock_guard lock(lists.mutex);
    if (FreeBlock* b = lists.heads[c]) {
      lists.heads[c] = b->next;
      --lists.counts[c];
      return b;
    }
    ++lists.made[c];
  }
  // The full class size, not `bytes`, so the block fits any later request of its class.
  return ::operator new((c + 1) * kStep);
}

void Give(void* block, size_t bytes) noexcept {
  if (!block) return;
  const size_t c = ClassOf(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  Lists& lists = All();
  std::lock_guard lock(lists.mutex);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = lists.heads[c];
  lists.heads[c] = b;
  ++lists.counts[c];
}

size_t Waiting(size_t bytes) {
  const size_t c = ClassOf(bytes);
  if (c >= kClasses) return 0;
  Lists& lists = All();
  std::lock_guard lock(lists.mutex);
  return lists.counts[c];
}

size_t InUse(size_t bytes) {
  const size_t c = ClassOf(bytes);
  if (c >= kClasses) return 0;
  Lists& lists = All();
  std::lock_guard lock(lists.mutex);
  return lists.made[c] - lists.counts[c];
}

void Reserve(size_t bytes, size_t count) {
  const size_t c = ClassOf(bytes);
  if (c >= kClasses) return;
  for (size_t have = Waiting(bytes); have < count; ++have) {
    {
      std::lock_guard lock(All().mutex);
      // Counted as made here and as waiting in Give, so InUse ends up unchanged.
      ++All().made[c];
    }
    Give(::operator new((c + 1) * kStep), bytes);
  }
}

void Need::Add(size_t bytes, size_t count) {
  const size_t c = ClassOf(bytes);
  if (c < kClasses) counts_[c] += count;
}

void Need::KeepLarger(const Need& other) {
  for (size_t c = 0; c < kClasses; ++c) counts_[c] = std::max(counts_[c], other.counts_[c]);
}

size_t Need::Wanted(size_t bytes) const {
  const size_t c = ClassOf(bytes);
  return c < kClasses ? counts_[c] : 0;
}

void Need::Reserve(size_t headroomPerCent, size_t headroomAtLeast) const {
  for (size_t c = 0; c < kClasses; ++c) {
    const size_t bytes = (c + 1) * kStep;
    const size_t inUse = InUse(bytes);
    // Headroom only for sizes something is made of.
    const size_t headroom = inUse == 0 && Waiting(bytes) == 0
                                ? 0
                                : std::max(headroomAtLeast, (inUse * headroomPerCent + 99) / 100);
    // Ten blocks in use at 25 per cent give (250 + 99) / 100 = 3, so headroom rounds up.
    if (counts_[c] + headroom > 0) object_blocks::Reserve(bytes, counts_[c] + headroom);
  }
}

}  // namespace engine::object_blocks
