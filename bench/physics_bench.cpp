// Physics costs the game pays every fixed step: trigger detection over a
// strip of 1,000 static tiles with 100 movers, a step over a few thousand
// static tiles with the caches emptied between steps (as a rendered frame
// leaves them), coins coming and going among them, rows of tiles sinking
// behind the group, and the 16-hit column ray.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

// A 20-wide strip, 50 rows long, of 1x1 trigger tiles under a root, plus
// movers (cube-sized triggers) wandering over it.
struct TileField {
  Scene scene;
  std::vector<GameObject*> movers;
  std::vector<Vec3> velocities;

  explicit TileField(int moverCount) {
    PhysicsWorld::Main().Reset();
    Random random(7);
    GameObject* map = GameObject::Create(scene, "map");
    for (int z = 0; z < 50; ++z) {
      for (int x = 0; x < 20; ++x) {
        GameObject* tile = GameObject::Create(scene, "tile", &map->transform());
        tile->transform().SetLocalPosition({float(x), 0, float(z)});
        tile->AddComponent<BoxCollider>()->SetIsTrigger(true);
      }
    }
    for (int i = 0; i < moverCount; ++i) {
      GameObject* mover = GameObject::Create(scene, "mover");
      mover->transform().SetPosition({random.Range(0.0f, 19.0f), 0.6f, random.Range(0.0f, 49.0f)});
      auto* box = mover->AddComponent<BoxCollider>();
      box->SetSize(Vec3(0.8f));
      box->SetIsTrigger(i % 2 == 0);
      movers.push_back(mover);
      velocities.push_back({random.Range(-0.05f, 0.05f), 0, random.Range(-0.1f, 0.1f)});
    }
    PhysicsWorld::Main().Step();
  }
  ~TileField() {
    scene.Clear();
    PhysicsWorld::Main().Step();
  }
  void MoveAll() {
    for (size_t i = 0; i < movers.size(); ++i) {
      Vec3 p = movers[i]->transform().position() + velocities[i];
      if (p.x < 0 || p.x > 19) velocities[i].x = -velocities[i].x;
      if (p.z < 0 || p.z > 49) velocities[i].z = -velocities[i].z;
      movers[i]->transform().SetPosition(p);
    }
  }
};

void BM_TriggerStep(benchmark::State& state) {
  TileField field(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    field.MoveAll();
    PhysicsWorld::Main().Step();
  }
  state.counters["contacts"] = static_cast<double>(PhysicsWorld::Main().contactCount());
}
BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(0)->Unit(benchmark::kMicrosecond);

// Larger than the last-level cache: touched between steps (untimed), so every
// line the step reads comes from memory, as after a rendered frame.
constexpr size_t kEvictBytes = 64u << 20;
void EvictCaches(benchmark::State& state, std::vector<char>& other) {
  state.PauseTiming();
  for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(other[i] + 1);
  benchmark::ClobberMemory();
  state.ResumeTiming();
}

// A step over `range(0)` static trigger tiles and 20 movers, after a frame's
// worth of other memory traffic (arg 1) or with warm caches (arg 0). The world
// should pay for the movers, not for the tiles nothing touched.
void BM_StaticStep(benchmark::State& state) {
  Scene scene;
  PhysicsWorld::Main().Reset();
  const int tiles = static_cast<int>(state.range(0));
  GameObject* map = GameObject::Create(scene, "map");
  for (int i = 0; i < tiles; ++i) {
    GameObject* tile = GameObject::Create(scene, "tile", &map->transform());
    tile->transform().SetLocalPosition({float(i % 40), 0, float(i / 40)});
    tile->AddComponent<BoxCollider>()->SetIsTrigger(true);
  }
  std::vector<GameObject*> movers;
  for (int i = 0; i < 20; ++i) {
    GameObject* mover = GameObject::Create(scene, "mover");
    mover->transform().SetPosition({float(i * 2), 0.6f, 5});
    mover->AddComponent<BoxCollider>()->SetSize(Vec3(0.8f));
    movers.push_back(mover);
  }
  PhysicsWorld::Main().Step();
  const bool cold = state.range(1) != 0;
  std::vector<char> other(cold ? kEvictBytes : 0);
  float phase = 0;
  for (auto _ : state) {
    if (cold) EvictCaches(state, other);
    phase += 0.05f;
    for (size_t i = 0; i < movers.size(); ++i) {
      movers[i]->transform().SetPosition({float(i * 2) + std::sin(phase), 0.6f, 5});
    }
    PhysicsWorld::Main().Step();
  }
  state.counters["proxies"] = static_cast<double>(PhysicsWorld::Main().colliderCount());
  scene.Clear();
  PhysicsWorld::Main().Step();
}
BENCHMARK(BM_StaticStep)->Args({3000, 1})->Args({3000, 0})->Unit(benchmark::kMicrosecond);

