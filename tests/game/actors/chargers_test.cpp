// The scorpion's and the hedgehog's charges along the grid axes, what stops
// them short, the scorpion's four charges, and the bunny king's leaps.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "game/actors/bunny_king.h"
#include "game/actors/frog.h"
#include "game/actors/hedgehog.h"
#include "game/actors/scorpion.h"

namespace {

using namespace creature_test;

// Runs hedgehogs, scorpions and the bunny king through whole cycles of waiting, turning and
// moving, then reads their cells, state names, move counts and the creature tally. A test sets
// tiles or objects around kLeader, starts a creature at an offset from it, and advances simulated
// time by the sum of the phases it expects plus a small margin. Because creatures can be destroyed
// while time advances, tests that expect a death hold a Ref and ask Alive before they use the raw
// pointer again. The durations are therefore part of what is tested: a changed wait, turn or speed
// shifts the moment at which the checks look.
class ChargerTest : public CreatureFixture {
 protected:
  // Init alone sets a scorpion going, whereas the hedgehog below needs Init and then Start with
  // the map.
  Scorpion* MakeScorpion(IntVec2 cell, float speed = 2.0f) {
    auto* s = Spawn<Scorpion>("scorpion", cell);
    s->Init(map, speed);
    return s;
  }
  Hedgehog* MakeHedgehog(IntVec2 cell) {
    auto* h = Spawn<Hedgehog>("hedgehog", cell);
    h->Init();
    h->Start(map);
    return h;
  }
  // Makes both halves of a tree, the instance under the map and the tile type of its cell, since
  // SetTile writes only the type and creates no object.
  void PlaceTree(IntVec2 cell) {
    GameObject* tree = Resources::Instantiate("Floors/tree_01", &map->transform());
    tree->transform().SetPosition(cell.ToVector3(0.0f));
    SetTile(cell, TileType::TREE);
  }
};

TEST_F(ChargerTest, TheChargeAxisPointsMostDirectlyAtTheLeader) {
  struct Case {
    Vec3 from;      // relative to the leader's cell
    Vec3 direction;
  };
  // The sign of 0 counts as +1: level with the leader it goes along +z.
  const std::vector<Case> cases{{{0, 0, 0}, {0, 0, 1}}, {{-3, 0, 1}, {1, 0, 0}}, {{1, 0, 3}, {0, 0, -1}},
                                {{2, 0, 2}, {0, 0, -1}}, {{4, 0, -1}, {-1, 0, 0}}};
  // The way to the leader is `from` negated: {-3,0,1} gives (3,0,-1), where x is the larger part,
  // so the roll goes along +x. {2,0,2} is a tie, and a tie goes to z.
  for (const Case& c : cases) {
    Hedgehog* h = MakeHedgehog(kLeader);
    // Moved before any frame has run, so the hedgehog first picks its axis from the offset
    // position.
    h->transform().SetPosition(kLeader.ToVector3(0.0f) + c.from);
    const Vec3 start = h->transform().position();
    // One second of waiting, 0.5 s of turning, 1.5 s of rolling and 0.1 s to spare. Three units in
    // 1.5 s make 2 units per second, and the spare time falls into the next wait, so it adds no
    // distance.
    TickFor(1.0 + 0.5 + 1.5 + 0.1);
    const Vec3 moved = h->transform().position() - start;
    EXPECT_NEAR(glm::length(moved), 3.0f, 0.01f) << c.from.x << "," << c.from.z;
    EXPECT_NEAR(glm::dot(glm::normalize(moved), c.direction), 1.0f, 1e-3f) << c.from.x << "," << c.from.z;
    Destroy(h->gameObject());
    Tick();
  }
}

TEST_F(ChargerTest, ATreeOnTheLineStopsARollOneCellShort) {
  const IntVec2 cell = kLeader + IntVec2(-5, 0);
  PlaceTree(cell + IntVec2(2, 0));
  Hedgehog* h = MakeHedgehog(cell);
  // The tree is two cells ahead, which leaves one free cell; at 2 units per second that takes 0.5
  // s instead of the full 1.5 s.
  TickFor(1.0 + 0.5 + 0.5 + 0.1);
  EXPECT_EQ(h->Cell(), cell + IntVec2(1, 0)) << "turned 0.5 s, rolled 0.5 s";
  EXPECT_EQ(h->StateName(), "AlertState");
}

TEST_F(ChargerTest, AHedgehogDiesOnObstaclesAndDrownsInHoles) {
  struct Case {
    TileType tile;
    const char* killedAs;
  };
  for (const Case& c : {Case{TileType::NAIL_BOARD, "DieState"}, Case{TileType::TRUNK, "DieState"},
                        Case{TileType::HOLE, "FallState"}}) {
    const IntVec2 cell = kLeader + IntVec2(-2, 4);
    Hedgehog* h = MakeHedgehog(cell);
    // On a board or a trunk the hedgehog goes within the next frame, so `h` may be read afterwards
    // only where Alive has been asserted.
    Ref<Hedgehog> ref(h);
    SetTile(cell, c.tile);
    Tick();
    if (std::string(c.killedAs) == "DieState") {
      EXPECT_FALSE(Alive(ref)) << "dies at once: " << ToString(c.tile);
    } else {
      ASSERT_TRUE(Alive(ref));
      EXPECT_EQ(h->StateName(), c.killedAs);
    }
    TickFor(0.6);
    EXPECT_FALSE(Alive(ref)) << ToString(c.tile);
    SetTile(cell, TileType::FLOOR);
  }
  // Drowning counts as a kill just like the two deaths on obstacles, and each hedgehog counts
  // once.
  EXPECT_EQ(CreatureTally::Main().killed["hedgehog"], 3);
}

TEST_F(ChargerTest, AWaitOnAnUnstableFloorDropsItAndDrownsTheWaiter) {
  // A hedgehog that rolls onto an unstable floor, and a rained frog landing on one.
  const IntVec2 roll = kLeader + IntVec2(-4, 0);
  // Three cells is the full length of one roll, so the hedgehog comes to rest on this tile and
  // starts its next wait there.
  SetTile(roll + IntVec2(3, 0), TileType::UNSTABLE_FLOOR);
  const IntVec2 drop = kLeader + IntVec2(3, 4);
  SetTile(drop, TileType::UNSTABLE_FLOOR);
  Hedgehog* h = MakeHedgehog(roll);
  Ref<Hedgehog> hedgehog(h);
  GameObject* frogObject = map->CreateFrog(drop, math::kBack);
  Ref<Frog> frog(frogObject->GetComponent<Frog>());
  frog->StartWithRain(drop.ToVector3(Map::kRainHeight));
  TickFor(0.7);  // the frog has landed
  EXPECT_EQ(TileAt(drop), TileType::UNSTABLE_FLOOR_SHAKING);
  // The frog starts the shaking when it lands; by 2.3 s in all the floor has become a hole, and
  // the 0.6 s after that cover the drowning.
  TickFor(1.6);
  EXPECT_EQ(TileAt(drop), TileType::HOLE);
  TickFor(0.6);
  EXPECT_FALSE(Alive(frog)) << "drowned";
  TickFor(0.2);  // 3.1 s: the hedgehog has waited, turned and rolled three cells
  EXPECT_EQ(h->Cell(), roll + IntVec2(3, 0));
  EXPECT_EQ(TileAt(roll + IntVec2(3, 0)), TileType::UNSTABLE_FLOOR_SHAKING) << "its next wait starts the fall";
  // The same sequence for the hedgehog: up to 1.5 s until the floor gives way under it, then 0.6 s
  // to drown.
  TickFor(1.5 + 0.6);
  EXPECT_FALSE(Alive(hedgehog));
  EXPECT_EQ(globalFrogs(), 0);
}

TEST_F(ChargerTest, AHedgehogHasItsMapAndAKindTheContactRulesSee) {
  Hedgehog* h = MakeHedgehog(kLeader + IntVec2(0, 3));
  EXPECT_EQ(h->map.Get(), map);
  EXPECT_NE(h->actorType, ActorType::None);
  leader->allowEnemyCollisionDamage = true;  // as for a cube that leads
  // Touch runs only the handler of its first argument, so this is the cube's own reaction to the
  // hedgehog's collider.
  Touch(*leader, *h->gameObject());
  EXPECT_TRUE(leader->IsDead()) << "its spines hurt a one-point cube to death";
  // The cube's death is filed under "snake" although a hedgehog caused it; the hedgehog dies in
  // the same contact and is counted under its own name.
  EXPECT_EQ(CreatureTally::Main().deaths["snake"], 1);
  EXPECT_EQ(CreatureTally::Main().killed["hedgehog"], 1);
}

TEST_F(ChargerTest, AScorpionDigsOutChargesFourTimesThenBurrows) {
  Scorpion* s = MakeScorpion(kLeader + IntVec2(-3, 3));
  Ref<Scorpion> ref(s);
  TickFor(0.1);
  EXPECT_EQ(s->moveCount, 0);
  // Each charge: a 0.4 s wait, a 0.5 s turn and up to 5 units at 2 per second.
  for (int i = 0; i < 4 && Alive(ref); ++i) {
    const int before = s->moveCount;
    // Waits for the count to move on instead of for a fixed time, because the length of a charge
    // varies. The longest takes 0.4 + 0.5 + 2.5 = 3.4 s, about 204 frames, so the cap of 400 only
    // ends a run that is stuck.
    for (int f = 0; f < 400 && Alive(ref) && s->moveCount == before; ++f) Tick();
  }
  ASSERT_TRUE(Alive(ref));
  EXPECT_EQ(s->moveCount, 4);
  Tick(2);
  EXPECT_LT(s->transform().localScale().x, 1.0f) << "burrowing away";
  TickFor(0.6);
  EXPECT_FALSE(Alive(ref));
  EXPECT_EQ(CreatureTally::Main().killed["scorpion"], 0) << "burrowing is no death";
}

TEST_F(ChargerTest, AScorpionChargeStopsShortOfATree) {
  const IntVec2 cell = kLeader + IntVec2(0, 5);
  PlaceTree(cell + IntVec2(0, -2));
  Scorpion* s = MakeScorpion(cell);
  // The count goes up when a charge is over, so the cell read after the loop is the one where the
  // scorpion came to rest.
  for (int f = 0; f < 600 && s->moveCount == 0; ++f) Tick();
  EXPECT_EQ(s->Cell(), cell + IntVec2(0, -1));
}

TEST_F(ChargerTest, TreesTrunksAndScorpionsStopAChargeButNothingElseDoes) {
  struct Case {
    const char* path;  // what stands two cells ahead
    bool stops;
  };
  const Vec3 from = kLeader.ToVector3(0.0f) + Vec3(-4, 0, 2);
  for (const Case& c : {Case{"Floors/tree_01", true}, Case{"Floors/trunk_01", true}, Case{"Floors/scorpion", true},
                        Case{"Floors/key", false}, Case{"Floors/flower_01_full", false}}) {
    GameObject* o = Resources::Instantiate(c.path, &map->transform());
    o->transform().SetPosition(from + Vec3(2, 0, 0));
    // Asks for the end point directly, with no creature moving: an object two units ahead that
    // stops the charge leaves 1 unit, otherwise the full range of 4 remains.
    const Vec3 target = ChargeTarget(from, Vec3(1, 0, 0), 4.0f, nullptr);
    EXPECT_NEAR(target.x, from.x + (c.stops ? 1.0f : 4.0f), 1e-4f) << c.path;
    Destroy(o);
    // The frame lets the object really go; left standing, a scorpion or trunk would also stop the
    // cases after it.
    Tick();
  }
}

TEST_F(ChargerTest, ScorpionSpeedIsKeptAboveZero) {
  for (float speed : {0.0f, -3.0f}) {
    Scorpion* s = MakeScorpion(kLeader + IntVec2(-2, 2), speed);
    EXPECT_GT(s->speed, 0.0f);
    Destroy(s->gameObject());
  }
  EXPECT_EQ(MakeScorpion(kLeader + IntVec2(-2, 2), 3.5f)->speed, 3.5f);
}

TEST_F(ChargerTest, TwoScorpionsThatTouchBothDieOnce) {
  Scorpion* a = MakeScorpion(kLeader + IntVec2(-2, 2));
  Scorpion* b = MakeScorpion(kLeader + IntVec2(-2, 3));
  Touch(*a, *b->gameObject());
  Touch(*b, *a->gameObject());
  // A third attempt on `a` after both contact handlers have run. No frame passes in between, so
  // the object can still be called, and the tally must stay at one kill for each scorpion.
  a->Die();
  EXPECT_EQ(CreatureTally::Main().killed["scorpion"], 2);
}

class BunnyKingTest : public CreatureFixture {
 protected:
  // StartWithAlert begins the 1.8 s wait, so the tests time the first leap from this call.
  BunnyKing* MakeKing(IntVec2 cell) {
    GameObject* o = map->CreateBunnyKing(cell, math::kBack);
    auto* king = o->GetComponent<BunnyKing>();
    king->StartWithAlert();
    return king;
  }
};

TEST_F(BunnyKingTest, ItLeapsAheadOfTheLeaderFiveTimesAtMost) {
  BunnyKing* king = MakeKing(kLeader + IntVec2(0, 8));
  for (int leap = 1; leap <= 5; ++leap) {
    TickFor(1.8 + 1.25);
    // The count goes up at take-off, not at landing, so the position checks below rely on the 1.25
    // s that let the leap finish.
    EXPECT_EQ(king->moveCount, leap);
    const Vec3 d = king->transform().position() - kLeader.ToVector3(0.0f);
    EXPECT_GE(d.z, 0.99f) << "ahead of the leader";
    EXPECT_LE(d.z, 2.01f);
    EXPECT_GE(d.x, -2.01f);
    EXPECT_LE(d.x, 1.01f);
  }
  const Vec3 rest = king->transform().position();
  // Six seconds is nearly two cycles of 3.05 s, enough for a sixth leap to have taken off.
  TickFor(6.0);
  EXPECT_EQ(king->moveCount, 5);
  EXPECT_EQ(king->transform().position(), rest) << "after five leaps it only waits";
}

TEST_F(BunnyKingTest, ALandingFlattensTreesAndNailBoardsAround) {
  // The leader stands on a patch whose every cell around it holds a tree or a board.
  for (int dx = -3; dx <= 3; ++dx) {
    // The king lands at x -2 to 1 and z 1 to 2 from the leader, so the 3x3 block around it lies
    // within x -3 to 2 and z 0 to 3, which this patch covers.
    for (int dz = 0; dz <= 4; ++dz) {
      if (dx == 0 && dz == 0) continue;
      // A negative odd sum leaves -1 and not 1, so the comparison with 0 still alternates
      // correctly left of the leader.
      SetTile(kLeader + IntVec2(dx, dz), (dx + dz) % 2 == 0 ? TileType::TREE : TileType::NAIL_BOARD);
    }
  }
  map->ShowMapAt(kLeader);  // trees are cut where they are shown
  BunnyKing* king = MakeKing(kLeader + IntVec2(0, 6));
  TickFor(1.8 + 1.25);
  ASSERT_EQ(king->moveCount, 1);
  const IntVec2 c = king->Cell();
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const TileType t = TileAt(c + IntVec2(dx, dy));
      EXPECT_NE(t, TileType::TREE) << dx << "," << dy;
      EXPECT_NE(t, TileType::NAIL_BOARD) << dx << "," << dy;
    }
  }
}

