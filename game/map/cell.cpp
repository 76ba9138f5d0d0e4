#include "game/map/cell.h"

#include <atomic>
#include <vector>

#include "game/core/recycled.h"

namespace dapple {
namespace {

// The size of the block allocate_shared asks for (the cell with its shared
// count), learnt from the first cell made.
std::atomic<size_t> gCellBlockBytes{0};

template <class T>
struct CellAllocator : recycled::Allocator<T> {
  CellAllocator() = default;
  template <class U>
  CellAllocator(const CellAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    gCellBlockBytes.store(n * sizeof(T), std::memory_order_relaxed);
    return recycled::Allocator<T>::allocate(n);
  }
  template <class U>
  struct rebind {
    using other = CellAllocator<U>;
  };
};

}  // namespace

CellRef MakeCell(TileType type) { return std::allocate_shared<Cell>(CellAllocator<Cell>(), type); }

void ReserveCells(size_t count) {
  const size_t have = RecycledCellCount();
  if (have >= count) return;
  std::vector<CellRef> made;
  made.reserve(count - have);
  for (size_t i = have; i < count; ++i) made.push_back(MakeCell(TileType::HOLE));
  // Letting them go puts every block into the free list.
}

size_t RecycledCellCount() {
  const size_t bytes = gCellBlockBytes.load(std::memory_order_relaxed);
  return bytes == 0 ? 0 : recycled::Waiting(bytes);
}

}  // namespace dapple
