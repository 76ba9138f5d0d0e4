// The stage catalog: every stage's numbers, and what its generator lays over
// many seeded runs (structure, allowed kinds, pick-ups, tile shares).
#include "game/map/map_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "block_helpers.h"
#include "engine/core/random.h"
#include "game/map/frequency_levels.h"

namespace dapple {
namespace {

using T = TileType;
using test::IsPlacedOnFloor;

// What a statistic counts: cells of the listed kinds (pick-ups count as the
// FLOOR they replaced), optionally only on the dot-grid lattice; the counted
// kinds should come in the ratio of the weights.
struct Shares {
  // Only the ratio matters, since the check divides each weight by the sum of those listed. Kinds
  // left out of the table are ignored on both sides of the comparison.
  std::vector<std::pair<T, float>> weights;
  bool latticeOnly = false;
};

// Expected mean count per run of each kind laid by a chain of Sparse calls
// that nothing later overwrites (pick-ups only replace FLOOR).
struct SparseChain {
  // Listed in the order the generator makes them, because a later call can overwrite an earlier
  // one. A kind may appear twice, and kinds left out get no count check: snake_park lists FLOWER
  // alone although it also lays trunks and trees.
  std::vector<T> calls;
};

// The expected values for one stage. Catalog() fills it by position, so a new field belongs at the
// end with a default, or every entry has to change.
struct StageCase {
  const char* name;
  int group;  // -1 padding, 0 starting, 1 easy, 2 medium, 3 hard
  int32_t length;
  float bee, scorpion, friendProb;
  StageEvent event;
  // Pick-ups are not listed here; they are exempt from this check and have their own rates.
  std::set<T> kinds;  // what the generator itself lays
  // True expects a chest in a quarter of the runs and a key in an eighth; false allows neither in
  // any run.
  bool chestAndKey;
  // The one booster kind the stage may lay, expected in a share of MapData::itemProb of the runs.
  T booster;  // HOLE: none
  std::vector<Shares> shares;
  std::vector<SparseChain> sparse;
  bool floorBridge = false;     // rows 0 and 1 all FLOOR and a FLOOR path to the last row
  bool sparseOnlyFront = false;  // nothing but FLOOR laid in rows 0 and 1
};

// HOLE can stand for no booster because the booster check compares only axe and log tiles with it,
// so either one fails in such a stage.
const T kNone = T::HOLE;

// The order must be that of MapData::AllStages(), because the tests pair the two lists by index:
// padding, starting, then 5 easy, 9 medium and 9 hard stages, 25 in all.
std::vector<StageCase> Catalog() {
  using F = FREQ;
  using W = TileFreq;
  // Stages with neither shares nor chains, such as bridge, are still held to their kinds, pick-up
  // rates and structure. trunk_land has two tables: one over the lattice cells and one comparing
  // its two flower kinds over the whole block.
  return {
      {"padding_forest", -1, 26, 0, 0, 0, StageEvent::None, {T::FLOOR, T::TREE}, false, kNone,
       {{{{T::FLOOR, W::MANY}, {T::FLOWER, W::NONE}, {T::HOLE, W::NONE}, {T::TREE, W::COVER}}}}, {}},
      {"starting_area", 0, 10, 0, F::NONE, 0, StageEvent::None, {T::FLOOR}, false, kNone, {}, {}},
      {"easy_flat", 1, 30, F::FEW, F::NONE, 0.5f, StageEvent::None, {T::FLOOR, T::TREE, T::FLOWER}, false, kNone,
       {{{{T::FLOOR, W::COVER}, {T::TREE, W::MANY}, {T::FLOWER, W::RARE}}}}, {}},
      {"easy_water", 1, 30, F::RARE, F::NONE, 0, StageEvent::None, {T::FLOOR, T::HOLE, T::LOTUS_LEAF, T::FLOWER},
       false, kNone, {{{{T::FLOOR, W::COVER}, {T::HOLE, W::SOME}, {T::LOTUS_LEAF, W::RARE}, {T::FLOWER, W::RARE}}}},
       {}},
      {"easy_barren", 1, 30, F::NONE, F::RARE, 0.5f, StageEvent::None,
       {T::FLOOR, T::NAIL_BOARD, T::TRUNK, T::FLOWER}, false, kNone,
       {{{{T::FLOOR, W::COVER}, {T::NAIL_BOARD, W::FEW}, {T::TRUNK, W::SOME}, {T::FLOWER, W::RARE}}}}, {}},
      {"easy_flat2", 1, 30, F::FEW, F::NONE, 0.5f, StageEvent::None, {T::FLOOR, T::TREE, T::NAIL_BOARD, T::HOLE},
       false, kNone, {{{{T::FLOOR, W::COVER}, {T::TREE, W::SOME}, {T::NAIL_BOARD, W::RARE}, {T::HOLE, W::RARE}}}},
       {}},
      {"easy_barren", 1, 30, F::NONE, F::RARE, 0.5f, StageEvent::None, {T::FLOOR, T::NAIL_BOARD, T::TRUNK, T::TREE},
       false, kNone, {{{{T::FLOOR, W::COVER}, {T::NAIL_BOARD, W::FEW}, {T::TRUNK, W::RARE}, {T::TREE, W::RARE}}}},
       {}},
      {"medium_forest_swamp", 2, 25, F::FEW, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::LOTUS_LEAF, T::TREE, T::FLOWER}, true, kNone, {},
       {{{T::HOLE, T::HOLE, T::LOTUS_LEAF, T::TREE, T::TREE, T::FLOWER}}}, false, true},
      {"medium_swamp", 2, 25, F::NONE, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::LOTUS_LEAF, T::NAIL_BOARD, T::TRUNK, T::FLOWER}, true, T::BOOSTER_LOG, {},
       {{{T::HOLE, T::LOTUS_LEAF, T::LOTUS_LEAF, T::NAIL_BOARD, T::TRUNK, T::FLOWER}}}, false, true},
      {"medium_forest", 2, 25, F::LOTS, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::TREE, T::NAIL_BOARD, T::FLOWER}, true, T::BOOSTER_AXE, {},
       {{{T::TREE, T::TREE, T::TREE, T::TREE, T::NAIL_BOARD, T::FLOWER}}}, false, true},
      {"medium_barren_land", 2, 30, F::NONE, F::MANY, 0.5f, StageEvent::None,
       {T::FLOOR, T::TREE, T::TRUNK, T::NAIL_BOARD, T::FLOWER}, true, T::BOOSTER_AXE, {},
       {{{T::TREE, T::TRUNK, T::TRUNK, T::NAIL_BOARD, T::NAIL_BOARD, T::FLOWER}}}, false, true},
      {"medium_eater_forest", 2, 30, F::MANY, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::TREE, T::SHOOTER_FLOWER}, true, T::BOOSTER_AXE, {},
       {{{T::TREE, T::TREE, T::TREE, T::TREE, T::SHOOTER_FLOWER}}}, false, true},
      {"medium_swamp_mixed", 2, 30, F::FEW, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::LOTUS_LEAF, T::TRUNK, T::SHOOTER_FLOWER, T::FLOWER}, true, T::BOOSTER_LOG, {},
       {{{T::HOLE, T::HOLE, T::LOTUS_LEAF, T::TRUNK, T::SHOOTER_FLOWER, T::FLOWER}}}, false, true},
      {"snake_park", 2, 30, F::NONE, F::SOME, 0.5f, StageEvent::None, {T::FLOOR, T::TRUNK, T::TREE, T::FLOWER}, true,
       T::BOOSTER_AXE, {}, {{{T::FLOWER}}}},
      {"frog_land", 2, 15, F::NONE, F::NONE, 0, StageEvent::None,
       {T::FLOOR, T::HOLE, T::FLOAT_LOG, T::FLOWER, T::LOTUS_LEAF}, true, T::BOOSTER_LOG,
       {{{{T::HOLE, W::COVER}, {T::FLOAT_LOG, W::TONS}, {T::FLOWER, W::SOME}, {T::LOTUS_LEAF, W::SOME}}}}, {}},
      {"bridge", 2, 15, F::NONE, F::NONE, 0, StageEvent::None, {T::FLOOR, T::HOLE, T::TREE}, true, T::BOOSTER_AXE,
       {}, {}, true},
      {"hard_mix", 3, 40, F::MANY, F::SOME, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::NAIL_BOARD, T::TREE, T::FLOWER}, true, T::BOOSTER_AXE,
       {{{{T::FLOOR, W::COVER}, {T::HOLE, W::RARE}, {T::NAIL_BOARD, W::SOME}, {T::TREE, W::SOME}, {T::FLOWER, W::FEW}}}},
       {}},
      {"hard_swamp", 3, 40, F::RARE, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::TREE, T::FLOWER, T::SHOOTER_FLOWER, T::LOTUS_LEAF}, true, T::BOOSTER_LOG,
       {{{{T::FLOOR, W::COVER},
          {T::HOLE, W::SOME},
          {T::TREE, W::FEW},
          {T::FLOWER, W::FEW},
          {T::SHOOTER_FLOWER, W::FEW},
          {T::LOTUS_LEAF, W::RARE}}}},
       {}},
      {"hard_bee_forest", 3, 30, F::LOTS, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::TRUNK, T::TREE, T::FLOWER, T::SHOOTER_FLOWER}, true, T::BOOSTER_AXE,
       {{{{T::FLOOR, W::COVER}, {T::TRUNK, W::RARE}, {T::TREE, W::SOME}, {T::FLOWER, W::FEW}, {T::SHOOTER_FLOWER, W::RARE}}}},
       {}},
      {"rainny_swamp", 3, 30, F::RARE, F::NONE, 0.002f, StageEvent::FrogRain,
       {T::FLOOR, T::HOLE, T::TREE, T::FLOWER, T::LOTUS_LEAF}, true, T::BOOSTER_LOG,
       {{{{T::FLOOR, W::COVER}, {T::HOLE, W::LOTS}, {T::TREE, W::FEW}, {T::FLOWER, W::SOME}, {T::LOTUS_LEAF, W::FEW}}}},
       {}},
      {"bunny_king_land", 3, 50, F::RARE, F::NONE, 0.5f, StageEvent::BunnyGiant, {T::FLOOR, T::TREE, T::FLOWER}, true,
       T::BOOSTER_AXE, {{{{T::FLOOR, W::COVER}, {T::TREE, W::LOTS}, {T::FLOWER, W::SOME}}}}, {}},
      {"nail_land", 3, 20, F::MANY, F::NONE, 0.5f, StageEvent::None, {T::FLOOR, T::NAIL_BOARD, T::TRUNK}, true, kNone,
       {{{{T::NAIL_BOARD, W::LOTS}, {T::TRUNK, W::LOTS}, {T::FLOOR, W::SOME}}, true}}, {}},
      {"trunk_land", 3, 20, F::LOTS, F::NONE, 0.5f, StageEvent::None, {T::FLOOR, T::TRUNK, T::FLOWER, T::SHOOTER_FLOWER},
       true, kNone,
       {{{{T::TRUNK, W::SOME}, {T::FLOOR, W::SOME}}, true}, {{{T::FLOWER, W::COVER}, {T::SHOOTER_FLOWER, W::LOTS}}}},
       {}},
      {"meh_land", 3, 20, F::SOME, F::FEW, 0.5f, StageEvent::None, {T::FLOOR, T::HOLE, T::FLOWER, T::SHOOTER_FLOWER},
       true, kNone, {{{{T::FLOWER, W::COVER}, {T::SHOOTER_FLOWER, W::LOTS}}}}, {}},
      {"swampy_eater_flowers", 3, 30, F::NONE, F::NONE, 0.5f, StageEvent::None,
       {T::FLOOR, T::HOLE, T::TREE, T::SHOOTER_FLOWER}, true, T::BOOSTER_AXE, {}, {}, true},
  };
}

