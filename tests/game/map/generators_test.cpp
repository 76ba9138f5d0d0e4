// Structural properties of each tile generator, over many seeded runs.
#include "game/map/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "block_helpers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/map/map_data.h"

namespace dapple {
namespace {

using T = TileType;
using test::ChangedCells;
using test::Count;
using test::FilledBlock;
using test::Snapshot;

// Seeds 1 to 300 drive the loops that check rules which must hold on every run; the rate tests
// draw many blocks from one source instead.
constexpr int kSeeds = 300;

// Cells holding `type`, in row order (each generator below places at most one per row).
std::vector<IntVec2> CellsOf(const CellBlock& block, T type) {
  std::vector<IntVec2> found;
  // Rows are the outer loop, unlike in Snapshot, so front() is the item with the lowest row and
  // neighbours in the list are successive steps of a walk through the rows.
  for (int y = 0; y < block.sizeY(); ++y)
    for (int x = 0; x < block.sizeX(); ++x)
      if (block(x, y)->tileType == type) found.emplace_back(x, y);
  return found;
}

int ColumnStep(int from, int to, int width) {
  // Shortest signed way round the ring of columns. With width 12, from 11 to 1 gives 2; from 1 to
  // 11 gives 10, which is over half and becomes -2. A gap of exactly 6 stays positive.
  const int d = PositiveMod(to - from, width);
  return d > width / 2 ? d - width : d;
}

// Which values a fresh source of the same seed yields after `calls` draws of Value().
bool SourceAdvancedBy(engine::Random& used, uint64_t seed, int calls) {
  engine::Random replay(seed);
  for (int i = 0; i < calls; ++i) replay.Value();
  // The comparison also takes one draw from the caller's source, so later draws from it are
  // shifted by one.
  return replay.Value() == used.Value();
}

TEST(FillGenTest, FillsTheAreaWithNewCellsAndNothingElse) {
  CellBlock block = FilledBlock(12, 10);
  const auto before = Snapshot(block);
  FillGen(block, IntVec2(12, 2), T::HOLE);
  const auto changed = ChangedCells(block, before);
  // 12 columns by 2 rows is 24. Cells are compared by object, not by kind, so a cell replaced by
  // an equal one would count too.
  EXPECT_EQ(changed.size(), 24u);
  for (const IntVec2& p : changed) EXPECT_LT(p.y, 2);
  EXPECT_EQ(Count(block, T::HOLE), 24);
  // New objects, not one shared cell.
  EXPECT_NE(block(0, 0).get(), block(1, 0).get());
}

TEST(RandomGenTest, OnePickPerCell) {
  const uint64_t seed = 99;
  engine::Random random(seed);
  CellBlock block = FilledBlock(12, 30);
  const auto before = Snapshot(block);
  RandomGen(block, IntVec2(12, 30), MakeTileTable({{T::FLOOR, 1}, {T::TREE, 1}}), random);
  // A FLOOR pick also puts a new cell over the old FLOOR, so all 12 * 30 positions count as
  // changed, whatever was picked.
  EXPECT_EQ(ChangedCells(block, before).size(), 360u);
  EXPECT_TRUE(SourceAdvancedBy(random, seed, 360));
  // Columns outer, rows inner: the second draw decides cell (0, 1).
  engine::Random replay(seed);
  replay.Value();
  const T second = replay.Value() <= 0.5f ? T::FLOOR : T::TREE;
  EXPECT_EQ(block(0, 1)->tileType, second);
}

TEST(DotGridGenTest, DiagonalLatticeOnEvenRows) {
  engine::Random random(7);
  CellBlock block = FilledBlock(12, 15);
  const auto before = Snapshot(block);
  DotGridGen(block, IntVec2(12, 15), MakeTileTable({{T::FLOWER, 1}}), random);
  const auto changed = ChangedCells(block, before);
  EXPECT_EQ(changed.size(), 48u);  // 6 cells in each of the 8 even rows
  for (int y = 0; y < 15; ++y) {
    int touched = 0;
    for (int x = 0; x < 12; ++x) {
      // Halving y numbers the even rows 0, 1, 2 and so on, so the parity of that number plus x
      // flips from one used row to the next: in row 6 it is 3 + x, which picks the odd columns.
      const bool onLattice = y % 2 == 0 && (y / 2 + x) % 2 == 0;
      EXPECT_EQ(block(x, y)->tileType, onLattice ? T::FLOWER : T::FLOOR) << x << "," << y;
      touched += onLattice;
    }
    EXPECT_EQ(touched, y % 2 == 0 ? 6 : 0) << "row " << y;
  }
  // Row 0 even columns, row 2 odd columns, row 4 even again.
  EXPECT_EQ(block(0, 0)->tileType, T::FLOWER);
  EXPECT_EQ(block(1, 2)->tileType, T::FLOWER);
  EXPECT_EQ(block(0, 2)->tileType, T::FLOOR);
  EXPECT_EQ(block(0, 4)->tileType, T::FLOWER);
}

TEST(SparseGenTest, WalkStepsAndJumps) {
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed);
    CellBlock block = FilledBlock(12, 30);
    SparseGen(block, IntVec2(12, 30), T::FLOWER, 2, 4, 2, 5, random);
    const auto items = CellsOf(block, T::FLOWER);
    ASSERT_FALSE(items.empty()) << "seed " << seed;
    // The walk starts at row 0 without placing anything there, so the first item lies one step of
    // 2 to 4 rows away. The last must be within 4 rows of the end, or another step would have
    // fitted.
    EXPECT_GE(items.front().y, 2);
    EXPECT_LE(items.front().y, 4);
    EXPECT_GE(items.back().y, 30 - 4);
    for (size_t i = 1; i < items.size(); ++i) {
      const int rows = items[i].y - items[i - 1].y;
      // The upper bounds passed to the generator are exclusive: 2, 4 gives shifts of 2 or 3
      // columns, and 2, 5 gives steps of 2 to 4 rows.
      const int cols = std::abs(ColumnStep(items[i - 1].x, items[i].x, 12));
      EXPECT_TRUE(rows >= 2 && rows <= 4) << "seed " << seed;
      EXPECT_TRUE(cols == 2 || cols == 3) << "seed " << seed;
    }
  }
}

