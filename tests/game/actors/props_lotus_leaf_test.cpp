// The lotus leaf's frog spawner: when a leaf wakes up (near the leader and
// ahead of it), how many frogs it lets out, the run's frog limit, and which
// way the frogs face.
#include <gtest/gtest.h>

#include "game/actors/lotus_leaf.h"
#include "game/map/living_map_fixture.h"

namespace {

using namespace engine;
using namespace dapple;

class LotusLeafTest : public map_test::LivingMapFixture {
 protected:
  void SetUp() override {
    LivingMapFixture::SetUp();
    MakeFlatMap({&flat_});
    MakeLeader(kLeader);
    // The leader stands still; the map's own update would grow and spawn.
    map->SetEnabled(false);
  }

  LotusLeaf* MakeLeaf(IntVec2 offset) {
    GameObject* o = GameObject::Create(scene, "lotus_leaf", &map->transform());
    o->transform().SetPosition((kLeader + offset).ToVector3(0.05f));
    LotusLeaf* leaf = o->AddComponent<LotusLeaf>();
    leaf->Init(map);
    return leaf;
  }
  int globalFrogs() const { return manager->session->globalFrogCount(); }

  static constexpr IntVec2 kLeader{0, 40};
  const Stage flat_ = FlatStage("flat", 300);
};

TEST_F(LotusLeafTest, InitSetsTheSpawnerUp) {
  LotusLeaf* leaf = MakeLeaf({0, 2});
  EXPECT_EQ(leaf->map.Get(), map);
  EXPECT_GE(leaf->frogInterval, 1.0f);
  EXPECT_LE(leaf->frogInterval, 3.0f);
  EXPECT_EQ(leaf->frogTime, 0.0f);
  EXPECT_FALSE(leaf->active);
  EXPECT_EQ(leaf->maxSpawn, 3);
}

TEST_F(LotusLeafTest, ALeafWakesOnlyWhenNearAndAheadOfTheLeader) {
  struct Case {
    IntVec2 offset;  // leaf cell minus leader cell
    bool wakes;
  };
  const std::vector<Case> cases{
      {{0, 0}, false},  {{3, 0}, false},  {{-2, 0}, false}, {{0, -1}, false}, {{-4, -3}, false},
      {{0, 1}, true},   {{0, 8}, true},   {{4, 4}, true},   {{-7, 1}, true},  {{0, 9}, false},
      {{4, 5}, false},  {{-8, 1}, false},
  };
  for (const Case& c : cases) {
    LotusLeaf* leaf = MakeLeaf(c.offset);
    Tick(3);
    EXPECT_EQ(leaf->active, c.wakes) << c.offset;
    Destroy(leaf->gameObject());
  }
  Tick();
  // However long it waits, a leaf beside the leader stays quiet.
  LotusLeaf* beside = MakeLeaf({1, 0});
  TickFor(6.0);
  EXPECT_FALSE(beside->active);
  EXPECT_TRUE(Pooled("frog").empty());
}

TEST_F(LotusLeafTest, ALeafLetsOutFourFrogsThenNoMore) {
  LotusLeaf* leaf = MakeLeaf({0, 3});
  TickFor(14.0);  // four waits of at most 3 s
  EXPECT_EQ(Pooled("frog").size(), 4u) << "at maxSpawn 3, 2, 1 and 0";
  EXPECT_EQ(leaf->maxSpawn, -1);
  EXPECT_EQ(globalFrogs(), 4);
  // Frogs that die lower the run's count; the leaf's own allowance is spent.
  manager->session->setGlobalFrogCount(0);
  TickFor(8.0);
  EXPECT_EQ(Pooled("frog").size(), 4u);
  for (GameObject* frog : Pooled("frog")) {
    EXPECT_EQ(RoundToInt(frog->transform().position()), kLeader + IntVec2(0, 3)) << "out of the leaf's cell";
  }
}

TEST_F(LotusLeafTest, TheRunsFrogLimitHoldsEveryLeafBack) {
  manager->session->setGlobalFrogCount(12);
  LotusLeaf* leaf = MakeLeaf({1, 2});
  TickFor(8.0);
  EXPECT_TRUE(Pooled("frog").empty());
  EXPECT_FALSE(leaf->active) << "a held-back leaf does not even wake";
  manager->session->setGlobalFrogCount(11);
  TickFor(8.0);
  EXPECT_EQ(Pooled("frog").size(), 1u) << "one more at 11, then 12 holds it back again";
  EXPECT_EQ(globalFrogs(), 12);
}

TEST_F(LotusLeafTest, FrogsFaceTheLeaderAlongOneAxis) {
  struct Case {
    IntVec2 offset;
    Vec3 facing;
  };
  // Straight ahead, and with the leader to the right: d.x > d.z, so along -z.
  // With the leader far to the left (d.x < d.z): along -x.
  const std::vector<Case> cases{{{0, 3}, {0, 0, -1}}, {{-5, 2}, {0, 0, -1}}, {{5, 1}, {-1, 0, 0}}};
  for (const Case& c : cases) {
    LotusLeaf* leaf = MakeLeaf(c.offset);
    leaf->frogInterval = 0.1f;
    TickFor(0.2);
    const std::vector<GameObject*> frogs = Pooled("frog");
    ASSERT_EQ(frogs.size(), 1u) << c.offset;
    const Vec3 f = frogs[0]->transform().forward();
    EXPECT_NEAR(f.x, c.facing.x, 1e-4f) << c.offset;
    EXPECT_NEAR(f.z, c.facing.z, 1e-4f) << c.offset;
    Destroy(leaf->gameObject());
    Destroy(frogs[0]);
    Tick();
  }
}

TEST_F(LotusLeafTest, WithoutALeaderNoLeafSpawns) {
  LotusLeaf* leaf = MakeLeaf({0, 2});
  controller->leaderCube = nullptr;
  TickFor(5.0);
  EXPECT_FALSE(leaf->active);
  EXPECT_TRUE(Pooled("frog").empty());
}

}  // namespace
