// The friend queue: recruiting, following cell by cell, the re-ordering, the
// hand-over when the leader dies, the end of the run after the last death,
// and a slower friend that must never get a second roll while it rolls.
#include "controller_fixture.h"

#include <set>
#include <utility>

namespace controller_test {
namespace {

using Friends = ControllerTest;

TEST_F(Friends, CubesStraightNextToTheLeaderJoinButNotDiagonalOnes) {
  struct Row {
    IntVec2 offset;
    bool joins;
  };
  // The four straight neighbours join, while two diagonal ones and a cube two cells away do not.
  // Both cubes are destroyed after each row, so no recruit is carried over into the next one.
  for (const Row& row : {Row{{0, 1}, true}, Row{{0, -1}, true}, Row{{-1, 0}, true}, Row{{1, 0}, true},
                         Row{{1, 1}, false}, Row{{-1, -1}, false}, Row{{2, 0}, false}}) {
    SCOPED_TRACE(row.offset.ToString());
    Cube* leader = StartRun();
    Cube* waiting = MakeCube(kStart + row.offset);
    Frames(1);
    controller->LookForNewFriends();
    EXPECT_EQ(controller->friends.size(), row.joins ? 1u : 0u);
    EXPECT_EQ(waiting->allowEnemyCollisionDamage, row.joins);
    Destroy(waiting->gameObject());
    Destroy(leader->gameObject());
    Frames(1);
  }
}

TEST_F(Friends, TwoRecruitedAtOnceReportTheCountTwice) {
  Cube* leader = StartRun();
  // Both stand diagonal to the leader at first and so cannot join yet. One roll north puts the
  // leader between them, straight next to both, and a single search finds the two. The count is
  // still reported once per recruit, 1 and then 2.
  Cube* helpLeft = MakeCube(kStart + IntVec2(-1, 1));
  Cube* helpRight = MakeCube(kStart + IntVec2(1, 1));
  Resources::Instantiate("HelpMe", &helpLeft->transform());
  controller->OnForwardDown();
  ASSERT_TRUE(FramesUntil([&] { return controller->friends.size() == 2; }, 30));
  EXPECT_EQ(friendCounts, (std::vector<int>{1, 2}));
  EXPECT_EQ(helpLeft->transform().Find("HelpMe"), nullptr) << "the call for help goes once heard";
  EXPECT_TRUE(helpRight->allowEnemyCollisionDamage);
  (void)leader;
}

TEST_F(Friends, AStraightQueueMovesUpCellByCell) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 3);
  controller->OnForwardDown();
  Frames(1);
  // Forward works as a toggle: the first press starts a run that goes on by itself, the second
  // halts it once the roll under way is done. Friend 0 then stands on the leader's old cell and
  // friend 2 two rows behind that.
  controller->OnForwardDown();  // one move only
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle() && !queue.back()->IsRolling(); }));
  EXPECT_EQ(CellOf(leader), kStart + IntVec2(0, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CellOf(queue[i]), kStart - IntVec2(0, i)) << "friend " << i;
}

// Each cube repeats the move that the one ahead made before. Move one is west, north, north from
// the leader back; move two is north, west, north; on move three the west step reaches the second
// friend.
TEST_F(Friends, ATurnTravelsDownTheQueueOneMoveAtATime) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  controller->OnLeftDown();
  Frames(1);
  controller->OnLeftUp();
  ASSERT_TRUE(leader->IsRolling());
  EXPECT_EQ(leader->moveDirAlt, MapDir::West);
  EXPECT_EQ(queue[0]->moveDirAlt, MapDir::North);
  EXPECT_EQ(queue[1]->moveDirAlt, MapDir::North);
  ASSERT_TRUE(FramesUntil([&] { return leader->moveDirAlt == MapDir::North; }, 30));
  EXPECT_EQ(queue[0]->moveDirAlt, MapDir::West) << "the first friend turns on the next move";
  EXPECT_EQ(queue[1]->moveDirAlt, MapDir::North);
  // The leader is still rolling its second move here, so waiting for IsRolling alone would succeed
  // at once. Waiting for idle first makes sure that the third move is the one looked at.
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }, 30));
  ASSERT_TRUE(FramesUntil([&] { return leader->IsRolling(); }, 30));
  EXPECT_EQ(queue[1]->moveDirAlt, MapDir::West) << "the second friend on the move after";
}