// Chance that the walk lands on row r, with steps of 2, 3 or 4 rows.
std::vector<double> SparseRowHitChance(int rows) {
  std::vector<double> h(static_cast<size_t>(rows), 0.0);
  // The walk is on row 0 for certain, and each later row gets a third of the chance of the rows 2,
  // 3 and 4 before it: h[1] is 0, h[2] is 1/3, and h[4] is (h[2] + h[1] + h[0]) / 3, or 4/9.
  h[0] = 1;
  for (int r = 1; r < rows; ++r)
    for (int s = 2; s <= 4; ++s)
      if (r - s >= 0) h[static_cast<size_t>(r)] += h[static_cast<size_t>(r - s)] / 3;
  return h;
}

TEST(SparseGenTest, AboutOneItemEveryThreeRows) {
  for (int rows : {15, 25, 30, 40}) {
    const std::vector<double> h = SparseRowHitChance(rows);
    double expected = 0;
    // An item lies in row r with chance h[r], so the sum is the mean item count. Row 0 is left out
    // because the walk starts there without placing one.
    for (int r = 1; r < rows; ++r) expected += h[static_cast<size_t>(r)];
    engine::Random random(4242);
    long total = 0;
    constexpr int kRuns = 4000;
    for (int i = 0; i < kRuns; ++i) {
      CellBlock block = FilledBlock(12, rows);
      SparseGen(block, IntVec2(12, rows), T::FLOWER, 2, 4, 2, 5, random);
      total += Count(block, T::FLOWER);
    }
    // Items per call vary by about one; 5 sigma of the mean.
    EXPECT_NEAR(static_cast<double>(total) / kRuns, expected, 5.0 / std::sqrt(kRuns)) << rows << " rows";
    EXPECT_NEAR(expected, (rows - 1) / 3.0, 0.5);
  }
}

