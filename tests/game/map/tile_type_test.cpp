// Tile kinds and the stage record.
#include "game/map/tile_type.h"

#include <gtest/gtest.h>

#include "block_helpers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/map/frequency_levels.h"
#include "game/map/stage.h"

namespace dapple {
namespace {

// Pins the numbers and names of tile kinds, frequency constants and stage events, and checks how a
// stage record is built, cloned and run. A stage carries a generator function that fills a cell
// block, drawing from a random source that is passed in or, by default, from the global one. The
// stage tests therefore look at the block, at a run counter or at the state of the random source
// after Generate.
TEST(TileTypeTest, NumbersAreFixedGapIncluded) {
  struct Case {
    TileType type;
    int32_t value;
    const char* name;
  };
  const Case cases[] = {
      {TileType::HOLE, 0, "HOLE"},
      {TileType::FLOOR, 1, "FLOOR"},
      {TileType::FLOWER, 2, "FLOWER"},
      {TileType::TREE, 3, "TREE"},
      {TileType::TRUNK, 4, "TRUNK"},
      {TileType::NAIL_BOARD, 5, "NAIL_BOARD"},
      {TileType::NAIL_BOARD_CRUSHED, 6, "NAIL_BOARD_CRUSHED"},
      {TileType::UNSTABLE_FLOOR, 7, "UNSTABLE_FLOOR"},
      {TileType::UNSTABLE_FLOOR_SHAKING, 8, "UNSTABLE_FLOOR_SHAKING"},
      {TileType::LOTUS_LEAF, 9, "LOTUS_LEAF"},
      {TileType::FLOAT_LOG, 10, "FLOAT_LOG"},
      {TileType::SHOOTER_FLOWER, 11, "SHOOTER_FLOWER"},
      {TileType::BOOSTER_AXE, 28, "BOOSTER_AXE"},
      {TileType::BOOSTER_LOG, 29, "BOOSTER_LOG"},
      {TileType::CHEST, 30, "CHEST"},
      {TileType::KEY, 31, "KEY"},
  };
  static_assert(sizeof(TileType) == 4);
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int32_t>(c.type), c.value);
    EXPECT_STREQ(ToString(c.type), c.name);
  }
  // 12 lies in the gap between SHOOTER_FLOWER at 11 and BOOSTER_AXE at 28, so a number without a
  // name gives "?" and not a null pointer.
  EXPECT_STREQ(ToString(static_cast<TileType>(12)), "?");
  // A value-initialised tile is number 0, so it is a hole and not floor.
  EXPECT_EQ(TileType{}, TileType::HOLE);
}

// The two scales run in opposite directions. FREQ falls from 3.0 for RARE to 0.25 for LOTS, while
// TileFreq rises from 0.001 for VERY_RARE to 1.0 for COVER. Constants with the same name are
// therefore not interchangeable: RARE is 3.0 in one and 0.005 in the other.
TEST(FrequencyLevelsTest, Values) {
  EXPECT_EQ(FREQ::NONE, 0.0f);
  EXPECT_EQ(FREQ::RARE, 3.0f);
  EXPECT_EQ(FREQ::FEW, 1.5f);
  EXPECT_EQ(FREQ::SOME, 1.0f);
  EXPECT_EQ(FREQ::MANY, 0.5f);
  EXPECT_EQ(FREQ::LOTS, 0.25f);
  EXPECT_EQ(TileFreq::COVER, 1.0f);
  EXPECT_EQ(TileFreq::TONS, 0.4f);
  EXPECT_EQ(TileFreq::LOTS, 0.2f);
  EXPECT_EQ(TileFreq::MANY, 0.1f);
  EXPECT_EQ(TileFreq::SOME, 0.05f);
  EXPECT_EQ(TileFreq::FEW, 0.02f);
  EXPECT_EQ(TileFreq::RARE, 0.005f);
  EXPECT_EQ(TileFreq::VERY_RARE, 0.001f);
  EXPECT_EQ(TileFreq::NONE, 0.0f);
}

