// Shared pieces of the controller, friend and bot tests: a scene with a game
// manager whose run is going, a map whose cells the test lays out itself
// (all floor unless a test says otherwise), cubes made in code, a seeded
// random source, the bus events counted, and a frame driver at 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/actor_registration.h"
#include "game/actors/nail_board.h"
#include "game/actors/weather_system.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_registration.h"
#include "game/data/player_data.h"
#include "game/map/map.h"
#include "game/map/map_fixture.h"  // TempFolder and the tiny tile templates
#include "game/map/map_registration.h"
#include "game/map/map_utils.h"
#include "game/presentation/utils.h"

namespace controller_test {

using namespace engine;
using namespace dapple;
using map_test::TempFolder;

class ControllerTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  static inline const IntVec2 kStart = Global::startPos;

  void SetUp() override {
    Log::SetLevel(LogLevel::Warning);  // the singletons' start-up lines are not what these tests look at
    Time::Reset();
    Input::Reset();
    Scene::SetActive(&scene);
    RegisterPhysicsComponents();
    RegisterMapComponents();
    RegisterActorComponents();
    RegisterCubeComponents();
    Resources::Clear();
    Resources::SetRoot(assets.Path().string());
    map_test::WriteTileTemplates(assets);
    const std::string cube =
        R"({"name": "cube", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 0.8, 0.8]},
            {"type": "Cube"}], "children": [{"name": "default"}]})";
    for (const char* id : {"gou02", "alien", "android"}) assets.Write(std::string("Cubes/") + id + ".json", cube);
    assets.Write("HelpMe.json", R"({"name": "HelpMe"})");
    PhysicsWorld::Main().Reset();
    TweenService::Main().Reset();
    RoutineScheduler::Main().StopAll();
    Random::SetGlobal(&random);
    PreferenceStore::Main().Open(profile.Path());
    PreferenceStore::Main().DeleteAll();

    // ROOT stands apart: the manager hides it at once, and the map must keep running.
    GameObject::Create(scene, "ROOT");
    GameObject* mapObject = GameObject::Create(scene, "Map");
    map = mapObject->AddComponent<Map>();
    map->Clear();
    // The test lays the cells out; the map's own per-frame work stays out of it.
    map->SetEnabled(false);
    map->grid = std::make_unique<CircularArray2D<CellRef>>(Map::mapBlockWidth, 2 * Map::mapBlockLength);
    for (int y = 0; y < 2 * Map::mapBlockLength; ++y) {
      for (int x = 0; x < Map::mapBlockWidth; ++x) (*map->grid)(x, y) = std::make_shared<Cell>(TileType::FLOOR);
    }
    GameObject::Create(scene, "WeatherSystem")->AddComponent<WeatherSystem>();
    GameObject* managers = GameObject::Create(scene, "Managers");
    managers->AddComponent<FuncRunner>();
    manager = managers->AddComponent<GameManager>();
    controller = managers->AddComponent<CubeController>();
    ASSERT_EQ(GameManager::Inst(), manager);
    manager->session = std::make_shared<GameSession>();
    manager->gameRunning = true;
    GameEventManager::Inst()->Init();
    for (const char* evt : {GE::AddScore, GE::FriendCountChanged, GE::UseMoveForward, GE::ChangeCoin}) {
      GameEventManager::Inst()->Subscribe(evt, {this, evt, [this, evt](const EventArgs* a) {
                                                  ++events[evt];
                                                  if (a && std::string(evt) == GE::FriendCountChanged) {
                                                    friendCounts.push_back(a->Get<int>("count", -1));
                                                  }
                                                }});
    }
    loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
    loop.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
  }

  void TearDown() override {
    if (FuncRunner::Exists()) FuncRunner::Inst()->KillAllFuncs();
    RoutineScheduler::Main().StopAll();
    scene.Clear();
    TweenService::Main().Reset();
    PhysicsWorld::Main().Step();
    PhysicsWorld::Main().Reset();
    Resources::Clear();
    Random::SetGlobal(nullptr);
    Input::Reset();
    Log::SetLevel(LogLevel::Info);
  }

  void SetCell(IntVec2 cell, TileType type) { (*map)[cell].tileType = type; }
  TileType CellAt(IntVec2 cell) { return (*map)[cell].tileType; }

  // A cube of `skill` standing on `cell`, made as the map makes them.
  Cube* MakeCube(IntVec2 cell, CubeSkill skill = CubeSkill::None, const std::string& resId = "android") {
    GameObject* o = GameObject::Create(scene, resId, &map->transform());
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vec3(0.8f));
    GameObject::Create(scene, "default", &o->transform());
    Cube* cube = o->AddComponent<Cube>();
    o->transform().SetPosition(cell.ToVector3(0.5f));
    cube->Init(map, CubeSpec(resId, resId, "", skill));
    return cube;
  }

  // The leader on the start cell, the group waiting for its first press.
  Cube* StartRun(CubeSkill skill = CubeSkill::None) {
    Cube* leader = MakeCube(kStart, skill);
    controller->Init(map, leader);
    controller->ClearMove();
    return leader;
  }

  // A straight queue of `count` friends behind (South of) the leader.
  std::vector<Cube*> QueueBehind(Cube* leader, int count) {
    std::vector<Cube*> queue;
    const IntVec2 at = Utils::RoundToInt(leader->transform().position());
    for (int i = 1; i <= count; ++i) {
      Cube* f = MakeCube(at - IntVec2(0, i));
      controller->AddToFriendQueue(f);
      queue.push_back(f);
    }
    return queue;
  }

  // A nail board prop standing on `cell` (the column query finds it).
  void PutNailBoard(IntVec2 cell) {
    SetCell(cell, TileType::NAIL_BOARD);
    GameObject* o = GameObject::Create(scene, "nail_board", &map->transform());
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    o->AddComponent<NailBoard>();
    o->transform().SetPosition(cell.ToVector3(0.0f));
  }

  static IntVec2 CellOf(const Cube* cube) { return Utils::RoundToInt(cube->transform().position()); }

  void Frames(int count) { loop.Run(count, kFrame); }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  // Frames until `done` holds, at most `limit`; returns whether it held.
  template <class F>
  bool FramesUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  TempFolder assets;
  TempFolder profile;
  Scene scene;
  FrameLoop loop{scene};
  Random random{20240611};
  Map* map = nullptr;
  GameManager* manager = nullptr;
  CubeController* controller = nullptr;
  std::map<std::string, int> events;
  std::vector<int> friendCounts;
};

}  // namespace controller_test
