// The cube's calls into the map's interactions and the cube controller.
//
// Both sides are being filled in alongside the cube. Each call here uses the
// real operation as soon as the class has it (the requires-test picks it up
// at compile time) and until then does the least the rules need with what the
// class already has. Once Map and CubeController carry every operation below,
// the fallback branches can go.
// Included by the cube's own .cpp files only.
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/actors/booster.h"
#include "game/actors/key.h"
#include "game/core/game_event_manager.h"
#include "game/core/game_manager.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/presentation/anim_lib.h"

namespace dapple::cube_links {

// --- Map -----------------------------------------------------------------------

// No ground: a hole or a lotus leaf on which no corpse floats.
template <class M = Map>
bool IsHollowAt(M& map, IntVec2 p) {
  if constexpr (requires { map.IsHollowAt(p); }) {
    return map.IsHollowAt(p);
  } else {
    const TileType kind = map[p].tileType;
    if (kind != TileType::HOLE && kind != TileType::LOTUS_LEAF) return false;
    auto it = map.corpseTable.find(p);
    return it == map.corpseTable.end() || !it->second;
  }
}

// Pays `count` coins at `position`: flying coins and "GE_ChangeCoin".
template <class M = Map>
void GetCoins(M& map, int count, const engine::Vec3& position) {
  if constexpr (requires { map.GetCoins(count, position); }) {
    map.GetCoins(count, position);
  } else {
    for (int i = 0; i < count; ++i) AnimLib::CreateCoin(position, engine::Vec2(0, 360), engine::Vec2(3, 4));
    GameEventManager::Inst()->Dispatch(GE::ChangeCoin, EventArgs{{"deltaCount", count}});
  }
}

template <class M = Map>
void PickFlower(M& map, IntVec2 p, int count) {
  if constexpr (requires { map.PickFlower(p, count); }) {
    map.PickFlower(p, count);
  } else {
    if (!map.activeTiles.contains(p)) return;
    map[p].tileType = TileType::FLOOR;
    GetCoins(map, count, p.ToVector3(1.5f));
  }
}

template <class M = Map>
void PickKey(M& map, IntVec2 p) {
  if constexpr (requires { map.PickKey(p); }) {
    map.PickKey(p);
  } else {
    auto it = map.activeTiles.find(p);
    if (it == map.activeTiles.end() || !it->second) return;
    if (GameManager::Exists()) {
      if (GameSession* session = GameManager::Inst()->session.get()) session->setKeyCount(session->keyCount() + 1);
    }
    map[p].tileType = TileType::FLOOR;
    if (Key* key = it->second->template GetComponentInChildren<Key>(true)) {
      key->transform().SetParent(&map.transform(), true);
      if (auto* collider = key->template GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(false);
      GameEventManager::Inst()->Dispatch(GE::KeyFlyOverAnimation,
                                         EventArgs{{"o", engine::Ref<engine::GameObject>(key->gameObject())}});
    }
  }
}

template <class M = Map>
void FallUnstableFloor(M& map, IntVec2 p) {
  if constexpr (requires { map.FallUnstableFloor(p); }) {
    map.FallUnstableFloor(p);
  } else {
    // No stage lays unstable floor yet, so nothing is lost meanwhile.
    (void)map;
    (void)p;
  }
}

template <class M = Map>
void AddFloatingCorpse(M& map, engine::GameObject* corpse) {
  if constexpr (requires { map.AddFloatingCorpse(corpse); }) {
    map.AddFloatingCorpse(corpse);
  } else {
    map.corpseTable[RoundToInt(corpse->transform().position())] = corpse;
  }
}

// --- Controller ----------------------------------------------------------------

template <class C = CubeController>
Cube* LeaderOf(C& controller) {
  if constexpr (requires { controller.leaderCube.Get(); }) {
    return controller.leaderCube.Get();
  } else {
    return controller.leaderCube();
  }
}

inline Cube* Leader() { return CubeController::Exists() ? LeaderOf(*CubeController::Inst()) : nullptr; }

// The controller's three roll-duration factors multiplied (group size, stage, time).
template <class C = CubeController>
float RollFactorOf(C& controller) {
  if constexpr (requires { controller.cubeRollFactor * controller.stageRollFactor * controller.timeRollFactor; }) {
    return controller.cubeRollFactor * controller.stageRollFactor * controller.timeRollFactor;
  } else {
    (void)controller;
    return 1.0f;
  }
}

inline float ControllerRollFactor() { return CubeController::Exists() ? RollFactorOf(*CubeController::Inst()) : 1.0f; }

// Whether the leader or a friend has `skill`.
template <class C = CubeController>
bool HasMemberSkillOf(C& controller, CubeSkill skill) {
  if constexpr (requires { controller.HasMemberSkill(skill); }) {
    return controller.HasMemberSkill(skill);
  } else {
    const Cube* leader = LeaderOf(controller);
    return leader && leader->skill() == skill;
  }
}

inline bool HasMemberSkill(CubeSkill skill) {
  return CubeController::Exists() && HasMemberSkillOf(*CubeController::Inst(), skill);
}

template <class C = CubeController>
void OnBoosterPickupOf(C& controller, Cube* cube, Booster* booster) {
  if constexpr (requires { controller.OnBoosterPickup(cube, booster); }) {
    controller.OnBoosterPickup(cube, booster);
  } else {
    (void)controller;
    (void)cube;
    (void)booster;
    engine::Log::Warning("Cube: a booster was touched, but the controller cannot carry boosters yet");
  }
}

inline void OnBoosterPickup(Cube* cube, Booster* booster) { OnBoosterPickupOf(*CubeController::Inst(), cube, booster); }

}  // namespace dapple::cube_links
