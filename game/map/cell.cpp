#include "game/map/cell.h"

#include <mutex>
#include <new>
#include <vector>

namespace dapple {
namespace {

// One free list for the blocks shared_ptr asks for (its count and the cell
// in one piece). Blocks stay in the list for the life of the program; the
// list never holds more than the most cells alive at once.
struct FreeBlock {
  FreeBlock* next;
};

struct CellBlockList {
  std::mutex mutex;  // stages are made on the main thread, but cells may be let go anywhere
  FreeBlock* head = nullptr;
  size_t count = 0;
  size_t blockSize = 0;
};

CellBlockList& Blocks() {
  // Never destroyed: cells held by statics may be let go after exit began.
  static CellBlockList* list = new CellBlockList();
  return *list;
}

template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    static_assert(sizeof(T) >= sizeof(FreeBlock) && alignof(T) <= alignof(std::max_align_t));
    if (n == 1) {
      CellBlockList& list = Blocks();
      std::lock_guard lock(list.mutex);
      if (list.head && list.blockSize == sizeof(T)) {
        FreeBlock* b = list.head;
        list.head = b->next;
        --list.count;
        return reinterpret_cast<T*>(b);
      }
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }

  void deallocate(T* p, size_t n) noexcept {
    if (n == 1) {
      CellBlockList& list = Blocks();
      std::lock_guard lock(list.mutex);
      if (list.blockSize == 0) list.blockSize = sizeof(T);
      if (list.blockSize == sizeof(T)) {
        auto* b = reinterpret_cast<FreeBlock*>(p);
        b->next = list.head;
        list.head = b;
        ++list.count;
        return;
      }
    }
    ::operator delete(p);
  }

  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace

CellRef MakeCell(TileType type) { return std::allocate_shared<Cell>(RecyclingAllocator<Cell>(), type); }

void ReserveCells(size_t count) {
  const size_t have = RecycledCellCount();
  if (have >= count) return;
  std::vector<CellRef> made;
  made.reserve(count - have);
  for (size_t i = have; i < count; ++i) made.push_back(MakeCell(TileType::HOLE));
  // Letting them go puts every block into the free list.
}

size_t RecycledCellCount() {
  CellBlockList& list = Blocks();
  std::lock_guard lock(list.mutex);
  return list.count;
}

}  // namespace dapple
