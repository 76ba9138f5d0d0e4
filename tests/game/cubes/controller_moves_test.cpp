// The leader's moves: presses, refusals, scoring, the halted group, the roll
// factors and the step skills (Twins, NailStomper, FistShooter).
#include "controller_fixture.h"

#include "game/cubes/desktop_controls.h"

namespace controller_test {
namespace {

using Moves = ControllerTest;

// Two seconds would be time for eight rolls, so a leader still idle on its cell shows that the
// group waits for a control.
TEST_F(Moves, NothingMovesBeforeTheFirstPress) {
  Cube* leader = StartRun();
  Seconds(2.0);
  EXPECT_EQ(CellOf(leader), kStart);
  EXPECT_TRUE(leader->IsIdle());
  EXPECT_EQ(controller->leaderCube.Get(), leader);
  EXPECT_TRUE(leader->allowEnemyCollisionDamage);
}

TEST_F(Moves, ForwardStartsTheGroupWhichThenRollsNorthOnItsOwn) {
  Cube* leader = StartRun();
  controller->OnForwardDown();
  controller->OnForwardUp();
  Seconds(1.0 + 0.5 * kFrame);  // four rolls of 0.25 s, each starting on the frame the last ended
  // Four rolls fit in the time but only three cells are asked for, which leaves room for the frame
  // or so before the first roll starts.
  EXPECT_GE(CellOf(leader).y, kStart.y + 3);
  EXPECT_EQ(CellOf(leader).x, kStart.x);
  // Forward again halts: the running roll ends and nothing else starts.
  controller->OnForwardDown();
  // The same control starts and halts the group. A halt does not cut a roll short, so the cell is
  // read only once the leader is idle.
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }));
  const IntVec2 halted = CellOf(leader);
  Seconds(1.0);
  EXPECT_EQ(CellOf(leader), halted);
}

TEST_F(Moves, LeftTapShorterThanARollTurnsOneMoveThenGoesNorth) {
  Cube* leader = StartRun();
  controller->OnForwardDown();
  Frames(2);  // the first roll North has begun
  ASSERT_TRUE(leader->IsRolling());
  // The press comes in the middle of a roll North and is released a frame later, so it has to be
  // remembered until that roll ends.
  controller->OnLeftDown();
  Frames(1);
  controller->OnLeftUp();  // released long before the roll ends
  // CellOf rounds the position, so the new column shows once the leader is more than halfway
  // across, while the roll West is still going on. That is why the direction can be checked right
  // after.
  ASSERT_TRUE(FramesUntil([&] { return CellOf(leader).x == kStart.x - 1; }, 60));
  EXPECT_EQ(leader->moveDirAlt, MapDir::West);
  ASSERT_TRUE(FramesUntil([&] { return leader->moveDirAlt == MapDir::North; }, 60));
  Seconds(1.0);
  EXPECT_EQ(CellOf(leader).x, kStart.x - 1) << "one tap, one move West";
}

TEST_F(Moves, LeftTapTowardsATreeIsDroppedWhileHoldingKeepsTrying) {
  Cube* leader = StartRun();
  // The tree stands beside the start cell, so the very first attempt is refused.
  SetCell(kStart + IntVec2(-1, 0), TileType::TREE);
  controller->OnLeftDown();
  Frames(1);  // West is tried, refused, and the tap counts as executed
  controller->OnLeftUp();
  EXPECT_TRUE(leader->IsIdle());
  Frames(1);
  ASSERT_TRUE(leader->IsRolling());
  EXPECT_EQ(leader->moveDirAlt, MapDir::North) << "the dropped tap gives way to North";

  // Halted next to a wall of trees, holding left keeps trying West on every frame.
  controller->OnForwardDown();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }));
  const IntVec2 at = CellOf(leader);
  // The tree is placed next to wherever the leader came to rest, since the test does not fix the
  // row in which the halt takes effect.
  SetCell(at + IntVec2(-1, 0), TileType::TREE);
  controller->OnLeftDown();
  Seconds(0.5);
  EXPECT_EQ(CellOf(leader), at) << "held left into a tree: no move";
  EXPECT_TRUE(leader->IsIdle());
  // One frame is enough after the tree is gone, because the held press is tried again on each
  // frame and needs no new press.
  SetCell(at + IntVec2(-1, 0), TileType::FLOOR);
  Frames(1);
  EXPECT_EQ(leader->moveDirAlt, MapDir::West) << "the held press went on trying";
  controller->OnLeftUp();
}

