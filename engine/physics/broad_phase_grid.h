// BroadPhaseGrid: a uniform grid over the ground plane (x, z) that buckets
// collider proxies by their bounds, so contact and ray queries only look at
// neighbours. Height is not bucketed: the world is a flat strip, and a column
// of stacked objects sits in one cell. Proxies spanning too many cells go to
// an "oversized" list every query checks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/collision_shapes.h"

namespace engine {

class BroadPhaseGrid {
 public:
  // Tiles are 1x1, so a 2-unit cell holds a handful of them.
  static constexpr float kDefaultCellSize = 2.0f;
  // A proxy covering more cells than this is kept in the oversized list.
  static constexpr int kMaxCellsPerProxy = 64;

  struct CellRange {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty by default
    bool operator==(const CellRange&) const = default;
  };

  explicit BroadPhaseGrid(float cellSize = kDefaultCellSize);
  BroadPhaseGrid(const BroadPhaseGrid&) = delete;
  BroadPhaseGrid& operator=(const BroadPhaseGrid&) = delete;

  float cellSize() const { return cellSize_; }
  int CellCoordinate(float worldValue) const;
  CellRange RangeOf(const Bounds& bounds) const;
  static bool IsOversized(const CellRange& range);

  void Insert(uint32_t proxy, const CellRange& range);
  void Remove(uint32_t proxy, const CellRange& range);

  // The proxies in one cell, or null for an empty cell.
  const std::vector<uint32_t>* Cell(int x, int z) const;
  const std::vector<uint32_t>& oversized() const { return oversized_; }

  // Cells holding at least one proxy: a cell left empty goes at once.
  size_t cellCount() const { return cellCount_; }
  void Clear();

 private:
  static uint64_t Key(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
  }
  // Coordinates are clamped well inside +-2^31, so no cell has this key.
  static constexpr uint64_t kNoCell = 0x7fffffff7fffffffull;
  // A cell of the table: its key and its bucket side by side, so a look-up
  // reads one line before the proxies themselves.
  struct Slot {
    uint64_t key = kNoCell;
    std::vector<uint32_t> proxies;
  };
  // A new bucket starts with room for this many proxies, so a cell rarely
  // grows: a 2x2 cell of the map holds four ground tiles, their items and the
  // cubes and creatures passing over them, and a crowded one (sinking tiles
  // with their logs, a group passing a flock) passes 16 in long runs.
  static constexpr size_t kBucketCapacity = 32;
  // Buckets made up front: about the cells a window of tiles and the rows
  // sinking behind it cover, so the first stretch of play finds them waiting.
  static constexpr size_t kSpareBuckets = 320;

  // Slots in the table to begin with: kept at most half full, so probes stay short.
  static constexpr size_t kInitialSlots = 1024;

  // Neighbours along z sit side by side and rows of x a fixed stride apart,
  // so the few cells a proxy covers share lines; a window of play fills the
  // table without two of its cells wanting one slot.
  static constexpr size_t kRowStride = 64;
  size_t Home(uint64_t key) const {
    return (static_cast<size_t>(static_cast<uint32_t>(key >> 32)) * kRowStride + static_cast<uint32_t>(key)) & mask_;
  }
  // The slot of cell key, or of the empty slot where it would go.
  size_t Find(uint64_t key) const;
  // The bucket of cell key, made from a spare one when new.
  std::vector<uint32_t>& Bucket(uint64_t key);
  // Empties a slot, moving the ones after it back so every key stays reachable from its home.
  void FreeSlot(size_t slot);
  void Rehash(size_t slots);

  float cellSize_;
  float inverseCellSize_;
  // The map scrolls, so cells come and go all the time: an open-addressed
  // table in one array holds them, and a bucket left empty waits in spare_
  // with its storage, so steady play allocates nothing here.
  std::vector<Slot> slots_;
  size_t mask_ = 0;  // slots - 1
  size_t cellCount_ = 0;
  std::vector<std::vector<uint32_t>> spare_;
  std::vector<uint32_t> oversized_;
};

}  // namespace engine
