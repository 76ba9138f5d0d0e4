/*
 * Feeds the stored preferences, then the score, the leader's cell and the visible map cells into
 * one FNV-1a hash. The result depends on the order of the additions, so reordering them changes
 * every hash. Missing objects add a marker or are skipped, so it also works before a run exists.
 */
#include "game/session/state_hash.h"

#include <variant>

#include "engine/input/replay.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "game/map/grid_utils.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/map/map.h"
#include "game/session/game_manager.h"

namespace dapple {

uint64_t StateHash(engine::Scene* scene) {
  if (!scene) scene = engine::Scene::Active();
  engine::Fnv1a hash;
  for (const auto& [key, value] : engine::PreferenceStore::Main().Values()) {
    hash.Add(key);
    // The type index keeps an int 0 apart from a float 0, whose bytes are the same.
    hash.AddValue(value.index());
    if (const int* i = std::get_if<int>(&value)) hash.AddValue(*i);
    else if (const float* f = std::get_if<float>(&value)) hash.AddValue(*f);
    else hash.Add(std::get<std::string>(value));
  }
  if (!scene) return hash.value();
  // Found, never created: hashing must not change the scene it looks at.
  GameManager* manager = scene->FindObjectOfType<GameManager>(true);
  const GameSession* session = manager ? manager->session.get() : nullptr;
  hash.AddValue(session ? session->score : -1);
  CubeController* controller = scene->FindObjectOfType<CubeController>(true);
  const Cube* leader = controller ? controller->leaderCube.Get() : nullptr;
  // Without a leader an extreme cell is hashed, which no cube in play would occupy.
  const IntVec2 cell = leader ? RoundToInt(leader->transform().position()) : IntVec2{INT32_MIN, INT32_MIN};
  hash.AddValue(cell.x);
  hash.AddValue(cell.y);
  if (Map* map = manager ? manager->map.Get() : nullptr) {
    const IntRect window = map->activeVisibleRect;
    hash.AddValue(window.min.x);
    hash.AddValue(window.min.y);
    hash.AddValue(window.max.x);
    hash.AddValue(window.max.y);
    // Both ends are inclusive: a window from (0, 0) to (2, 1) adds six cells, with -1 for an empty
    // one.
    for (int y = window.min.y; y <= window.max.y; ++y) {
      for (int x = window.min.x; x <= window.max.x; ++x) {
        const CellRef& c = map->At({x, y});
        hash.AddValue(c ? static_cast<int>(c->tileType) : -1);
      }
    }
  }
  return hash.value();
}

}  // namespace dapple