// A held side control takes the place of the roll North, so the row must not change while the
// column falls. Four rolls fit in the second and three are required, as with the forward test.
TEST_F(Moves, HoldingLeftRollsWestOneCellPerRollUntilReleased) {
  Cube* leader = StartRun();
  controller->OnLeftDown();
  Seconds(1.0 + 0.5 * kFrame);
  EXPECT_LE(CellOf(leader).x, kStart.x - 3);
  EXPECT_EQ(CellOf(leader).y, kStart.y);
  controller->OnLeftUp();
  ASSERT_TRUE(FramesUntil([&] { return leader->moveDirAlt == MapDir::North; }, 60));
}

TEST_F(Moves, ARightPressDuringANorthRollHurriesTheLeaderAndEveryFriend) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  controller->OnForwardDown();
  Frames(2);
  ASSERT_TRUE(leader->IsRolling());
  // The factor is read before the press as well, so the change after it can only come from the
  // turn.
  EXPECT_FLOAT_EQ(leader->modifierRollFactor, 1.0f);
  controller->OnRightDown();
  Frames(1);
  EXPECT_FLOAT_EQ(leader->modifierRollFactor, CubeController::kTurnHurryFactor);
  for (Cube* f : queue) EXPECT_FLOAT_EQ(f->modifierRollFactor, CubeController::kTurnHurryFactor);
  controller->OnRightUp();
}

TEST_F(Moves, GroupSizeSetsTheRollFactor) {
  struct Row {
    int friends;
    float factor;
  };
  // The expected factors fit 1 less 0.07 per friend with a floor of 0.6: three friends give 1 -
  // 0.21 = 0.79, six would give 0.58 and eight 0.44, so both are held at 0.6.
  for (const Row& row : {Row{0, 1.0f}, Row{3, 0.79f}, Row{6, 0.6f}, Row{8, 0.6f}}) {
    SCOPED_TRACE(row.friends);
    Cube* leader = StartRun();
    controller->friends.clear();
    // The friends are put straight into the list, three columns East of the start, so that only
    // their number matters and none stands in the leader's way.
    for (int i = 0; i < row.friends; ++i) controller->friends.push_back(MakeCube(kStart + IntVec2(3, i)));
    controller->OnForwardDown();
    Frames(1);
    EXPECT_NEAR(controller->cubeRollFactor, row.factor, 1e-5);
    controller->ClearMove();
    for (auto& f : controller->friends) Destroy(f->gameObject());
    Destroy(leader->gameObject());
    // Lets the destroyed cubes leave the scene before the next row puts a new leader on the same
    // cell.
    Frames(1);
  }
}

// Each row: what stands on the cell ahead, the leader's skill, the booster's
// skill, whether the leader rolls there, and the cell afterwards.
struct Refusal {
  const char* name;
  TileType ahead;
  bool livingCube;
  bool fallenCube;
  CubeSkill skill;
  CubeSkill booster;
  bool moves;
  TileType after;
};

class MoveRefusals : public ControllerTest, public ::testing::WithParamInterface<Refusal> {};