TEST(StageTest, ConstructorOrderAndClone) {
  int runs = 0;
  // The five numbers all differ, so two swapped constructor arguments would show up in the checks
  // below. The generator holds runs by reference, which lets a call made through the clone be
  // counted here.
  const Stage stage("test_stage", 17, 1.5f, 3.0f, 0.25f, 1.2f, StageEvent::BunnyGiant,
                    [&runs](CellBlock& cells, IntVec2 size, engine::Random&) {
                      ++runs;
                      FillGen(cells, size, TileType::TREE);
                    });
  EXPECT_EQ(stage.name, "test_stage");
  EXPECT_EQ(stage.length, 17);
  EXPECT_EQ(stage.beeInterval(), 1.5f);
  EXPECT_EQ(stage.scorpionInterval(), 3.0f);
  EXPECT_EQ(stage.friendProb(), 0.25f);
  EXPECT_EQ(stage.speedFactor(), 1.2f);
  EXPECT_EQ(stage.randomEvent, StageEvent::BunnyGiant);

  Stage copy = stage.Clone();
  EXPECT_NE(&copy, &stage);
  EXPECT_EQ(copy.name, stage.name);
  EXPECT_EQ(copy.length, stage.length);
  EXPECT_EQ(copy.beeInterval(), stage.beeInterval());
  EXPECT_EQ(copy.scorpionInterval(), stage.scorpionInterval());
  EXPECT_EQ(copy.friendProb(), stage.friendProb());
  EXPECT_EQ(copy.speedFactor(), stage.speedFactor());
  EXPECT_EQ(copy.randomEvent, stage.randomEvent);
  // Changing the copy after cloning shows that the name and the event are its own and not shared
  // with the source.
  copy.name = "renamed";
  copy.randomEvent = StageEvent::None;
  EXPECT_EQ(stage.name, "test_stage");
  EXPECT_EQ(stage.randomEvent, StageEvent::BunnyGiant);

  CellBlock block = test::FilledBlock(12, 17);
  engine::Random random(1);
  copy.Generate(block, IntVec2(12, 17), random);
  EXPECT_EQ(runs, 1);  // the copy runs the very same generator
  // The whole block must be covered: 12 * 17 = 204 trees.
  EXPECT_EQ(test::Count(block, TileType::TREE), 12 * 17);
}

TEST(StageTest, GenerateDrawsFromTheGlobalSourceByDefault) {
  const Stage stage("draws", 1, 0, 0, 0, 1, StageEvent::None, [](CellBlock& cells, IntVec2, engine::Random& random) {
    PlaceCell(cells, 0, 0, random.Value() < 2.0f ? TileType::FLOWER : TileType::HOLE);
  });
  // Both generators start from seed 5. Generate takes one value from the injected one and the test
  // takes one from the reference, so their next values agree only if the draw really came from the
  // global source.
  engine::Random injected(5), reference(5);
  engine::Random::SetGlobal(&injected);
  CellBlock block = test::FilledBlock(1, 1);
  stage.Generate(block, IntVec2(1, 1));
  // The global pointer refers to a local object, so it is dropped before that object goes out of
  // scope.
  engine::Random::SetGlobal(nullptr);
  reference.Value();
  EXPECT_EQ(injected.Value(), reference.Value());
}

TEST(StageTest, StageWithoutGeneratorLogsAndLeavesTheBlock) {
  engine::LogCapture log;
  const Stage stage("empty", 2, 0, 0, 0, 1, StageEvent::None, nullptr);
  CellBlock block = test::FilledBlock(2, 2);
  stage.Generate(block, IntVec2(2, 2));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  // The 2 by 2 block starts as floor, and all 4 cells must still be floor after the failed call.
  EXPECT_EQ(test::Count(block, TileType::FLOOR), 4);
}

TEST(StageEventTest, ValuesAndNames) {
  EXPECT_EQ(static_cast<int32_t>(StageEvent::None), 0);
  EXPECT_EQ(static_cast<int32_t>(StageEvent::FrogRain), 1);
  EXPECT_EQ(static_cast<int32_t>(StageEvent::BunnyGiant), 2);
  EXPECT_STREQ(ToString(StageEvent::FrogRain), "FrogRain");
  EXPECT_STREQ(ToString(StageEvent::BunnyGiant), "BunnyGiant");
  EXPECT_STREQ(ToString(StageEvent::None), "None");
}

}  // namespace
}  // namespace dapple
