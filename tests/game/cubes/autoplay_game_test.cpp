// The autoplay bot in the game scene itself: from the first screen through
// runs, the continue offer, the end-of-run view and the next run, pressing
// only the buttons and controls a player has.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/l10n/localization.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/session/game_manager.h"
#include "game/session/game_registration.h"
#include "game/cubes/autoplay_bot.h"
#include "game/cubes/controls_registration.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/presentation/utils.h"
#include "game/ui/ui_manager.h"
#include "game/map/map_fixture.h"  // TempFolder

namespace {

using namespace engine;
using namespace dapple;

// Runs the whole game scene without a window: the renderer is set up in its null form at 1080 by
// 1920, and the frame loop is driven by the tests at a fixed 1/60 s. Most systems here are
// process-wide, so each test resets them before and after itself.
class AutoplayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetLevel(LogLevel::Error);
    Time::Reset();
    Input::Reset();
    random.Seed(7);
    Random::SetGlobal(&random);
    // The store is opened in the temporary folder before it is emptied, so the wipe and all later
    // saves stay within this test's own profile.
    PreferenceStore::Main().Open(profile.Path());
    PreferenceStore::Main().DeleteAll();
    Resources::Clear();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    // The component types have to be registered before a test calls BuildScene, which makes
    // components from the scene's data.
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterGameComponents();
    RegisterControlComponents();
    Renderer::Main().InitNull(1080, 1920);
    AudioSystem::Main().Init(true);
    UiSystem::Main().Reset();
    UiSystem::Main().SetScreenSize(1080, 1920);
    PhysicsWorld::Main().Reset();
    TweenService::Main().Reset();
    Scene::SetActive(&scene);
    // The loop reaches input handling, physics and tweens only through these hooks; the engine's
    // systems are not stepped by the test itself.
    loop.services().uiInput = [] { UiSystem::Main().ProcessInput(); };
    loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
    loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
  }
  void TearDown() override {
    // Routines stop before the scene is cleared, so none can resume on objects that are gone. The
    // systems are shut down only after the scene's components have left them.
    RoutineScheduler::Main().StopAll();
    scene.Clear();
    TweenService::Main().Reset();
    PhysicsWorld::Main().Reset();
    Renderer::Main().Shutdown();
    AudioSystem::Main().Shutdown();
    UiSystem::Main().Reset();
    Resources::Clear();
    // The global source points at this fixture's member, which dies with the fixture.
    Random::SetGlobal(nullptr);
    Log::SetLevel(LogLevel::Info);
  }

  // Members are destroyed in reverse order: the loop goes before the scene it refers to, and the
  // profile folder outlives them all.
  map_test::TempFolder profile;
  Random random{7};
  Scene scene;
  FrameLoop loop{scene};
};

// Follows the bot through a full cycle: first run, forced deaths, the skipped continue offer, and
// a second run that has to make progress of its own. The bot makes every press; the test only
// kills the cubes.
TEST_F(AutoplayGame, PlaysRunAfterRunThroughTheViews) {
  ASSERT_TRUE(Resources::BuildScene(scene, "game"));
  AutoplayBot* bot = GameObject::Create(scene, "Autoplay")->AddComponent<AutoplayBot>();
  // The first run: from the login screen to play, and a good way forward.
  for (int second = 0; second < 30 && bot->Stats().rows < 20; ++second) loop.Run(60, 1.0 / 60);
  ASSERT_EQ(bot->Stats().runs, 1);
  ASSERT_GE(bot->Stats().rows, 20);
  EXPECT_EQ(bot->Stats().end, "running");
  // The whole group meets its end; the bot has to see the run out and start the next one.
  CubeController* controller = CubeController::Inst();
  // Walks a copy of the list, because a death may change the controller's own list during the
  // loop.
  for (const auto& f : std::vector<engine::Ref<Cube>>(controller->friends)) {
    if (Cube* c = f.Get()) c->Die();
  }
  if (Cube* leader = controller->leaderCube.Get()) leader->Die();
  GameManager* manager = GameManager::Inst();
  // Steps single frames, at most 1200 or 20 s, so that the wait ends on the very frame the session
  // closes and the bot's next look can be checked separately.
  for (int frame = 0; frame < 1200 && manager->gameRunning; ++frame) loop.Run(1, 1.0 / 60);
  ASSERT_FALSE(manager->gameRunning) << "the continue offer was skipped";
  loop.Run(1, 1.0 / 60);  // the bot sees the end on its next look
  EXPECT_EQ(bot->Stats().end, "died");
  // Kept as a plain number, since the bot's statistics go on changing once the next run begins.
  const int firstRunRows = bot->Stats().rows;
  for (int second = 0; second < 20 && bot->Stats().runs < 2; ++second) loop.Run(60, 1.0 / 60);
  const AutoplayBot::Statistics& stats = bot->Stats();
  // Looked up again because the first leader is dead and the second run has its own. Leader and
  // view stack may both be missing if the run never began, so the failure message below tests them
  // before use.
  const Cube* leader = CubeController::Inst()->leaderCube.Get();
  UIStack* stack = UIManager::Inst()->stack.Get();
  EXPECT_GE(stats.runs, 2) << "one run ended and the next began; rows " << stats.rows << ", end " << stats.end
                           << ", running " << GameManager::Inst()->gameRunning << ", top "
                           << (stack && !stack->empty() ? stack->top()->name() : std::string("none")) << ", leader "
                           << (leader ? Utils::RoundToInt(leader->transform().position()).ToString() : "none");
  EXPECT_FALSE(manager->triedContinue) << "a fresh run";
  loop.Run(180, 1.0 / 60);
  EXPECT_GT(stats.rows, firstRunRows) << "the second run goes forward too";
  EXPECT_EQ(stats.end, "running");
}

}  // namespace

namespace {

// Played through the input layer (as the app and its recordings have it), the
// bot's presses reach the views and the controls a frame later, like a player's.
TEST_F(AutoplayGame, PlaysThroughTheInputLayerFromTheStartButtonOn) {
  ASSERT_TRUE(Resources::BuildScene(scene, "game"));
  AutoplayBot* bot = GameObject::Create(scene, "Autoplay")->AddComponent<AutoplayBot>();
  bot->playThroughInput = true;
  int keyEvents = 0, pointerEvents = 0;
  // The bot's queued presses are fed in where a real device would be polled, and counted straight
  // afterwards. The hook borrows the local counters and the bot, so frames may run only within
  // this test's body; TearDown runs none.
  loop.services().pollInput = [&] {
    bot->FeedQueuedInput();
    keyEvents += static_cast<int>(Input::keyEvents().size());
    pointerEvents += static_cast<int>(Input::pointerEvents().size());
  };
  // Progress is looked at once a second, so the run may be some rows past 20 when the loop ends;
  // 30 s is the limit.
  for (int second = 0; second < 30 && bot->Stats().rows < 20; ++second) loop.Run(60, 1.0 / 60);
  EXPECT_EQ(bot->Stats().runs, 1) << "the start button took its click";
  EXPECT_GE(bot->Stats().rows, 20);
  EXPECT_GE(pointerEvents, 2) << "a press and a release on the start button";
  EXPECT_GE(keyEvents, 2) << "at least the first forward tap, down and up";
}

}  // namespace
