// The map's hot paths: laying one stage into the ring (per catalog stage, and
// as the difficulty chain draws them), moving the tile window one row ahead
// with warm pools, the pools' warm-up, and the map's whole per-frame update in
// a steady run (growth, collapse, window, spawns). Allocations are counted by
// the engine's counting operator new, linked into this binary: a window move
// should cost none once the pools have grown to the run's needs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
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
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_registration.h"
#include "game/cubes/cube_spec.h"
#include "game/map/prefab_root.h"
#include "game/core/game_event_manager.h"
#include "game/core/global.h"
#include "game/map/map.h"
#include "game/map/map_data.h"
#include "game/map/map_pool_manager.h"
#include "game/map/map_registration.h"

namespace {

using namespace engine;
using namespace dapple;

constexpr double kFrame = 0.02;
// A leader rolls one row in a quarter of a second.
constexpr int kFramesPerRow = 12;

// --- A headless world with tiny tile templates --------------------------------

class World {
 public:
  World() {
    Log::SetLevel(LogLevel::Warning);
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-map-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    for (const char* name : {"tree_01", "tree_02", "tree_03", "tree_04", "grass_01", "grass_02", "grass_03", "grass_04",
                             "flower_01_full", "bee", "frog", "snake", "log", "chest", "trunk_01", "key",
                             "shooter_flower_animated", "BoosterAxe", "BoosterLog"}) {
      Write(name, std::string(R"({"name": ")") + name +
                      R"(", "components": [{"type": "BoxCollider", "isTrigger": true}]})");
    }
    Write("nail_board",
          R"({"name": "nail_board", "components": [{"type": "BoxCollider", "isTrigger": true},
              {"type": "NailBoard", "upright": "a", "uprightTall": "b", "crushed": "c"}],
              "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})");
    Write("lotus_leaf", R"({"name": "lotus_leaf", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "LotusLeaf"}]})");
    // Waiting friend cubes, offered when a stage begins.
    std::filesystem::create_directories(folder_ + "/Cubes");
    for (const CubeSpec& spec : CubeSpec::table()) {
      std::ofstream(folder_ + "/Cubes/" + spec.resId + ".json")
          << R"({"name": "cube", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Cube"}],
                 "children": [{"name": "default"}]})";
    }
    std::ofstream(folder_ + "/Cubes/HelpMe.json") << R"({"name": "HelpMe"})";
    Scene::SetActive(&scene);
    RegisterPhysicsComponents();
    RegisterMapComponents();
    RegisterActorComponents();
    RegisterCubeComponents();
    Resources::SetRoot(folder_);
    PreferenceStore::Main().Open(folder_ + "/profile");
    Random::SetGlobal(&random);
    TweenService::Main().SetCapacity(2000, 1000);
    GameEventManager::Inst()->Init();
  }
  ~World() {
    scene.Clear();
    TweenService::Main().Reset();
    Resources::Clear();
    Random::SetGlobal(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  void Frame() {
    Time::BeginFrame(kFrame);
    scene.RunStarts();
    scene.RunUpdate();
    RoutineScheduler::TickAll();
    TweenService::Main().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    scene.RunLateUpdate();
    scene.EndFrame();
  }

  // Runs the pools' warm-up routine to its end.
  void WarmPools() {
    MapPoolManager* manager = MapPoolManager::Inst();
    const RoutineHandle warm = RoutineScheduler::Main().Start(manager->Init(), manager);
    while (RoutineScheduler::Main().IsRunning(warm)) Frame();
  }

  Map* MakeMap() {
    map = GameObject::Create(scene, "Map")->AddComponent<Map>();
    map->Clear();
    map->Init();
    return map;
  }

  // The leader moves one row ahead: the map grows as the game's update would,
  // then the window follows.
  void GrowFor(int row) {
    while (map->mapFrontEdgeY - row < 30) map->ExpandMapOneStage();
  }

  Scene scene;
  Random random{424242};
  Map* map = nullptr;

 private:
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder_ + "/Floors");
    std::ofstream(folder_ + "/Floors/" + name + ".json") << text;
  }
  std::string folder_;
};

// --- Benchmarks ---------------------------------------------------------------

