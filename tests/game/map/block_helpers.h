// Small helpers the map tests share: FLOOR-filled blocks, kind queries and a
// path search over walkable cells.
#pragma once

#include <deque>
#include <vector>

#include "game/map/cell.h"
#include "game/map/generators.h"
#include "game/map/grid_utils.h"
#include "game/map/int_vec2.h"

namespace dapple::test {

inline CellBlock FilledBlock(int w, int h, TileType type = TileType::FLOOR) {
  CellBlock block(w, h);
  FillGen(block, IntVec2(w, h), type);
  return block;
}

// The cell objects of a block, to tell which positions a generator replaced.
// Holding them keeps their addresses from being reused by the new cells.
inline std::vector<CellRef> Snapshot(const CellBlock& block) {
  std::vector<CellRef> cells;
  for (int x = 0; x < block.sizeX(); ++x)
    for (int y = 0; y < block.sizeY(); ++y) cells.push_back(block(x, y));
  return cells;
}

inline std::vector<IntVec2> ChangedCells(const CellBlock& block, const std::vector<CellRef>& before) {
  std::vector<IntVec2> changed;
  size_t i = 0;
  for (int x = 0; x < block.sizeX(); ++x)
    for (int y = 0; y < block.sizeY(); ++y, ++i)
      if (block(x, y) != before[i]) changed.emplace_back(x, y);
  return changed;
}

inline int Count(const CellBlock& block, TileType type) {
  int n = 0;
  for (int x = 0; x < block.sizeX(); ++x)
    for (int y = 0; y < block.sizeY(); ++y)
      if (block(x, y) && block(x, y)->tileType == type) ++n;
  return n;
}

inline bool IsPlacedOnFloor(TileType t) {
  return t == TileType::CHEST || t == TileType::KEY || t == TileType::BOOSTER_AXE || t == TileType::BOOSTER_LOG;
}

// FLOOR, or a pick-up that only ever replaces FLOOR.
inline bool IsWalkable(TileType t) { return t == TileType::FLOOR || IsPlacedOnFloor(t); }

// Is there a 4-connected path (columns wrapping) of walkable cells from row 0 to row h - 1?
inline bool WalkableLinksFirstAndLastRow(const CellBlock& block, int w, int h) {
  std::vector<char> seen(static_cast<size_t>(w * h), 0);
  std::deque<IntVec2> open;
  auto walkable = [&](int x, int y) { return block(x, y) && IsWalkable(block(x, y)->tileType); };
  for (int x = 0; x < w; ++x)
    if (walkable(x, 0)) {
      open.emplace_back(x, 0);
      seen[static_cast<size_t>(x * h)] = 1;
    }
  while (!open.empty()) {
    const IntVec2 p = open.front();
    open.pop_front();
    if (p.y == h - 1) return true;
    const IntVec2 steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const IntVec2& d : steps) {
      const int nx = PositiveMod(p.x + d.x, w), ny = p.y + d.y;
      if (ny < 0 || ny >= h || seen[static_cast<size_t>(nx * h + ny)] || !walkable(nx, ny)) continue;
      seen[static_cast<size_t>(nx * h + ny)] = 1;
      open.emplace_back(nx, ny);
    }
  }
  return false;
}

}  // namespace dapple::test