TEST(SparseGenTest, RowStepBelowOneIsMendedInsteadOfLoopingForever) {
  engine::LogCapture log;
  engine::Random random(3);
  CellBlock block = FilledBlock(12, 10);
  // A range of 0 to 1 exclusive can only yield step 0, which would never leave row 0. Taken as 1,
  // the walk covers rows 1 to 9 and ends at 10.
  SparseGen(block, IntVec2(12, 10), T::TREE, 2, 4, 0, 1, random);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(Count(block, T::TREE), 9);  // one per row 1..9
}

TEST(DenseGenTest, WanderingLineOneColumnPerStep) {
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed);
    CellBlock block = FilledBlock(12, 30);
    const auto before = Snapshot(block);
    DenseGen(block, IntVec2(12, 30), MakeTileTable({{T::TRUNK, 1}}), random);
    const auto items = CellsOf(block, T::TRUNK);
    ASSERT_EQ(items.size(), ChangedCells(block, before).size());
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front().y == 1 || items.front().y == 2) << "seed " << seed;
    // Steps are at most 2 rows, so from row 27 another would still have fitted.
    EXPECT_GE(items.back().y, 28);
    for (size_t i = 1; i < items.size(); ++i) {
      const int rows = items[i].y - items[i - 1].y;
      EXPECT_TRUE(rows == 1 || rows == 2) << "seed " << seed;
      EXPECT_EQ(std::abs(ColumnStep(items[i - 1].x, items[i].x, 12)), 1) << "seed " << seed;
    }
  }
}

bool FourConnectedOnTorus(const std::vector<IntVec2>& cells, IntVec2 size) {
  std::set<std::pair<int, int>> all, reached;
  for (const IntVec2& p : cells) all.insert({p.x, p.y});
  // Flood fill from the first cell, so the list must not be empty. Both axes wrap, unlike in the
  // walkable-path search, so the last row also borders row 0. The set insert both marks a position
  // and refuses one already reached, and the other set drops duplicates before the sizes are
  // compared.
  std::vector<IntVec2> open{cells.front()};
  reached.insert({cells.front().x, cells.front().y});
  while (!open.empty()) {
    const IntVec2 p = open.back();
    open.pop_back();
    for (const IntVec2& d : MapData::FourWay) {
      const std::pair<int, int> n{PositiveMod(p.x + d.x, size.x), PositiveMod(p.y + d.y, size.y)};
      if (all.count(n) && reached.insert(n).second) open.emplace_back(n.first, n.second);
    }
  }
  return reached.size() == all.size();
}

TEST(IslandGenTest, ChangesExactlyTenConnectedCells) {
  int wrappedRows = 0;
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed);
    CellBlock block = FilledBlock(12, 20);
    const auto before = Snapshot(block);
    IslandGen(block, IntVec2(12, 20), MakeTileTable({{T::FLOWER, 1}, {T::SHOOTER_FLOWER, 0.2f}}), random);
    const auto changed = ChangedCells(block, before);
    ASSERT_EQ(changed.size(), 10u) << "seed " << seed;
    EXPECT_TRUE(FourConnectedOnTorus(changed, IntVec2(12, 20))) << "seed " << seed;
    const bool first = std::any_of(changed.begin(), changed.end(), [](const IntVec2& p) { return p.y == 0; });
    const bool last = std::any_of(changed.begin(), changed.end(), [](const IntVec2& p) { return p.y == 19; });
    // Ten connected cells cannot stretch over 20 rows, so touching both row 0 and row 19 proves
    // that the blob crossed the edge.
    wrappedRows += first && last;
  }
  // Blobs that start near an end continue across it.
  EXPECT_GT(wrappedRows, 0);
}

TEST(IslandGenTest, SmallAreasDoNotRunOutOfCandidates) {
  struct Case {
    IntVec2 size;
    size_t cells;
    size_t warnings;
  };
  // Areas of ten cells or more give exactly ten without a warning, even 2 by 5, which is filled
  // completely; smaller ones fill up and warn once.
  const Case cases[] = {{{2, 5}, 10, 0}, {{3, 3}, 9, 1}, {{1, 1}, 1, 1}, {{11, 1}, 10, 0}};
  for (const Case& c : cases) {
    engine::LogCapture log;
    engine::Random random(11);
    CellBlock block = FilledBlock(c.size.x, c.size.y);
    const auto before = Snapshot(block);
    IslandGen(block, c.size, MakeTileTable({{T::FLOWER, 1}}), random);
    EXPECT_EQ(ChangedCells(block, before).size(), c.cells) << c.size;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warnings) << c.size;
  }
}

