// LotusLeaf: the frog spawner.
#include "game/actors/lotus_leaf.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/actors/creature_common.h"
#include "game/actors/frog.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube_controller.h"
#include "game/map/find_singleton.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"

namespace dapple {

void LotusLeaf::Init(Map* owner) {
  map = owner;
  frogInterval = engine::Random::Global().Range(kMinFrogInterval, kMaxFrogInterval);
  frogTime = 0;
  active = false;
  maxSpawn = kMaxSpawn;
}

void LotusLeaf::Update() {
  // A drowned or dead leader counts as none: no frogs through a continue offer.
  Cube* leader = creature::Leader();
  if (!leader || maxSpawn < 0) return;
  GameSession* session = nullptr;
  if (GameManager* manager = FindSingleton<GameManager>()) session = manager->session.get();
  if (session && session->globalFrogCount() > kMaxGlobalFrogs) return;

  const engine::Vec3 leafPos = transform().position();
  const engine::Vec3 leaderPos = leader->transform().position();
  if (!active) {
    const IntVec2 leafCell = RoundToInt(leafPos);
    const IntVec2 leaderCell = RoundToInt(leaderPos);
    // Only ahead of the leader: a leaf beside or behind it stays quiet.
    if (leafCell.RectDistance(leaderCell) > kReach || leafCell.y - leaderCell.y < 1) return;
    active = true;
  }

  frogTime += engine::Time::deltaTime();
  if (!(frogTime > frogInterval)) return;

  engine::Vec3 d = leaderPos - leafPos;
  if (d.x > d.z) {
    d.x = 0;
  } else {
    d.z = 0;
  }
  d.y = 0;
  const float length = glm::length(d);
  d = length > 0 ? d / length : engine::math::kBack;

  if (Map* owner = map.Get()) {
    engine::GameObject* frog = owner->CreateFrog(RoundToInt(leafPos), d);
    if (Frog* f = frog ? frog->GetComponent<Frog>() : nullptr) f->StartWithSpawn();
  }
  frogTime = 0;
  frogInterval = engine::Random::Global().Range(kMinFrogInterval, kMaxFrogInterval);
  // The map's CreateFrog has counted the frog in; the frog counts itself out when it goes.
  maxSpawn -= 1;
}

}  // namespace dapple
