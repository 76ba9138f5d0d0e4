// A fresh scene, profile, bridge and SDK state per test.
#pragma once

#include <gtest/gtest.h>

#include "engine/platform/app_services.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "game/sdk/sdk_callback.h"
#include "game/sdk/sdk_config.h"
#include "game/sdk/sdk_manager.h"
#include "scripted_bridge.h"
#include "support/temp_folder.h"

namespace dd_testing {

class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PreferenceStore::Main().Open(profile.Path());
    engine::PreferenceStore::Main().DeleteAll();
    engine::AppServices::Main().SetPersistentDataPath(profile.Path());
    dapple::SdkCallback::Clear();
    dapple::AgentGetter::Forget();
    dapple::SdkManager::Instance().SetAgent(nullptr);
    dapple::SdkConfigManager_RunTime::SetConfigForTesting({});
  }
  void TearDown() override {
    scene.Clear();
    dapple::SdkCallback::Clear();
    dapple::SdkConfigManager_RunTime::SetFolder({});
    engine::AppServices::Main().Reset();
  }
  // Starts the agent as the application does, with its Start run.
  void StartUp() {
    dapple::SdkManager::CreateAgent();
    scene.RunStarts();
  }

  TempFolder profile{"dd-sdk"};
  engine::Scene scene;
  ScriptedBridge bridge;
};

}  // namespace dd_testing
