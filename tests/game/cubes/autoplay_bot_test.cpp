// The autoplay bot: what it decides on a laid-out map, and that it plays a
// seeded generated map forward through nothing but the controls.
#include "controller_fixture.h"

#include "game/cubes/autoplay_bot.h"

namespace controller_test {
namespace {

class Autoplay : public ControllerTest {
 protected:
  AutoplayBot* AddBot() { return GameObject::Create(scene, "Bot")->AddComponent<AutoplayBot>(); }
};

struct Situation {
  const char* name;
  std::vector<std::pair<IntVec2, TileType>> cells;  // relative to the start cell
  MapDir expected;
};

class AutoplayPlans : public Autoplay, public ::testing::WithParamInterface<Situation> {};

TEST_P(AutoplayPlans, ThePlanReadsTheRowsAhead) {
  const Situation& s = GetParam();
  StartRun();
  for (const auto& [offset, type] : s.cells) SetCell(kStart + offset, type);
  AutoplayBot* bot = AddBot();
  Frames(1);
  EXPECT_EQ(bot->PlanFrom(kStart), s.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, AutoplayPlans,
    ::testing::Values(
        Situation{"OpenFloorGoesNorth", {}, MapDir::North},
        Situation{"AroundATreeToTheFreeSide",
                  {{{0, 1}, TileType::TREE}, {{-1, 1}, TileType::TREE}, {{-1, 2}, TileType::TREE}},
                  MapDir::East},
        Situation{"AroundATrunk", {{{0, 1}, TileType::TRUNK}, {{1, 1}, TileType::TREE}}, MapDir::West},
        Situation{"AroundWater", {{{0, 1}, TileType::HOLE}, {{-1, 1}, TileType::HOLE}, {{0, 2}, TileType::HOLE}},
                  MapDir::East},
        Situation{"AroundANailBoard", {{{0, 1}, TileType::NAIL_BOARD}, {{1, 1}, TileType::NAIL_BOARD}},
                  MapDir::West},
        Situation{"ForAFlowerBeside", {{{1, 0}, TileType::FLOWER}}, MapDir::East},
        Situation{"ForAKeyBeside", {{{-1, 0}, TileType::KEY}}, MapDir::West},
        Situation{"NotIntoADeadEndCorridor",
                  // Straight on is free for three rows, then walled; the way round starts now.
                  {{{0, 4}, TileType::TREE}, {{-1, 1}, TileType::TREE}, {{-1, 2}, TileType::TREE},
                   {{-1, 3}, TileType::TREE}, {{-1, 4}, TileType::TREE}, {{1, 1}, TileType::TREE},
                   {{1, 2}, TileType::TREE}, {{1, 3}, TileType::TREE}, {{1, 4}, TileType::TREE},
                   {{-1, 0}, TileType::TREE}},
                  MapDir::East}),
    [](const ::testing::TestParamInfo<Situation>& row) { return std::string(row.param.name); });

TEST_F(Autoplay, ATreeAheadIsSteppedAroundWithATap) {
  Cube* leader = StartRun();
  SetCell(kStart + IntVec2(0, 2), TileType::TREE);
  SetCell(kStart + IntVec2(-1, 2), TileType::TREE);
  AutoplayBot* bot = AddBot();
  Seconds(2.0);
  EXPECT_GT(CellOf(leader).y, kStart.y + 2) << "past the tree";
  EXPECT_GE(bot->Stats().rows, 3);
  EXPECT_FALSE(controller->leftPressed || controller->rightPressed) << "taps, not holds";
}

// A swamp row: water straight ahead of a cell that still says it holds
// something though the leader cannot take it (a booster tile whose booster is
// gone, a key tile without its key). Going round by that cell looks better
// than straight on; once the leader stood there it must not keep returning.
struct Lure {
  const char* name;
  TileType kind;
};

class AutoplayLures : public Autoplay, public ::testing::WithParamInterface<Lure> {};

TEST_P(AutoplayLures, ACellThatKeepsItsValueDoesNotHoldTheLeaderInItsRow) {
  Cube* leader = StartRun();
  map->ShowMapAt(kStart);  // plain floor tiles: the lure below is a cell kind with nothing on it
  SetCell(kStart + IntVec2(-1, 0), GetParam().kind);
  SetCell(kStart + IntVec2(-1, 1), TileType::HOLE);
  SetCell(kStart + IntVec2(-2, 2), TileType::TREE);  // and straight on is a little better from here
  AutoplayBot* bot = AddBot();
  Frames(1);
  ASSERT_EQ(bot->PlanFrom(kStart), MapDir::West) << "the lure is worth the way round";

  int sideSteps = 0;
  MapDir last = MapDir::None;
  for (int frame = 0; frame < 180; ++frame) {
    Frames(1);
    if (leader->IsRolling() && leader->moveDirAlt != last) {
      last = leader->moveDirAlt;
      if (last == MapDir::West || last == MapDir::East) ++sideSteps;
    }
  }
  ASSERT_FALSE(leader->IsFallingOrDead());
  EXPECT_GE(CellOf(leader).y, kStart.y + 8) << "three seconds of going North, less a few side steps";
  EXPECT_LE(sideSteps, 3) << "to the lure, back, and then North";
}

INSTANTIATE_TEST_SUITE_P(Cells, AutoplayLures,
                         ::testing::Values(Lure{"BoosterTileWithoutItsBooster", TileType::BOOSTER_LOG},
                                           Lure{"KeyTileWithoutItsKey", TileType::KEY}),
                         [](const ::testing::TestParamInfo<Lure>& row) { return std::string(row.param.name); });

TEST_F(Autoplay, PlaysASeededGeneratedMapForward) {
  // The map of a real run: generated stages, the map's own per-frame work.
  map->Clear();
  map->SetEnabled(true);
  map->Init();
  Cube* leader = StartRun();
  AutoplayBot* bot = AddBot();
  Frames(480);  // eight seconds
  const AutoplayBot::Statistics& stats = bot->Stats();
  EXPECT_EQ(stats.runs, 1);
  EXPECT_GE(stats.rows, 12) << "about four rows a second while it is going well";
  if (controller->leaderCube.Get() == leader && !leader->IsFallingOrDead()) {
    EXPECT_EQ(stats.end, "running");
    EXPECT_NEAR(stats.rows, CellOf(leader).y - kStart.y, 1) << "counted up to the cell it rolls into";
  }
}

TEST_F(Autoplay, StatisticsFollowTheRunToItsEnd) {
  Cube* leader = StartRun();
  // Water with no way round; the follower crosses the leader's floating corpse and drowns a row later.
  for (int y = 3; y <= 4; ++y) {
    for (int x = -6; x <= 6; ++x) SetCell(kStart + IntVec2(x, y), TileType::HOLE);
  }
  Cube* follower = MakeCube(kStart - IntVec2(0, 1));
  controller->AddToFriendQueue(follower);
  AutoplayBot* bot = AddBot();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsFalling() && follower->IsFalling(); }, 600));
  EXPECT_EQ(bot->Stats().friendsMax, 1);
  ASSERT_TRUE(FramesUntil([&] { return manager->triedContinue; }, 120)) << "the offer a second later";
  EXPECT_EQ(bot->Stats().end, "running") << "not over while the continue is offered";
  manager->EndGameSession("android", IntVec2(0, 0), false);  // what skipping the offer does
  Frames(1);
  EXPECT_EQ(bot->Stats().end, "fell");
  EXPECT_EQ(bot->Stats().rows, 4);
  EXPECT_EQ(bot->Stats().runs, 1);
}

}  // namespace
}  // namespace controller_test