// Chance that one Sparse walk lands on row r (steps of 2, 3 or 4 rows).
std::vector<double> SparseRowHitChance(int rows) {
  // Each row sums the chances of the rows 2, 3 and 4 before it, a third each. Starting from h[0] =
  // 1 this gives h[1] = 0, h[2] = h[3] = 1/3 and h[4] = 1/3 + 1/9 = 4/9. At least one row is
  // required.
  std::vector<double> h(static_cast<size_t>(rows), 0.0);
  h[0] = 1;
  for (int r = 1; r < rows; ++r)
    for (int s = 2; s <= 4; ++s)
      if (r - s >= 0) h[static_cast<size_t>(r)] += h[static_cast<size_t>(r - s)] / 3;
  return h;
}

// Mean cells of each kind a chain leaves: call k's item at row r survives when
// no later call lands on the same cell (chance h(r) / 12 each).
std::map<T, double> SparseChainExpectation(const SparseChain& chain, int rows) {
  const std::vector<double> h = SparseRowHitChance(rows);
  std::map<T, double> expected;
  for (size_t k = 0; k < chain.calls.size(); ++k) {
    double mean = 0;
    // Row 0 is only where the walk starts and counts for no item. With h[1] = 0 this agrees with
    // the stages marked sparseOnlyFront, whose first two rows stay floor.
    for (int r = 1; r < rows; ++r) {
      double survive = 1;
      // A later call must hit both the row and one of 12 columns. In row 2, the first of two calls
      // leaves 1/3 * (1 - 1/36) = 0.324 items, while the last call keeps its full 1/3.
      for (size_t j = k + 1; j < chain.calls.size(); ++j) survive *= 1 - h[static_cast<size_t>(r)] / 12;
      mean += h[static_cast<size_t>(r)] * survive;
    }
    // Adding rather than assigning merges repeated calls of one kind, such as the two HOLE calls
    // of medium_swamp_mixed.
    expected[chain.calls[k]] += mean;
  }
  return expected;
}

