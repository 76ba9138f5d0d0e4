// The grid's cell table against a plain map: proxies coming, moving and going
// over a strip that scrolls, so cells are made and freed all the time, the
// table grows past its first size and neighbouring keys crowd the same slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/broad_phase_grid.h"

namespace {

using engine::BroadPhaseGrid;

TEST(BroadPhaseGridTest, CellsMatchAPlainMapThroughAScrollingRun) {
  BroadPhaseGrid grid;
  engine::Random random(3);
  using Range = BroadPhaseGrid::CellRange;
  std::map<uint32_t, Range> placed;
  std::map<std::pair<int, int>, std::vector<uint32_t>> expected;
  auto add = [&](uint32_t proxy, const Range& r) {
    grid.Insert(proxy, r);
    placed[proxy] = r;
    for (int x = r.x0; x <= r.x1; ++x) {
      for (int z = r.z0; z <= r.z1; ++z) expected[{x, z}].push_back(proxy);
    }
  };
  auto remove = [&](uint32_t proxy) {
    const Range r = placed[proxy];
    grid.Remove(proxy, r);
    placed.erase(proxy);
    for (int x = r.x0; x <= r.x1; ++x) {
      for (int z = r.z0; z <= r.z1; ++z) {
        std::vector<uint32_t>& list = expected[{x, z}];
        // The grid swaps the last one into the gap.
        for (uint32_t& p : list) {
          if (p == proxy) {
            p = list.back();
            break;
          }
        }
        list.pop_back();
        if (list.empty()) expected.erase({x, z});
      }
    }
  };
  uint32_t next = 0;
  size_t mostCells = 0;
  for (int step = 0; step < 3000; ++step) {
    // The window moves on along z; what falls behind goes. Wide in x at
    // times, so more cells live at once than the table's first size holds.
    const int front = step / 4;
    const int width = step > 1500 && step < 2200 ? 400 : 20;
    for (int k = 0; k < 6; ++k) {
      const int x = random.Range(-width, width), z = front + random.Range(0, 30);
      add(next++, Range{x, z, x + random.Range(0, 2), z + random.Range(0, 2)});
    }
    while (!placed.empty() && placed.begin()->second.z0 < front - 10) remove(placed.begin()->first);
    if (step % 7 == 0 && !placed.empty()) {
      // Moves one to a cell elsewhere.
      const uint32_t proxy = std::prev(placed.end())->first;
      remove(proxy);
      add(proxy, Range{0, front + 5, 0, front + 5});
    }
    mostCells = std::max(mostCells, grid.cellCount());
    if (step % 100 == 0 || step == 2999) {
      ASSERT_EQ(grid.cellCount(), expected.size()) << "step " << step;
      for (const auto& [cell, list] : expected) {
        const std::vector<uint32_t>* found = grid.Cell(cell.first, cell.second);
        ASSERT_NE(found, nullptr) << "step " << step << " cell " << cell.first << "," << cell.second;
        ASSERT_EQ(*found, list) << "step " << step;
      }
      // A cell that was emptied is gone.
      EXPECT_EQ(grid.Cell(0, front - 100), nullptr);
    }
  }
  EXPECT_GT(mostCells, 1000u) << "the table had to grow";
  while (!placed.empty()) remove(placed.begin()->first);
  EXPECT_EQ(grid.cellCount(), 0u);
  grid.Clear();
  EXPECT_EQ(grid.cellCount(), 0u);
}

}  // namespace
