// The shooter flower's aim and cadence, its single death through the pools,
// and enemy shots that a bouncer cube reflects.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/shooter_flower.h"
#include "game/map/map_pool_manager.h"

namespace {

using namespace creature_test;

class ShooterFlowerTest : public CreatureFixture {
 protected:
  // The trigger collider and the child named "head" are in place before Init runs. Keep that
  // order, as the tests rely on a flower that is complete by then, its neck included.
  ShooterFlower* MakeFlower(Vec3 position) {
    GameObject* o = GameObject::Create(scene, "flower", &map->transform());
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject::Create(scene, "head", &o->transform());
    o->transform().SetPosition(position);
    auto* flower = o->AddComponent<ShooterFlower>();
    flower->Init(map);
    return flower;
  }
  // Leaves out bullets already marked for destruction, which can still be found in the scene, so a
  // count means shots still in play.
  std::vector<BulletStraight*> Bullets() const {
    std::vector<BulletStraight*> out;
    for (BulletStraight* b : scene.FindObjectsOfType<BulletStraight>()) {
      if (!b->gameObject()->destroyRequested()) out.push_back(b);
    }
    return out;
  }
};

// The waits bracket each shot: none at 2.9 s, one at 3.1 s, still one at 6.0 s and two at 6.2 s.
// The second is counted from the first shot, which falls just after 3 s, so 6.0 s is still too
// early for it.
TEST_F(ShooterFlowerTest, ItShootsEveryThreeSecondsAtACloseLeader) {
  ShooterFlower* flower = MakeFlower(kLeader.ToVector3(0.0f) + Vec3(0, 0, 4));
  TickFor(2.9);
  EXPECT_TRUE(Bullets().empty());
  TickFor(0.2);
  ASSERT_EQ(Bullets().size(), 1u) << "just after 3 s";
  BulletStraight* bullet = Bullets()[0];
  EXPECT_TRUE(bullet->IsOnLayer(BulletStraight::kEnemyLayer));
  // The flower stands 4 units along +z from the leader, so a shot at the leader flies along -z.
  EXPECT_NEAR(bullet->flightDirection().z, -1.0f, 1e-4f);
  EXPECT_NEAR(bullet->transform().position().y, 0.5f, 1e-4f);
  TickFor(2.9);
  EXPECT_EQ(Bullets().size(), 1u);
  TickFor(0.2);
  EXPECT_EQ(Bullets().size(), 2u) << "the next one 3 s later";
  // The neck has turned to the leader (behind it, along -z).
  EXPECT_NEAR(flower->neck->transform().forward().z, -1.0f, 1e-3f);
}

// At 5.5 units the flower holds its fire, while the test above has it shooting at 4. Ten seconds
// would fit three shots, so an empty list means reach stopped it and not the cadence. Turning the
// neck does not depend on that reach.
TEST_F(ShooterFlowerTest, ALeaderJustOutOfReachIsWatchedButNeverShot) {
  ShooterFlower* flower = MakeFlower(kLeader.ToVector3(0.0f) + Vec3(5.5f, 0, 0));
  TickFor(10.0);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_NEAR(flower->neck->transform().forward().x, -1.0f, 1e-3f);
}

TEST_F(ShooterFlowerTest, AFlowerBulletFliesEightUnitsThenShrinksAway) {
  ShooterFlower* flower = MakeFlower(kLeader.ToVector3(0.0f) + Vec3(0, 0, 4));
  // The target is 104 units away, far beyond the range, so the flight must end by distance and not
  // by arriving.
  BulletStraight* bullet = flower->Fire(kLeader.ToVector3(0.0f) + Vec3(0, 0, -100));
  ASSERT_NE(bullet, nullptr);
  Ref<BulletStraight> ref(bullet);
  const Vec3 start = bullet->transform().position();
  // At 4.05 s the bullet still exists and stands 8 units out; 0.6 s later it must be gone. The gap
  // leaves room for the shrinking, which must not carry it any further.
  TickFor(4.05);
  EXPECT_NEAR(glm::distance(bullet->transform().position(), start), 8.0f, 0.01f);
  TickFor(0.6);
  EXPECT_FALSE(Alive(ref));
}

TEST_F(ShooterFlowerTest, ItDiesOnceAndItsTileGoesBackThroughThePools) {
  // A flower as the map places it: the pooled plant on its ground tile.
  const IntVec2 cell = kLeader + IntVec2(0, 4);
  SetTile(cell, TileType::SHOOTER_FLOWER);
  map->ShowMapAt(kLeader);
  ShooterFlower* flower = nullptr;
  for (ShooterFlower* f : scene.FindObjectsOfType<ShooterFlower>()) flower = f;
  ASSERT_NE(flower, nullptr);
  // Counted after the flower has been placed, so whatever the placing took from the pool is
  // already out and the return shows as exactly one more.
  const size_t pooled = MapPoolManager::Inst()->PooledCount("shooter_flower_animated");
  GameObject* frog = GameObject::Create(scene, "frog");
  frog->AddComponent<BoxCollider>()->SetIsTrigger(true);
  frog->AddComponent<Actor>()->actorType = ActorType::Frog;
  // Two contacts and a direct Die all land before the next Tick. Without a guard against repeated
  // deaths, the tally would pass 1 and the same object could enter the pool more than once.
  Touch(*flower, *frog);
  Touch(*flower, *frog);
  flower->Die();
  Tick();
  EXPECT_EQ(CreatureTally::Main().killed["shooter_flower"], 1);
  EXPECT_EQ(MapPoolManager::Inst()->PooledCount("shooter_flower_animated"), pooled + 1) << "back in its pool, once";
  TickFor(4.0);
  EXPECT_TRUE(Bullets().empty()) << "a dead flower fires no more";
}

// The parameter says whether the bullet hears of the contact before the leader does. Both orders
// must end the same way, because the result may not depend on which side is told first.
class BouncerTest : public ShooterFlowerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BouncerTest, AReflectedShotSurvivesTheContactInEitherOrder) {
  const bool bulletFirst = GetParam();
  leader->spec.skill = CubeSkill::BulletBouncer;
  // A wall behind the leader for the reflection ray to meet.
  GameObject* wall = GameObject::Create(scene, "wall");
  auto* box = wall->AddComponent<BoxCollider>();
  box->SetSize(Vec3(3, 3, 0.2f));
  wall->transform().SetPosition(kLeader.ToVector3(0.5f) + Vec3(0, 0, -0.6f));
  ShooterFlower* flower = MakeFlower(kLeader.ToVector3(0.0f) + Vec3(0, 0, 3));
  BulletStraight* bullet = flower->Fire(leader->transform().position());
  ASSERT_NE(bullet, nullptr);
  // Puts the bullet 0.3 in front of the leader, flying along -z. The wall is 0.2 thick and centred
  // at -0.6, so its near face lies at -0.5, which is 0.8 further along the flight path.
  bullet->transform().SetPosition(kLeader.ToVector3(0.5f) + Vec3(0, 0, 0.3f));
  Ref<BulletStraight> ref(bullet);
  if (bulletFirst) Touch(*bullet, *leader->gameObject());
  // The leader's contact is always delivered; the two conditions around it place the bullet's own
  // contact before or after. Each run therefore makes exactly two calls.
  Touch(*leader, *bullet->gameObject());
  if (!bulletFirst) Touch(*bullet, *leader->gameObject());
  Tick();
  ASSERT_TRUE(Alive(ref));
  EXPECT_TRUE(bullet->IsOnLayer(BulletStraight::kPlayerLayer));
  EXPECT_GT(bullet->flightDirection().z, 0.5f) << "sent back the way it came";
  // On the player's layer it now kills the first creature it meets.
  Touch(*flower, *bullet->gameObject());
  EXPECT_TRUE(flower->dead());
}

// Bool() supplies false and true, so each contact order runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(ContactOrder, BouncerTest, ::testing::Bool());

}  // namespace