// Coins come and go: each step a launched coin (a body with a sphere) joins
// `range(0)` static tiles and the one before it leaves; a few tiles are edited
// through their setters. Arg 1 empties the caches between steps. The world
// should read the coins and the edited tiles, not every tile.
void BM_BodiesComeAndGo(benchmark::State& state) {
  Scene scene;
  PhysicsWorld::Main().Reset();
  const int tiles = static_cast<int>(state.range(0));
  GameObject* map = GameObject::Create(scene, "map");
  std::vector<BoxCollider*> boxes;
  for (int i = 0; i < tiles; ++i) {
    GameObject* tile = GameObject::Create(scene, "tile", &map->transform());
    tile->transform().SetLocalPosition({float(i % 40), 0, float(i / 40)});
    auto* box = tile->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    boxes.push_back(box);
  }
  PhysicsWorld::Main().Step();
  const bool cold = state.range(1) != 0;
  std::vector<char> other(cold ? kEvictBytes : 0);
  GameObject* coin = nullptr;
  int n = 0;
  for (auto _ : state) {
    if (cold) EvictCaches(state, other);
    if (coin) Destroy(coin);
    scene.EndFrame();
    coin = GameObject::Create(scene, "coin");
    coin->transform().SetPosition({float(n % 40), 0.5f, float((n / 40) % 50)});
    coin->AddComponent<SphereCollider>()->SetRadius(0.3f);
    coin->AddComponent<Rigidbody>()->useGravity = false;
    // Up and down inside the tile's own column: no new contacts, only the edits.
    for (int k = 0; k < 4; ++k) {
      boxes[static_cast<size_t>(n * 7 + k * 131) % boxes.size()]->SetCenter({0, (n % 2) * 0.01f, 0});
    }
    ++n;
    PhysicsWorld::Main().Step();
  }
  state.counters["proxies"] = static_cast<double>(PhysicsWorld::Main().colliderCount());
  scene.Clear();
  PhysicsWorld::Main().Step();
}
BENCHMARK(BM_BodiesComeAndGo)->Args({3000, 1})->Args({3000, 0})->Unit(benchmark::kMicrosecond);

// A window of play: `range(0)` static trigger tiles, with the rows left
// behind (100 tiles) sinking a little every step, as the group leaves them.
// Arg 1 empties the caches between steps, as a rendered frame does.
void BM_SinkingRows(benchmark::State& state) {
  Scene scene;
  PhysicsWorld::Main().Reset();
  const int tiles = static_cast<int>(state.range(0));
  GameObject* map = GameObject::Create(scene, "map");
  std::vector<GameObject*> sinking;
  for (int i = 0; i < tiles; ++i) {
    GameObject* tile = GameObject::Create(scene, "tile", &map->transform());
    tile->transform().SetLocalPosition({float(i % 20), 0, float(i / 20)});
    tile->AddComponent<BoxCollider>()->SetIsTrigger(true);
    // The first five rows sink; a cube-sized item stands on every other one.
    if (i < 100) {
      sinking.push_back(tile);
      if (i % 2 == 0) {
        GameObject* item = GameObject::Create(scene, "item", &tile->transform());
        item->transform().SetLocalPosition({0, 0.6f, 0});
        auto* box = item->AddComponent<BoxCollider>();
        box->SetSize(Vec3(0.8f));
        box->SetIsTrigger(true);
      }
    }
  }
  PhysicsWorld::Main().Step();
  const bool cold = state.range(1) != 0;
  std::vector<char> other(cold ? kEvictBytes : 0);
  float depth = 0;
  for (auto _ : state) {
    if (cold) EvictCaches(state, other);
    // Down and back up, so the run can go on for any number of steps.
    depth = depth > 2 ? 0 : depth + 0.01f;
    for (GameObject* tile : sinking) {
      Vec3 p = tile->transform().localPosition();
      p.y = -depth;
      tile->transform().SetLocalPosition(p);
    }
    PhysicsWorld::Main().Step();
  }
  state.counters["contacts"] = static_cast<double>(PhysicsWorld::Main().contactCount());
  scene.Clear();
  PhysicsWorld::Main().Step();
}
BENCHMARK(BM_SinkingRows)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);

// The game's column query: from under the map straight up, 10 long, 16 hits.
void BM_ColumnRay(benchmark::State& state) {
  TileField field(100);
  GameObject* column = GameObject::Create(field.scene, "column");
  for (int i = 0; i < 20; ++i) {
    GameObject* slab = GameObject::Create(field.scene, "slab", &column->transform());
    slab->transform().SetLocalPosition({5, -4.6f + i * 0.45f, 10});
    slab->AddComponent<BoxCollider>()->SetSize(Vec3(0.9f, 0.3f, 0.9f));
  }
  PhysicsWorld::Main().Step();
  PhysicsWorld::Main().SetAutoSyncTransforms(state.range(0) != 0);
  RaycastHit hits[16];
  int count = 0;
  for (auto _ : state) {
    count = PhysicsWorld::Main().RaycastAll({5, -5, 10}, math::kUp, 10, hits, 16);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = count;
  PhysicsWorld::Main().SetAutoSyncTransforms(true);
}
// Arg 1: queries first sync every collider with its transform (the default);
// arg 0: the ray alone, against the world as of the last step.
BENCHMARK(BM_ColumnRay)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