// The body of ExpandMapOneStage for one given catalog stage: generate its block
// and lay its cells into the ring at the front. Argument: catalog index.
void BM_LayStage(benchmark::State& state) {
  const Stage& stage = *MapData::AllStages()[static_cast<size_t>(state.range(0))];
  Random random(99);
  Random::SetGlobal(&random);
  CircularArray2D<CellRef> grid(Map::mapBlockWidth, 2 * Map::mapBlockLength);
  int front = 0;
  for (auto _ : state) {
    CellBlock& block = Map::GenerateStageCell(stage, IntVec2(Map::mapBlockWidth, stage.length));
    for (int i = 0; i < Map::mapBlockWidth; ++i) {
      for (int j = 0; j < stage.length; ++j) grid(i, front + j) = block(i, j);
    }
    front += stage.length;
    benchmark::DoNotOptimize(grid(0, 0).get());
  }
  Random::SetGlobal(nullptr);
  state.SetLabel(stage.name);
  state.SetItemsProcessed(state.iterations() * Map::mapBlockWidth * stage.length);
}
BENCHMARK(BM_LayStage)->DenseRange(0, MapData::kStageCount - 1)->Unit(benchmark::kMicrosecond);

// ExpandMapOneStage itself, the stages drawn by the difficulty chain.
void BM_ExpandMapOneStage(benchmark::State& state) {
  World world;
  Map* map = world.MakeMap();
  int64_t rows = 0;
  for (auto _ : state) {
    const int before = map->mapFrontEdgeY;
    map->ExpandMapOneStage();
    rows += map->mapFrontEdgeY - before;
  }
  state.SetItemsProcessed(rows * Map::mapBlockWidth);
  state.counters["rows/stage"] = benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ExpandMapOneStage)->Unit(benchmark::kMicrosecond);

