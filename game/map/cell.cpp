#include "game/map/cell.h"

#include <mutex>
#include <new>
#include <vector>

namespace dapple {
namespace {

// The cells' blocks (a cell with its shared count) on a free list of their
// own. The scene's shared lists serve blocks of this size to small object
// lists and creature states too, so cells kept for the map there would seem
// to cover those as well, and a stage generated late in a run would find the
// list empty. Here the cells waiting are cells only: ReserveCells is exact.
struct FreeBlock {
  FreeBlock* next;
};

struct CellBlocks {
  std::mutex mutex;  // the map makes cells on the main thread, but a holder may let go anywhere
  FreeBlock* head = nullptr;
  size_t waiting = 0;
  size_t bytes = 0;  // the size of one block, learnt from the first cell made
};

CellBlocks& Blocks() {
  // Never destroyed: cells held by statics may be let go after exit began.
  static CellBlocks* blocks = new CellBlocks();
  return *blocks;
}

template <class T>
struct CellAllocator {
  using value_type = T;
  CellAllocator() = default;
  template <class U>
  CellAllocator(const CellAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned cells are not kept on the list");
    CellBlocks& blocks = Blocks();
    const size_t bytes = n * sizeof(T);
    {
      std::lock_guard lock(blocks.mutex);
      if (blocks.bytes == 0) blocks.bytes = bytes;
      if (bytes == blocks.bytes && blocks.head) {
        FreeBlock* b = blocks.head;
        blocks.head = b->next;
        --blocks.waiting;
        return reinterpret_cast<T*>(b);
      }
    }
    return static_cast<T*>(::operator new(bytes < sizeof(FreeBlock) ? sizeof(FreeBlock) : bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (!p) return;
    CellBlocks& blocks = Blocks();
    std::lock_guard lock(blocks.mutex);
    if (n * sizeof(T) != blocks.bytes) {
      ::operator delete(p);
      return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(p);
    b->next = blocks.head;
    blocks.head = b;
    ++blocks.waiting;
  }
  template <class U>
  bool operator==(const CellAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace

CellRef MakeCell(TileType type) { return std::allocate_shared<Cell>(CellAllocator<Cell>(), type); }

void ReserveCells(size_t count) {
  const size_t have = RecycledCellCount();
  if (have >= count) return;
  // All `count` held at once: the first ones made are the cells already
  // waiting, so making only the difference would leave the list short.
  std::vector<CellRef> made;
  made.reserve(count);
  for (size_t i = 0; i < count; ++i) made.push_back(MakeCell(TileType::HOLE));
  // Letting them go puts every block into the free list.
}

size_t RecycledCellCount() {
  CellBlocks& blocks = Blocks();
  std::lock_guard lock(blocks.mutex);
  return blocks.waiting;
}

}  // namespace dapple