TEST_F(Friends, AFriendCutOffFromTheChainLeavesTheQueue) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  // Three columns and four rows off the start touches neither the leader nor the first friend. The
  // gap shows up when the next move is handed down the queue.
  queue[1]->transform().SetPosition((kStart - IntVec2(3, 4)).ToVector3(0.5f));
  controller->OnForwardDown();
  Frames(1);
  ASSERT_EQ(controller->friends.size(), 1u);
  EXPECT_EQ(controller->friends.front().Get(), queue[0]);
  EXPECT_EQ(friendCounts.back(), 1);
}

TEST_F(Friends, TheFirstFriendTakesOverWhenTheLeaderDies) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  controller->OnForwardDown();
  Frames(2);
  leader->Die();
  EXPECT_EQ(controller->leaderCube.Get(), queue[0]);
  // Of two friends one now leads, so one is left to count.
  EXPECT_EQ(friendCounts.back(), 1);
  EXPECT_FALSE(controller->controlStarted) << "a killed leader clears the move";
  EXPECT_EQ(queue[0]->eventHandler, controller->leaderEventHandler);
  // The last death ends a run after one second, so half a second more would reveal an end wrongly
  // scheduled by this death.
  Seconds(1.5);
  EXPECT_FALSE(manager->triedContinue) << "the run goes on without any offer";
  EXPECT_TRUE(manager->gameRunning);
}

TEST_F(Friends, ADrowningLeaderIsReplacedWithoutStoppingTheGroup) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 1);
  SetCell(kStart + IntVec2(0, 1), TileType::HOLE);
  controller->OnForwardDown();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsFalling(); }, 60));
  EXPECT_EQ(controller->leaderCube.Get(), queue[0]);
  // Unlike a kill through Die, a fall keeps the move going, so the new leader needs no fresh
  // press. The cell ahead of it is the one the old leader sank into, where the corpse now carries
  // the next cube.
  EXPECT_TRUE(controller->controlStarted);
  Seconds(0.6);
  EXPECT_GT(CellOf(queue[0]).y, kStart.y) << "the new leader rolls on";
}

TEST_F(Friends, TheLastDeathEndsTheRunOneSecondLater) {
  Cube* leader = StartRun();
  controller->OnForwardDown();
  Frames(2);
  const IntVec2 deathCell = CellOf(leader);
  leader->Die();
  // The two waits bracket the one-second delay: nothing may have happened at 0.9 s, and the offer
  // must be there at 1.1 s. The run itself still counts as running while the offer stands.
  Seconds(0.9);
  EXPECT_FALSE(manager->triedContinue);
  Seconds(0.2);
  EXPECT_TRUE(manager->triedContinue) << "the continue is offered";
  EXPECT_EQ(manager->spawnPos, deathCell + IntVec2(0, 1));
  EXPECT_TRUE(manager->gameRunning);
}

TEST_F(Friends, ARunExitedBeforeTheSecondIsUpIsNotEndedAgain) {
  Cube* leader = StartRun();
  leader->Die();
  Seconds(0.5);
  manager->EndGameSession("android", IntVec2(0, 0), true);  // the pause view's exit
  ASSERT_FALSE(manager->gameRunning);
  // The call set off by the death falls due half a second into this wait, so it has come and gone
  // before the check.
  Seconds(1.0);
  EXPECT_FALSE(manager->triedContinue) << "the late call must not offer a continue";
}