// ShowMapAt one row ahead in a running game: pools warmed, the rows behind
// sinking and coming back while the leader rolls on, one row per 12 frames.
// Only the window move is timed; its allocations are counted apart from
// those of the frames in between (which resume the sinking routines).
void BM_ShowMapAtOneRowAhead(benchmark::State& state) {
  World world;
  world.WarmPools();
  Map* map = world.MakeMap();
  IntVec2 at = Global::startPos;
  auto step = [&] {
    at.y += 1;
    world.GrowFor(at.y);
  };
  // Let the pools grow to what rows in flight need.
  for (int i = 0; i < 600; ++i) {
    step();
    map->ShowMapAt(at);
    for (int f = 0; f < kFramesPerRow; ++f) world.Frame();
  }
  uint64_t moveAllocations = 0;
  uint64_t frameAllocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step();
    const uint64_t before = AllocCounter::Count();
    state.ResumeTiming();
    map->ShowMapAt(at);
    state.PauseTiming();
    const uint64_t afterMove = AllocCounter::Count();
    for (int f = 0; f < kFramesPerRow; ++f) world.Frame();
    frameAllocations += AllocCounter::Count() - afterMove;
    moveAllocations += afterMove - before;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs/move"] = benchmark::Counter(static_cast<double>(moveAllocations) / n);
  state.counters["allocs/12frames"] = benchmark::Counter(static_cast<double>(frameAllocations) / n);
  state.counters["tiles"] = benchmark::Counter(static_cast<double>(map->activeTiles.size()));
}
BENCHMARK(BM_ShowMapAtOneRowAhead)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The map's own per-frame update in a steady run at 60 frames a second: the
// leader, held by the controller with control started, moves one row every
// 15 frames (4 rows a second, ahead of the collapse line's 2), so every frame
// advances the line, shows the window and lets the group react, and every
// 15th moves the window a row; stages are added and bees and snakes spawn on
// the stages' timers. Only Map::Update is timed; the rest of each frame (the
// sinking routines, tweens) runs untimed. Creatures and waiting cubes left
// behind are cleared out between frames, as their own behaviour would.
void BM_MapUpdateSteady(benchmark::State& state) {
  constexpr double kTick = 1.0 / 60.0;
  constexpr int kFramesPerMove = 15;
  World world;
  world.WarmPools();
  Map* map = world.MakeMap();
  map->SetEnabled(false);  // the benchmark calls its update itself

  GameObject* managers = GameObject::Create(world.scene, "Managers");
  auto* controller = managers->AddComponent<CubeController>();
  controller->SetEnabled(false);  // moves come from the benchmark
  CubeController::Inst();
  GameObject* body = GameObject::Create(world.scene, "android", &map->transform());
  body->AddComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject::Create(world.scene, "default", &body->transform());
  Cube* leader = body->AddComponent<Cube>();
  leader->Init(map, CubeSpec("android", "box_name", "box_desc", CubeSkill::None));
  controller->map = map;
  controller->leaderCube = leader;
  controller->controlStarted = true;

  IntVec2 at = Global::startPos;
  int frame = 0;
  std::vector<GameObject*> behind;
  auto oneFrame = [&](bool timed, uint64_t* updateAllocations, uint64_t* frameAllocations) {
    if (frame++ % kFramesPerMove == 0) {
      at.y += 1;
      // A safe lane: the benchmark measures the map, not the leader's death.
      (*map)[at].tileType = TileType::FLOOR;
      leader->transform().SetPosition(at.ToVector3(0.5f));
    }
    Time::BeginFrame(kTick);
    world.scene.RunStarts();
    const uint64_t before = AllocCounter::Count();
    if (timed) state.ResumeTiming();
    map->Update();
    if (timed) state.PauseTiming();
    const uint64_t afterUpdate = AllocCounter::Count();
    world.scene.RunUpdate();
    RoutineScheduler::TickAll();
    TweenService::Main().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
    world.scene.RunLateUpdate();
    world.scene.EndFrame();
    // What creatures and waiting cubes would do themselves: leave once behind.
    behind.clear();
    for (GameObject* child : map->gameObject()->children()) {
      if (child == body || child->destroyRequested()) continue;
      if (child->transform().position().z > static_cast<float>(at.y - 8)) continue;
      auto* root = child->GetComponent<PrefabRoot>();
      const bool creature = root && (root->poolKey == "bee" || root->poolKey == "snake" || root->poolKey == "frog");
      if (creature || child->GetComponent<Cube>() || child->name() == "snake_tail") behind.push_back(child);
    }
    for (GameObject* o : behind) {
      if (o->GetComponent<PrefabRoot>()) {
        MapPoolManager::Inst()->PoolDestroy(o);
      } else {
        Destroy(o);
      }
    }
    if (updateAllocations) *updateAllocations += afterUpdate - before;
    if (frameAllocations) *frameAllocations += AllocCounter::Count() - afterUpdate;
  };
  // Let the pools, the tile table and the routine frames grow to the run's needs.
  for (int i = 0; i < 600 * kFramesPerMove; ++i) oneFrame(false, nullptr, nullptr);

  uint64_t updateAllocations = 0;
  uint64_t frameAllocations = 0;
  const int stagesBefore = static_cast<int>(map->mapStage.size());
  for (auto _ : state) {
    state.PauseTiming();
    oneFrame(true, &updateAllocations, &frameAllocations);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs/update"] = benchmark::Counter(static_cast<double>(updateAllocations) / n);
  state.counters["allocs/restOfFrame"] = benchmark::Counter(static_cast<double>(frameAllocations) / n);
  state.counters["rows"] = benchmark::Counter(n / kFramesPerMove);
  state.counters["stages"] = benchmark::Counter(static_cast<double>(static_cast<int>(map->mapStage.size()) - stagesBefore));
  state.counters["tiles"] = benchmark::Counter(static_cast<double>(map->activeTiles.size()));
  state.counters["mapChildren"] = benchmark::Counter(static_cast<double>(map->gameObject()->children().size()));
}
BENCHMARK(BM_MapUpdateSteady)->Unit(benchmark::kMicrosecond)->Iterations(15 * 2000);

// The loading view's warm-up, from empty pools: 70 prewarm passes, one per frame.
void BM_MapPoolManagerInit(benchmark::State& state) {
  World world;
  size_t objects = 0;
  for (auto _ : state) {
    world.WarmPools();
    state.PauseTiming();
    objects = world.scene.objectCount();
    // A fresh manager (and empty pools) for the next round.
    Destroy(MapPoolManager::Inst()->gameObject());
    world.Frame();
    state.ResumeTiming();
  }
  state.counters["objects"] = benchmark::Counter(static_cast<double>(objects));
}
BENCHMARK(BM_MapPoolManagerInit)->Unit(benchmark::kMillisecond);

}  // namespace
