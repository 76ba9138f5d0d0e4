// AnimLib: the bar wave's life, the start arrow's pulse, fly-ins and scale-ins.
#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/rect_transform.h"
#include "game/core/func_runner.h"
#include "game/presentation/anim_lib.h"
#include "support/temp_folder.h"

namespace {

using namespace engine;
using namespace dapple;

// Runs the animation helpers in a real scene, frame by frame at 60 frames a second, and checks
// sizes, positions and lifetimes at chosen moments. Seconds() moves the loop, which also ticks the
// tween service through the hook set in SetUp. Tweens, routines and resources are process-wide, so
// they are reset around the tests to keep one animation from running on into the next. The coin
// tests extend the fixture with physics, rendering components and a seeded random source.
class AnimLibTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    TweenService::Main().Reset();
    RoutineScheduler::Main().StopAll();
    GameObject::Create(scene, "Managers")->AddComponent<FuncRunner>();
    loop.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
  }
  void TearDown() override {
    // Routines stop before the scene is cleared, so none can run on against objects that are gone.
    RoutineScheduler::Main().StopAll();
    scene.Clear();
    TweenService::Main().Reset();
    Resources::Clear();
    Resources::SetRoot("assets");
  }
  // Adding 0.5 rounds to the nearest whole frame: 0.45 s is 27 frames. Plain truncation could lose
  // a frame when the division lands just below a whole number.
  void Seconds(double s) { loop.Run(static_cast<int>(s / kFrame + 0.5), kFrame); }

  Scene scene;
  FrameLoop loop{scene};
};

TEST_F(AnimLibTest, TheBarWaveGoesWithItsLastBar) {
  GameObject* wave = GameObject::Create(scene, "BarWave");
  for (int i = 0; i < 4; ++i) {
    // The bars have to be children before BarWave is added, because its list is expected to hold
    // all four straight after AddComponent.
    GameObject* bar = GameObject::Create(scene, "bar", &wave->transform());
    bar->transform().SetRotation(math::Euler(0, 90.0f * static_cast<float>(i), 0));
  }
  auto* barWave = wave->AddComponent<BarWave>();
  ASSERT_EQ(barWave->bars.size(), 4u);
  // The object is expected to be destroyed during the test, so it is watched through a Ref, which
  // then reads as null. A raw pointer would dangle.
  const Ref<GameObject> first(barWave->bars[0].Get());
  const Ref<GameObject> ref(wave);
  barWave->Animate();
  Seconds(0.5);
  ASSERT_NE(first.Get(), nullptr);
  // From scale 1 to 50 the midpoint is 1 + 49 / 2 = 25.5. The tolerance of 1.0 leaves room for one
  // frame of growth, 49 / 60 or about 0.8.
  EXPECT_NEAR(first->transform().localScale().x, 25.5f, 1.0f) << "halfway to 50";
  Seconds(0.6);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(ref.Get(), nullptr) << "an empty wave left behind would pile up over a run";
}

