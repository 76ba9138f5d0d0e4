// Map: what cubes and creatures do to cells: cutting trees, crushing nail
// boards, bridging water, opening chests, picking flowers, keys and boosters,
// planting trees, sinking lotus leaves and floating corpses, and paying the
// coins earned on the map. Each changes the cell's kind at once; when the
// cell is in the window its tile object is animated or replaced.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_service.h"
#include "game/actors/chest.h"
#include "game/actors/flower.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/tree.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/map/find_singleton.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/pooled_use.h"
#include "game/map/prefab_root.h"
#include "game/map/res_keeper.h"
#include "game/presentation/anim_lib.h"
#include "game/presentation/audio_manager.h"

namespace dapple {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

namespace {

// The item of kind T on a tile (the tile itself counts). Templates that carry
// only the plain actor tag of the kind get T's behaviour on first use.
template <class T>
T* FindItem(GameObject* tile, ActorType kind) {
  if (!tile) return nullptr;
  if (T* item = tile->GetComponentInChildren<T>(true)) return item;
  // Reused: flowers are picked every few moves (main thread only).
  static std::vector<Actor*> actors;
  actors.clear();
  tile->GetComponentsInChildren<Actor>(actors, true);
  for (Actor* actor : actors) {
    if (actor->actorType != kind) continue;
    T* added = actor->gameObject()->template AddComponent<T>();
    added->actorType = kind;
    return added;
  }
  return nullptr;
}

void ReportMissing(const char* what, IntVec2 p) {
  engine::Log::Warning(std::string("Map: no ") + what + " on the tile at " + p.ToString() + "; only the cell changes");
}

GameSession* CurrentSession() {
  GameManager* manager = FindSingleton<GameManager>();
  return manager ? manager->session.get() : nullptr;
}

}  // namespace

GameObject* Map::ActiveTile(IntVec2 p) const {
  auto it = activeTiles.find(p);
  if (it == activeTiles.end()) return nullptr;
  GameObject* o = it->second.Get();
  return o && !o->destroyRequested() ? o : nullptr;
}

// --- Ground -------------------------------------------------------------------------

void Map::FallUnstableFloor(IntVec2 p) {
  if ((*this)[p].tileType != TileType::UNSTABLE_FLOOR) return;
  (*this)[p].tileType = TileType::UNSTABLE_FLOOR_SHAKING;
  if (GameObject* tile = ActiveTile(p)) {
    engine::TweenService::Main()
        .ShakePosition(tile->transform(), kUnstableShakeSeconds, 0.17f, 10, 90.0f, true)
        .SetEase(engine::Ease::Linear);
  }
  const Ref<Map> self(this);
  FuncRunner::Inst()->Run(
      kUnstableShakeSeconds,
      [self, p] {
        Map* map = self.Get();
        if (!map) return;
        (*map)[p].tileType = TileType::HOLE;
        // The tile stays registered in the window; it just drops out of sight.
        if (GameObject* tile = map->ActiveTile(p)) {
          engine::TweenService::Main().MoveY(tile->transform(), kDroppedTileHeight, kUnstableDropSeconds);
        }
      },
      kEventTag);
}

void Map::CutTree(IntVec2 p) {
  GameObject* tile = ActiveTile(p);
  if (!tile) return;
  (*this)[p].tileType = TileType::FLOOR;
  Tree* tree = FindItem<Tree>(tile, ActorType::Tree);
  if (!tree) {
    ReportMissing("tree", p);
    return;
  }
  engine::Transform& t = tree->transform();
  // It falls over sideways, then goes back to its pool; the ground stays.
  const engine::Quat fallen = t.rotation() * engine::math::AngleAxis(90.0f, engine::math::kRight);
  const PooledUse use(tree->gameObject());
  engine::TweenService::Main().Rotate(t, fallen, kTreeFallSeconds).OnComplete([use] {
    if (GameObject* o = use.Get()) MapPoolManager::Inst()->PoolDestroy(o);
  });
}

void Map::CrushNail(IntVec2 p) {
  (*this)[p].tileType = TileType::NAIL_BOARD_CRUSHED;
  GameObject* tile = ActiveTile(p);
  if (!tile) return;  // the board is made crushed when its cell enters the window
  if (NailBoard* board = FindItem<NailBoard>(tile, ActorType::NailBoard)) {
    board->SetCrushed(true);
  } else {
    ReportMissing("nail board", p);
  }
}

void Map::PutLogInWater(IntVec2 p) {
  if (!ActiveTile(p)) return;
  (*this)[p].tileType = TileType::FLOAT_LOG;
  // An extra object beside the cell's hole tile: it goes when its row falls behind.
  AddLeftover(p, CreateFloatLog(p));
}

void Map::PlantTree(IntVec2 index) {
  (*this)[index].tileType = TileType::TREE;
  GameObject* old = ActiveTile(index);
  if (!old) return;  // the tree is made when the cell enters the window
  MapPoolManager::Inst()->PoolDestroy(old);
  activeTiles.erase(index);
  GameObject* tile = CreateTree(index);
  if (!tile) return;
  activeTiles[index] = tile;
  Tree* tree = FindItem<Tree>(tile, ActorType::Tree);
  engine::Transform* grown = tree ? &tree->transform() : nullptr;
  if (!grown && !tile->children().empty()) grown = &tile->children().front()->transform();
  if (!grown) return;
  const Vec3 s = grown->localScale();
  grown->SetLocalScale(Vec3(0));
  engine::TweenService::Main().Scale(*grown, s, kTreeGrowSeconds).SetEase(engine::Ease::OutBack);
}

// --- Pick-ups -------------------------------------------------------------------------

void Map::OpenChest(int count, IntVec2 p) {
  GameObject* tile = ActiveTile(p);
  if (!tile) return;
  Vec3 coinsFrom = p.ToVector3(kChestCoinHeight);
  if (Chest* chest = FindItem<Chest>(tile, ActorType::Chest)) {
    chest->Open();
    engine::TweenService::Main()
        .ShakePosition(chest->transform(), kChestShakeSeconds, 0.1f, 10, 90.0f, true)
        .SetEase(engine::Ease::Linear);
    coinsFrom = chest->transform().position();
    coinsFrom.y = kChestCoinHeight;
  } else {
    ReportMissing("chest", p);  // the key is spent, so the coins still come
  }
  (*this)[p].tileType = TileType::FLOOR;  // the opened chest stays on its tile
  StartMapRoutine(SpawnChestCoin(count, coinsFrom));
}

engine::Routine Map::SpawnChestCoin(int count, Vec3 position) {
  for (int i = 0; i < count; ++i) {
    if (engine::AudioClip* clip = ResKeeper::Inst()->CubePickupClip) AudioManager::Inst()->Play(clip, 1.0f);
    GetCoins(1, position);
    co_await engine::WaitSeconds(kChestCoinSeconds);
  }
}

void Map::GetCoins(int count, const Vec3& position) {
  for (int i = 0; i < count; ++i) AnimLib::CreateCoin(position, engine::Vec2(0, 360), engine::Vec2(3, 4));
  GameEventManager::Inst()->Dispatch(GE::ChangeCoin, EventArgs{{"deltaCount", count}});
}

void Map::PickFlower(IntVec2 p, int count) {
  GameObject* tile = ActiveTile(p);
  if (!tile) return;
  if (Flower* flower = FindItem<Flower>(tile, ActorType::Flower)) {
    // A flower holds no state of its own: back to its pool, to come out as
    // a fresh one instead of being loaded again.
    if (flower->GetComponent<PrefabRoot>()) {
      MapPoolManager::Inst()->PoolDestroy(flower->gameObject());
    } else {
      flower->SetPicked();
    }
  } else {
    ReportMissing("flower", p);
  }
  (*this)[p].tileType = TileType::FLOOR;
  GetCoins(count, p.ToVector3(kFlowerCoinHeight));
}

void Map::PickKey(IntVec2 p) {
  GameObject* tile = ActiveTile(p);
  // A key already picked leaves FLOOR behind: one key, one count.
  if (!tile || (*this)[p].tileType != TileType::KEY) return;
  if (GameSession* session = CurrentSession()) session->setKeyCount(session->keyCount() + 1);
  (*this)[p].tileType = TileType::FLOOR;
  Key* key = FindItem<Key>(tile, ActorType::Key);
  if (!key) {
    ReportMissing("key", p);
    return;
  }
  // Off the tile, so the tile can go while the key flies to its counter;
  // whatever is left of it goes when its row falls behind.
  key->transform().SetParent(&transform(), true);
  AddLeftover(p, key->gameObject());
  if (auto* trigger = key->GetComponentInChildren<engine::Collider>(true)) trigger->SetEnabled(false);
  GameEventManager::Inst()->Dispatch(GE::KeyFlyOverAnimation, EventArgs{{"o", Ref<GameObject>(key->gameObject())}});
}

void Map::PickBooster(IntVec2 p) {
  // The booster object itself is carried by the controller.
  if (ActiveTile(p)) (*this)[p].tileType = TileType::FLOOR;
}

// --- Falls and corpses ------------------------------------------------------------------

void Map::OnStartFallingInTile(GameObject* o, IntVec2 pp) {
  (void)o;  // whatever falls, the leaf under it sinks
  if ((*this)[pp].tileType != TileType::LOTUS_LEAF) return;
  GameObject* tile = ActiveTile(pp);
  if (!tile) return;
  (*this)[pp].tileType = TileType::HOLE;
  LotusLeaf* leaf = tile->GetComponentInChildren<LotusLeaf>(true);
  GameObject* sunk = leaf ? leaf->gameObject() : tile;
  const PooledUse use(sunk);
  const Ref<Map> self(this);
  engine::TweenService::Main().MoveY(sunk->transform(), kDroppedTileHeight, kLeafSinkSeconds).OnComplete([self, use, pp] {
    GameObject* gone = use.Get();
    if (!gone) return;  // the window took it back meanwhile
    // The entry must not lead to a pooled object, or the window would return it twice.
    if (Map* map = self.Get()) {
      auto it = map->activeTiles.find(pp);
      if (it != map->activeTiles.end() && (it->second.Get() == gone || !it->second)) map->activeTiles.erase(it);
    }
    MapPoolManager::Inst()->PoolDestroy(gone);
  });
}

void Map::AddFloatingCorpse(GameObject* corpse) {
  if (!corpse) {
    engine::Log::Warning("Map.AddFloatingCorpse without a corpse; ignored");
    return;
  }
  corpseTable[RoundToInt(corpse->transform().position())] = corpse;
}

bool Map::HasCorpseAt(IntVec2 p) const { return corpseTable.contains(p); }

}  // namespace dapple
