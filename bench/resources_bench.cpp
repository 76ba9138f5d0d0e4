// Template instantiation cost: what warming a pool of a few hundred tile
// objects at load time pays per instance. The template has 5 objects with 3
// components each, as a typical tile does; parsing happens once, outside the
// measured loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

struct BenchRenderer : Component {
  std::string model;
  bool castShadows = true;
  Color tint;
};
struct BenchCollider : Component {
  Vec3 size{1, 1, 1};
  bool trigger = false;
};
struct BenchBehaviour : Component {
  int value = 0;
  float speed = 0;
  Ref<GameObject> target;
  void Awake() override { value += 1; }
};

void RegisterBenchComponents() {
  ComponentRegistry::Main()
      .Register<BenchRenderer>("BenchRenderer")
      .Field("model", &BenchRenderer::model)
      .Field("castShadows", &BenchRenderer::castShadows)
      .Field("tint", &BenchRenderer::tint);
  ComponentRegistry::Main()
      .Register<BenchCollider>("BenchCollider")
      .Field("size", &BenchCollider::size)
      .Field("trigger", &BenchCollider::trigger);
  ComponentRegistry::Main()
      .Register<BenchBehaviour>("BenchBehaviour")
      .Field("value", &BenchBehaviour::value)
      .Field("speed", &BenchBehaviour::speed)
      .Field("target", &BenchBehaviour::target);
}

std::string Components(const std::string& target) {
  return R"("components": [
      {"type": "BenchRenderer", "model": "Floors/grass_01", "castShadows": false, "tint": "#80FF80"},
      {"type": "BenchCollider", "size": [1, 0.2, 1], "trigger": true},
      {"type": "BenchBehaviour", "value": 3, "speed": 1.5, "target": ")" + target + R"("}])";
}

// A temporary assets folder holding the tile template.
class BenchAssets {
 public:
  BenchAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-resources-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root_ = pattern;
    std::filesystem::create_directories(root_ / "Floors");
    std::ofstream(root_ / "Floors" / "tile.json")
        << R"({"name": "tile", "position": [0, 0, 0], )" << Components("top/anchor") << R"(,
              "children": [
                {"name": "top", "position": [0, 0.5, 0], )" << Components(".") << R"(,
                 "children": [ {"name": "anchor", "rotation": [0, 90, 0], )" << Components("") << R"(} ]},
                {"name": "left", "position": [-0.5, 0, 0], )" << Components("right") << R"(},
                {"name": "right", "position": [0.5, 0, 0], )" << Components("left") << R"(}
              ]})";
    Resources::SetRoot(root_.string());
  }
  ~BenchAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

struct BenchWorld {
  BenchWorld() {
    Log::SetLevel(LogLevel::Warning);
    RegisterBenchComponents();
    Resources::Clear();
    Scene::SetActive(&scene);
  }
  ~BenchWorld() {
    scene.Clear();
    Resources::Clear();
  }
  BenchAssets assets;
  Scene scene;
};

// Builds instances in batches of 300 (a pool's worth), clearing the scene between batches untimed.
void BM_InstantiateTile(benchmark::State& state) {
  BenchWorld world;
  auto tile = Resources::LoadTemplate("Floors/tile");
  if (!tile || tile->objectCount() != 5) {
    state.SkipWithError("tile template did not load");
    return;
  }
  int inBatch = 0;
  for (auto _ : state) {
    GameObject* instance = Resources::Instantiate(*tile);
    benchmark::DoNotOptimize(instance);
    if (++inBatch == 300) {
      state.PauseTiming();
      world.scene.Clear();
      inBatch = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["objects"] = 5;
  state.counters["components"] = 15;
}
BENCHMARK(BM_InstantiateTile);

// The same through a path, as pools usually call it: includes the cache lookup.
void BM_InstantiateTileByPath(benchmark::State& state) {
  BenchWorld world;
  int inBatch = 0;
  for (auto _ : state) {
    GameObject* instance = Resources::Instantiate("Floors/tile");
    benchmark::DoNotOptimize(instance);
    if (++inBatch == 300) {
      state.PauseTiming();
      world.scene.Clear();
      inBatch = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateTileByPath);

// For comparison: reading and parsing the file, which pools pay only once.
void BM_ParseTile(benchmark::State& state) {
  BenchWorld world;
  for (auto _ : state) {
    Resources::Clear();
    benchmark::DoNotOptimize(Resources::LoadTemplate("Floors/tile"));
  }
}
BENCHMARK(BM_ParseTile);

}  // namespace
