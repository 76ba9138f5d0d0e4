// MapCalls: the map operations the cube controller asks for (is a cell
// hollow, cut a tree, plant one, bridge water, crush a nail board, open a
// chest, pick a booster, spawn a waiting cube). Each forwards to the Map's own
// operation of that name when the map has it; until then it changes the cell
// itself and refreshes the cell's tile, so the rules of a move hold either way.
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "game/core/game_event_manager.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/map/int_vec2.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/tile_type.h"

namespace dapple {

class MapCalls {
 public:
  template <class M = Map>
  static bool IsHollowAt(M& map, IntVec2 p) {
    if constexpr (requires { map.IsHollowAt(p); }) {
      return map.IsHollowAt(p);
    } else {
      const TileType type = map[p].tileType;
      if (type != TileType::HOLE && type != TileType::LOTUS_LEAF) return false;
      auto it = map.corpseTable.find(p);
      return it == map.corpseTable.end() || !it->second;  // a floating corpse carries a cube
    }
  }

  template <class M = Map>
  static void CutTree(M& map, IntVec2 p) {
    if constexpr (requires { map.CutTree(p); }) {
      map.CutTree(p);
    } else {
      SetCell(map, p, TileType::FLOOR);
    }
  }

  template <class M = Map>
  static void PlantTree(M& map, IntVec2 p) {
    if constexpr (requires { map.PlantTree(p); }) {
      map.PlantTree(p);
    } else {
      // Trees grow on ground only; water and items stay as they are.
      if (map[p].tileType != TileType::FLOOR) return;
      SetCell(map, p, TileType::TREE);
    }
  }

  template <class M = Map>
  static void PutLogInWater(M& map, IntVec2 p) {
    if constexpr (requires { map.PutLogInWater(p); }) {
      map.PutLogInWater(p);
    } else {
      SetCell(map, p, TileType::FLOAT_LOG);
    }
  }

  template <class M = Map>
  static void CrushNail(M& map, IntVec2 p) {
    if constexpr (requires { map.CrushNail(p); }) {
      map.CrushNail(p);
    } else {
      SetCell(map, p, TileType::NAIL_BOARD_CRUSHED);
    }
  }

  template <class M = Map>
  static void OpenChest(M& map, int coins, IntVec2 p) {
    if constexpr (requires { map.OpenChest(coins, p); }) {
      map.OpenChest(coins, p);
    } else {
      SetCell(map, p, TileType::FLOOR);
      EventArgs args{{"deltaCount", coins}};
      GameEventManager::Inst()->Dispatch(GE::ChangeCoin, args);
    }
  }

  template <class M = Map>
  static void PickBooster(M& map, IntVec2 p) {
    if constexpr (requires { map.PickBooster(p); }) {
      map.PickBooster(p);
    } else {
      // The booster object itself is carried by the controller, not the tile.
      map[p].tileType = TileType::FLOOR;
    }
  }

  // A waiting cube of `spec` at `position`, facing the player, with its call for help.
  template <class M = Map>
  static engine::GameObject* SpawnFriendCube(M& map, const CubeSpec& spec, const engine::Vec3& position) {
    if constexpr (requires { map.SpawnFriendCube(spec, position); }) {
      return map.SpawnFriendCube(spec, position);
    } else {
      engine::GameObject* o = engine::Resources::Instantiate("Cubes/" + spec.resId);
      if (!o) return nullptr;  // the loader has said why
      o->transform().SetParent(&map.transform(), true);
      o->transform().SetPosition(position);
      o->transform().SetRotation(engine::math::Euler(0, 180, 0));
      Cube* cube = o->GetComponent<Cube>();
      if (!cube) cube = o->AddComponent<Cube>();
      cube->Init(&map, spec);
      if (engine::GameObject* help = engine::Resources::Instantiate("HelpMe")) {
        help->transform().SetParent(&o->transform(), false);
        help->transform().SetLocalPosition(engine::Vec3(0, 1, 0));
      }
      return o;
    }
  }

 private:
  // Changes the cell and, when its tile is shown, swaps the tile for the new kind.
  template <class M>
  static void SetCell(M& map, IntVec2 p, TileType type) {
    map[p].tileType = type;
    auto it = map.activeTiles.find(p);
    if (it == map.activeTiles.end()) return;
    if (engine::GameObject* old = it->second.Get()) MapPoolManager::Inst()->PoolDestroy(old);
    map.activeTiles.erase(it);
    if (engine::GameObject* tile = map.CreateTileFromCell(p, map[p])) {
      map.LiftTile(p, tile, 0.0f);
      map.activeTiles[p] = tile;
    }
  }
};

}  // namespace dapple