TEST_F(AnimLibTest, AWaveWithoutBarsDoesNotStay) {
  GameObject* wave = GameObject::Create(scene, "BarWave");
  const Ref<GameObject> ref(wave);
  wave->AddComponent<BarWave>()->Animate();
  // With no bar whose end could remove the wave, it has to go within a single frame.
  Seconds(kFrame);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(AnimLibTest, TheStartArrowPulsesForTwoAndAHalfSecondsThenGoes) {
  dd_testing::TempFolder assets("dd-anim");
  assets.Write("Floors/arrow.json", R"({"name": "arrow"})");
  Resources::SetRoot(assets.Path().string());
  GameObject* parent = GameObject::Create(scene, "Map");
  GameObject* arrow = AnimLib::CreateStartArrow(&parent->transform(), Vec3(0, 0.1f, 33));
  ASSERT_NE(arrow, nullptr);
  const Ref<GameObject> ref(arrow);
  EXPECT_EQ(arrow->transform().parent(), &parent->transform());
  EXPECT_EQ(arrow->transform().localScale(), Vec3(2.0f));
  Seconds(0.5);
  // The checks follow one timeline: scale 2.0 at the start, 1.6 at 0.5 s and 2.2 at 2.0 s. The
  // arrow must still exist at 2.45 s and be gone at 2.55 s, which brackets its end at 2.5 s.
  EXPECT_NEAR(arrow->transform().localScale().x, 1.6f, 0.02f);
  Seconds(1.5);
  EXPECT_NEAR(arrow->transform().localScale().x, 2.2f, 0.02f);
  Seconds(0.45);
  EXPECT_NE(ref.Get(), nullptr);
  Seconds(0.1);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(AnimLibTest, FlyInWithoutAnOffsetStillWaitsItsDuration) {
  GameObject* o = GameObject::Create(scene, "label");
  o->AddComponent<RectTransform>()->anchoredPosition = Vec2(5, -150);
  bool done = false;
  // With a zero offset there is nothing to see moving, but callers may chain on the callback, so
  // it must still come after 1 s: not by 0.9 s, but by 1.05 s.
  AnimLib::FlyIn(o, 1.0f, Vec2(0, 0), [&] { done = true; }, Ease::Linear);
  Seconds(0.9);
  EXPECT_FALSE(done);
  Seconds(0.15);
  EXPECT_TRUE(done);
  EXPECT_EQ(o->GetComponent<RectTransform>()->anchoredPosition, Vec2(5, -150));
}

TEST_F(AnimLibTest, FlyInComesBackFromTheOffsetAndFlyOutStaysThere) {
  GameObject* o = GameObject::Create(scene, "label");
  auto* rect = o->AddComponent<RectTransform>();
  rect->anchoredPosition = Vec2(0, -150);
  AnimLib::FlyIn(o, 1.0f, Vec2(0, 200), nullptr, Ease::Linear);
  // The jump to the start happens within the call, before any frame: -150 + 200 = 50. Halfway back
  // to -150 is then -50.
  EXPECT_EQ(rect->anchoredPosition, Vec2(0, 50));
  Seconds(0.5);
  EXPECT_NEAR(rect->anchoredPosition.y, -50.0f, 2.0f);
  Seconds(0.6);
  EXPECT_EQ(rect->anchoredPosition, Vec2(0, -150));
  // FlyOut moves from the present position by the offset, so x ends at 0 + 300 and y keeps its
  // -150.
  AnimLib::FlyOut(o, 0.5f, Vec2(300, 0), nullptr, Ease::Linear);
  Seconds(0.6);
  EXPECT_EQ(rect->anchoredPosition, Vec2(300, -150));
}

TEST_F(AnimLibTest, ScaleInGrowsBackToTheScaleItFoundAndZeroStaysZero) {
  // ScaleIn sets the scale to zero at once, so it must read its target first. Starting at 1.5
  // shows that the found scale is restored, and starting at 0 shows that no default of 1 takes its
  // place.
  for (const Vec3 start : {Vec3(1.5f), Vec3(0.0f)}) {
    GameObject* o = GameObject::Create(scene, "cube");
    o->transform().SetLocalScale(start);
    AnimLib::ScaleIn(o->transform(), 0.5f, Ease::OutBack);
    EXPECT_EQ(o->transform().localScale(), Vec3(0.0f));
    Seconds(0.6);
    EXPECT_LT(glm::distance(o->transform().localScale(), start), 1e-4f);
  }
}

// The coin template names component types, so physics and rendering types are registered before
// any coin is made. In TearDown the base goes first: it clears the scene while the physics world
// and the random source are still in place, and only then are those two let go. The random source
// is a member, so the global pointer must not outlast the fixture.
class CoinTest : public AnimLibTest {
 protected:
  void SetUp() override {
    AnimLibTest::SetUp();
    Random::SetGlobal(&random);
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    PhysicsWorld::Main().Reset();
    // With playOnAwake off, the burst waits until it is started. It lasts at most 0.2 s of
    // emission plus 0.3 s of particle life, 0.5 s in all.
    assets.Write("Floors/gold_coin.json",
                 R"({"name": "gold_coin", "components": [{"type": "Rigidbody"},
                     {"type": "ParticleSystem", "playOnAwake": false, "duration": 0.2, "startLifetime": 0.3}],
                     "children": [{"name": "mesh", "components": [{"type": "MeshRenderer"}]}]})");
    Resources::SetRoot(assets.Path().string());
  }
  void TearDown() override {
    AnimLibTest::TearDown();
    PhysicsWorld::Main().Reset();
    Random::SetGlobal(nullptr);
  }
  dd_testing::TempFolder assets{"dd-coin"};
  Random random{5};
};