TEST_F(Friends, TheRespawnCellPrefersStraightAheadThenLeftThenRight) {
  StartRun();
  const IntVec2 p = kStart;
  for (int row = 1; row <= 2; ++row) {
    for (int x = -1; x <= 1; ++x) SetCell(p + IntVec2(x, row), TileType::TREE);
  }
  // With row one blocked by trees, opening both sides of row two shows that left beats right.
  // Opening the middle afterwards shows that straight ahead beats left.
  SetCell(p + IntVec2(-1, 2), TileType::FLOOR);
  SetCell(p + IntVec2(1, 2), TileType::FLOOR);
  EXPECT_EQ(controller->FindNextSpawnPosition(p), p + IntVec2(-1, 2));
  SetCell(p + IntVec2(0, 2), TileType::FLOOR);
  EXPECT_EQ(controller->FindNextSpawnPosition(p), p + IntVec2(0, 2));
  for (int row = 1; row <= 29; ++row) {
    for (int x = -1; x <= 1; ++x) SetCell(p + IntVec2(x, row), TileType::HOLE);
  }
  // The fallback cell is a hole here like the rest, so a caller must not take the returned cell as
  // proof of solid ground.
  EXPECT_EQ(controller->FindNextSpawnPosition(p), p + IntVec2(0, 1)) << "nothing found: the cell ahead";
}

TEST_F(Friends, AFriendThatDiesLeavesTheQueue) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  // This is the tail of the queue, so its death leaves no gap in the chain and only the count
  // changes.
  queue[1]->Die();
  ASSERT_EQ(controller->friends.size(), 1u);
  EXPECT_EQ(friendCounts.back(), 1);
}

TEST_F(Friends, TheLastFriendPlantsTreesWhenTheGroupHasTheSkill) {
  Cube* leader = StartRun(CubeSkill::PlantTrees);
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  controller->OnForwardDown();
  Frames(1);
  controller->OnForwardDown();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle() && !queue.back()->IsRolling(); }));
  // The tail started two rows behind the leader and moved up one. The cells left by the leader and
  // the first friend were each entered by the cube behind, so a tree there would stand in the
  // queue's own way.
  EXPECT_EQ(CellAt(kStart - IntVec2(0, 2)), TileType::TREE) << "the cell the last friend left";
  EXPECT_EQ(CellAt(kStart), TileType::FLOOR) << "the leader plants nothing with friends";
  EXPECT_EQ(CellAt(kStart - IntVec2(0, 1)), TileType::FLOOR);
}

// A friend whose template rolls slower than the leader is still rolling when
// the next move comes. Starting a second roll then would begin mid-cell and
// leave the friend off the grid; the move waits and the friend catches up.
TEST_F(Friends, ASlowerFriendNeverGetsASecondRollWhileItRolls) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 2);
  // The usual roll takes 0.25 s, so this friend falls 0.15 s behind on each cell and is still
  // rolling when the leader sets off again.
  queue[0]->rollDuration = 0.4f;
  int begins = 0;
  int doubleStarts = 0;
  // Copies the handler's contents, not just the pointer: the other callbacks keep working for this
  // friend, and the handler shared with the second friend stays untouched.
  auto handler = std::make_shared<Cube::EventHandler>(*controller->friendEventHandler);
  handler->OnMoveBegin = [&](Cube* c) {
    ++begins;
    // OnMoveBegin is raised before the state turns to rolling, so a cube that already counts as
    // rolling here is still busy with an earlier roll.
    if (c->IsRolling()) ++doubleStarts;
  };
  queue[0]->eventHandler = handler;

  controller->OnForwardDown();
  Seconds(2.0);
  controller->OnForwardDown();  // halt, then let everyone settle
  Seconds(3.0);
  ASSERT_TRUE(leader->IsIdle());
  for (Cube* f : queue) ASSERT_TRUE(f->IsIdle());
  EXPECT_EQ(doubleStarts, 0);
  const int rows = CellOf(leader).y - kStart.y;
  EXPECT_GE(rows, 6);
  EXPECT_EQ(begins, rows) << "one roll per cell, none started twice";
  for (Cube* c : {leader, queue[0], queue[1]}) {
    const Vec3 p = c->transform().position();
    // Cell centres lie on whole x and z, so any fraction left over betrays a roll that began in
    // mid-cell.
    EXPECT_NEAR(p.x, std::round(p.x), 1e-4);
    EXPECT_NEAR(p.z, std::round(p.z), 1e-4) << "on the grid";
  }
  EXPECT_EQ(CellOf(queue[0]), CellOf(leader) - IntVec2(0, 1));
  EXPECT_EQ(CellOf(queue[1]), CellOf(leader) - IntVec2(0, 2));
  EXPECT_EQ(controller->friends.size(), 2u) << "nobody fell out of the chain";
}