// Odd rows have no lattice cells. Even rows alternate: row 0 takes even x, row 2 odd x, row 4 even
// x again, so a 12-wide row holds 6.
bool OnLattice(int x, int y) { return y % 2 == 0 && (y / 2 + x) % 2 == 0; }

TEST(MapDataTest, ClassWideValues) {
  EXPECT_EQ(MapData::itemProb, 0.75f);
  ASSERT_EQ(MapData::FourWay.size(), 4u);
  // The order is part of the check, not just the set of directions: x before y, and plus before
  // minus.
  EXPECT_EQ(MapData::FourWay[0], IntVec2(1, 0));
  EXPECT_EQ(MapData::FourWay[1], IntVec2(-1, 0));
  EXPECT_EQ(MapData::FourWay[2], IntVec2(0, 1));
  EXPECT_EQ(MapData::FourWay[3], IntVec2(0, -1));
  EXPECT_EQ(MapData::easyStage().size(), 5u);
  EXPECT_EQ(MapData::mediumStage().size(), 9u);
  EXPECT_EQ(MapData::hardStage().size(), 9u);
}

TEST(MapDataTest, EveryStageHasItsNumbers) {
  const std::vector<StageCase> cases = Catalog();
  const std::vector<const Stage*> all = MapData::AllStages();
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(all.size(), cases.size());
  ASSERT_EQ(all.size(), static_cast<size_t>(MapData::kStageCount));
  // Comparing addresses shows that AllStages() points at the catalog's own objects and not at
  // copies. The groups begin at 2, 2 + 5 = 7 and 7 + 9 = 16.
  EXPECT_EQ(all[0], &MapData::paddingStage());
  EXPECT_EQ(all[1], &MapData::startingStage());
  EXPECT_EQ(all[2], &MapData::easyStage()[0]);
  EXPECT_EQ(all[7], &MapData::mediumStage()[0]);
  EXPECT_EQ(all[16], &MapData::hardStage()[0]);
  for (size_t i = 0; i < cases.size(); ++i) {
    const StageCase& c = cases[i];
    const Stage& s = *all[i];
    // The index is part of the trace because the name alone is ambiguous: "easy_barren" stands at
    // both 4 and 6.
    SCOPED_TRACE(std::to_string(i) + " " + c.name);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.length, c.length);
    EXPECT_EQ(s.beeInterval(), c.bee);
    EXPECT_EQ(s.scorpionInterval(), c.scorpion);
    EXPECT_EQ(s.friendProb(), c.friendProb);
    EXPECT_EQ(s.speedFactor(), 1.0f);
    EXPECT_EQ(s.randomEvent, c.event);
    EXPECT_TRUE(static_cast<bool>(s.genFunc()));
  }
  // The two "easy_barren" stages are different objects with different generators.
  EXPECT_NE(&MapData::easyStage()[2], &MapData::easyStage()[4]);
}

