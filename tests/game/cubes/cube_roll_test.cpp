// Rolling: timing and landing, the height curve, the body's turn, the hurry
// factor, FastMover, the state sequence with the owner's callbacks, and
// falling into hollow cells.
#include <cmath>

#include "cube_fixture.h"
#include "game/core/global.h"

namespace cube_test {
namespace {

constexpr float kTol = 1e-4f;

void ExpectVecNear(const Vec3& a, const Vec3& b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CubeRollTest : public CubeFixture {
 protected:
  void SetUp() override {
    CubeFixture::SetUp();
    // Plain ground around the start, so no cell reaction gets in the way.
    for (int dx = -3; dx <= 3; ++dx) {
      for (int dy = -3; dy <= 3; ++dy) SetCell(Global::startPos + IntVec2(dx, dy), TileType::FLOOR);
    }
  }
};

TEST_F(CubeRollTest, HeightCurveRunsThroughRestAndHalfDiagonalWithFlatTangents) {
  Cube::InitLinearCurve();
  const AnimationCurve& curve = Cube::linearCurveY;
  ASSERT_EQ(curve.keys().size(), 3u);
  for (const CurveKey& key : curve.keys()) {
    EXPECT_EQ(key.inTangent, 0.0f);
    EXPECT_EQ(key.outTangent, 0.0f);
  }
  EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.70710677f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.5f);
  EXPECT_GT(curve.Evaluate(0.25f), 0.5f);
  EXPECT_LT(curve.Evaluate(0.25f), 0.70710677f);
}

TEST_F(CubeRollTest, DirectionTablesMatchTheGrid) {
  for (MapDir dir : {MapDir::North, MapDir::South, MapDir::West, MapDir::East}) {
    const IntVec2 step = StepOf(dir);
    ExpectVecNear(Cube::DirectionTable.at(dir), Vec3(step.x, 0, step.y), 0);
    EXPECT_EQ(Cube::VecToMapDirTable.at(step), dir);
    EXPECT_EQ(Cube::DirOfStep(step), dir);
  }
  ExpectVecNear(Cube::DirectionTable.at(MapDir::None), Vec3(0), 0);
  EXPECT_EQ(Cube::DirOfStep(IntVec2(1, 1)), MapDir::None);
  EXPECT_EQ(Cube::DirOfStep(IntVec2(0, 0)), MapDir::None);
}

// A quarter-second roll in each direction: 15 frames at 60 fps, exactly on
// the next cell centre at rest height, the body turned 90 degrees so that its
// top now faces the way it rolled.
TEST_F(CubeRollTest, QuarterSecondRollLandsOnTheNextCellTurnedAQuarter) {
  for (MapDir dir : {MapDir::North, MapDir::South, MapDir::West, MapDir::East}) {
    SCOPED_TRACE(ToString(dir));
    Cube* cube = MakeCube();
    GameObject* body = cube->view.Get();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body, cube->gameObject()->Find("anchor/default"));
    const Quat before = body->transform().rotation();
    const Vec3 start = cube->transform().position();
    cube->Move(dir);
    EXPECT_TRUE(cube->IsRolling());
    EXPECT_EQ(cube->moveDirAlt, dir);
    // The first step ran with the start: one frame is already behind it.
    EXPECT_EQ(StepUntilIdle(cube), 14);
    const Vec3 step = Cube::DirectionTable.at(dir);
    ExpectVecNear(cube->transform().position(), start + step);
    EXPECT_FLOAT_EQ(cube->transform().position().y, 0.5f);
    EXPECT_EQ(cube->moveDirAlt, MapDir::None);
    ExpectVecNear(cube->moveDir, step, 0);
    const Vec3 rightAxis = -glm::cross(step, math::kUp);
    const Quat expected = math::AngleAxis(90.0f, rightAxis) * before;
    EXPECT_NEAR(math::Angle(body->transform().rotation(), expected), 0.0f, 0.05f);
    ExpectVecNear(body->transform().up(), step);
    engine::Destroy(cube->gameObject());
    Step();
  }
}

TEST_F(CubeRollTest, EveryFrameOfARollFollowsTheCurveAndTheLine) {
  Cube* cube = MakeCube();
  const Vec3 start = cube->transform().position();
  cube->Move(MapDir::North);
  for (int k = 1; k <= 15; ++k) {
    SCOPED_TRACE(k);
    const float t = std::min(1.0f, k / 15.0f);
    EXPECT_NEAR(cube->transform().position().z, start.z + t, 1e-3f);
    EXPECT_NEAR(cube->transform().position().y, Cube::linearCurveY.Evaluate(t), 1e-3f);
    EXPECT_FLOAT_EQ(cube->transform().position().x, start.x);
    if (k < 15) Step();
  }
}

TEST_F(CubeRollTest, HalfwayTheCubeIsAtTheHalfDiagonalAndTurnedFortyFive) {
  Cube* cube = MakeCube();
  cube->rollDuration = 0.5f;  // 30 frames, so frame 15 is the exact middle
  const Quat before = cube->view->transform().rotation();
  cube->Move(MapDir::East);
  Step(14);
  EXPECT_NEAR(cube->transform().position().y, 0.70710677f, 1e-4f);
  EXPECT_NEAR(cube->transform().position().x, Global::startPos.x + 0.5f, 1e-4f);
  EXPECT_NEAR(math::Angle(before, cube->view->transform().rotation()), 45.0f, 0.05f);
  EXPECT_TRUE(cube->IsRolling());
  EXPECT_EQ(StepUntilIdle(cube), 15);
}

TEST_F(CubeRollTest, RollsTurnTheBodyOnFromWhereItWas) {
  Cube* cube = MakeCube();
  const Quat before = cube->view->transform().rotation();
  for (int i = 0; i < 4; ++i) {
    cube->Move(MapDir::North);
    StepUntilIdle(cube);
  }
  // Four quarter turns about one axis bring the body back to where it began.
  EXPECT_NEAR(math::Angle(before, cube->view->transform().rotation()), 0.0f, 0.1f);
  EXPECT_NEAR(cube->transform().position().z, Global::startPos.y + 4.0f, 1e-4f);
}

TEST_F(CubeRollTest, RollInDirectionNoneDoesNothing) {
  Cube* cube = MakeCube();
  CallbackLog log;
  cube->eventHandler = log.MakeHandler();
  const Vec3 start = cube->transform().position();
  cube->Move(MapDir::None);
  EXPECT_FALSE(Cube::RollScheduler().IsRunning(cube->coroRoll));
  Step(3);
  EXPECT_TRUE(cube->IsIdle());
  EXPECT_EQ(cube->moveDirAlt, MapDir::None);
  ExpectVecNear(cube->transform().position(), start, 0);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(CubeRollTest, OwnerSeesBeginThenEndWithTheStartThenIdle) {
  Cube* cube = MakeCube();
  CallbackLog log;
  cube->eventHandler = log.MakeHandler();
  const Vec3 start = cube->transform().position();
  cube->Move(MapDir::West);
  ASSERT_EQ(log.calls, std::vector<std::string>{"OnMoveBegin"});
  EXPECT_EQ(log.states[0], CubeState::Idle);  // raised before the state changes
  Step(5);
  EXPECT_EQ(log.calls.size(), 1u);
  StepUntilIdle(cube);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnMoveBegin", "OnMoveEnd", "OnIdle"}));
  // The owner sees the end of the move while the cube still counts as rolling.
  EXPECT_EQ(log.states[1], CubeState::Rolling);
  EXPECT_EQ(log.states[2], CubeState::Idle);
  ASSERT_EQ(log.fromPositions.size(), 1u);
  ExpectVecNear(log.fromPositions[0], start, 0);
  ExpectVecNear(log.positionsAtMoveEnd[0], start + Vec3(-1, 0, 0));
  // Idle frames report nothing more.
  Step(10);
  EXPECT_EQ(log.calls.size(), 3u);
}

TEST_F(CubeRollTest, CubeWithoutHandlerRollsAllTheSame) {
  Cube* cube = MakeCube();
  cube->Move(MapDir::North);
  EXPECT_EQ(StepUntilIdle(cube), 14);
}

TEST_F(CubeRollTest, HurryFactorIsFollowedFortyPercentPerFrameAndResetAfterTheRoll) {
  Cube* cube = MakeCube();
  const float startZ = cube->transform().position().z;
  cube->Move(MapDir::North);
  Step(4);  // five frames of the roll done, t = 5/15
  EXPECT_NEAR(cube->transform().position().z - startZ, 5.0f / 15.0f, 1e-4f);
  cube->modifierRollFactor = 0.75f;
  Step();
  // Six frames in; the smoothed factor has moved 40 percent of the way: 0.9.
  const float hurried = (6.0f / 60.0f) / (0.9f * 0.25f);
  EXPECT_NEAR(cube->transform().position().z - startZ, hurried, 1e-4f);
  const int rest = StepUntilIdle(cube);
  // Shorter than at full duration, longer than had it been 0.75 all along.
  EXPECT_LT(6 + rest, 15);
  EXPECT_GT(6 + rest, 11);
  EXPECT_EQ(cube->modifierRollFactor, 1.0f);
  ExpectVecNear(cube->transform().position(), Global::startPos.ToVector3(0.5f) + Vec3(0, 0, 1));
  // The next roll runs at full length again.
  cube->Move(MapDir::North);
  EXPECT_EQ(StepUntilIdle(cube), 14);
}

TEST_F(CubeRollTest, FastMoverInTheGroupRollsInEightTenthsOfTheTime) {
  Cube* owl = MakeCube(CubeSkill::FastMover);
  CubeController::Inst()->SetCubeAsLeader(owl);
  owl->Move(MapDir::North);
  EXPECT_FLOAT_EQ(owl->rollFactor, 0.8f);
  EXPECT_EQ(1 + StepUntilIdle(owl), 12);  // 0.2 s
  // A plain friend of the group rolls faster as well.
  Cube* plain = MakeCube(CubeSkill::None, Global::startPos + IntVec2(2, 0));
  plain->Move(MapDir::North);
  EXPECT_FLOAT_EQ(plain->rollFactor, 0.8f);
  EXPECT_EQ(1 + StepUntilIdle(plain), 12);
}

TEST_F(CubeRollTest, WithoutAGroupSkillTheFactorIsOne) {
  Cube* cube = MakeCube();
  cube->Move(MapDir::South);
  EXPECT_FLOAT_EQ(cube->rollFactor, 1.0f);
}

TEST_F(CubeRollTest, DestroyingARollingCubeStopsItsRoll) {
  Cube* cube = MakeCube();
  cube->Move(MapDir::North);
  const RoutineHandle roll = cube->coroRoll;
  engine::Destroy(cube->gameObject());
  Step(20);
  EXPECT_FALSE(Cube::RollScheduler().IsRunning(roll));
}

TEST_F(CubeRollTest, TheEndOfARunStopsRunningRolls) {
  Cube* cube = MakeCube();
  cube->Move(MapDir::North);
  FuncRunner::Inst()->KillAllFuncs();
  EXPECT_FALSE(Cube::RollScheduler().IsRunning(cube->coroRoll));
}

// --- Falling -----------------------------------------------------------------

class CubeFallTest : public CubeRollTest {
 protected:
  void SetUp() override {
    CubeRollTest::SetUp();
    GameEventManager::Inst()->Subscribe(
        GE::StartingFalling, GameEventManager::Callback{this, "fall", [this](const EventArgs* a) {
                                                          ++falls;
                                                          if (a)
                                                            cells.push_back(a->Get<IntVec2>("p", IntVec2(-99, -99)));
                                                          if (a)
                                                            objects.push_back(a->Get<Ref<GameObject>>("obj").Get());
                                                        }});
  }
  int falls = 0;
  std::vector<IntVec2> cells;
  std::vector<GameObject*> objects;
};

TEST_F(CubeFallTest, FallReportsItsCellOnceAndSinksToFloat) {
  const IntVec2 cell = Global::startPos;
  Cube* cube = MakeCube();
  CallbackLog log;
  cube->eventHandler = log.MakeHandler();
  cube->transform().SetPosition(cell.ToVector3(0.5f) + Vec3(0.3f, 0, -0.2f));  // rounds to the same cell
  cube->Fall();
  cube->Fall();
  EXPECT_EQ(falls, 1);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], cell);
  EXPECT_EQ(objects[0], cube->gameObject());
  EXPECT_TRUE(cube->IsFalling());
  EXPECT_TRUE(cube->IsFallingOrDead());
  EXPECT_EQ(log.Count("OnDeath"), 1);
  EXPECT_FALSE(cube->enabled());
  EXPECT_FALSE(cube->GetComponent<BoxCollider>()->enabled());
  ASSERT_TRUE(map->corpseTable.contains(cell));
  EXPECT_EQ(map->corpseTable.at(cell).Get(), cube->gameObject());
  Step(24);  // 0.4 s
  EXPECT_NEAR(cube->transform().position().y, -1.0f, 1e-3f);
  Step(30);
  EXPECT_NEAR(cube->transform().position().y, -0.5f, 1e-3f);
  // The corpse stays in the scene.
  EXPECT_TRUE(engine::Exists(cube->gameObject()));
  EXPECT_EQ(falls, 1);
}

