// The frog: appearing from a leaf, the jump at the leader and when touching
// it hurts, drowning, crushing, and the run's frog count.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "game/actors/frog.h"
#include "game/actors/lotus_leaf.h"

namespace {

using namespace creature_test;

class FrogTest : public CreatureFixture {
 protected:
  Frog* MakeFrog(IntVec2 cell) {
    GameObject* o = map->CreateFrog(cell, math::kBack);
    return o ? o->GetComponent<Frog>() : nullptr;
  }
  // A waiting frog (as after a landing).
  Frog* WaitingFrog(IntVec2 cell) {
    Frog* frog = MakeFrog(cell);
    frog->StartWithRain(cell.ToVector3(0.0f));
    TickFor(0.7);  // the drop takes 0.65 s
    EXPECT_EQ(frog->StateName(), "AlertState");
    return frog;
  }
};

TEST_F(FrogTest, ALeafFrogAppearsOnlyOnHollowGround) {
  Ref<Frog> onFloor(MakeFrog(kLeader + IntVec2(0, 4)));
  onFloor->StartWithSpawn();
  Tick();
  EXPECT_FALSE(Alive(onFloor)) << "gone in the frame it was let out";

  const IntVec2 leaf = kLeader + IntVec2(0, 4);
  SetTile(leaf, TileType::LOTUS_LEAF);
  Frog* frog = MakeFrog(leaf);
  frog->StartWithSpawn();
  TickFor(0.35);
  EXPECT_NEAR(frog->transform().localScale().x, 1.0f, 0.02f) << "grown in over 0.35 s";
  TickFor(0.6);
  EXPECT_EQ(frog->StateName(), "EnterState");
  TickFor(0.1);
  EXPECT_EQ(frog->StateName(), "MoveState") << "jumps 1 s after it appears";
}

TEST_F(FrogTest, AJumpHurtsOnlyAfterItsFirstFifth) {
  Frog* frog = WaitingFrog(kLeader + IntVec2(0, 3));
  TickFor(2.1);
  ASSERT_EQ(frog->StateName(), "MoveState");
  EXPECT_TRUE(frog->IsInAir());
  TickFor(0.12);  // 10 % of the 1.2 s jump
  EXPECT_TRUE(frog->IsHarmless());
  TickFor(0.24);  // 30 %
  EXPECT_FALSE(frog->IsHarmless());
  TickFor(0.9);
  EXPECT_EQ(frog->StateName(), "AlertState") << "landed after 1.2 s";
  const Vec3 p = frog->transform().position();
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_LE(glm::distance(Vec3(p.x, 0, p.z), leader->transform().position() * Vec3(1, 0, 1)), 3.2f);
}

TEST_F(FrogTest, AFarLeaderIsApproachedFiveUnitsAtATime) {
  // Within reach (5.8 away), but further than one jump.
  Frog* frog = WaitingFrog(kLeader + IntVec2(-5, 3));
  const Vec3 from = frog->transform().position();
  TickFor(2.1 + 1.3);
  EXPECT_LE(glm::distance(frog->transform().position(), from), 5.0f + 1e-3f);
  EXPECT_GT(glm::distance(frog->transform().position(), from), 2.0f);
}

TEST_F(FrogTest, TouchingAFrogDependsOnWhatItDoes) {
  // A cube rolling onto a waiting frog flattens it; no particles, gone after 3 s.
  Frog* waiting = WaitingFrog(kLeader + IntVec2(0, 2));
  Ref<Frog> ref(waiting);
  Touch(*waiting, *leader->gameObject());
  EXPECT_EQ(waiting->StateName(), "CrushedState");
  TickFor(0.3);
  EXPECT_NEAR(waiting->transform().localScale().y, 0.1f, 0.01f);
  TickFor(2.5);
  EXPECT_TRUE(Alive(ref));
  TickFor(0.3);
  EXPECT_FALSE(Alive(ref));

  // Early in a jump the cube kills it; later the cube's own handler decides.
  Frog* jumper = WaitingFrog(kLeader + IntVec2(0, 3));
  TickFor(2.1 + 0.05);
  ASSERT_EQ(jumper->StateName(), "MoveState");
  Ref<Frog> jumperRef(jumper);
  const int hp = leader->hp;
  Touch(*jumper, *leader->gameObject());
  Tick();
  EXPECT_FALSE(Alive(jumperRef));
  EXPECT_EQ(leader->hp, hp) << "the frog's own rule hurts no cube";
  EXPECT_EQ(CreatureTally::Main().killed["frog"], 2);
}

TEST_F(FrogTest, AFrogFallingOnAWaitingOneCrushesIt) {
  Frog* below = WaitingFrog(kLeader + IntVec2(2, 2));
  Frog* above = MakeFrog(kLeader + IntVec2(2, 2));
  above->StartWithRain(below->transform().position() + Vec3(0, 0.3f, 0));
  Touch(*below, *above->gameObject());
  Touch(*above, *below->gameObject());
  EXPECT_EQ(below->StateName(), "CrushedState");
  EXPECT_EQ(above->StateName(), "RainState");
}

TEST_F(FrogTest, AFrogOnAHoleDrownsAndOnANailBoardDies) {
  struct Case {
    TileType tile;
    const char* state;
  };
  for (const Case& c : {Case{TileType::HOLE, "FallState"}, Case{TileType::NAIL_BOARD, "DieState"},
                        Case{TileType::TREE, "DieState"}}) {
    const IntVec2 cell = kLeader + IntVec2(-2, 3);
    Frog* frog = WaitingFrog(cell);
    Ref<Frog> ref(frog);
    SetTile(cell, c.tile);
    Tick();
    if (std::string(c.state) == "FallState") {
      EXPECT_EQ(frog->StateName(), c.state);
      frog->Die();
      frog->Crush();
      EXPECT_EQ(frog->StateName(), "FallState") << "a drowning frog does not die again";
      TickFor(0.55);
    } else {
      Tick();
    }
    EXPECT_FALSE(Alive(ref)) << ToString(c.tile);
    SetTile(cell, TileType::FLOOR);
  }
  EXPECT_EQ(globalFrogs(), 0);
  EXPECT_EQ(CreatureTally::Main().killed["frog"], 3);
}

TEST_F(FrogTest, EveryFrogGivesItsPlaceInTheCountBackOnce) {
  // Rained, then crushed and killed twice over.
  Frog* crushed = WaitingFrog(kLeader + IntVec2(0, 2));
  Frog* killed = WaitingFrog(kLeader + IntVec2(-3, 2));
  EXPECT_EQ(globalFrogs(), 2);
  crushed->Crush();
  killed->Die();
  killed->Die();
  TickFor(3.2);
  EXPECT_EQ(globalFrogs(), 0);

  // Left far behind: removed once its wait ends.
  WaitingFrog(kLeader + IntVec2(0, -11));
  EXPECT_EQ(globalFrogs(), 1);
  TickFor(2.2);
  EXPECT_EQ(globalFrogs(), 0);

  // Cleared with the map at the end of a run.
  WaitingFrog(kLeader + IntVec2(0, 5));
  WaitingFrog(kLeader + IntVec2(1, 5));
  EXPECT_EQ(globalFrogs(), 2);
  map->Clear();
  Tick();
  EXPECT_EQ(globalFrogs(), 0);
}

TEST_F(FrogTest, LeavesKeepReleasingFrogsRunAfterRun) {
  // Twelve leaves' worth of frogs that each vanish on solid ground: the
  // count never fills up, so a later leaf still lets frogs out.
  for (int round = 0; round < 4; ++round) {
    GameObject* o = GameObject::Create(scene, "lotus_leaf", &map->transform());
    o->transform().SetPosition((kLeader + IntVec2(round % 3, 2)).ToVector3(0.05f));
    auto* leaf = o->AddComponent<LotusLeaf>();
    leaf->Init(map);
    TickFor(14.0);
    EXPECT_EQ(leaf->maxSpawn, -1) << "round " << round;
    Destroy(o);
    Tick();
  }
  EXPECT_EQ(CreatureTally::Main().spawned["frog"], 16);
  EXPECT_EQ(globalFrogs(), 0);
}

TEST_F(FrogTest, FrogsFreezeWithoutALeader) {
  Frog* frog = WaitingFrog(kLeader + IntVec2(0, 3));
  controller->leaderCube = nullptr;
  TickFor(4.0);
  EXPECT_EQ(frog->StateName(), "AlertState");
}

}  // namespace