// Ten friends of mixed speeds through turns and a hand-over: at every frame
// each member is bound for a cell of its own, and once the group stands
// every cube sits on its own grid cell (no friend half inside another).
TEST_F(Friends, ALongQueueKeepsEveryCubeOnItsOwnCellThroughTurnsAndAHandOver) {
  Cube* leader = StartRun();
  // Folded behind the leader, so the whole chain stays within the map's rows.
  std::vector<Cube*> queue;
  for (int i = 0; i < 10; ++i) {
    // The first five go down the leader's column from one row behind to five, the next five come
    // back up the column beside it. Friend 5 at (1, -5) touches friend 4 at (0, -5), so the chain
    // has no break at the fold.
    const IntVec2 cell = i < 5 ? kStart - IntVec2(0, 1 + i) : kStart + IntVec2(1, -5 + (i - 5));
    queue.push_back(MakeCube(cell));
    controller->AddToFriendQueue(queue.back());
  }
  // Slows friends 0, 3, 6 and 9. Friend 0 is the one that takes over later, so the hand-over also
  // puts a slow cube in front.
  for (size_t i = 0; i < queue.size(); i += 3) queue[i]->rollDuration = 0.4f;  // slower templates
  std::vector<Cube*> group{leader};
  group.insert(group.end(), queue.begin(), queue.end());
  int clashes = 0;
  auto check = [&] {
    std::vector<Cube*> members;
    // Falling and dead cubes are left out, because a living one may rightly share a cell with a
    // corpse.
    if (Cube* l = controller->leaderCube.Get(); l && !l->IsFallingOrDead()) members.push_back(l);
    for (const auto& f : controller->friends) {
      if (Cube* c = f.Get(); c && !c->IsFallingOrDead()) members.push_back(c);
    }
    for (size_t i = 0; i < members.size(); ++i) {
      // Compares each pair once and adds one for every match, so the total must still be zero at
      // the end.
      for (size_t j = i + 1; j < members.size(); ++j) clashes += controller->CellOf(members[i]) == controller->CellOf(members[j]);
    }
  };
  auto run = [&](double seconds) {
    // Half a second gives 30 single frames with a check after each, so even a clash that lasts one
    // frame is counted.
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      Frames(1);
      check();
    }
  };
  controller->OnForwardDown();
  run(0.5);
  // Each entry is left or right and the seconds held. A hold of 0.1 s is shorter than one roll,
  // 0.5 s is as long as two.
  const std::pair<bool, double> turns[] = {{true, 0.1}, {false, 0.5}, {true, 0.3}, {false, 0.1}};
  for (const auto& [left, hold] : turns) {
    if (left) controller->OnLeftDown();
    else controller->OnRightDown();
    run(hold);
    controller->OnLeftUp();
    controller->OnRightUp();
    run(0.3);
  }
  controller->leaderCube->Die();  // the first friend takes over mid-run
  run(0.5);
  controller->OnForwardDown();  // halt and let everyone settle
  run(4.0);
  EXPECT_EQ(clashes, 0);
  std::set<std::pair<int, int>> cells;
  for (const auto& f : controller->friends) {
    const Cube* c = f.Get();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsIdle()) << CellOf(c);
    const Vec3 p = c->transform().position();
    EXPECT_NEAR(p.x, std::round(p.x), 1e-4);
    EXPECT_NEAR(p.z, std::round(p.z), 1e-4);
    cells.insert({CellOf(c).x, CellOf(c).y});
  }
  // The leader is not in the friends list and is added by hand. The set drops duplicates, so two
  // cubes on one cell would leave it smaller than the group.
  cells.insert({CellOf(controller->leaderCube.Get()).x, CellOf(controller->leaderCube.Get()).y});
  EXPECT_EQ(cells.size(), controller->friends.size() + 1) << "one cell per cube";
  // The map keeps about ten rows behind the leader, so the tail of a single
  // file that long drowns; the test looks at the cubes that are left.
  EXPECT_GE(controller->friends.size(), 6u);
}

}  // namespace
}  // namespace controller_test