// Lays out one cell North of the leader and asks for the move directly, so the answer is read at
// once, without the controls or a finished roll. The returned value and the leader's state must
// agree.
TEST_P(MoveRefusals, TheTargetCellDecides) {
  const Refusal& r = GetParam();
  Cube* leader = StartRun(r.skill);
  const IntVec2 ahead = kStart + IntVec2(0, 1);
  SetCell(ahead, r.ahead);
  if (r.livingCube || r.fallenCube) {
    Cube* other = MakeCube(ahead);
    // Only the state is changed: the cube still stands on the cell, so a move that is allowed
    // shows that a falling cube no longer counts as an obstacle.
    if (r.fallenCube) other->state = CubeState::Falling;
  }
  map->ShowMapAt(kStart);  // trees are cut and water bridged where their tiles are shown
  Frames(1);  // the column query sees the other cube
  controller->boosterSkill = r.booster;
  EXPECT_EQ(controller->MoveLeaderCube(leader, MapDir::North), r.moves);
  EXPECT_EQ(leader->IsRolling(), r.moves);
  EXPECT_EQ(CellAt(ahead), r.after);
}

// Trees and trunks block unless a skill deals with them, and a living cube blocks even a ghost.
// Cutting works on trees but not on trunks, and turns the cell to floor, while a ghost leaves it
// as it was. Water and nail boards are never a reason to refuse; the leader rolls onto them. A
// skill from a booster works like the leader's own.
INSTANTIATE_TEST_SUITE_P(
    Cells, MoveRefusals,
    ::testing::Values(
        Refusal{"TreeBlocks", TileType::TREE, false, false, CubeSkill::None, CubeSkill::None, false, TileType::TREE},
        Refusal{"GhostPassesTree", TileType::TREE, false, false, CubeSkill::Ghost, CubeSkill::None, true, TileType::TREE},
        Refusal{"StomperCutsTree", TileType::TREE, false, false, CubeSkill::TreeStomper, CubeSkill::None, true,
                TileType::FLOOR},
        Refusal{"AxeCutsTree", TileType::TREE, false, false, CubeSkill::None, CubeSkill::TreeStomper, true,
                TileType::FLOOR},
        Refusal{"TrunkBlocks", TileType::TRUNK, false, false, CubeSkill::None, CubeSkill::None, false, TileType::TRUNK},
        Refusal{"TrunkBlocksStomper", TileType::TRUNK, false, false, CubeSkill::TreeStomper, CubeSkill::None, false,
                TileType::TRUNK},
        Refusal{"GhostPassesTrunk", TileType::TRUNK, false, false, CubeSkill::Ghost, CubeSkill::None, true,
                TileType::TRUNK},
        Refusal{"LivingCubeBlocks", TileType::FLOOR, true, false, CubeSkill::Ghost, CubeSkill::None, false,
                TileType::FLOOR},
        Refusal{"FallenCubeDoesNot", TileType::FLOOR, false, true, CubeSkill::None, CubeSkill::None, true,
                TileType::FLOOR},
        Refusal{"WaterIsNotRefused", TileType::HOLE, false, false, CubeSkill::None, CubeSkill::None, true,
                TileType::HOLE},
        Refusal{"BuilderBridgesWater", TileType::HOLE, false, false, CubeSkill::BridgeBuilder, CubeSkill::None, true,
                TileType::FLOAT_LOG},
        Refusal{"LogBoosterBridgesWater", TileType::HOLE, false, false, CubeSkill::None, CubeSkill::BridgeBuilder, true,
                TileType::FLOAT_LOG},
        Refusal{"NailBoardIsNotRefused", TileType::NAIL_BOARD, false, false, CubeSkill::None, CubeSkill::None, true,
                TileType::NAIL_BOARD}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST_F(Moves, ScoreGrowsOnlyOnMovesThatEndFurtherNorth) {
  Cube* leader = StartRun();
  controller->OnRightDown();
  // Waiting for idle as well as for the column means right is let go between two rolls, so no
  // third move East is under way.
  ASSERT_TRUE(FramesUntil([&] { return CellOf(leader).x == kStart.x + 2 && leader->IsIdle(); }));
  EXPECT_EQ(events[GE::AddScore], 0) << "sideways moves score nothing";
  controller->OnRightUp();
  ASSERT_TRUE(FramesUntil([&] { return CellOf(leader).y == kStart.y + 3 && leader->IsIdle(); }));
  // Two moves East gave nothing and three cells North gave three events, one for each move.
  EXPECT_EQ(events[GE::AddScore], 3);
}

// The request for the forward control is due only when both sides of the halted leader are
// dangerous. The two other rows free one side each and expect none.
TEST_F(Moves, AHaltedGroupBetweenANailBoardAndWaterAsksForTheForwardControl) {
  struct Row {
    const char* name;
    bool nailLeft, waterRight;
    int expected;
  };
  for (const Row& row : {Row{"boxed in", true, true, 1}, Row{"left free", false, true, 0},
                         Row{"right free", true, false, 0}}) {
    SCOPED_TRACE(row.name);
    events.clear();
    Cube* leader = StartRun();
    const IntVec2 next = kStart + IntVec2(0, 1);
    if (row.nailLeft) PutNailBoard(next + IntVec2(-1, 0));
    if (row.waterRight) SetCell(next + IntVec2(1, 0), TileType::HOLE);
    controller->OnForwardDown();
    Frames(2);
    // The second press comes during the first roll, which still finishes, so the leader rests
    // exactly one cell North, between the prepared cells.
    controller->OnForwardDown();  // halt during the first roll
    ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }));
    EXPECT_EQ(CellOf(leader), next);
    EXPECT_EQ(events[GE::UseMoveForward], row.expected);
    controller->OnForwardDown();
    // 0.3 s is longer than one roll of 0.25 s, so the group has really moved on by the time the
    // count is compared.
    Seconds(0.3);
    EXPECT_EQ(events[GE::UseMoveForward], row.expected) << "a moving group does not ask";
    Destroy(leader->gameObject());
    for (NailBoard* board : scene.FindObjectsOfType<NailBoard>()) Destroy(board->gameObject());
    // The map is shared by all rows, so the cells changed here go back to floor, and the boards
    // are removed with the leader before the next layout.
    for (int x = -1; x <= 1; ++x) SetCell(next + IntVec2(x, 0), TileType::FLOOR);
    Frames(1);
  }
}