// With a duplicate name the first match wins, so the second "easy_barren" cannot be reached this
// way. Matching is case-sensitive, the padding and starting stages are not searched, and a miss
// gives nullptr.
TEST(MapDataTest, FindStageSearchesEasyMediumHardInOrder) {
  EXPECT_EQ(MapData::FindStage("easy_barren"), &MapData::easyStage()[2]);
  EXPECT_EQ(MapData::FindStage("easy_flat"), &MapData::easyStage()[0]);
  EXPECT_EQ(MapData::FindStage("bridge"), &MapData::mediumStage()[8]);
  EXPECT_EQ(MapData::FindStage("swampy_eater_flowers"), &MapData::hardStage()[8]);
  EXPECT_EQ(MapData::FindStage("padding_forest"), nullptr);
  EXPECT_EQ(MapData::FindStage("starting_area"), nullptr);
  EXPECT_EQ(MapData::FindStage(""), nullptr);
  EXPECT_EQ(MapData::FindStage("Bridge"), nullptr);
}

// The statistics below: N seeded runs of every stage on a FLOOR-filled block.
class StageRunsTest : public ::testing::TestWithParam<int> {};

// Structure and allowed kinds are asserted in every run and stop at the first bad cell, while
// rates are only summed here and compared once all runs are done.
TEST_P(StageRunsTest, LaysOnlyItsKindsWithItsRatesAndStructure) {
  const int index = GetParam();
  // Copied on purpose: Catalog() returns a temporary vector, and a reference to its element would
  // dangle after this statement.
  const StageCase c = Catalog()[static_cast<size_t>(index)];
  const Stage& stage = *MapData::AllStages()[static_cast<size_t>(index)];
  SCOPED_TRACE(c.name);
  const int w = MapData::kStageWidth, h = stage.length;
  const IntVec2 size(w, h);
  constexpr int kRuns = 1000;

  // Seeding from the index gives each stage its own repeatable stream, unaffected by which other
  // stages are run.
  engine::Random random(1000 + static_cast<uint64_t>(index));
  int chests = 0, keys = 0, boosters = 0;
  std::vector<std::map<T, long>> shareCounts(c.shares.size());
  std::map<T, long> kindTotals;
  for (int run = 0; run < kRuns; ++run) {
    // A fresh floor block for each run keeps tiles of the previous run out of the counts.
    CellBlock block = test::FilledBlock(w, h);
    stage.Generate(block, size, random);
    int chest = 0, key = 0, booster = 0;
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        ASSERT_NE(block(x, y), nullptr) << x << "," << y;
        const T t = block(x, y)->tileType;
        ++kindTotals[t];
        chest += t == T::CHEST;
        key += t == T::KEY;
        booster += t == T::BOOSTER_AXE || t == T::BOOSTER_LOG;
        if (t == T::BOOSTER_AXE || t == T::BOOSTER_LOG) {
          ASSERT_EQ(t, c.booster);
        }
        if (!IsPlacedOnFloor(t)) {
          ASSERT_TRUE(c.kinds.count(t)) << ToString(t) << " at " << x << "," << y;
        }
        if ((c.floorBridge || c.sparseOnlyFront) && y < 2) {
          ASSERT_TRUE(test::IsWalkable(t)) << x << "," << y;
        }
        for (size_t s = 0; s < c.shares.size(); ++s) {
          if (c.shares[s].latticeOnly && !OnLattice(x, y)) continue;
          // Without this, each chest, key or booster would lower the measured share of FLOOR,
          // although it took the place of a floor tile.
          const T counted = IsPlacedOnFloor(t) ? T::FLOOR : t;
          for (const auto& [kind, weight] : c.shares[s].weights)
            if (kind == counted) ++shareCounts[s][kind];
        }
      }
    }
    // At most one of each per run also makes the sums below equal to the number of runs that had
    // one, which the rate check needs to treat them as yes-or-no trials.
    ASSERT_LE(chest, 1);
    ASSERT_LE(key, 1);
    ASSERT_LE(booster, 1);
    chests += chest;
    keys += key;
    boosters += booster;
    if (c.floorBridge) {
      ASSERT_TRUE(test::WalkableLinksFirstAndLastRow(block, w, h)) << "run " << run;
    }
  }

  auto expectRate = [&](int count, double p, const char* what) {
    // Five standard deviations over the runs: for p = 0.25 that is about 0.068, so 182 to 318
    // chests in 1000 runs pass. For p = 0 or 1 nothing is left to chance and the count must match
    // exactly.
    const double tolerance = p > 0 && p < 1 ? 5 * std::sqrt(p * (1 - p) / kRuns) : 0;
    EXPECT_NEAR(static_cast<double>(count) / kRuns, p, tolerance) << what;
  };
  expectRate(chests, c.chestAndKey ? 0.25 : 0, "chests");
  expectRate(keys, c.chestAndKey ? 0.125 : 0, "keys");
  expectRate(boosters, c.booster != kNone ? MapData::itemProb : 0, "boosters");

  for (size_t s = 0; s < c.shares.size(); ++s) {
    double totalWeight = 0;
    long totalCount = 0;
    for (const auto& [kind, weight] : c.shares[s].weights) {
      totalWeight += weight;
      // operator[] adds a missing kind with count 0, so a listed kind that was never laid shows up
      // as a share of 0 in the check below.
      totalCount += shareCounts[s][kind];
    }
    // Guards the divisions by totalCount that follow.
    ASSERT_GT(totalCount, 0);
    for (const auto& [kind, weight] : c.shares[s].weights) {
      const double p = weight / totalWeight;
      const double observed = static_cast<double>(shareCounts[s][kind]) / static_cast<double>(totalCount);
      // Here the trials are counted cells and not runs, so the bound is much tighter than for
      // pick-ups. A kind of weight 0 has only 1e-9 left, which a single cell would exceed.
      const double tolerance = 5 * std::sqrt(p * (1 - p) / static_cast<double>(totalCount)) + 1e-9;
      EXPECT_NEAR(observed, p, tolerance) << "share of " << ToString(kind) << " in table " << s;
    }
  }

  for (const SparseChain& chain : c.sparse) {
    // The expected means depend on the stage's length, as every further row adds its own hit
    // chance.
    for (const auto& [kind, mean] : SparseChainExpectation(chain, h)) {
      // For a mean of 8 items per run the allowed deviation is 5 * sqrt(8 / 1000) + 0.05, about
      // 0.5.
      const double observed = static_cast<double>(kindTotals[kind]) / kRuns;
      // A kind's count per run spreads by about its square root; 5 sigma of the mean.
      EXPECT_NEAR(observed, mean, 5 * std::sqrt(mean / kRuns) + 0.05) << "mean count of " << ToString(kind);
    }
  }
}

