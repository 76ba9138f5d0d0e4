// Map: tile objects for cells, the window of tiles that follows the leader,
// the sinking of the rows left behind, and Clear.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "game/actors/booster.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/shooter_flower.h"
#include "game/core/func_runner.h"
#include "game/core/global.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/prefab_root.h"

namespace dapple {

using engine::GameObject;
using engine::Quat;
using engine::Random;
using engine::Ref;
using engine::Vec3;

namespace {

const std::string kChestPath = "Floors/chest";
const std::string kBoosterAxePath = "Floors/BoosterAxe";
const std::string kBoosterLogPath = "Floors/BoosterLog";
// The bare ground kinds: the plain floor and its two variants.
constexpr std::string_view kBareGroundKeys[] = {"grass_01", "grass_03", "grass_04"};

void SetWorldHeight(GameObject* o, float y) {
  Vec3 p = o->transform().position();
  p.y = y;
  o->transform().SetPosition(p);
}

// The prop component of an item, with one warning per kind when its template lacks it.
template <class T>
T* FindProp(GameObject* item, const char* what) {
  if (!item) return nullptr;
  if (T* prop = item->GetComponentInChildren<T>(true)) return prop;
  static bool reported = false;
  if (!reported) {
    reported = true;
    engine::Log::Warning(std::string("Map: the '") + item->name() + "' tile carries no " + what + " component");
  }
  return nullptr;
}

// A bare ground tile out of its pool.
bool IsBareGroundOut(const GameObject* o) {
  const auto* root = o->GetComponent<PrefabRoot>();
  if (!root || root->inPool) return false;
  return std::find(std::begin(kBareGroundKeys), std::end(kBareGroundKeys), root->poolKey) != std::end(kBareGroundKeys);
}

// Returns a ground tile to its pool; whatever stands on it is destroyed.
void ReturnBareGround(MapPoolManager* pools, GameObject* tile) {
  const engine::ObjectList items = tile->children();
  for (GameObject* item : items) {
    if (item->GetComponent<PrefabRoot>()) {
      engine::TweenService::Main().KillAll(item);
      item->transform().SetParent(tile->transform().parent(), false);
      engine::Destroy(item);
    }
  }
  pools->PoolDestroy(tile);
}

}  // namespace

// --- Window ------------------------------------------------------------------

void Map::ShowMapAt(IntVec2 o, bool immediate) {
  (void)immediate;
  const IntRect old = activeVisibleRect;
  const bool hadWindow = windowShown_;
  const IntRect now(o + visibleRectMin, o + visibleRectMax);
  activeVisibleRect = now;
  windowShown_ = true;
  MapPoolManager* pools = MapPoolManager::Inst();

  if (hadWindow) {
    for (int y = old.min.y; y <= old.max.y; ++y) {
      for (int x = old.min.x; x <= old.max.x; ++x) {
        const IntVec2 k(x, y);
        if (now.ContainsPoint(k)) continue;
        auto it = activeTiles.find(k);
        if (it == activeTiles.end()) continue;
        GameObject* t = it->second.Get();
        if (!t || t->destroyRequested()) {
          engine::Log::Error("invalid active old transform: " + k.ToString());
        } else if (k.y < now.min.y) {
          // Fell behind: sink after a while. The deferred-call runner owns the
          // routine, so ending a run stops every sinking tile with the rest.
          const float delay = Random::Global().Range(0.0f, kMaxSinkDelay);
          FuncRunner::Inst()->StartRoutine(RandomDelayThenDropTile(delay, k, it->second), kSinkTag);
        } else {
          pools->PoolDestroy(t);  // left at the front or a side
        }
        activeTiles.erase(it);
      }
    }
    ReleaseLeftoversBehind(now.min.y);
  }

  for (int y = now.min.y; y <= now.max.y; ++y) {
    for (int x = now.min.x; x <= now.max.x; ++x) {
      const IntVec2 k(x, y);
      if (hadWindow && old.ContainsPoint(k)) continue;
      GameObject* tile = CreateTileFromCell(k, (*this)[k]);
      if (!tile) continue;
      LiftTile(k, tile, 0.0f);
      activeTiles[k] = tile;
    }
  }
}

void Map::AddLeftover(IntVec2 cell, GameObject* o) {
  if (o) leftovers_.push_back({cell, Ref<GameObject>(o)});
}

void Map::ReleaseLeftoversBehind(int minRow) {
  std::erase_if(leftovers_, [this, minRow](const Leftover& l) {
    GameObject* o = l.object.Get();
    if (!o || o->destroyRequested()) return true;
    if (const PrefabRoot* root = o->GetComponent<PrefabRoot>(); root && root->inPool) return true;
    if (l.cell.y >= minRow) return false;
    const float delay = Random::Global().Range(0.0f, kMaxSinkDelay);
    FuncRunner::Inst()->StartRoutine(RandomDelayThenDropTile(delay, l.cell, l.object), kSinkTag);
    return true;
  });
  std::erase_if(corpseTable, [minRow](const auto& entry) { return entry.first.y < minRow; });
}

// --- Tiles ---------------------------------------------------------------------

GameObject* Map::PlaceFromPool(std::string_view key, IntVec2 p, float height, const Quat& rotation) {
  GameObject* o = MapPoolManager::Inst()->Get(key);
  if (!o) return nullptr;
  engine::Transform& t = o->transform();
  t.SetParent(&transform(), true);
  t.SetPosition(p.ToVector3(height));
  t.SetRotation(rotation);
  return o;
}

GameObject* Map::GroundWithItem(IntVec2 p, std::string_view itemKey, float height, GameObject** item) {
  GameObject* ground = CreateFloor(p);
  GameObject* o = MapPoolManager::Inst()->Get(itemKey);
  if (o) {
    o->transform().SetParent(ground ? &ground->transform() : &transform(), false);
    o->transform().SetLocalPosition(Vec3(0, height, 0));
    if (!ground) o->transform().SetPosition(p.ToVector3(height));
  }
  if (item) *item = o;
  return ground ? ground : o;
}

GameObject* Map::GroundWithResource(IntVec2 p, const std::string& path, float height, const Quat* rotation,
                                    GameObject** item) {
  GameObject* ground = CreateFloor(p);
  GameObject* o = engine::Resources::Instantiate(path, ground ? &ground->transform() : &transform());
  if (o) {
    // No pool key: PoolDestroy destroys it instead of pooling it.
    if (!o->GetComponent<PrefabRoot>()) o->AddComponent<PrefabRoot>();
    o->transform().SetLocalPosition(Vec3(0, height, 0));
    if (!ground) o->transform().SetPosition(p.ToVector3(height));
    if (rotation) o->transform().SetRotation(*rotation);
  }
  if (item) *item = o;
  return ground ? ground : o;
}

GameObject* Map::CreateFloor(IntVec2 p) {
  const std::string key = KeyProb<std::string>::FetchKeyByProb(floorTable(), Random::Global().Value());
  const Quat& facing = facings[static_cast<size_t>(Random::Global().Range(0, 4))];
  return PlaceFromPool(key, p, 0.0f, facing);
}

GameObject* Map::CreateHole(IntVec2 p) { return PlaceFromPool("hole", p, 0.0f, engine::math::Identity()); }

GameObject* Map::CreateFlower(IntVec2 p) {
  GameObject* flower = nullptr;
  GameObject* tile = GroundWithItem(p, "flower_01_full", 0.0f, &flower);
  if (flower) flower->transform().SetRotation(facings[1]);
  return tile;
}

GameObject* Map::CreateShooterFlower(IntVec2 p) {
  GameObject* flower = nullptr;
  GameObject* tile = GroundWithItem(p, "shooter_flower_animated", 0.0f, &flower);
  if (flower) {
    flower->transform().SetRotation(engine::math::Identity());
    if (auto* shooter = FindProp<ShooterFlower>(flower, "ShooterFlower")) shooter->Init(this);
  }
  return tile;
}

GameObject* Map::CreateNailBoard(IntVec2 p, bool crushed) {
  GameObject* board = nullptr;
  GameObject* tile = GroundWithItem(p, "nail_board", 0.0f, &board);
  if (board) {
    board->transform().SetRotation(engine::math::Identity());
    if (auto* nails = FindProp<NailBoard>(board, "NailBoard")) nails->SetCrushed(crushed);
  }
  return tile;
}

GameObject* Map::CreateTree(IntVec2 p) {
  GameObject* tree = nullptr;
  const std::string& look = trees[static_cast<size_t>(Random::Global().Range(0, 4))];
  GameObject* tile = GroundWithItem(p, look, 0.0f, &tree);
  if (tree) {
    tree->transform().SetLocalRotation(engine::math::Identity());
    tree->transform().SetLocalScale(Vec3(0.86f, 1.0f + Random::Global().Range(-0.3f, 0.3f), 0.86f));
  }
  return tile;
}

GameObject* Map::CreateTrunk(IntVec2 p) {
  // The trunk keeps its template orientation relative to the ground tile.
  return GroundWithItem(p, trunks[0], 0.0f, nullptr);
}

GameObject* Map::CreateChest(IntVec2 p) { return GroundWithResource(p, kChestPath, 0.0f, &facings[2], nullptr); }

GameObject* Map::CreateKey(IntVec2 p) {
  GameObject* key = nullptr;
  GameObject* tile = GroundWithItem(p, "key", kItemHeight, &key);
  if (key) {
    key->transform().SetRotation(engine::math::Identity());
    if (auto* prop = FindProp<Key>(key, "Key")) prop->Init();
  }
  return tile;
}

GameObject* Map::CreateFloatLog(IntVec2 p) {
  return PlaceFromPool("log", p, kFloatLogHeight, facings[static_cast<size_t>(Random::Global().Range(0, 2))]);
}

GameObject* Map::CreateLotusLeaf(IntVec2 p) {
  GameObject* leaf = PlaceFromPool("lotus_leaf", p, kLotusLeafHeight, engine::math::Identity());
  if (auto* prop = FindProp<LotusLeaf>(leaf, "LotusLeaf")) {
    prop->map = this;
    prop->frogInterval = Random::Global().Range(1.0f, 3.0f);
    prop->frogTime = 0;
    prop->active = false;
    prop->maxSpawn = 3;
  }
  return leaf;
}

GameObject* Map::CreateBoosterAxe(IntVec2 p) {
  GameObject* booster = nullptr;
  const Quat none = engine::math::Identity();
  GameObject* tile = GroundWithResource(p, kBoosterAxePath, kItemHeight, &none, &booster);
  if (auto* prop = FindProp<Booster>(booster, "Booster")) prop->Init();
  return tile;
}

GameObject* Map::CreateBoosterLog(IntVec2 p) {
  GameObject* booster = nullptr;
  const Quat none = engine::math::Identity();
  GameObject* tile = GroundWithResource(p, kBoosterLogPath, kItemHeight, &none, &booster);
  if (auto* prop = FindProp<Booster>(booster, "Booster")) prop->Init();
  return tile;
}

GameObject* Map::CreateTileFromCell(IntVec2 key, const Cell& cell) {
  switch (cell.tileType) {
    case TileType::HOLE: return CreateHole(key);
    case TileType::FLOOR: return CreateFloor(key);
    case TileType::FLOWER: return CreateFlower(key);
    case TileType::TREE: return CreateTree(key);
    case TileType::TRUNK: return CreateTrunk(key);
    case TileType::NAIL_BOARD: return CreateNailBoard(key, false);
    case TileType::NAIL_BOARD_CRUSHED: return CreateNailBoard(key, true);
    case TileType::LOTUS_LEAF: return CreateLotusLeaf(key);
    case TileType::FLOAT_LOG: return CreateFloatLog(key);
    case TileType::SHOOTER_FLOWER: return CreateShooterFlower(key);
    case TileType::BOOSTER_AXE: return CreateBoosterAxe(key);
    case TileType::BOOSTER_LOG: return CreateBoosterLog(key);
    case TileType::CHEST: return CreateChest(key);
    case TileType::KEY: return CreateKey(key);
    case TileType::UNSTABLE_FLOOR:
    case TileType::UNSTABLE_FLOOR_SHAKING: break;
  }
  engine::Log::Error(std::string("created tile is null, expected type is ") + ToString(cell.tileType));
  return nullptr;
}

void Map::LiftTile(IntVec2 key, GameObject* o, float y) {
  if (!o) return;
  if ((*this)[key].tileType == TileType::FLOAT_LOG) {
    SetWorldHeight(o, kFloatLogHeight);
    AnimateFloatLog(o);
  } else {
    SetWorldHeight(o, y);
  }
}

void Map::AnimateFloatLog(GameObject* o) {
  if (!o) return;
  engine::TweenService& tweens = engine::TweenService::Main();
  engine::Transform& t = o->transform();
  const float h = t.localPosition().y;
  engine::SequenceHandle bob = tweens.CreateSequence();
  bob.Append(tweens.MoveLocalY(t, h + kLogBobHeight, kLogBobSeconds));
  bob.Append(tweens.MoveLocalY(t, h, kLogBobSeconds));
  bob.SetLoops(-1);
  // Killing the log's tweens (pool return, sinking) ends the bob.
  bob.SetTarget(o);
}

engine::Routine Map::RandomDelayThenDropTile(float delay, IntVec2 key, Ref<GameObject> trans) {
  const uint32_t row = TakeSinkRow(key, trans.Get());
  // From here on a row of the map and a step function; the scheduler keeps
  // the waits and the routine's place among the others.
  co_await engine::ContinueAsJob(
      engine::RoutineJob{&Map::StepSinkingTile, &Map::SinkingTileStopped, Ref<engine::Object>(this), row},
      engine::WaitSeconds(delay));
}

uint32_t Map::TakeSinkRow(IntVec2 key, GameObject* trans) {
  uint32_t row;
  if (!freeSinkRows_.empty()) {
    row = freeSinkRows_.back();
    freeSinkRows_.pop_back();
  } else {
    row = static_cast<uint32_t>(sinkRows_.size());
    sinkRows_.emplace_back();
    // Room for every row on the free list, so handing one back never allocates.
    if (freeSinkRows_.capacity() < sinkRows_.capacity()) freeSinkRows_.reserve(sinkRows_.capacity());
  }
  SinkingTile& tile = sinkRows_[row];
  tile = SinkingTile{};
  // The tile may be destroyed (Clear), returned to its pool or even handed
  // out again for another cell while it waits or sinks; each of those ends
  // its sinking before it touches the object or the grid again.
  tile.object = Ref<GameObject>(trans);
  PrefabRoot* root = trans ? trans->GetComponent<PrefabRoot>() : nullptr;
  tile.root = Ref<PrefabRoot>(root);
  tile.serial = root ? root->useSerial : 0;
  tile.cell = key;
  return row;
}

void Map::ReleaseSinkRow(uint32_t row) {
  sinkRows_[row] = SinkingTile{};
  freeSinkRows_.push_back(row);
}

bool Map::StepSinkingTile(engine::Object& map, uint32_t row, engine::WaitRequest& next) {
  return static_cast<Map&>(map).StepSinking(row, next);
}

void Map::SinkingTileStopped(engine::Object& map, uint32_t row) { static_cast<Map&>(map).ReleaseSinkRow(row); }

GameObject* Map::StillSinking(const SinkingTile& tile) {
  // Every frame for every sinking tile, with the objects out of the caches:
  // one handle looked up instead of two. A live component's object is alive
  // (an object's components go before it), so the root answers for both.
  GameObject* o;
  if (const PrefabRoot* root = tile.root.Get()) {
    if (root->inPool || root->useSerial != tile.serial) return nullptr;
    o = root->gameObject();
  } else {
    o = tile.object.Get();
  }
  if (!o || o->destroyRequested() || !o->activeInHierarchy()) return nullptr;
  return o;
}

bool Map::StepSinking(uint32_t row, engine::WaitRequest& next) {
  GameObject* o = StillSinking(sinkRows_[row]);
  if (!o) {
    ReleaseSinkRow(row);
    return false;
  }
  if (sinkRows_[row].phase == SinkingTile::Phase::Resting) {
    ReleaseSinkRow(row);
    MapPoolManager::Inst()->PoolDestroy(o);
    return false;
  }
  if (sinkRows_[row].phase == SinkingTile::Phase::Waiting) {
    // Whatever stands on the cell from now on falls.
    (*this)[sinkRows_[row].cell].tileType = TileType::HOLE;
    engine::TweenService::Main().KillAll(o);
    SinkingTile& tile = sinkRows_[row];  // read again: a kill callback may have taken rows
    tile.refY = o->transform().position().y;
    tile.timer = 0;
    tile.phase = SinkingTile::Phase::Sinking;
  }
  SinkingTile& tile = sinkRows_[row];
  // Down once a frame while the timer has not passed the sinking time (the
  // first step always goes down), then a rest as long at the bottom.
  if (tile.timer <= kSinkSeconds) {
    tile.timer += engine::Time::deltaTime();
    SetWorldHeight(o, tile.refY + (kSinkDepth - tile.refY) * std::min(tile.timer / kSinkSeconds, 1.0f));
    next = engine::NextFrame().request;
  } else {
    tile.phase = SinkingTile::Phase::Resting;
    next = engine::WaitSeconds(kSinkSeconds).request;
  }
  return true;
}

// --- Clear -------------------------------------------------------------------------

void Map::Clear() {
  if (FuncRunner::Exists()) {
    FuncRunner::Inst()->KillFuncs(kSinkTag);
    // Frog rain, chest coins and dropping floors belong to the run being cleared.
    FuncRunner::Inst()->KillFuncs(kEventTag);
  }
  // Everything under the map goes, except the bare ground tiles: they go back
  // to their pools (up to each cap), so the next run lays its first window and
  // the rows sinking behind it from them instead of building them again
  // mid-run. The other kinds start again from what their pools hold, as the
  // first run did, which keeps the objects a run holds bounded.
  MapPoolManager* pools =
      MapPoolManager::Exists() && !MapPoolManager::Inst()->destroyRequested() ? MapPoolManager::Inst() : nullptr;
  const engine::ObjectList children = gameObject()->children();
  for (GameObject* child : children) {
    engine::TweenService::Main().KillAll(child);
    if (pools && IsBareGroundOut(child)) {
      ReturnBareGround(pools, child);
    } else {
      engine::Destroy(child);
    }
  }
  beeTime = 0;
  scorpionTime = 0;
  edgeLine = static_cast<float>(Global::startPos.y - 7);
  mapFrontEdgeY = 0;
  mapFrontStageDifficulty = -2;
  corpseTable.clear();
  leftovers_.clear();
  activeTiles.clear();
  grid.reset();
  mapStage.clear();
  visibleRectMin = IntVec2(-10, -7);
  visibleRectMax = IntVec2(9, 16);
  currentStage = nullptr;
  currentStageEvent = StageEvent::None;
  activeVisibleRect = IntRect();
  windowShown_ = false;
  generatedStageCount = 0;
}

}  // namespace dapple