TEST(BridgeGenTest, PathLinksFirstAndLastRow) {
  for (int rows : {1, 2, 15, 30}) {
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
      engine::Random random(seed);
      CellBlock block = FilledBlock(12, rows, T::HOLE);
      BridgeGen(block, IntVec2(12, rows), T::FLOOR, random);
      for (int y = 0; y < rows; ++y) {
        // Each row's cells form one unbroken run, and the next row starts under one of them.
        std::vector<int> xs;
        for (int x = 0; x < 12; ++x)
          if (block(x, y)->tileType == T::FLOOR) xs.push_back(x);
        ASSERT_FALSE(xs.empty()) << "seed " << seed << " row " << y;
        // The link test looks at the same column one row on, so it does not apply to the last row.
        // With a single row, the path search below succeeds as soon as it finds a FLOOR cell.
        if (y + 1 < rows) {
          bool linked = false;
          for (int x : xs) linked |= block(x, y + 1)->tileType == T::FLOOR;
          EXPECT_TRUE(linked) << "seed " << seed << " row " << y;
        }
      }
      EXPECT_TRUE(test::WalkableLinksFirstAndLastRow(block, 12, rows)) << "seed " << seed;
    }
  }
}

TEST(RandomReplaceOneTest, ReplacesOneFloorCellOrNothing) {
  {
    engine::Random random(5);
    CellBlock block = FilledBlock(12, 30, T::TREE);
    const auto before = Snapshot(block);
    RandomReplaceOne(block, IntVec2(12, 30), T::CHEST, random);
    EXPECT_TRUE(ChangedCells(block, before).empty());
  }
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed);
    CellBlock block = FilledBlock(12, 30, T::HOLE);
    // Only 12 of 360 cells are FLOOR, one per column, so the check below allows for a run that
    // hits none. They are placed before the snapshot, which keeps them out of the change list.
    for (int i = 0; i < 12; ++i) PlaceCell(block, i, (i * 7) % 30, T::FLOOR);
    const auto before = Snapshot(block);
    std::vector<T> kindsBefore;
    for (const CellRef& cell : before) kindsBefore.push_back(cell->tileType);
    RandomReplaceOne(block, IntVec2(12, 30), T::KEY, random);
    const auto changed = ChangedCells(block, before);
    ASSERT_LE(changed.size(), 1u);
    for (const IntVec2& p : changed) {
      // Snapshot lists columns one after another, 30 cells each: (2, 14) was entry 2 * 30 + 14 =
      // 74.
      EXPECT_EQ(kindsBefore[static_cast<size_t>(p.x * 30 + p.y)], T::FLOOR);
      EXPECT_EQ(block(p.x, p.y)->tileType, T::KEY);
    }
  }
  // On an all-FLOOR block the first try succeeds.
  engine::Random random(8);
  CellBlock block = FilledBlock(12, 30);
  RandomReplaceOne(block, IntVec2(12, 30), T::BOOSTER_AXE, random);
  EXPECT_EQ(Count(block, T::BOOSTER_AXE), 1);
}

TEST(ChestAndKeySpawnTest, RatesAndTheKeyNeverReplacesTheChest) {
  constexpr int kRuns = 8000;
  int chests = 0, keys = 0, both = 0;
  engine::Random random(31337);
  for (int i = 0; i < kRuns; ++i) {
    CellBlock block = FilledBlock(12, 20);
    ChestAndKeySpawn(block, IntVec2(12, 20), T::FLOOR, random);
    const int c = Count(block, T::CHEST), k = Count(block, T::KEY);
    ASSERT_LE(c, 1);
    ASSERT_LE(k, 1);
    chests += c;
    keys += k;
    both += c && k;
  }
  // Allows five standard deviations of a rate over kRuns trials. For p = 0.25 that is about 0.024,
  // or some 194 chests either side of 2000.
  auto near = [](int count, double p) {
    return std::abs(static_cast<double>(count) / kRuns - p) < 5 * std::sqrt(p * (1 - p) / kRuns);
  };
  EXPECT_TRUE(near(chests, 0.25)) << chests;
  EXPECT_TRUE(near(keys, 0.125)) << keys;
  EXPECT_TRUE(near(both, 0.25 * 0.125)) << both;

  // A block with a single FLOOR cell: the key can never take the chest's place.
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random one(seed);
    CellBlock block = FilledBlock(3, 3, T::HOLE);
    PlaceCell(block, 1, 1, T::FLOOR);
    ChestAndKeySpawn(block, IntVec2(3, 3), T::FLOOR, one);
    // Once the chest stands on the only FLOOR cell there is nothing left for the key to replace,
    // so the sum stays at one even when both chances hit.
    EXPECT_LE(Count(block, T::CHEST) + Count(block, T::KEY), 1);
  }
}

