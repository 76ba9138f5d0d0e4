// The skills the group applies outside a single move: picking up a booster.
#include "controller_fixture.h"

#include "game/actors/booster.h"

namespace controller_test {
namespace {

using Skills = ControllerTest;

struct Pickup {
  const char* name;
  MapDir approach;  // the leader's move onto the booster
  TileType kind;
  CubeSkill lent;
};

class BoosterPickups : public Skills, public ::testing::WithParamInterface<Pickup> {};

// The touch comes while the leader is still nearer the cell it leaves; the
// cell that empties is the booster's all the same, or a booster tile with no
// booster on it would stay on the map.
TEST_P(BoosterPickups, TheBoostersOwnCellEmptiesWhileTheLeaderRollsIn) {
  const Pickup& p = GetParam();
  Cube* leader = StartRun();
  const IntVec2 at = kStart + StepOf(p.approach);
  SetCell(at, p.kind);
  map->ShowMapAt(kStart);  // the booster tile is in the window, a trigger on its cell
  ASSERT_EQ(map->activeTiles.count(at), 1u);

  if (p.approach == MapDir::North) controller->OnForwardDown();
  if (p.approach == MapDir::West) controller->OnLeftDown();
  if (p.approach == MapDir::East) controller->OnRightDown();
  Frames(1);
  controller->OnLeftUp();
  controller->OnRightUp();
  ASSERT_TRUE(FramesUntil([&] { return controller->booster.Get() != nullptr; }, 30)) << "picked on the way in";

  EXPECT_TRUE(leader->IsRolling()) << "touched before the roll ended";
  EXPECT_EQ(CellAt(at), TileType::FLOOR);
  EXPECT_EQ(controller->boosterSkill, p.lent);
  EXPECT_EQ(CellAt(kStart), TileType::FLOOR);
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, BoosterPickups,
    ::testing::Values(Pickup{"LogAhead", MapDir::North, TileType::BOOSTER_LOG, CubeSkill::BridgeBuilder},
                      Pickup{"AxeToTheLeft", MapDir::West, TileType::BOOSTER_AXE, CubeSkill::TreeStomper},
                      Pickup{"LogToTheRight", MapDir::East, TileType::BOOSTER_LOG, CubeSkill::BridgeBuilder}),
    [](const ::testing::TestParamInfo<Pickup>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace controller_test
