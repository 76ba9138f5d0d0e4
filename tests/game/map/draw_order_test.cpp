// The order in which generators draw from the random source is fixed, so a
// seeded run reproduces its map. Each case replays the rule on a twin source
// and expects the generator to have laid exactly the replayed cells.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "block_helpers.h"
#include "engine/core/random.h"
#include "game/map/generators.h"

namespace dapple {
namespace {

using T = TileType;
using Cells = std::set<std::pair<int, int>>;

// Collects positions in a set, so the order in which cells were laid does not matter and a replay
// that visits a cell twice still compares equal. Cells are dereferenced unchecked, so the block
// must be completely filled.
Cells Laid(const CellBlock& block, T type) {
  Cells cells;
  for (int x = 0; x < block.sizeX(); ++x)
    for (int y = 0; y < block.sizeY(); ++y)
      if (block(x, y)->tileType == type) cells.insert({x, y});
  return cells;
}

constexpr int kW = 12, kH = 30;

TEST(DrawOrderTest, SparseGenDrawsStepThenSideThenShift) {
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    engine::Random random(seed), twin(seed);
    CellBlock block = test::FilledBlock(kW, kH);
    SparseGen(block, IntVec2(kW, kH), T::TREE, 2, 4, 2, 5, random);
    Cells expected;
    int a = twin.Range(0, kW), row = 0;
    while (true) {
      // Step, side and shift are all drawn before the end check, so the step that overshoots the
      // last row still uses up three draws. Nothing is laid in row 0, because the step is added
      // first.
      const int step = twin.Range(2, 5);
      const float s = twin.Value();
      const int shift = twin.Range(2, 4);
      a = PositiveMod(s < 0.5f ? a + shift : a - shift, kW);
      row += step;
      if (row >= kH) break;
      expected.insert({a, row});
    }
    EXPECT_EQ(Laid(block, T::TREE), expected) << "seed " << seed;
    // Equal next values show that generator and replay used the same number of draws; matching
    // cells alone would miss an extra draw at the end.
    EXPECT_EQ(random.Value(), twin.Value()) << "seed " << seed;
  }
}

TEST(DrawOrderTest, DenseGenDrawsStepThenSideThenPick) {
  const TileTable table = MakeTileTable({{T::TRUNK, 1}, {T::TREE, 1}});
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    engine::Random random(seed), twin(seed);
    CellBlock block = test::FilledBlock(kW, kH);
    DenseGen(block, IntVec2(kW, kH), table, random);
    Cells trunks, trees;
    int a = twin.Range(0, kW), row = 0;
    while (true) {
      row += twin.Range(1, 3);
      a = PositiveMod(twin.Value() < 0.5f ? a + 1 : a - 1, kW);
      // The end check sits before the pick here, so an overshooting step costs two draws, not
      // three.
      if (row >= kH) break;
      (twin.Value() <= 0.5f ? trunks : trees).insert({a, row});
    }
    EXPECT_EQ(Laid(block, T::TRUNK), trunks) << "seed " << seed;
    EXPECT_EQ(Laid(block, T::TREE), trees) << "seed " << seed;
    EXPECT_EQ(random.Value(), twin.Value()) << "seed " << seed;
  }
}

TEST(DrawOrderTest, BridgeGenDrawsSidewaysChanceThenDirection) {
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    engine::Random random(seed), twin(seed);
    CellBlock block = test::FilledBlock(kW, kH, T::HOLE);
    BridgeGen(block, IntVec2(kW, kH), T::FLOOR, random);
    Cells expected;
    int a = twin.Range(0, kW);
    for (int row = 0; row < kH; ++row) {
      int direction = 0;
      expected.insert({a, row});
      // The first sideways move has chance 0.5, each further one 0.3, and the direction is drawn
      // once per row, only after the first success. Draws of 0.4, 0.2, 0.25 and 0.6 move right
      // twice and stop. The column carries over, so the next row starts where this one ended.
      while (twin.Value() < (direction == 0 ? 0.5f : 0.3f)) {
        if (direction == 0) direction = twin.Value() < 0.5f ? 1 : -1;
        a = PositiveMod(a + direction, kW);
        expected.insert({a, row});
      }
    }
    EXPECT_EQ(Laid(block, T::FLOOR), expected) << "seed " << seed;
    EXPECT_EQ(random.Value(), twin.Value()) << "seed " << seed;
  }
}

TEST(DrawOrderTest, ChestAndKeySpawnDrawsChestChanceFirst) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    engine::Random random(seed), twin(seed);
    CellBlock block = test::FilledBlock(kW, kH);
    ChestAndKeySpawn(block, IntVec2(kW, kH), T::FLOOR, random);
    Cells chest, key;
    // On an all-FLOOR block the first try of each replacement hits.
    if (twin.Value() < 0.25f) {
      const int x = twin.Range(0, kW);
      chest.insert({x, twin.Range(0, kH)});
    }
    if (twin.Value() < 0.125f) {
      const int x = twin.Range(0, kW);
      const int y = twin.Range(0, kH);
      // With no chest the set is empty and the first key position always counts. On a clash the
      // seed is left without any expectation.
      if (!chest.count({x, y})) {
        key.insert({x, y});
      } else {
        continue;  // the key retries elsewhere; the replay stops matching draw for draw
      }
    }
    EXPECT_EQ(Laid(block, T::CHEST), chest) << "seed " << seed;
    EXPECT_EQ(Laid(block, T::KEY), key) << "seed " << seed;
    EXPECT_EQ(random.Value(), twin.Value()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace dapple
