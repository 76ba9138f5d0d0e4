// BulletStraight: the straight flight and its length, redirection with the
// time left, the spin, the shrink at the end, and which contacts remove it.
#include "game/actors/bullet_straight.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/actor.h"

namespace {

using namespace engine;
using namespace dapple;

// One simulated frame, in seconds. RunFor turns durations into whole numbers of these steps, so
// 0.25 s is 15 frames.
constexpr double kDt = 1.0 / 60.0;

// Time, the active scene and the tween service are global state, so each test starts by resetting
// them and then advances frames by hand. Frame makes no physics call, so the contact tests call
// OnTriggerEnter themselves.
class BulletStraightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    TweenService::Main().Reset();
  }
  void TearDown() override {
    scene.Clear();
    TweenService::Main().Reset();
  }

  // The clock moves first so that everything after it sees this frame's delta. Tweens tick after
  // the updates, so a tween started in an update already advances in the same frame. EndFrame
  // comes last and carries out the requested destructions, which is why tests run a Frame before
  // checking that an object is gone.
  void Frame() {
    Time::BeginFrame(kDt);
    scene.RunStarts();
    scene.RunUpdate();
    RoutineScheduler::TickAll();
    TweenService::Main().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    scene.RunLateUpdate();
    scene.EndFrame();
  }
  void RunFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame; a plain cast could lose one when the division lands
    // just below a whole number.
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i) Frame();
  }

  // The bullet is not launched yet: position, direction, speed, duration and layer come from Init.
  BulletStraight* MakeBullet() {
    GameObject* o = GameObject::Create(scene, "bullet");
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    return o->AddComponent<BulletStraight>();
  }
  GameObject* MakeActor(ActorType kind) {
    GameObject* o = GameObject::Create(scene, "actor");
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    o->AddComponent<Actor>(kind);
    return o;
  }

  Scene scene;
};