TEST_F(CoinTest, ANinetyDegreeRangeThrowsEveryCoinStraightAlongZ) {
  for (int i = 0; i < 8; ++i) {
    // The first pair is the range of angles in degrees and the second the range of horizontal
    // speed. A range from 90 to 90 leaves one direction, +z, so the speed of 2 to 3 must appear in
    // z alone. The upward speed has its own range of 6 to 8.
    GameObject* coin = AnimLib::CreateCoin(Vec3(0, 0.5f, 30), Vec2(90, 90), Vec2(2, 3));
    ASSERT_NE(coin, nullptr);
    const auto* body = coin->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->velocity.x, 0.0f, 1e-4);
    EXPECT_GE(body->velocity.z, 2.0f);
    EXPECT_LE(body->velocity.z, 3.0f);
    EXPECT_GE(body->velocity.y, 6.0f);
    EXPECT_LE(body->velocity.y, 8.0f);
    EXPECT_FALSE(body->detectCollisions);
  }
}

TEST_F(CoinTest, ACoinTakenAwayBeforeItsBurstMakesNoBurstAndNoError) {
  LogCapture log;
  GameObject* gone = AnimLib::CreateCoin(Vec3(0, 0.5f, 30), Vec2(0, 180), Vec2(1, 2));
  GameObject* kept = AnimLib::CreateCoin(Vec3(0, 0.5f, 30), Vec2(0, 180), Vec2(1, 2));
  ASSERT_TRUE(gone && kept);
  const Ref<GameObject> keptRef(kept);
  Seconds(0.3);
  // This coin goes at 0.3 s, with its burst still due at 0.6 s. By the next check, at 0.7 s, that
  // moment has passed for both coins.
  Destroy(gone);
  Seconds(0.4);
  ASSERT_NE(keptRef.Get(), nullptr);
  EXPECT_TRUE(keptRef->GetComponent<ParticleSystem>()->isPlaying()) << "the kept coin bursts at 0.6 s";
  EXPECT_FALSE(keptRef->GetComponentInChildren<MeshRenderer>()->enabled());
  Seconds(1.0);
  // Gone from the scene once its burst has played: back in its pool, hidden.
  ASSERT_NE(keptRef.Get(), nullptr);
  EXPECT_FALSE(keptRef->activeInHierarchy()) << "gone once its burst has played";
  EXPECT_NE(keptRef->transform().parent(), nullptr) << "no longer a scene root";
  // Handed out again, it is as a freshly built coin: a flying root, shown, no burst.
  GameObject* again = AnimLib::CreateCoin(Vec3(0, 0.5f, 30), Vec2(90, 90), Vec2(2, 3));
  // The Ref still holds because the coin was hidden and kept, not destroyed. The checks that
  // follow cover what the first flight changed: active state, parent, mesh, particles and
  // velocity.
  ASSERT_EQ(again, keptRef.Get()) << "the coin came back from its pool";
  EXPECT_TRUE(again->activeInHierarchy());
  EXPECT_EQ(again->transform().parent(), nullptr);
  EXPECT_TRUE(again->GetComponentInChildren<MeshRenderer>()->enabled());
  EXPECT_FALSE(again->GetComponent<ParticleSystem>()->isPlaying());
  EXPECT_GE(again->GetComponent<Rigidbody>()->velocity.y, 6.0f);
  Seconds(0.7);
  EXPECT_TRUE(again->GetComponent<ParticleSystem>()->isPlaying()) << "and bursts after its flight again";
  // The log has been captured since the start, so this covers the removed coin's missed burst as
  // well as the reuse.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

}  // namespace
