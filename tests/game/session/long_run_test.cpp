// A long autoplayed session in the real game scene, headless: whatever the
// group leaves behind goes back to its pool or is destroyed, so the number of
// live scene objects stays under a bound set by the window and does not grow
// from the first stretch of play to the last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/cubes/autoplay_bot.h"
#include "game/session/game_registration.h"

#ifndef DD_LONG_RUN_FRAMES
#define DD_LONG_RUN_FRAMES 100000
#endif

using namespace engine;
using namespace dapple;

namespace {

class LongRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterGameComponents();
  }
  void SetUp() override {
    Log::SetLevel(LogLevel::Error);
    Time::Reset();
    Random::SetGlobal(&random);
    profileDir = std::filesystem::temp_directory_path() / ("dd_long_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(profileDir);
    PreferenceStore::Main().Open(profileDir);
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Renderer::Main().InitNull(1280, 720);
    AudioSystem::Main().Init(true);
    AudioClips::AddSearchRoot(DD_TEST_GENERATED_DIR);
    UiSystem::Main().SetScreenSize(1280, 720);
    Scene::SetActive(&scene);
    loop.services().uiInput = [] { UiSystem::Main().ProcessInput(); };
    loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
    loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
    loop.services().audio = [] { AudioSystem::Main().Update(); };
    ASSERT_TRUE(Resources::BuildScene(scene, "game"));
  }
  void TearDown() override {
    scene.Clear();
    TweenService::Main().Reset();
    AudioSystem::Main().Shutdown();
    Renderer::Main().Shutdown();
    UiSystem::Main().Reset();
    Random::SetGlobal(nullptr);
    Log::SetLevel(LogLevel::Info);
    std::filesystem::remove_all(profileDir);
  }

  Random random{1};
  std::filesystem::path profileDir;
  Scene scene;
  FrameLoop loop{scene};
};

TEST_F(LongRunTest, ObjectsLeftBehindDoNotPileUp) {
  // The window shows 20 x 24 tiles, and about as many again sink behind it at
  // full speed; with their items, the pools, the UI and the cubes the game
  // needs well under this.
  constexpr size_t kObjectBound = 3000;
  constexpr int kStretches = 5;
  const int frames = DD_LONG_RUN_FRAMES;
  AutoplayBot* bot = GameObject::Create(scene, "Autoplay")->AddComponent<AutoplayBot>();

  std::vector<size_t> stretchMax(kStretches, 0);
  for (int frame = 0; frame < frames; ++frame) {
    loop.Step(1.0 / 60);
    size_t& m = stretchMax[static_cast<size_t>(frame) * kStretches / static_cast<size_t>(frames)];
    m = std::max(m, scene.objectCount());
  }
  ASSERT_GT(bot->Stats().rows, frames / 100) << "the bot made no headway; nothing was left behind";
  for (int i = 0; i < kStretches; ++i) {
    EXPECT_LE(stretchMax[i], kObjectBound) << "stretch " << i;
  }
  // The last stretch holds no more than the first (a fifth of slack for what
  // the stages happen to lay out).
  EXPECT_LE(stretchMax.back(), stretchMax.front() + stretchMax.front() / 5);
  RecordProperty("objects_max_first", static_cast<int>(stretchMax.front()));
  RecordProperty("objects_max_last", static_cast<int>(stretchMax.back()));
}

}  // namespace
