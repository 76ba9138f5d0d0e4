// The state hash of a replay: it follows the profile, the score, the leader's
// cell and the map window's cells, and nothing that differs between two
// equal runs (the screen size, the renderer).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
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
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/map/map.h"
#include "game/session/game_manager.h"
#include "game/session/game_registration.h"
#include "game/session/state_hash.h"
#include "game/ui/ui_manager.h"

using namespace engine;
using namespace dapple;

namespace {

// Plays short seeded sessions from scratch and compares the hashes of their final states. RunFresh
// rebuilds the profile, random source, clock, scene and loop for each session, then tears the
// scene down again, while the renderer, audio and asset roots are set up once per test. A session
// may end with a small change to the state, which must alter the hash; a different screen size
// must not.
class StateHashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterGameComponents();
  }
  void SetUp() override {
    // The process id keeps parallel test processes out of each other's profile; the sessions
    // within one process reuse the folder in turn.
    profileDir = std::filesystem::temp_directory_path() / ("dd_state_hash_" + std::to_string(::getpid()));
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Renderer::Main().InitNull(1280, 720);
    AudioSystem::Main().Init(true);
    AudioClips::AddSearchRoot(DD_TEST_GENERATED_DIR);
  }
  void TearDown() override {
    AudioSystem::Main().Shutdown();
    Renderer::Main().Shutdown();
    UiSystem::Main().Reset();
    Random::SetGlobal(nullptr);
    std::filesystem::remove_all(profileDir);
  }

  // A fresh profile and scene, seeded, run `frames` frames into a started run; returns the hash.
  uint64_t RunFresh(int width, int height, int frames, const std::function<void()>& change = {}) {
    // Emptied before it is opened, so nothing saved by the session before can reach this one's
    // hash.
    std::filesystem::remove_all(profileDir);
    PreferenceStore::Main().Open(profileDir);
    // The same seed each time makes the sessions comparable. The object is a local, so the global
    // pointer to it is cleared before the function returns.
    Random random(11);
    Random::SetGlobal(&random);
    Time::Reset();
    UiSystem::Main().SetScreenSize(width, height);
    uint64_t hash = 0;
    {
      // The inner block destroys the loop and the scene while the random source is still
      // installed.
      Scene scene;
      Scene::SetActive(&scene);
      FrameLoop loop(scene);
      loop.services().uiInput = [] { UiSystem::Main().ProcessInput(); };
      loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
      loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
      // An ASSERT would not compile here, because it returns without a value and this function
      // returns a hash.
      EXPECT_TRUE(Resources::BuildScene(scene, "game"));
      loop.Run(300, 1.0 / 60);
      UIManager::Inst()->PopAllViews();
      GameManager::Inst()->StartGameSession();
      CubeController::Inst()->OnForwardDown();
      loop.Run(frames, 1.0 / 60);
      // The change comes after the last frame, so no further step can react to it or undo it, and
      // a different hash is due to the change alone.
      if (change) change();
      // Taken before the scene is cleared, while the leader and the map are still there to be
      // read.
      hash = StateHash(&scene);
      scene.Clear();
      TweenService::Main().Reset();
      Scene::SetActive(nullptr);
    }
    Random::SetGlobal(nullptr);
    return hash;
  }

  std::filesystem::path profileDir;
};

TEST_F(StateHashTest, EqualRunsHashAlikeAtAnyScreenSizeAndEachPartOfTheStateCounts) {
  // The first scene of the process starts from class-wide state the later ones
  // inherit (a process replays one run, so only later runs are compared).
  RunFresh(1280, 720, 60);
  const uint64_t landscape = RunFresh(1280, 720, 60);
  EXPECT_EQ(RunFresh(1280, 720, 60), landscape) << "again";
  EXPECT_EQ(RunFresh(720, 1280, 60), landscape);
  // Thirty more frames of play must show in the hash; a constant hash would pass the equality
  // checks above but fail here.
  EXPECT_NE(RunFresh(1280, 720, 90), landscape) << "the run went on";
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a profile value", [] { PreferenceStore::Main().SetInt("coinCount", 12345); }},
      {"the score", [] { GameManager::Inst()->session->score += 1; }},
      {"the leader's cell",
       [] {
         Cube* leader = CubeController::Inst()->leaderCube.Get();
         // A failed ASSERT leaves just this lambda; RunFresh still takes the hash and cleans up.
         ASSERT_NE(leader, nullptr);
         leader->transform().SetPosition(leader->transform().position() + Vec3(1, 0, 0));
       }},
      {"a window cell",
       [] {
         Map* map = GameManager::Inst()->map.Get();
         // The rectangle's max corner tests the far edge of the window, where a loop that stopped
         // one cell short would miss the change.
         const IntVec2 corner = map->activeVisibleRect.max;
         Cell& cell = (*map)[corner];
         // Floor becomes tree and any other type becomes floor, so the cell differs from before
         // whatever the map laid there.
         cell.tileType = cell.tileType == TileType::FLOOR ? TileType::TREE : TileType::FLOOR;
       }},
  };
  // Each change is applied to a session of its own, so the changes do not add up and a failure
  // points to the one named.
  for (const auto& c : changes) EXPECT_NE(RunFresh(1280, 720, 60, c.change), landscape) << c.what;
}

}  // namespace