TEST_F(BulletStraightTest, FlowerBulletFliesEightUnitsThenShrinksAwayWhereItStopped) {
  BulletStraight* bullet = MakeBullet();
  // The Ref reads as null once the object is destroyed, so it can still be checked at the end,
  // when the bullet pointer would dangle.
  const Ref<GameObject> ref(bullet->gameObject());
  // The direction has length 2, yet only its heading counts: 2 units per second for 4 seconds is 8
  // units, from z = 2 to z = 10.
  bullet->Init(Vec3(1, 0.5f, 2), Vec3(0, 0, 2), 2.0f, 4, BulletStraight::kEnemyLayer);
  EXPECT_EQ(ref->layer(), Layers::NameToLayer("EnemyBullet"));
  EXPECT_FLOAT_EQ(bullet->duration, 4.0f);
  EXPECT_FLOAT_EQ(bullet->speed, 2.0f);
  EXPECT_NEAR(bullet->transform().forward().z, 1.0f, 1e-5f);  // faces its flight
  RunFor(2.0);
  EXPECT_NEAR(bullet->transform().position().z, 6.0f, 1e-3f);  // linear: half way after half the time
  RunFor(2.0);
  const Vec3 end = bullet->transform().position();
  EXPECT_NEAR(end.z, 10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(end.x, 1.0f);
  EXPECT_FLOAT_EQ(end.y, 0.5f);
  // The shrink is checked loosely: 16 frames after the flight the bullet is smaller but still
  // there, and after 18 more it is gone.
  Frame();
  ASSERT_TRUE(ref.Get());
  RunFor(0.25);
  ASSERT_TRUE(ref.Get());
  EXPECT_LT(ref->transform().localScale().x, 1.0f);
  EXPECT_NEAR(ref->transform().position().z, 10.0f, 1e-3f);
  RunFor(0.3);
  EXPECT_FALSE(ref.Get());
}

TEST_F(BulletStraightTest, RedirectionFliesOnForTheTimeLeft) {
  BulletStraight* bullet = MakeBullet();
  bullet->Init(Vec3(0, 0.5f, 0), Vec3(0, 0, 1), 8.0f, 4, BulletStraight::kEnemyLayer);
  RunFor(1.0);
  const Vec3 turnAt = bullet->transform().position();
  EXPECT_NEAR(turnAt.z, 8.0f, 1e-2f);
  bullet->MoveInDir(Vec3(1, 0, 0));
  bullet->SetLayer(BulletStraight::kPlayerLayer);
  EXPECT_TRUE(bullet->IsOnLayer(BulletStraight::kPlayerLayer));
  EXPECT_FLOAT_EQ(bullet->duration, 4.0f);  // unchanged: the time left counts from the flight's start
  RunFor(3.0);
  // One second at speed 8 was spent along z, so the 3 seconds left give 3 * 8 = 24 units along x.
  // The tolerance of 0.2 allows for one frame of travel, 8 / 60 or about 0.13 units.
  EXPECT_NEAR(bullet->transform().position().x, 24.0f, 0.2f);
  EXPECT_NEAR(bullet->transform().position().z, turnAt.z, 1e-3f);
  EXPECT_TRUE(bullet->moveTween.IsComplete());
}

TEST_F(BulletStraightTest, SpinsAboutItsFlightAtOneTurnPerSecond) {
  BulletStraight* bullet = MakeBullet();
  bullet->Init(Vec3(0), Vec3(0, 0, 1), 1.0f, 4, BulletStraight::kPlayerLayer);
  RunFor(0.25);
  // A quarter turn about its own forward axis; the flight axis stays.
  EXPECT_NEAR(bullet->transform().forward().z, 1.0f, 1e-4f);
  // After 90 degrees the up vector lies along the x axis. The absolute value accepts a spin in
  // either direction.
  EXPECT_NEAR(std::abs(bullet->transform().up().x), 1.0f, 1e-3f);
}

TEST_F(BulletStraightTest, ContactsRemoveItByLayerAndKind) {
  struct Row {
    const char* layer;
    ActorType kind;
    bool removed;
  };
  // BunnyKing and Tree stop bullets of both layers, while Cube stops only the enemy's and Bee only
  // the player's. The last row pairs Tree with a layer that is neither, to show that the layer
  // decides as well as the kind.
  const Row rows[] = {
      {BulletStraight::kEnemyLayer, ActorType::Cube, true},
      {BulletStraight::kEnemyLayer, ActorType::BunnyKing, true},
      {BulletStraight::kEnemyLayer, ActorType::Tree, true},
      {BulletStraight::kEnemyLayer, ActorType::Trunk, true},
      {BulletStraight::kEnemyLayer, ActorType::Bee, false},
      {BulletStraight::kEnemyLayer, ActorType::Key, false},
      {BulletStraight::kPlayerLayer, ActorType::Bee, true},
      {BulletStraight::kPlayerLayer, ActorType::Snake, true},
      {BulletStraight::kPlayerLayer, ActorType::Scorpion, true},
      {BulletStraight::kPlayerLayer, ActorType::Frog, true},
      {BulletStraight::kPlayerLayer, ActorType::ShooterFlower, true},
      {BulletStraight::kPlayerLayer, ActorType::BunnyKing, true},
      {BulletStraight::kPlayerLayer, ActorType::Tree, true},
      {BulletStraight::kPlayerLayer, ActorType::Cube, false},
      // A player's shot passes through the props on tiles.
      {BulletStraight::kPlayerLayer, ActorType::Key, false},
      {BulletStraight::kPlayerLayer, ActorType::Chest, false},
      {BulletStraight::kPlayerLayer, ActorType::Flower, false},
      {BulletStraight::kPlayerLayer, ActorType::NailBoard, false},
      {BulletStraight::kPlayerLayer, ActorType::Booster, false},
      {"Default", ActorType::Tree, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.layer) + " / " + ToString(row.kind));
    BulletStraight* bullet = MakeBullet();
    bullet->Init(Vec3(0), Vec3(0, 0, 1), 1.0f, 4, row.layer);
    const Ref<GameObject> ref(bullet->gameObject());
    GameObject* other = MakeActor(row.kind);
    bullet->OnTriggerEnter(*other->GetComponent<Collider>());
    // Removal waits for the frame's end, so the other side still sees the bullet.
    EXPECT_FALSE(ref->destroyRequested() && !row.removed);
    EXPECT_TRUE(ref.Get());
    Frame();
    EXPECT_EQ(!ref.Get(), row.removed);
    // Clears away both objects so the next row starts without them. The bullet is destroyed here
    // only if the contact left it alive, and the Frame that follows completes the removal.
    Destroy(other);
    if (ref.Get()) Destroy(ref.Get());
    Frame();
  }
}

TEST_F(BulletStraightTest, ContactWithSomethingThatIsNoActorChangesNothing) {
  BulletStraight* bullet = MakeBullet();
  bullet->Init(Vec3(0), Vec3(0, 0, 1), 1.0f, 4, BulletStraight::kPlayerLayer);
  GameObject* wall = GameObject::Create(scene, "wall");
  wall->AddComponent<BoxCollider>()->SetIsTrigger(true);
  bullet->OnTriggerEnter(*wall->GetComponent<Collider>());
  // A removal would show only after the frame ends, so checking without this step would prove
  // nothing.
  Frame();
  EXPECT_TRUE(Exists(bullet));
}

TEST_F(BulletStraightTest, UnknownLayerWarnsAndKeepsTheCurrentOne) {
  BulletStraight* bullet = MakeBullet();
  // Read from the bullet rather than assumed, since Init has not been called and no layer was
  // chosen for it.
  const int before = bullet->gameObject()->layer();
  LogCapture capture;
  bullet->SetLayer("NoSuchLayer");
  EXPECT_EQ(bullet->gameObject()->layer(), before);
  EXPECT_TRUE(capture.Contains("NoSuchLayer"));
}

}  // namespace
