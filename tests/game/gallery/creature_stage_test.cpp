// The creature scenes: each loads, puts a leader on its patch and has its
// creature act there (headless, fixed frame time).
#include <gtest/gtest.h>

#include <set>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bee.h"
#include "game/actors/bunny_king.h"
#include "game/actors/creature_common.h"
#include "game/actors/frog.h"
#include "game/actors/hedgehog.h"
#include "game/actors/scorpion.h"
#include "game/actors/shooter_flower.h"
#include "game/actors/snake.h"
#include "game/cubes/cube.h"
#include "game/gallery/creature_stage.h"
#include "game/session/game_registration.h"

using namespace engine;
using namespace dapple;

namespace {

class CreatureStageTest : public ::testing::Test {
 protected:
  // Runs once, before the first test, since the component types must be registered before a scene
  // that uses them is built.
  static void SetUpTestSuite() {
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterGameComponents();
  }
  // Builds the world without a window or sound device. The engine's services are singletons, so
  // time and the creature tally are reset here to keep counts from an earlier test out of this
  // one.
  void SetUp() override {
    Time::Reset();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    Scene::SetActive(&scene);
    // A fixed seed makes the random choices repeat from run to run, so the waiting times in the
    // tests hold each time.
    Random::SetGlobal(&random);
    Renderer::Main().InitNull(1280, 720);
    AudioSystem::Main().Init(true);
    AudioClips::AddSearchRoot(DD_TEST_GENERATED_DIR);
    // The frame loop reaches tweens and physics through these hooks, so both must be set before
    // the first Run for the creatures to move.
    loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
    loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
    CreatureTally::Main().Reset();
  }
  // The scene is cleared while the services its objects use are still up. The global random
  // pointer is reset because the generator is a member and dies with the fixture.
  void TearDown() override {
    scene.Clear();
    TweenService::Main().Reset();
    RoutineScheduler::Main().StopAll();
    PhysicsWorld::Main().Reset();
    Renderer::Main().Shutdown();
    AudioSystem::Main().Shutdown();
    Random::SetGlobal(nullptr);
  }
  Random random{7};
  Scene scene;
  // Holds a reference to the scene, so it is declared after it and destroyed before it.
  FrameLoop loop{scene};
};

TEST_F(CreatureStageTest, EverySceneShowsItsCreatureActing) {
  struct Case {
    const char* scene;
    const char* kind;  // tally name of what must have appeared
    // Game time to wait for the creature, turned into frames of 1/60 s: the flower's 8 seconds are
    // 480 frames.
    double seconds;
  };
  const std::vector<Case> cases{{"frogs", "frog", 1.0},          {"snakes", "snake", 1.0},
                                {"scorpions", "scorpion", 1.0},  {"hedgehogs", "hedgehog", 1.0},
                                {"bees", "bee", 3.0},            {"shooter_flowers", "shooter_flower", 8.0},
                                {"bunny_king", "bunny_king", 1.0}, {"frog_rain", "frog", 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(Resources::BuildScene(scene, c.scene));
    loop.Run(static_cast<int>(c.seconds * 60), 1.0 / 60);
    auto* stage = scene.FindObjectOfType<CreatureStage>();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->leader(), nullptr);
    // The leader must survive the wait, so a creature that kills it within this time fails the
    // case.
    EXPECT_FALSE(stage->leader()->IsFallingOrDead());
    EXPECT_GT(CreatureTally::Main().spawned[c.kind], 0);
    // Each case starts clean. The tally matters most: frogs appear in both the first and the last
    // scene, and without the reset the last would pass on the first one's count.
    scene.Clear();
    TweenService::Main().Reset();
    RoutineScheduler::Main().StopAll();
    CreatureTally::Main().Reset();
  }
}

TEST_F(CreatureStageTest, TheCubeParadeRollsEveryCubeInTurnAndEndsWithTheGift) {
  ASSERT_TRUE(Resources::BuildScene(scene, "cubes"));
  std::set<std::string> seen;
  bool boxSeen = false;
  std::string outOfTheBox;  // the leader while the gift act rolls
  // Sixty samples of 50 frames make 3000 frames, or 50 seconds of play. An act has to last longer
  // than the 0.83 s between samples to be sure of being seen.
  for (int i = 0; i < 20 * 3; ++i) {
    loop.Run(50, 1.0 / 60);
    auto* stage = scene.FindObjectOfType<CreatureStage>();
    ASSERT_NE(stage, nullptr);
    seen.insert(stage->shownCube);
    // An empty giftCube marks the part of the gift act before the box opens. The box is noted when
    // seen rather than required in each sample, but a leader must be absent throughout.
    if (stage->shownCube == CreatureStage::kGiftAct && stage->giftCube.empty()) {
      boxSeen = boxSeen || scene.Find("gift_box") != nullptr;
      EXPECT_EQ(stage->leader(), nullptr) << "the box has the stage until it opens";
    }
    // Once the box has opened there may be a moment with no leader yet, so the cube is recorded
    // only when one is there.
    if (stage->shownCube == CreatureStage::kGiftAct && !stage->giftCube.empty() && stage->leader()) {
      outOfTheBox = stage->leader()->spec.resId;
      EXPECT_EQ(scene.Find("gift_box"), nullptr) << "the opened box is gone";
    }
  }
  // The set drops repeats, so its size counts different acts however many samples each one filled.
  EXPECT_EQ(seen.size(), CubeSpec::table().size() + 2) << "the catalog, the twins' second cube and the gift";
  EXPECT_TRUE(boxSeen);
  auto* stage = scene.FindObjectOfType<CreatureStage>();
  EXPECT_NE(CubeSpec::Find(stage->giftCube), nullptr) << "a catalog cube came out of the box";
  // Compares the cube that really rolled with the name the stage announced; it also fails if no
  // leader was ever seen after the opening.
  EXPECT_EQ(outOfTheBox, stage->giftCube) << "and rolls";
}

}  // namespace
