// Shared pieces of the view tests: a scene, a profile in a temporary folder,
// assets (the real ones, or small templates written to a temporary folder),
// the UI and view components registered, and a frame driver at a fixed frame
// time that feeds the back key and the UI's pointer input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_folder.h"
#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/l10n/localization.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/physics/physics_registration.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/actors/actor_registration.h"
#include "game/cubes/cube_registration.h"
#include "game/data/player_data.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_registration.h"
#include "game/ui/view_services.h"

namespace ui_test {

using namespace engine;
using namespace dapple;

class TempFolder : public dd_testing::TempFolder {
 public:
  TempFolder() : dd_testing::TempFolder("dd-ui") {}
};

class UiSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    Scene::SetActive(&scene);
    Time::Reset();
    Input::Reset();
    UiSystem::Main().Reset();
    UiSystem::Main().SetScreenSize(1080, 1920);
    Resources::Clear();
    RoutineScheduler::Main().StopAll();
    random.Seed(1234);
    Random::SetGlobal(&random);
    PreferenceStore::Main().Open(profile.Path());
    PreferenceStore::Main().DeleteAll();
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterPhysicsComponents();
    RegisterActorComponents();  // the coin view's chest
    RegisterCubeComponents();   // display and trial cubes
    RegisterUiViewComponents();
    ViewServices::Reset();
    loop.services().pollInput = [this] {
      if (input) input();
    };
    loop.services().uiInput = [] { UiSystem::Main().ProcessInput(static_cast<float>(kFrame)); };
  }

  void TearDown() override {
    RoutineScheduler::Main().StopAll();
    scene.Clear();
    Resources::Clear();
    Resources::SetRoot("assets");
    ViewServices::Reset();
    Random::SetGlobal(nullptr);
    UiSystem::Main().Reset();
    Input::Reset();
  }

  // Runs `count` frames; `during` reports input at the start of each of them.
  void Frames(int count, std::function<void()> during = {}) {
    input = std::move(during);
    loop.Run(count, kFrame);
    input = nullptr;
  }
  // Runs frames until the scaled game time has advanced by `seconds`.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  static void HoldBack() { Input::ReportKey(Key::Back, true); }
  static void ReleaseBack() { Input::ReportKey(Key::Back, false); }

  // Builds the UI root from `path` and returns its manager.
  UIManager* BuildRoot(const std::string& path) {
    GameObject* root = Resources::Instantiate(path);
    EXPECT_NE(root, nullptr) << path;
    return root ? root->GetComponent<UIManager>() : nullptr;
  }

  TempFolder profile;
  Scene scene;
  FrameLoop loop{scene};
  Random random{1234};
  std::function<void()> input;
};

}  // namespace ui_test
