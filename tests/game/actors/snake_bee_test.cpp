// The snake's choice of cell, its crawl, eyes, sinking and single death; the
// bee's flight, fade, speed and single death.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "engine/render/mesh_renderer.h"
#include "game/actors/bee.h"
#include "game/actors/snake.h"

namespace {

using namespace creature_test;

class SnakeTest : public CreatureFixture {
 protected:
  // Every snake starts out facing -z. The result is null when the map creates no object, so a test
  // that moves the cells must keep them valid for a snake.
  Snake* MakeSnake(IntVec2 cell) {
    GameObject* o = map->CreateSnake(cell, IntVec2(0, -1));
    return o ? o->GetComponent<Snake>() : nullptr;
  }
};

// In the first case the snake is 3 cells off on both axes, so a step along +z or +x leaves the
// same distance, and the earlier direction wins. In the last case +x is blocked from (-4, 0):
// stepping to (-4, 1) raises the distance from 4 to about 4.12, yet the snake takes it and does
// not wait. It ties there with (-4, -1), and +z again comes first.
TEST_F(SnakeTest, ItCrawlsToTheFreeNeighbourClosestToTheLeader) {
  struct Case {
    IntVec2 offset;                     // snake cell minus leader cell
    std::vector<IntVec2> blocked;       // neighbours (relative to the snake) made trees
    IntVec2 step;                       // the cell it moves to, relative to itself
  };
  const std::vector<Case> cases{
      {{-3, -3}, {}, {0, 1}},                  // forward and right tie: forward is first
      {{0, 4}, {}, {0, -1}},                   // straight behind it
      {{0, 4}, {{0, -1}}, {1, 0}},             // right before left on a tie
      {{-4, 0}, {{1, 0}}, {0, 1}},             // the best neighbour blocked: the next best, even if further
  };
  for (const Case& c : cases) {
    const IntVec2 cell = kLeader + c.offset;
    for (IntVec2 b : c.blocked) SetTile(cell + b, TileType::TREE);
    Snake* snake = MakeSnake(cell);
    Ref<Snake> ref(snake);
    // The sum is 0.2 s to grow in, 1 s for the head to reach the next cell and 0.05 s of slack.
    TickFor(0.2 + 1.0 + 0.05);
    EXPECT_EQ(snake->Cell(), cell + c.step) << c.offset;
    TickFor(1.0);
    Destroy(snake->gameObject());
    Tick();
    // Puts the floor back so that trees from this case cannot block a neighbour in a later one.
    for (IntVec2 b : c.blocked) SetTile(cell + b, TileType::FLOOR);
  }
}

// The head moves during the first second after growing in and the tail during the next. At 1.15 s
// the snake already counts as in the new cell while its tail is still in the old one; by 2.25 s
// the tail has followed, stopping 0.05 short of the cell's centre.
TEST_F(SnakeTest, OneMoveTakesTwoSecondsAndTheTailFollows) {
  const IntVec2 cell = kLeader + IntVec2(0, 3);
  Snake* snake = MakeSnake(cell);
  ASSERT_TRUE(snake->tail.Get());
  // If the tail were a child of the snake, the head's movement would drag it along and the two
  // halves of the move could not be told apart.
  EXPECT_NE(snake->tail->transform().parent(), &snake->transform()) << "the tail moves on its own";
  TickFor(1.15);
  EXPECT_EQ(snake->Cell(), cell + IntVec2(0, -1));
  EXPECT_NEAR(snake->tail->transform().position().z, static_cast<float>(cell.y), 0.06f) << "the tail has not moved yet";
  TickFor(1.1);
  EXPECT_NEAR(snake->tail->transform().position().z, static_cast<float>(cell.y - 1) + 0.05f, 0.02f);
}

TEST_F(SnakeTest, ItStaysPutWhenEveryNeighbourIsBlocked) {
  const IntVec2 cell = kLeader + IntVec2(0, 3);
  // Four different tile kinds close the four sides, so one kind wrongly taken as free lets the
  // snake out and fails the position check.
  const std::vector<std::pair<IntVec2, TileType>> walls{{{0, 1}, TileType::TRUNK}, {{0, -1}, TileType::HOLE},
                                                        {{1, 0}, TileType::CHEST}, {{-1, 0}, TileType::SHOOTER_FLOWER}};
  for (const auto& [d, t] : walls) SetTile(cell + d, t);
  Snake* snake = MakeSnake(cell);
  TickFor(3.0);
  EXPECT_EQ(snake->transform().position(), cell.ToVector3(0.0f));
  // A nail board under it kills it when it cannot move.
  Ref<Snake> ref(snake);
  // The board is laid only once the snake is known to be stuck, so the death comes from the tile
  // beneath it and not from stepping onto one.
  SetTile(cell, TileType::NAIL_BOARD);
  Tick(2);
  EXPECT_FALSE(Alive(ref));
  EXPECT_EQ(CreatureTally::Main().killed["snake"], 1);
}

TEST_F(SnakeTest, AHoleUnderAMovingSnakeSinksItWithItsTail) {
  const IntVec2 cell = kLeader + IntVec2(0, 3);
  Snake* snake = MakeSnake(cell);
  Ref<GameObject> tail(snake->tail.Get());
  Ref<Snake> ref(snake);
  TickFor(0.1);
  SetTile(cell, TileType::HOLE);
  Tick();
  TickFor(0.9);
  // Just after 0.9 s of sinking the snake is more than one unit down but still exists; within
  // another 0.2 s it must be gone.
  EXPECT_LT(snake->transform().position().y, -1.0f);
  TickFor(0.2);
  EXPECT_FALSE(Alive(ref));
  // A tail already freed and a tail only marked for destruction both pass, because the test does
  // not fix the frame in which the object goes.
  EXPECT_TRUE(!tail.Get() || tail->destroyRequested());
}

TEST_F(SnakeTest, ItsPupilsLookTowardsTheLeader) {
  Snake* snake = MakeSnake(kLeader + IntVec2(-3, 0));  // the leader is to its right (+x)
  TickFor(0.2);  // grown in
  for (size_t i = 0; i < 2; ++i) {
    // Measured against the resting place kept in eyesRef. The shift has a fixed length of 0.1 and
    // no height, however far away the leader is, so the pupils stay within the eyes.
    const Vec3 shift = snake->eyes[i]->transform().localPosition() - snake->eyesRef[i];
    EXPECT_NEAR(glm::length(shift), 0.1f, 1e-3f);
    EXPECT_NEAR(shift.y, 0.0f, 1e-5f);
  }
}

TEST_F(SnakeTest, ASnakeLeftFarBehindIsRemovedWithItsTail) {
  Snake* snake = MakeSnake(kLeader + IntVec2(0, -11));
  Ref<Snake> ref(snake);
  Ref<GameObject> tail(snake->tail.Get());
  Tick();
  EXPECT_TRUE(Alive(ref)) << "11 rows behind: still in play";
  // Moving the leader 3 rows on turns the 11 rows between them into 14, which puts the snake out
  // of play.
  PlaceLeader(kLeader + IntVec2(0, 3));
  Tick(2);
  EXPECT_FALSE(Alive(ref));
  EXPECT_TRUE(!tail.Get() || tail->destroyRequested());
  EXPECT_EQ(CreatureTally::Main().killed["snake"], 0) << "removed, not killed";
}

// Covers both ways to die again, a direct call and a contact with the leader. Only the first Die
// may reach the tally.
TEST_F(SnakeTest, ASecondDeathDoesNothing) {
  Snake* snake = MakeSnake(kLeader + IntVec2(0, 3));
  snake->Die();
  snake->Die();
  Touch(*snake, *leader->gameObject());
  EXPECT_EQ(CreatureTally::Main().killed["snake"], 1);
}

class BeeTest : public CreatureFixture {
 protected:
  Bee* MakeBee(IntVec2 cell, IntVec2 facing) {
    GameObject* o = map->CreateBee(cell, facing);
    return o ? o->GetComponent<Bee>() : nullptr;
  }
};

// The bee faces +x, so velocity.x is its whole speed. The waits trace the fade: nearly clear after
// one tick, solid from about 0.5 s until at least 7.4 s, below 0.2 at about 7.9 s and gone by
// about 8.1 s.
TEST_F(BeeTest, ABeeFadesInFliesStraightAndGoesAfterEightSeconds) {
  Bee* bee = MakeBee(kLeader + IntVec2(-6, 4), IntVec2(1, 0));
  Ref<Bee> ref(bee);
  const float speed = bee->velocity.x;
  EXPECT_GE(speed, Bee::kMinSpeed);
  EXPECT_LE(speed, Bee::kMaxSpeed);
  EXPECT_EQ(bee->velocity.z, 0.0f);
  EXPECT_EQ(bee->meshRenderer.Get(), nullptr) << "the test bee has no renderer; the alpha is still computed";
  Tick();
  EXPECT_LT(bee->Alpha(), 0.05f);
  TickFor(0.5);
  EXPECT_FLOAT_EQ(bee->Alpha(), 1.0f);
  TickFor(6.9);
  EXPECT_FLOAT_EQ(bee->Alpha(), 1.0f);
  EXPECT_NEAR(bee->transform().position().x, static_cast<float>(kLeader.x - 6) + speed * 7.4f, 0.05f);
  TickFor(0.5);
  EXPECT_LT(bee->Alpha(), 0.2f);
  TickFor(0.2);
  EXPECT_FALSE(Alive(ref));
}

// The starting values lie outside the range on the wrong sides, so the first bee replaces both.
// The extremes must then fall within 0.3 of each end of 1.5 to 3.0, which catches a constant speed
// or a narrowed range. With few bees this would fail by chance; with 40 evenly spread speeds it
// hardly can.
TEST_F(BeeTest, SpeedsSpreadOverTheirRange) {
  float low = 10, high = 0;
  for (int i = 0; i < 40; ++i) {
    Bee* bee = MakeBee(kLeader + IntVec2(-6, 2 + i % 5), IntVec2(1, 0));
    low = std::min(low, bee->velocity.x);
    high = std::max(high, bee->velocity.x);
    Destroy(bee->gameObject());
  }
  EXPECT_GE(low, 1.5f);
  EXPECT_LT(low, 1.8f);
  EXPECT_LE(high, 3.0f);
  EXPECT_GT(high, 2.7f);
}

TEST_F(BeeTest, BeesDieOnceOnWhatTheyFlyInto) {
  struct Case {
    int kind;
    bool dies;
  };
  // Kinds are given as raw enum values, so renumbering ActorType changes what these rows test. The
  // props test ties 11 to the nail board and 16 to the lotus leaf, and a bee survives both.
  for (const Case& c : {Case{2, true}, Case{10, true}, Case{9, true}, Case{1, false}, Case{11, false}, Case{16, false}}) {
    Bee* bee = MakeBee(kLeader + IntVec2(-6, 3), IntVec2(1, 0));
    Ref<Bee> ref(bee);
    GameObject* other = GameObject::Create(scene, "other");
    other->AddComponent<BoxCollider>()->SetIsTrigger(true);
    other->AddComponent<Actor>()->actorType = static_cast<ActorType>(c.kind);
    Touch(*bee, *other);
    Touch(*bee, *other);
    Tick();
    EXPECT_EQ(!Alive(ref), c.dies) << c.kind;
    // Survivors are removed by hand so that no bee from one row is left over for the next.
    if (Alive(ref)) Destroy(bee->gameObject());
    Destroy(other);
    Tick();
  }
  // Three of the six rows kill, and each bee was touched twice, so counting every contact would
  // give 6.
  EXPECT_EQ(CreatureTally::Main().killed["bee"], 3) << "each dies once";
}

TEST_F(BeeTest, ABeeStomperKillsABeeUnhurt) {
  Bee* bee = MakeBee(kLeader + IntVec2(0, 1), IntVec2(0, -1));
  leader->spec.skill = CubeSkill::BeeStomper;
  const int hp = leader->hp;
  // The contact is delivered to the leader, whose skill decides the outcome. The second one meets
  // a bee that is already dead and must neither cost hp nor count again.
  Touch(*leader, *bee->gameObject());
  Touch(*leader, *bee->gameObject());
  EXPECT_EQ(leader->hp, hp);
  EXPECT_EQ(CreatureTally::Main().killed["bee"], 1);
}

}  // namespace
