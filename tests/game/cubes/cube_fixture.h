// Shared pieces of the cube tests: the map fixture plus a small cube
// template (a trigger box with anchor/default), effect templates that remove
// themselves like the real ones, a hit material, a running game with a
// session, frames at 1/60 s, and a recorder for the owner's callbacks.
#pragma once

#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/scene/layers.h"
#include "game/actors/bullet_straight.h"
#include "game/session/game_manager.h"
#include "game/session/game_session.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_registration.h"
#include "game/map/map_fixture.h"
#include "game/map/res_keeper.h"

namespace cube_test {

using namespace map_test;

inline constexpr double kDt = 1.0 / 60.0;

inline std::string EffectTemplate() {
  return R"({"components": [{"type": "ParticleAutoDestroy"}],
            "children": [{"name": "bits", "components": [{"type": "ParticleSystem", "duration": 0.1, "burstCount": 4}]}]})";
}

// Everything the owner's callbacks saw, in order.
struct CallbackLog {
  std::vector<std::string> calls;
  std::vector<CubeState> states;  // the cube's state at each call
  std::vector<Vec3> fromPositions;
  std::vector<Vec3> positionsAtMoveEnd;
  std::vector<IntVec2> giftCells;

  std::shared_ptr<Cube::EventHandler> MakeHandler() {
    auto handler = std::make_shared<Cube::EventHandler>();
    handler->OnDeath = [this](Cube* c) { Note("OnDeath", c); };
    handler->OnIdle = [this](Cube* c) { Note("OnIdle", c); };
    handler->OnMoveBegin = [this](Cube* c) { Note("OnMoveBegin", c); };
    handler->OnMoveEnd = [this](Cube* c, const Vec3& from) {
      Note("OnMoveEnd", c);
      fromPositions.push_back(from);
      positionsAtMoveEnd.push_back(c->transform().position());
    };
    handler->OnHurt = [this](Cube* c) { Note("OnHurt", c); };
    handler->OnGiftPuckup = [this](Cube* c, IntVec2 cell) {
      Note("OnGiftPuckup", c);
      giftCells.push_back(cell);
    };
    handler->OnAnyTriggerEnter = [this](Cube* c, Collider&) { Note("OnAnyTriggerEnter", c); };
    return handler;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
  }

 private:
  void Note(const std::string& name, Cube* c) {
    calls.push_back(name);
    states.push_back(c->state);
  }
};

class CubeFixture : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    engine::RegisterRenderComponents();
    RegisterCubeComponents();
    assets.Write("Cubes/testcube.json", R"({"name": "testcube",
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 0.8, 0.8]}],
        "children": [{"name": "anchor", "children": [{"name": "default", "components": [{"type": "MeshRenderer"}]}]}]})");
    assets.Write("Floors/castle_arrow.json", R"({"layer": "PlayerBullet",
        "components": [{"type": "Actor", "actorType": 7}, {"type": "BoxCollider", "isTrigger": true}]})");
    // Flowers that can be picked, and the coins they pay.
    assets.Write("Floors/flower_01_full.json", TileTemplate("flower_01_full", R"({"type": "Flower"})"));
    assets.Write("Floors/gold_coin.json", R"({"name": "gold_coin"})");
    for (const char* name : {"Death", "Hit", "Grass", "Ripple", "Water"}) {
      assets.Write(std::string("Effects/") + name + ".json", EffectTemplate());
    }
    ResKeeper* keeper = nullptr;
    {
      // The keeper's voices and the manager's scene objects are not part of these scenes.
      LogCapture quiet;
      keeper = ResKeeper::Inst();
      GameManager::Inst();
    }
    keeper->CubeDeathParticle = "Effects/Death";
    keeper->CubeHitParticle = "Effects/Hit";
    keeper->GrassParticle = "Effects/Grass";
    keeper->QuantumRippleParticle = "Effects/Ripple";
    keeper->WaterParticle = "Effects/Water";
    hitMaterial = Materials::Add("test_cube_hit", std::make_unique<Material>());
    keeper->CubeHitMaterial = hitMaterial;

    GameManager* manager = GameManager::Inst();
    manager->session = std::make_shared<GameSession>();
    manager->gameRunning = true;
    MakeMap();
    // One frame behind us, so a roll started between frames steps with a real frame time.
    Step();
  }

  void TearDown() override {
    if (GameManager::Exists()) GameManager::Inst()->gameRunning = false;
    FuncRunner::Inst()->KillAllFuncs();
    RoutineScheduler::Main().StopAll();
    MapFixture::TearDown();
  }

  // A cell of the map replaced by a fresh one of `kind`.
  void SetCell(IntVec2 p, TileType kind) { (*map->grid)[p] = std::make_shared<Cell>(kind); }
  // The same, with the tile object of that kind shown in the window.
  GameObject* PlaceTile(IntVec2 p, TileType kind) {
    SetCell(p, kind);
    auto it = map->activeTiles.find(p);
    if (it != map->activeTiles.end()) {
      if (GameObject* old = it->second.Get()) engine::Destroy(old);
      map->activeTiles.erase(it);
    }
    GameObject* tile = map->CreateTileFromCell(p, (*map)[p]);
    if (tile) map->activeTiles[p] = tile;
    return tile;
  }

  // A cube of `skill` standing on `cell`, made the way the game manager makes one.
  Cube* MakeCube(CubeSkill skill = CubeSkill::None, IntVec2 cell = Global::startPos) {
    GameObject* o = Resources::Instantiate("Cubes/testcube");
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    Cube* cube = o->AddComponent<Cube>();
    o->transform().SetParent(&map->transform(), true);
    cube->Init(map, CubeSpec("testcube", "test_name", "test_desc", skill));
    o->transform().SetPosition(cell.ToVector3(0.5f));
    return cube;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) Frame(kDt);
  }
  // Frames until the cube is idle again (or `limit` frames); returns how many.
  int StepUntilIdle(Ref<Cube> cube, int limit = 600) {
    int n = 0;
    while (n < limit && cube && !cube->IsIdle()) {
      Frame(kDt);
      ++n;
    }
    return n;
  }

  int keyCount() const { return GameManager::Inst()->session->keyCount(); }

  Material* hitMaterial = nullptr;
};

}  // namespace cube_test
