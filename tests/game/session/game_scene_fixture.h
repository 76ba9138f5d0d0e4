// GameSceneFixture: the real game scene, headless, with the engine services a
// frame loop needs, a scratch profile and a seeded random source; the
// session tests let the autoplay bot play in it.
#pragma once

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

namespace session_test {

using namespace engine;
using namespace dapple;

class GameSceneFixture : public ::testing::Test {
 protected:
  explicit GameSceneFixture(uint64_t seed = 1) : random(seed) {}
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
    // Tests may run as parallel processes: each needs a profile of its own.
    profileDir = std::filesystem::temp_directory_path() /
                 ("dd_session_scene_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    // Written now, so no background save is left to find its folder gone.
    PreferenceStore::Main().Save();
    std::filesystem::remove_all(profileDir);
  }

  Random random;
  std::filesystem::path profileDir;
  Scene scene;
  FrameLoop loop{scene};
};

}  // namespace session_test
