// Shared pieces of the map tests: a scene with a Map, tiny tile templates in
// a temporary assets folder (a named object with a trigger box, and the prop
// components the map sets up), a seeded random source, a profile in a
// temporary folder, and a fixed-step frame driver.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/actor_registration.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/data/player_data.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/map_registration.h"

namespace map_test {

using namespace engine;
using namespace dapple;

class TempFolder : public dd_testing::TempFolder {
 public:
  TempFolder() : dd_testing::TempFolder("dd-map") {}
};

// A trigger box one cell wide, like every real tile carries.
inline std::string TileTemplate(const std::string& name, const std::string& extraComponents = "",
                                const std::string& children = "") {
  std::string text = R"({"name": ")" + name + R"(", "components": [{"type": "BoxCollider", "isTrigger": true})";
  if (!extraComponents.empty()) text += ", " + extraComponents;
  text += "]";
  if (!children.empty()) text += R"(, "children": [)" + children + "]";
  return text + "}";
}

inline void WriteTileTemplates(const TempFolder& assets) {
  for (const char* name : {"tree_01", "tree_02", "tree_03", "tree_04", "grass_01", "grass_02", "grass_03", "grass_04",
                           "flower_01_full", "bee", "frog", "snake", "log", "chest"}) {
    assets.Write(std::string("Floors/") + name + ".json", TileTemplate(name));
  }
  // The trunk's template turns it; the map keeps that turn relative to the ground.
  assets.Write("Floors/trunk_01.json",
               R"({"name": "trunk_01", "rotation": [0, 90, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]})");
  assets.Write("Floors/nail_board.json",
               TileTemplate("nail_board",
                            R"({"type": "NailBoard", "upright": "upright", "uprightTall": "uprightTall", "crushed": "crushed"})",
                            R"({"name": "upright"}, {"name": "uprightTall", "active": false}, {"name": "crushed", "active": false})"));
  assets.Write("Floors/key.json", TileTemplate("key", R"({"type": "Key"})"));
  assets.Write("Floors/lotus_leaf.json", TileTemplate("lotus_leaf", R"({"type": "LotusLeaf"})"));
  assets.Write("Floors/shooter_flower_animated.json",
               TileTemplate("shooter_flower_animated", "", R"({"name": "head", "components": [{"type": "ShooterFlower"}]})"));
  assets.Write("Floors/BoosterAxe.json", TileTemplate("BoosterAxe", R"({"type": "Booster", "boosterType": 1})"));
  assets.Write("Floors/BoosterLog.json", TileTemplate("BoosterLog", R"({"type": "Booster", "boosterType": 0})"));
}

// Scene, services and profile for one test; the map is made by MakeMap.
class MapFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    RegisterPhysicsComponents();
    RegisterMapComponents();
    RegisterActorComponents();
    Resources::Clear();
    Resources::SetRoot(assets.Path().string());
    WriteTileTemplates(assets);
    PhysicsWorld::Main().Reset();
    TweenService::Main().Reset();
    Random::SetGlobal(&random);
    PreferenceStore::Main().Open(profile.Path());
    PreferenceStore::Main().DeleteAll();
    GameEventManager::Inst()->Init();
  }

  void TearDown() override {
    Map::generatedStageCount = 0;
    scene.Clear();
    TweenService::Main().Reset();
    PhysicsWorld::Main().Step();
    PhysicsWorld::Main().Reset();
    Resources::Clear();
    Random::SetGlobal(nullptr);
  }

  void SetEffectiveGames(int count) { PlayerData::Inst()->effectiveGameCount.set(count); }

  // A map as the game manager prepares one: cleared, then initialised.
  Map* MakeMap(bool init = true) {
    GameObject* host = GameObject::Create(scene, "Map");
    map = host->AddComponent<Map>();
    map->Clear();
    if (init) map->Init();
    return map;
  }

  // One frame in the engine's order, at the fixed frame time.
  void Frame(double seconds = kFrame) {
    Time::BeginFrame(seconds);
    scene.RunStarts();
    scene.RunUpdate();
    RoutineScheduler::TickAll();
    TweenService::Main().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    scene.RunLateUpdate();
    scene.EndFrame();
  }
  void RunFor(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) Frame();
  }

  MapPoolManager* pools() { return MapPoolManager::Inst(); }

  TempFolder assets;
  TempFolder profile;
  Scene scene;
  Random random{20240611};
  Map* map = nullptr;
};

}  // namespace map_test
