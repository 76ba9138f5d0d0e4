// Uniform ground-plane grid of collider proxies.
#include "engine/physics/broad_phase_grid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {
namespace {
void EraseOne(std::vector<uint32_t>& list, uint32_t value) {
  auto it = std::find(list.begin(), list.end(), value);
  assert(it != list.end() && "proxy missing from its grid cell");
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}
}  // namespace

BroadPhaseGrid::BroadPhaseGrid(float cellSize)
    : cellSize_(cellSize > 0 ? cellSize : kDefaultCellSize), inverseCellSize_(1.0f / cellSize_) {
  cells_.reserve(kSpareBuckets);
  spare_.resize(kSpareBuckets);
  for (std::vector<uint32_t>& bucket : spare_) bucket.reserve(kBucketCapacity);
  // The table's nodes for as many cells, made once: the pool keeps them for reuse.
  for (size_t i = 0; i < kSpareBuckets; ++i) Bucket(Key(static_cast<int>(i), 0));
  Clear();
}

int BroadPhaseGrid::CellCoordinate(float worldValue) const {
  // Clamped so far-flung or non-finite values cannot overflow the key.
  constexpr float kLimit = 1 << 28;
  float c = std::floor(worldValue * inverseCellSize_);
  if (!(c > -kLimit)) c = -kLimit;
  if (c > kLimit) c = kLimit;
  return static_cast<int>(c);
}

BroadPhaseGrid::CellRange BroadPhaseGrid::RangeOf(const Bounds& b) const {
  return {CellCoordinate(b.min.x), CellCoordinate(b.min.z), CellCoordinate(b.max.x), CellCoordinate(b.max.z)};
}

bool BroadPhaseGrid::IsOversized(const CellRange& r) {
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
  auto it = cells_.find(key);
  if (it != cells_.end()) return it->second;
  std::vector<uint32_t> bucket;
  if (!spare_.empty()) {
    bucket.swap(spare_.back());
    spare_.pop_back();
  } else {
    bucket.reserve(kBucketCapacity);
  }
  return cells_.emplace(key, std::move(bucket)).first->second;
}

void BroadPhaseGrid::Remove(uint32_t proxy, const CellRange& r) {
  if (IsOversized(r)) {
    EraseOne(oversized_, proxy);
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int z = r.z0; z <= r.z1; ++z) {
      auto it = cells_.find(Key(x, z));
      assert(it != cells_.end());
      if (it == cells_.end()) continue;
      EraseOne(it->second, proxy);
      if (!it->second.empty()) continue;
      // An empty cell goes now and keeps its storage for the next new one.
      spare_.push_back(std::move(it->second));
      cells_.erase(it);
    }
  }
}

const std::vector<uint32_t>* BroadPhaseGrid::Cell(int x, int z) const {
  auto it = cells_.find(Key(x, z));
  return it == cells_.end() || it->second.empty() ? nullptr : &it->second;
}

void BroadPhaseGrid::Clear() {
  // The buckets' storage is kept for the cells of the next scene.
  for (auto& [key, bucket] : cells_) {
    bucket.clear();
    spare_.push_back(std::move(bucket));
  }
  cells_.clear();
  oversized_.clear();
}

}  // namespace engine
