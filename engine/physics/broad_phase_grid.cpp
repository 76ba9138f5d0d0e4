// Uniform ground-plane grid of collider proxies.
#include "engine/physics/broad_phase_grid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {
void EraseOne(std::vector<uint32_t>& list, uint32_t value) {
  // The last entry fills the gap, so removal shifts nothing but does not keep the list's order.
  auto it = std::find(list.begin(), list.end(), value);
  assert(it != list.end() && "proxy missing from its grid cell");
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}
}  // namespace

BroadPhaseGrid::BroadPhaseGrid(float cellSize)
    : cellSize_(cellSize > 0 ? cellSize : kDefaultCellSize), inverseCellSize_(1.0f / cellSize_) {
  Rehash(kInitialSlots);
  spare_.resize(kSpareBuckets);
  for (std::vector<uint32_t>& bucket : spare_) bucket.reserve(kBucketCapacity);
}

// `slots` must be a power of two, because mask_ replaces the modulo. Every cell may change its
// index, so indexes and bucket references taken before are stale.
void BroadPhaseGrid::Rehash(size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(slots);
  mask_ = slots - 1;
  for (Slot& slot : old) {
    if (slot.key == kNoCell) continue;
    slots_[Find(slot.key)] = std::move(slot);
  }
}

// Linear probing: gives the slot holding `key`, or the free slot where it belongs. It ends because
// Bucket keeps at least half the slots free.
size_t BroadPhaseGrid::Find(uint64_t key) const {
  size_t i = Home(key);
  while (slots_[i].key != key && slots_[i].key != kNoCell) i = (i + 1) & mask_;
  return i;
}

int BroadPhaseGrid::CellCoordinate(float worldValue) const {
  // Clamped so far-flung or non-finite values cannot overflow the key.
  constexpr float kLimit = 1 << 28;
  float c = std::floor(worldValue * inverseCellSize_);
  // Written as a negation so that NaN, which fails every comparison, also lands on the lower
  // limit.
  if (!(c > -kLimit)) c = -kLimit;
  if (c > kLimit) c = kLimit;
  return static_cast<int>(c);
}

BroadPhaseGrid::CellRange BroadPhaseGrid::RangeOf(const Bounds& b) const {
  return {CellCoordinate(b.min.x), CellCoordinate(b.min.z), CellCoordinate(b.max.x), CellCoordinate(b.max.z)};
}

bool BroadPhaseGrid::IsOversized(const CellRange& r) {
  // Ranges include both ends, so 2 to 4 is 3 cells. 64 bits hold the product even at the clamped
  // limits.
  const int64_t w = static_cast<int64_t>(r.x1) - r.x0 + 1;
  const int64_t h = static_cast<int64_t>(r.z1) - r.z0 + 1;
  return w * h > kMaxCellsPerProxy;
}

void BroadPhaseGrid::Insert(uint32_t proxy, const CellRange& r) {
  if (IsOversized(r)) {
    oversized_.push_back(proxy);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int z = r.z0; z <= r.z1; ++z) Bucket(Key(x, z)).push_back(proxy);
  }
}

std::vector<uint32_t>& BroadPhaseGrid::Bucket(uint64_t key) {
  size_t i = Find(key);
  if (slots_[i].key == key) return slots_[i].proxies;
  // Grows before more than half the slots are used: with 16 slots, the ninth cell gives 18 > 16
  // and doubles them.
  if ((cellCount_ + 1) * 2 > slots_.size()) {
    Rehash(slots_.size() * 2);
    i = Find(key);
  }
  Slot& slot = slots_[i];
  slot.key = key;
  if (!spare_.empty()) {
    slot.proxies.swap(spare_.back());
    spare_.pop_back();
  } else {
    slot.proxies.reserve(kBucketCapacity);
  }
  ++cellCount_;
  return slot.proxies;
}

// Find stops at the first free slot, so a gap would hide keys that probed past it. Later keys of
// the run are moved back until a free slot ends it.
void BroadPhaseGrid::FreeSlot(size_t hole) {
  // Its storage waits for the next new cell.
  spare_.push_back(std::move(slots_[hole].proxies));
  slots_[hole].proxies = {};
  slots_[hole].key = kNoCell;
  --cellCount_;
  for (size_t j = (hole + 1) & mask_; slots_[j].key != kNoCell; j = (j + 1) & mask_) {
    // A key stays where it is when its home lies after the hole, up to its slot.
    const size_t home = Home(slots_[j].key);
    // With the hole at 3 and j at 5, home 4 stays and home 2 moves. Wrapped, with the hole at 6
    // and j at 1, homes 7, 0 and 1 stay.
    const bool staysPut = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (staysPut) continue;
    slots_[hole].key = slots_[j].key;
    slots_[hole].proxies.swap(slots_[j].proxies);
    slots_[j].key = kNoCell;
    hole = j;
  }
}

// Needs the range given to Insert: it decides between oversized_ and the cells, and which cells
// are visited.
void BroadPhaseGrid::Remove(uint32_t proxy, const CellRange& r) {
  if (IsOversized(r)) {
    EraseOne(oversized_, proxy);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int z = r.z0; z <= r.z1; ++z) {
      // Looked up anew for each cell, since FreeSlot may have moved slots.
      const size_t i = Find(Key(x, z));
      assert(slots_[i].key == Key(x, z));
      if (slots_[i].key == kNoCell) continue;
      EraseOne(slots_[i].proxies, proxy);
      // An empty cell goes now.
      if (slots_[i].proxies.empty()) FreeSlot(i);
    }
  }
}

// Oversized proxies are in no cell and do not show up here.
const std::vector<uint32_t>* BroadPhaseGrid::Cell(int x, int z) const {
  const Slot& slot = slots_[Find(Key(x, z))];
  return slot.key == kNoCell || slot.proxies.empty() ? nullptr : &slot.proxies;
}

void BroadPhaseGrid::Clear() {
  // The buckets' storage is kept for the cells of the next scene.
  for (Slot& slot : slots_) {
    if (slot.key == kNoCell) continue;
    slot.proxies.clear();
    spare_.push_back(std::move(slot.proxies));
    slot.proxies = {};
    slot.key = kNoCell;
  }
  cellCount_ = 0;
  oversized_.clear();
}

}  // namespace engine
