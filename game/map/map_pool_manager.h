// MapPoolManager: the named pools of tile and creature objects. Objects wait
// inactive under the manager's own object; Get hands one out active and
// marked with its pool's PrefabRoot, PoolDestroy takes a whole tile apart and
// puts each pooled piece back into its own pool.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/core/object_pool.h"
#include "game/core/singleton.h"
#include "game/map/prefab_root.h"

namespace engine {
class MeshRenderer;
class ParticleAutoDestroy;
class Template;
}

namespace dapple {

// Puts a pooled effect back into its pool once its time is up.
class PooledEffectReturn : public engine::Component {
 public:
  double dueTime = 0;
  void Update() override;
};

class MapPoolManager : public Singleton<MapPoolManager> {
 public:
  using Pool = ObjectPool<engine::Ref<engine::GameObject>>;
  using Creator = std::function<engine::GameObject*()>;

  // Objects prepared during loading: the big pools, the usual ones, the rare ones.
  static constexpr int kWarmLarge = 50;
  static constexpr int kWarmNormal = 20;
  static constexpr int kWarmSmall = 10;
  // A deep forest holds about 150 trees at once (up to 45 of one look) and
  // a stretch of felled ones as many as 43 trunks: warmed to that, the
  // forest builds none of them mid-run.
  static constexpr int kWarmTrees = 36;
  static constexpr int kWarmFlowers = 36;
  static constexpr int kWarmTrunks = 44;
  // Shooter flowers stand in rows: up to 29 out at once in 60 seeded runs
  // (100,000 frames). Their objects' names are too long to copy without the
  // heap, so they are warmed to that rather than built in play.
  static constexpr int kWarmShooters = 30;
  static constexpr int kPrewarmPasses = 4;
  // Objects a pool keeps waiting at most; more coming back are destroyed.
  // A water stage may use hundreds of holes at once, and without a cap every
  // pool would keep the most it ever lent out for the rest of the game.
  // A pool that once lent out more keeps up to that many (never more than
  // kMaxWaitingCeiling, about two windows of tiles), so the next stage of the
  // same kind finds them waiting instead of loading them again.
  static constexpr size_t kMaxWaiting = 160;
  static constexpr size_t kMaxWaitingCeiling = 640;
  // The plain floor's own ceiling: a fast run keeps a whole window of it and
  // most of another sinking behind (up to about 850 out at once), more than
  // any other pool.
  static constexpr size_t kFloorCeiling = 860;
  // The plain floor fills most of every stage. A fast run holds a whole
  // window of it and the rows sinking behind at once, so it is warmed to all
  // its pool keeps: the first meadow after a forest or a swamp then loads no
  // tiles in the middle of the run.
  static constexpr int kWarmFloor = static_cast<int>(kFloorCeiling);
  // A hole is an empty object, the cheapest to make again: its pool keeps
  // fewer than the most a wide water stage lends, to leave room for the
  // floors, trees and flowers that are dear to build.
  static constexpr size_t kHoleCeiling = 90;
  // The most holes lent at once, with some margin: long seeded runs (18,000
  // frames, seeds 4/6/7) lend up to 299/189/251.
  static constexpr size_t kHolePeak = 340;

  MapPoolManager();

  // An active object from pool `key`, carrying a PrefabRoot whose poolKey is
  // `key`. Null (one error line per key) when `key` names no pool.
  engine::GameObject* Get(std::string_view key);

  // Returns `o` and every pooled object under it to their pools; objects
  // without a pool key are destroyed, and so is `o` when it has no PrefabRoot.
  void PoolDestroy(engine::GameObject* o);
  void PoolDestroySinglePrefab(PrefabRoot* root);

  // An effect from the pool of template `path` (made on first ask), active
  // under the manager with its particles cleared. Its own removal when played
  // is switched off: ReturnEffectIn hands it back.
  engine::GameObject* GetEffect(const std::string& path);
  // The same for objects a run makes again and again from a template (coins):
  // null, with only the loader's line, when the template does not load.
  engine::GameObject* GetPooled(std::string_view path);
  // For objects whose components act when first enabled (clouds): one
  // waiting in pool `key`, still inactive for the caller to place, or null
  // when none waits (a pool of that name is made then). Lend marks an object
  // the caller built itself as out of pool `key`, so PoolDestroy takes it in.
  engine::GameObject* TakeWaiting(std::string_view key);
  void Lend(engine::GameObject* o, std::string_view key);
  // Puts an effect from GetEffect back into its pool `seconds` from now.
  void ReturnEffectIn(engine::GameObject* effect, float seconds);
  // Effects kept ready from the start: a burst of deaths in one frame, or a
  // group of friends (each holds one of every cube effect), finds them waiting.
  static constexpr int kWarmEffects = 12;
  // Most creatures die in one effect: a scream kills every one in view at
  // once (up to 19 at a time in long seeded runs, 18,000 frames).
  static constexpr int kWarmBurstEffects = 24;
  // The quantum cube's ripple is large (25 objects) and loops on its cube
  // alone: one for each quantum cube in the group.
  static constexpr int kWarmRipples = 8;
  static constexpr int kWarmSpawnEffects = 2;
  // Objects a pool keeps for itself when a dry sibling of its family asks.
  static constexpr size_t kFamilyKeeps = 2;
  // Recycled blocks kept ready for creature states, in each size between these.
  static constexpr size_t kStateBlockMin = 32;
  static constexpr size_t kStateBlockMax = 128;
  static constexpr size_t kStateBlocks = 48;
  // Friends and boosters are built from their templates in play, not pooled
  // (a friend stays with the group for the rest of its run): blocks for this
  // many more of them than the world holds at load wait on the block lists.
  static constexpr size_t kSpareFriendBlocks = 8;
  static constexpr size_t kSpareBoosterBlocks = 4;
  // Shots, fists and arrows in flight at once, each kind.
  static constexpr size_t kSpareShotBlocks = 12;
  // Bare floors a fast run lends beyond what their pools hold warmed: in the
  // longest seeded runs (18,000 frames) 873 plain ones of 860, and up to 80
  // and 35 of the other two kinds of 20.
  static constexpr size_t kSpareFloorBlocks = 96;
  // Nail boards and shooter flowers lent beyond their warmed pools (up to 37
  // and 9 in 60 seeded runs): blocks for that many.
  static constexpr size_t kSparePastPools = 40;
  // Room on every block list for a world a little larger than at load. Kept
  // small: every block made ahead is resident memory (a share of 15 cost
  // half a megabyte and paid nothing more than 2 in the seeded runs).
  static constexpr size_t kBlockHeadroomPerCent = 2;
  static constexpr size_t kBlockHeadroomAtLeast = 8;
  // Children a ground tile has room for from the start.
  static constexpr size_t kItemsPerGround = 2;
  // Coins kept ready: a chest and a flower or two at once (up to 35 out at
  // once in long seeded runs, 18,000 frames).
  static constexpr int kWarmCoins = 40;