TEST_F(Moves, NailStomperCrushesTheBoardBeforeItCanHurt) {
  Cube* leader = StartRun(CubeSkill::NailStomper);
  const IntVec2 ahead = kStart + IntVec2(0, 1);
  SetCell(ahead, TileType::NAIL_BOARD);
  controller->OnForwardDown();
  Frames(2);
  controller->OnForwardDown();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }));
  EXPECT_EQ(CellAt(ahead), TileType::NAIL_BOARD_CRUSHED);
  // The extra time gives a board that could still hurt the chance to do so before the leader's
  // health is read.
  Seconds(0.2);
  EXPECT_FALSE(leader->IsDead());
  EXPECT_EQ(leader->hp, 1);
}

// The interval is the larger of 1 and 5 less the number of shooters: one shooter gives 4, two give
// 3, four give 1, and five would give 0 but stay at 1.
TEST_F(Moves, FistsFlyOnEveryMaxOneFiveMinusNthStep) {
  struct Row {
    int shooters;
    int interval;
  };
  for (const Row& row : {Row{1, 4}, Row{2, 3}, Row{4, 1}, Row{5, 1}}) {
    SCOPED_TRACE(row.shooters);
    Cube* leader = StartRun(CubeSkill::FistShooter);
    // Starts at 1 because the leader is itself the first shooter.
    for (int i = 1; i < row.shooters; ++i) controller->friends.push_back(MakeCube(kStart + IntVec2(5, i), CubeSkill::FistShooter));
    const int stepBefore = controller->step;
    const int fistsBefore = controller->fistsShot;
    // Ends of moves are reported directly, with no rolling. Twelve steps in a row hold the same
    // number of multiples of 4, 3 or 1 wherever they begin, so the rows expect 3, 4, 12 and 12
    // fists, whatever the step counter stood at.
    for (int i = 0; i < 12; ++i) controller->OnLeaderMoveEnd(leader, leader->transform().position());
    int expected = 0;
    for (int s = stepBefore + 1; s <= stepBefore + 12; ++s) expected += s % row.interval == 0 ? 1 : 0;
    EXPECT_EQ(controller->fistsShot - fistsBefore, expected);
    for (auto& f : controller->friends) Destroy(f->gameObject());
    Destroy(leader->gameObject());
    Frames(1);
  }
}