TEST_F(CubeFallTest, RollingIntoWaterEndsTheMoveThenFalls) {
  const IntVec2 water = Global::startPos + IntVec2(0, 1);
  SetCell(water, TileType::HOLE);
  Cube* cube = MakeCube();
  CallbackLog log;
  cube->eventHandler = log.MakeHandler();
  cube->Move(MapDir::North);
  StepUntilIdle(cube, 30);
  EXPECT_TRUE(cube->IsFalling());
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnMoveBegin", "OnMoveEnd", "OnIdle", "OnDeath"}));
  EXPECT_EQ(falls, 1);
  EXPECT_EQ(cells.at(0), water);
  // The water effect went where the cube went in, and the cube keeps it.
  GameObject* splash = cube->waterParticle.Get();
  ASSERT_NE(splash, nullptr);
  EXPECT_FLOAT_EQ(splash->transform().position().z, static_cast<float>(water.y));
  // A second cube in the same cell stands on the corpse.
  Step(60);
  Cube* second = MakeCube(CubeSkill::None, water);
  second->ReactToCurrentTile();
  EXPECT_TRUE(second->IsIdle());
  EXPECT_EQ(falls, 1);
}

TEST_F(CubeFallTest, AnIdleCubeOnALotusLeafFallsOnItsNextFrame) {
  SetCell(Global::startPos, TileType::LOTUS_LEAF);
  Cube* cube = MakeCube();
  Step();
  EXPECT_TRUE(cube->IsFalling());
  EXPECT_EQ(falls, 1);
}

TEST_F(CubeFallTest, NothingReactsWhileTheGameIsNotRunning) {
  GameManager::Inst()->gameRunning = false;
  SetCell(Global::startPos, TileType::HOLE);
  Cube* cube = MakeCube();
  Step(5);
  EXPECT_TRUE(cube->IsIdle());
  // Once the run goes on, the idle cube reacts on its next frame.
  GameManager::Inst()->gameRunning = true;
  Step();
  EXPECT_TRUE(cube->IsFalling());
}

}  // namespace
}  // namespace cube_test