// The end of Range is exclusive, so the parameters are the valid indices 0 to kStageCount - 1.
INSTANTIATE_TEST_SUITE_P(AllStages, StageRunsTest, ::testing::Range(0, MapData::kStageCount),
                         [](const ::testing::TestParamInfo<int>& param) {
                           // GoogleTest needs unique parameter names, and the index prefix tells
                           // 4_easy_barren from 6_easy_barren.
                           return std::to_string(param.param) + "_" + Catalog()[static_cast<size_t>(param.param)].name;
                         });

TEST(MapDataStageTest, StartingAreaIsAllFloor) {
  engine::Random random(77);
  for (int run = 0; run < 50; ++run) {
    CellBlock block = test::FilledBlock(12, 10);
    MapData::startingStage().Generate(block, IntVec2(12, 10), random);
    // 12 x 10 cells, so this also rules out pick-ups, which would take the place of floor tiles.
    EXPECT_EQ(test::Count(block, T::FLOOR), 120);
  }
}

TEST(MapDataStageTest, SameSeedSameBlockForEveryStage) {
  for (const Stage* stage : MapData::AllStages()) {
    const IntVec2 size(MapData::kStageWidth, stage->length);
    // Two sources in the same state, created anew for each stage. A generator that drew from
    // anywhere else, or kept state between calls, could make the two blocks differ.
    engine::Random a(2024), b(2024);
    CellBlock first = test::FilledBlock(size.x, size.y), second = test::FilledBlock(size.x, size.y);
    stage->Generate(first, size, a);
    stage->Generate(second, size, b);
    for (int x = 0; x < size.x; ++x)
      for (int y = 0; y < size.y; ++y) ASSERT_EQ(first(x, y)->tileType, second(x, y)->tileType) << stage->name;
  }
}

TEST(MapDataStageTest, GeneratesIntoALargerSharedBlock) {
  // The map reuses one 12 x 120 block for every stage; rows past the stage stay untouched.
  engine::Random random(9);
  // Tall enough for every stage, the longest being bunny_king_land with 50 rows.
  CellBlock cache(12, 120);
  for (const Stage* stage : MapData::AllStages()) {
    const IntVec2 size(12, stage->length);
    FillGen(cache, size, T::FLOOR);
    // Taken after the floor fill, so the differences found below come from the generator alone.
    // The cache is not rebuilt between stages, so each one meets what earlier, longer stages left
    // beyond its rows.
    const auto before = test::Snapshot(cache);
    stage->Generate(cache, size, random);
    for (const IntVec2& p : test::ChangedCells(cache, before)) ASSERT_LT(p.y, stage->length) << stage->name;
  }
}

}  // namespace
}  // namespace dapple
