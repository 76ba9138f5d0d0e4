// Shared pieces of the map's dynamics and interaction tests: the map fixture's
// scene and tiny templates, plus what a running game has around the map (a
// game manager with a session, the deferred-call runner, the weather, a cube
// controller that the test steers by hand), prop and creature templates with
// their components, cube templates for the whole catalog, and a frame driver
// at 1/60 s.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/render_components.h"
#include "game/actors/weather_system.h"
#include "game/session/game_manager.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_registration.h"
#include "game/cubes/cube_spec.h"
#include "game/map/prefab_root.h"
#include "map_fixture.h"

namespace map_test {

class LivingMapFixture : public MapFixture {
 protected:
  static constexpr double kTick = 1.0 / 60.0;

  void SetUp() override {
    MapFixture::SetUp();
    RegisterCubeComponents();
    RegisterRenderComponents();
    RoutineScheduler::Main().StopAll();
    WritePropTemplates(assets);

    // As in the game scene: the manager finds ROOT, Map and WeatherSystem.
    GameObject::Create(scene, "ROOT");
    weather = GameObject::Create(scene, "WeatherSystem")->AddComponent<WeatherSystem>();
    GameObject* managers = GameObject::Create(scene, "Managers");
    managers->AddComponent<FuncRunner>();
    manager = managers->AddComponent<GameManager>();  // clears the bus: before the map subscribes
    controller = managers->AddComponent<CubeController>();
    // The test moves the leader itself; the controller only holds it.
    controller->SetEnabled(false);
    manager->session = std::make_shared<GameSession>();
    manager->gameRunning = true;
    GameManager::Inst();
    CubeController::Inst();
    WeatherSystem::Inst();
    FuncRunner::Inst();
    GameEventManager::Inst()->Subscribe(GE::ChangeCoin, {this, "coins", [this](const EventArgs* a) {
                                                           coinEvents.push_back(a ? a->Get<int>("deltaCount", -999) : -999);
                                                         }});
  }

  void TearDown() override {
    if (FuncRunner::Exists()) FuncRunner::Inst()->KillAllFuncs();
    RoutineScheduler::Main().StopAll();
    MapFixture::TearDown();
  }

  static void WritePropTemplates(const TempFolder& folder) {
    for (const char* name : {"tree_01", "tree_02", "tree_03", "tree_04"}) {
      folder.Write(std::string("Floors/") + name + ".json", TileTemplate(name, R"({"type": "Tree"})"));
    }
    folder.Write("Floors/trunk_01.json", TileTemplate("trunk_01", R"({"type": "Trunk"})"));
    folder.Write("Floors/flower_01_full.json", TileTemplate("flower_01_full", R"({"type": "Flower"})"));
    folder.Write("Floors/chest.json", TileTemplate("chest", R"({"type": "Chest"})", R"({"name": "top"})"));
    for (const char* name : {"bee", "frog"}) {
      const int kind = std::string(name) == "bee" ? 2 : 5;
      folder.Write(std::string("Floors/") + name + ".json",
                   TileTemplate(name, R"({"type": "Actor", "actorType": )" + std::to_string(kind) + "}"));
    }
    folder.Write("Floors/snake.json",
                 TileTemplate("snake", R"({"type": "Actor", "actorType": 3})", R"({"name": "snake_tail"})"));
    folder.Write("Floors/bunny_king.json", TileTemplate("bunny_king", R"({"type": "Actor", "actorType": 8})"));
    // A coin with its burst on a child, as the real one has it.
    folder.Write("Floors/gold_coin.json",
                 R"({"name": "gold_coin", "components": [{"type": "Rigidbody", "useGravity": false}],
                     "children": [{"name": "pickBurst", "components": [{"type": "ParticleSystem",
                       "playOnAwake": false, "duration": 0.1, "startLifetime": 0.45}]}]})");
    const std::string cube =
        R"({"name": "cube", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 0.8, 0.8]},
            {"type": "Cube"}], "children": [{"name": "default"}]})";
    for (const CubeSpec& spec : CubeSpec::table()) folder.Write("Cubes/" + spec.resId + ".json", cube);
    folder.Write("Cubes/HelpMe.json", R"({"name": "HelpMe"})");
  }

  // A map whose every cell is FLOOR and whose rows all belong to `stages`,
  // laid one after the other from row 0 (the last one repeated to cover the
  // ring). No window is shown until the test asks.
  Map* MakeFlatMap(const std::vector<const Stage*>& stages) {
    MakeMap(false);
    map->grid = std::make_unique<CircularArray2D<CellRef>>(Map::mapBlockWidth, 2 * Map::mapBlockLength);
    for (int y = 0; y < 2 * Map::mapBlockLength; ++y) {
      for (int x = 0; x < Map::mapBlockWidth; ++x) (*map->grid)(x, y) = std::make_shared<Cell>(TileType::FLOOR);
    }
    map->mapStage = stages;
    map->mapFrontEdgeY = 0;
    for (const Stage* s : stages) map->mapFrontEdgeY += s->length;
    GameEventManager::Inst()->Subscribe(GE::StartingFalling, {map, "fall", [this](const EventArgs* a) {
                                                                map->OnStartFallingInTile(nullptr, a->Get<IntVec2>("p"));
                                                              }});
    return map;
  }

  // A stage of `length` rows of floor with the given timers and offer chance.
  static Stage FlatStage(const std::string& name, int length, float bee = 0, float scorpion = 0, float friendProb = 0,
                         StageEvent event = StageEvent::None, float speed = 1.0f) {
    return Stage(name, length, bee, scorpion, friendProb, speed, event, [](CellBlock&, IntVec2, engine::Random&) {});
  }

  // A cube standing on `cell` under the map, held by the controller as its leader.
  Cube* MakeLeader(IntVec2 cell, bool controlStarted = false) {
    GameObject* o = GameObject::Create(scene, "android", &map->transform());
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vec3(0.8f));
    GameObject::Create(scene, "default", &o->transform());
    Cube* cube = o->AddComponent<Cube>();
    o->transform().SetPosition(cell.ToVector3(0.5f));
    cube->Init(map, CubeSpec("android", "box_name", "box_desc", CubeSkill::None));
    controller->map = map;
    controller->leaderCube = cube;
    controller->controlStarted = controlStarted;
    leader = cube;
    return cube;
  }

  void PlaceLeader(IntVec2 cell) { leader->transform().SetPosition(cell.ToVector3(0.5f)); }

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) Frame(kTick);
  }
  void TickFor(double seconds) { Tick(static_cast<int>(seconds / kTick + 0.5)); }

  // Active objects under the map taken from pool `key`.
  std::vector<GameObject*> Pooled(const std::string& key) const {
    std::vector<GameObject*> out;
    for (GameObject* child : map->gameObject()->children()) {
      auto* root = child->GetComponent<PrefabRoot>();
      if (root && root->poolKey == key && child->activeSelf() && !child->destroyRequested()) out.push_back(child);
    }
    return out;
  }
  // Live root objects of the scene called `name` (flying coins are roots).
  size_t CountRoots(const std::string& name) const {
    size_t n = 0;
    for (GameObject* o : scene.roots()) n += (o->name() == name && !o->destroyRequested()) ? 1 : 0;
    return n;
  }

  WeatherSystem* weather = nullptr;
  GameManager* manager = nullptr;
  CubeController* controller = nullptr;
  Cube* leader = nullptr;
  std::vector<int> coinEvents;
};

}  // namespace map_test