TEST_F(Moves, TwinsLeavesAPartnerTwoCellsEastWhichJoinsWhenTheLeaderComesNext) {
  Cube* leader = StartRun(CubeSkill::Twins);
  // The skill is used up as the run is set up, so the leader reads as having none from here on.
  EXPECT_EQ(leader->skill(), CubeSkill::None);
  Frames(1);
  // The height of 0.5 matches the one cubes are placed at, so the lookup hits the partner's own
  // position.
  Cube* partner = MapUtils::GetObj<Cube>((kStart + IntVec2(2, 0)).ToVector3(0.5f));
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(partner->spec.resId, "gou01");
  EXPECT_TRUE(controller->friends.empty()) << "the partner waits to be recruited";
  // One tap East takes the leader to the cell beside the partner, and being next to it is enough
  // to recruit. Thirty frames are twice the length of that roll.
  controller->OnRightDown();
  Frames(1);
  controller->OnRightUp();
  ASSERT_TRUE(FramesUntil([&] { return !controller->friends.empty(); }, 30));
  EXPECT_EQ(controller->friends.front().Get(), partner);
  EXPECT_EQ(friendCounts.back(), 1);
}

// Keys are reported from the poll hook, so they arrive at the point in the frame where real ones
// would. Each step swaps the hook, plays one frame and looks at the controller.
TEST_F(Moves, DesktopKeysPressTheControlsLikeTheButtons) {
  Cube* leader = StartRun();
  scene.Find("Managers")->AddComponent<DesktopControls>();
  // A tap that goes down and up within one frame still turns one move.
  loop.services().pollInput = [] {
    Input::ReportKey(Key::Left, true);
    Input::ReportKey(Key::Left, false);
  };
  Frames(1);
  // The hook would otherwise report the same tap again on each frame.
  loop.services().pollInput = nullptr;
  EXPECT_TRUE(controller->controlStarted);
  // The roll may begin a frame or two after the key is seen, so a few frames are allowed.
  ASSERT_TRUE(FramesUntil([&] { return leader->IsRolling(); }, 3));
  EXPECT_EQ(leader->moveDirAlt, MapDir::West);
  Frames(1);
  EXPECT_FALSE(controller->leftPressed) << "let go one frame later";
  // Holding right is seen as held until the key goes up.
  loop.services().pollInput = [] { Input::ReportKey(Key::Right, true); };
  Frames(1);
  EXPECT_TRUE(controller->rightPressed);
  loop.services().pollInput = [] { Input::ReportKey(Key::Right, false); };
  Frames(1);
  EXPECT_FALSE(controller->rightPressed);
  // Forward halts the moving group.
  loop.services().pollInput = [] { Input::ReportKey(Key::Forward, true); };
  Frames(1);
  EXPECT_FALSE(controller->controlStarted);
  // The key has to go up here, so that the press reported after the run has ended is a new one and
  // not a continued hold.
  loop.services().pollInput = [] { Input::ReportKey(Key::Forward, false); };
  Frames(1);
  // Outside a run the keys press nothing.
  manager->gameRunning = false;
  // The group was halted above, so a press that got through would switch controlStarted on; its
  // staying false shows the key was ignored.
  loop.services().pollInput = [] { Input::ReportKey(Key::Forward, true); };
  Frames(1);
  EXPECT_FALSE(controller->controlStarted);
  loop.services().pollInput = nullptr;
}

}  // namespace
}  // namespace controller_test