  // Gets `count` objects and returns them again, last taken first.
  void Prewarm(std::string_view key, int count);
  // Builds `count` objects of template `path` into pool `path` for TakeWaiting,
  // none of them ever enabled: each still wakes and enables for the first
  // time when its taker activates it, as one built then would.
  void PrewarmWaiting(const std::string& path, int count);
  // Clouds of each look kept ready: every cloud in the sky at once may be of one look.
  static constexpr int kWarmClouds = 3;
  // Calls for help kept ready: friends waiting on the map at once.
  static constexpr int kWarmHelpSigns = 4;
  // Warms every pool, one frame after each Prewarm (the loading view runs it).
  engine::Routine Init();
  // Loads the templates and models of what a run makes outside the pools (Init does it first).
  void WarmTemplates();
  // Makes the blocks that friends and boosters built in play take (Init does it last).
  void ReserveSpawnBlocks() const;

  // Replaces the creator of pool `key` (a new pool when unknown, added last).
  // The standard creators load "Floors/<key>"; tests and tools may build objects directly.
  void SetCreator(const std::string& key, Creator creator);

  bool HasPool(std::string_view key) const { return FindPool(key) != nullptr; }
  // Objects waiting in pool `key` (0 when there is no such pool).
  size_t PooledCount(std::string_view key) const;
  // The most objects pool `key` has had out at once (0 when there is no such pool).
  size_t PeakLent(std::string_view key) const;
  // Objects of pool `key` out on the map now (0 when there is no such pool).
  size_t LentCount(std::string_view key) const;
  // Stops counting `root`'s object as lent (it is being destroyed while out).
  void ForgetLent(PrefabRoot& root);
  // Pool names in registration order.
  const std::vector<std::string>& poolNames() const { return poolOrder_; }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // A pool with the count of its objects out on the map.
  struct Slot : Pool {
    using Pool::Pool;
    size_t lent = 0;
    size_t peakLent = 0;
    size_t ceiling = kMaxWaitingCeiling;
    // Pools of one kind whose objects differ only in their model (the bare
    // grounds, the trees) share a family: one dry pool takes an object
    // waiting in a sibling and shows its own model on it, instead of
    // building a new one while the siblings keep theirs idle.
    int family = 0;
    std::string model;  // what this pool's objects show, for a family's borrowers
    size_t MaxWaiting() const { return std::min(std::max(kMaxWaiting, peakLent), ceiling); }
  };
  using PoolTable = std::unordered_map<std::string, Slot, NameHash, std::equal_to<>>;

  void AddPool(const std::string& key, Creator creator);
  // An object of `pool` made active; a stand-in when its creator fails and
  // `standIn` is set, else null.
  engine::GameObject* Take(Slot& pool, std::string_view key, bool standIn);
  // An object waiting in another pool of `pool`'s family, made to look like
  // one of `pool`'s (still inactive, not marked lent); null when none waits.
  engine::GameObject* BorrowFromFamily(const Slot& pool, std::string_view key);
  void MarkLent(Slot& pool, engine::GameObject* o, std::string_view key);
  Slot* FindPool(std::string_view key);
  const Slot* FindPool(std::string_view key) const;
  // An object of pool `key` from the template at `path` ("Floors/<key>").
  engine::GameObject* LoadFloor(const std::string& key, const std::string& path);
  engine::GameObject* LoadEffect(const std::string& path);
  // A pool of effect `path`, built by LoadEffect, unless there is one.
  void AddEffectPool(std::string_view path);
  std::vector<std::string> EffectPaths() const;

  PoolTable pools_;
  std::vector<std::string> poolOrder_;
  std::vector<PrefabRoot*> scratch_;  // reused by PoolDestroy
  std::vector<engine::GameObject*> prewarmTaken_;
  bool warming_ = false;  // Prewarm builds instead of borrowing from a family
  std::vector<engine::MeshRenderer*> meshScratch_;
  std::vector<engine::ParticleAutoDestroy*> autoDestroyScratch_;  // reused by LoadEffect
  std::vector<std::shared_ptr<const engine::Template>> warmTemplates_;  // kept loaded for the runs
};

}  // namespace dapple