TEST_F(BunnyKingTest, ALeapCutShortByAnotherStateDoesNotLandOrCountForTheNext) {
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dz = 0; dz <= 4; ++dz) {
      if (dx != 0 || dz != 0) SetTile(kLeader + IntVec2(dx, dz), TileType::TREE);
    }
  }
  map->ShowMapAt(kLeader);
  BunnyKing* king = MakeKing(kLeader + IntVec2(0, 6));
  TickFor(1.8 + 0.6);  // in the air
  ASSERT_EQ(king->StateName(), "MoveState");
  king->fsm.Stop();
  TickFor(1.0);  // the jump's tween ends: nobody is waiting for it any more
  const IntVec2 c = king->Cell();
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // The leader's cell was never given a tree, and a landing one cell ahead has it in its
      // block.
      if (c + IntVec2(dx, dy) == kLeader) continue;
      EXPECT_EQ(TileAt(c + IntVec2(dx, dy)), TileType::TREE) << dx << "," << dy;
    }
  }
  // A new leap lands for itself only.
  king->StartWithAlert();
  TickFor(1.8 + 1.25);
  // The leap that was cut short counts too, since it had already taken off.
  EXPECT_EQ(king->moveCount, 2);
  EXPECT_NE(TileAt(king->Cell() + IntVec2(1, 0)), TileType::TREE);
}

TEST_F(BunnyKingTest, FarFromTheLeaderItGoesAndOverWaterItSinks) {
  Ref<BunnyKing> far(MakeKing(kLeader + IntVec2(0, 21)));
  TickFor(1.9);
  EXPECT_FALSE(Alive(far));

  for (int dx = -4; dx <= 4; ++dx) {
    for (int dz = 0; dz <= 4; ++dz) SetTile(kLeader + IntVec2(dx, dz), TileType::HOLE);
  }
  // Keeps ground under the leader, so that only the king is over water.
  SetTile(kLeader, TileType::FLOOR);
  Ref<BunnyKing> king(MakeKing(kLeader + IntVec2(0, 6)));
  TickFor(1.8 + 1.25 + 0.6);
  EXPECT_FALSE(Alive(king)) << "its whole block was water";
  // Only the king that sank is a kill; the one that was too far away left without being counted.
  EXPECT_EQ(CreatureTally::Main().killed["bunny_king"], 1);
}

}  // namespace