// Lists kinds by position, columns outer. Separately filled blocks hold different cell objects, so
// equal maps have to be compared by kind rather than by reference.
std::vector<T> Kinds(const CellBlock& block) {
  std::vector<T> kinds;
  for (const CellRef& cell : Snapshot(block)) kinds.push_back(cell->tileType);
  return kinds;
}

TEST(ChestAndKeySpawnTest, TypeArgumentHasNoEffect) {
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    engine::Random a(seed), b(seed);
    CellBlock first = FilledBlock(12, 20), second = FilledBlock(12, 20);
    ChestAndKeySpawn(first, IntVec2(12, 20), T::FLOOR, a);
    ChestAndKeySpawn(second, IntVec2(12, 20), T::TREE, b);
    EXPECT_EQ(Kinds(first), Kinds(second));
  }
}

TEST(FlowGenTest, ShortConnectedTrickle) {
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed), twin(seed);
    CellBlock block = FilledBlock(12, 30, T::HOLE), other = FilledBlock(12, 30, T::HOLE);
    FlowGen(block, IntVec2(12, 30), T::FLOOR, 5, random);
    FlowGen(other, IntVec2(12, 30), T::FLOOR, 500, twin);  // length has no effect
    EXPECT_EQ(Kinds(block), Kinds(other));
    const auto cells = CellsOf(block, T::FLOOR);
    EXPECT_LE(cells.size(), 6u);
    // An empty list has no first cell to start the flood fill from, and a single cell is connected
    // by itself.
    if (cells.size() > 1) {
      EXPECT_TRUE(FourConnectedOnTorus(cells, IntVec2(12, 30))) << "seed " << seed;
    }
  }
}

TEST(JiggerRectGenTest, TwoOverlappingRectangles) {
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    engine::Random random(seed);
    CellBlock block = FilledBlock(12, 30);
    const auto before = Snapshot(block);
    JiggerRectGen(block, IntVec2(12, 30), MakeTileTable({{T::TREE, 1}}), random);
    const auto changed = ChangedCells(block, before);
    // 3x3 and 3x3 two cells apart share one cell; 4x4 and 4x4 share four.
    EXPECT_GE(changed.size(), 17u) << "seed " << seed;
    // Two 3x3 squares sharing one cell cover 9 + 9 - 1 = 17, the least; two 4x4 squares sharing
    // four cover 16 + 16 - 4 = 28, the most.
    EXPECT_LE(changed.size(), 28u) << "seed " << seed;
    EXPECT_TRUE(FourConnectedOnTorus(changed, IntVec2(12, 30))) << "seed " << seed;
  }
}

TEST(GeneratorAreaTest, AreaLargerThanTheBlockIsCutAndEmptyAreaRefused) {
  engine::Random random(2);
  CellBlock block = FilledBlock(4, 4);
  {
    engine::LogCapture log;
    RandomGen(block, IntVec2(12, 120), MakeTileTable({{T::TREE, 1}}), random);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(Count(block, T::TREE), 16);
  }
  {
    engine::LogCapture log;
    const auto before = Snapshot(block);
    // A zero width and a negative height are each refused with one error and nothing placed.
    BridgeGen(block, IntVec2(0, 4), T::FLOOR, random);
    FillGen(block, IntVec2(4, -1), T::HOLE);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(ChangedCells(block, before).empty());
  }
}

}  // namespace
}  // namespace dapple
