// BroadPhaseGrid: a uniform grid over the ground plane (x, z) that buckets
// collider proxies by their bounds, so contact and ray queries only look at
// neighbours. Height is not bucketed: the world is a flat strip, and a column
// of stacked objects sits in one cell. Proxies spanning too many cells go to
// an "oversized" list every query checks.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <unordered_map>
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
  size_t cellCount() const { return cells_.size(); }
  void Clear();

 private:
  static uint64_t Key(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
  }
  // A new bucket starts with room for this many proxies, so a cell rarely
  // grows: a 2x2 cell of the map holds four ground tiles, their items and the
  // cubes and creatures passing over them, and a crowded one (sinking tiles
  // with their logs, a group passing a flock) passes 16 in long runs.
  static constexpr size_t kBucketCapacity = 32;
  // Buckets made up front: about the cells a window of tiles and the rows
  // sinking behind it cover, so the first stretch of play finds them waiting.
  static constexpr size_t kSpareBuckets = 320;

  // The bucket of cell key, made from a spare one when new.
  std::vector<uint32_t>& Bucket(uint64_t key);

  float cellSize_;
  float inverseCellSize_;
  // The map scrolls, so cells come and go all the time: their table nodes come
  // from a pool of their own, and a bucket left empty waits in spare_ with its
  // storage, so steady play allocates nothing here. Declared before the table
  // so it outlives it.
  std::pmr::unsynchronized_pool_resource cellMemory_;
  std::pmr::unordered_map<uint64_t, std::vector<uint32_t>> cells_{&cellMemory_};
  std::vector<std::vector<uint32_t>> spare_;
  std::vector<uint32_t> oversized_;
};

}  // namespace engine
