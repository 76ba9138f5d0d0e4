// The named pools: their creators, hand-out, return and warm-up.
#include "game/map/map_pool_manager.h"

#include <array>
#include <filesystem>

#include "engine/audio/audio_clips.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/core/time.h"
#include "engine/render/models.h"
#include "engine/render/particle_system.h"
#include "engine/render/textures.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bee.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/bunny_king.h"
#include "game/actors/creature_common.h"
#include "game/actors/flower.h"
#include "game/actors/shooter_flower.h"
#include "game/actors/tree.h"
#include "game/core/func_runner.h"
#include "game/core/recycled.h"
#include "game/cubes/cube_spec.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/anim_lib.h"

namespace dapple {

using engine::GameObject;
using engine::Ref;

namespace {
constexpr std::string_view kFloorKey = "grass_01";  // the plain floor
constexpr std::string_view kHoleKey = "hole";
constexpr std::string_view kFloorPath = "Floors/grass_01";
constexpr std::string_view kShooterKey = "shooter_flower_animated";
// Pool names in registration order; each loads "Floors/<name>" except "hole".
constexpr std::array<std::string_view, 20> kPoolNames{
    "tree_01", "tree_02", "tree_03",  "tree_04", "grass_01", "grass_02", "grass_03", "grass_04",
    "hole",    "flower_01_full", "shooter_flower_animated", "bee", "frog", "snake", "nail_board",
    "trunk_01", "log", "lotus_leaf", "chest", "key"};
// Families of pools whose templates differ only in their model.
constexpr int kBareGroundFamily = 1;
constexpr int kTreeFamily = 2;
int FamilyOf(std::string_view key) {
  if (key == "grass_01" || key == "grass_03" || key == "grass_04") return kBareGroundFamily;
  if (key.starts_with("tree_0")) return kTreeFamily;
  return 0;
}
}  // namespace

MapPoolManager::MapPoolManager() {
  scratch_.reserve(10);
  // An effect holds a few systems; more only grows this once.
  autoDestroyScratch_.reserve(8);
  for (std::string_view name : kPoolNames) {
    const std::string key(name);
    // The template's path is made once here: built at each call, a path past
    // the short-string size would reach the heap whenever a pool runs dry.
    AddPool(key, [this, key, path = "Floors/" + key] { return LoadFloor(key, path); });
  }
}

void MapPoolManager::AddPool(const std::string& key, Creator creator) {
  auto [it, inserted] = pools_.try_emplace(key, [] { return Ref<GameObject>(); });
  it->second.creator = [creator = std::move(creator)] { return Ref<GameObject>(creator ? creator() : nullptr); };
  if (inserted) {
    poolOrder_.push_back(key);
    if (key == kFloorKey) it->second.ceiling = kFloorCeiling;
    if (key == kHoleKey) it->second.ceiling = kHoleCeiling;
    if (const int family = FamilyOf(key)) {
      it->second.family = family;
      it->second.model = "Floors/" + key;
    }
    // Returns after the warm-up then find room without growing the list.
    it->second.queue.reserve(kMaxWaiting);
  }
}

void MapPoolManager::SetCreator(const std::string& key, Creator creator) { AddPool(key, std::move(creator)); }

MapPoolManager::Slot* MapPoolManager::FindPool(std::string_view key) {
  auto it = pools_.find(key);
  return it == pools_.end() ? nullptr : &it->second;
}

const MapPoolManager::Slot* MapPoolManager::FindPool(std::string_view key) const {
  auto it = pools_.find(key);
  return it == pools_.end() ? nullptr : &it->second;
}

size_t MapPoolManager::PooledCount(std::string_view key) const {
  const Slot* pool = FindPool(key);
  return pool ? pool->Count() : 0;
}

size_t MapPoolManager::PeakLent(std::string_view key) const {
  const Slot* pool = FindPool(key);
  return pool ? pool->peakLent : 0;
}

size_t MapPoolManager::LentCount(std::string_view key) const {
  const Slot* pool = FindPool(key);
  return pool ? pool->lent : 0;
}

void MapPoolManager::ForgetLent(PrefabRoot& root) {
  if (!root.countedLent) return;
  root.countedLent = false;
  Slot* pool = FindPool(root.poolKey.str());
  if (pool && pool->lent > 0) --pool->lent;
}

void PrefabRoot::OnDestroy() {
  // The pool may be going away in the same teardown; then nothing is counted any more.
  if (!countedLent || !MapPoolManager::Exists()) return;
  MapPoolManager* pools = MapPoolManager::Inst();
  if (!pools->destroyRequested()) pools->ForgetLent(*this);
}

GameObject* MapPoolManager::LoadFloor(const std::string& key, const std::string& path) {
  // A hole shows nothing: the sea below shows through.
  if (key == "hole") return GameObject::Create("hole", &transform());
  GameObject* o = engine::Resources::Instantiate(path, &transform());
  // A ground tile carries the item of its cell (a tree, a flower, a key, a
  // booster): room for it now, so laying the item out allocates nothing.
  if (o && key.starts_with("grass_")) o->Reserve(o->components().size(), kItemsPerGround);
  // A flower is picked every few moves: it carries its behaviour from the
  // start instead of being given it at its first pick, in the middle of a frame.
  if (o && key == "flower_01_full" && !o->GetComponentInChildren<Flower>(true)) {
    if (Actor* actor = o->GetComponentInChildren<Actor>(true); actor && actor->actorType == ActorType::Flower) {
      actor->gameObject()->AddComponent<Flower>()->actorType = ActorType::Flower;
    }
  }
  // So is a tree, felled in the middle of a run.
  if (o && key.starts_with("tree_0") && !o->GetComponentInChildren<Tree>(true)) {
    if (Actor* actor = o->GetComponentInChildren<Actor>(true); actor && actor->actorType == ActorType::Tree) {
      actor->gameObject()->AddComponent<Tree>()->actorType = ActorType::Tree;
    }
  }
  return o;
}

GameObject* MapPoolManager::LoadEffect(const std::string& path) {
  GameObject* effect = engine::Resources::Instantiate(path, &transform());
  if (!effect) return nullptr;  // the loader has said why
  autoDestroyScratch_.clear();
  effect->GetComponentsInChildren<engine::ParticleAutoDestroy>(autoDestroyScratch_, true);
  for (engine::ParticleAutoDestroy* d : autoDestroyScratch_) d->SetEnabled(false);
  effect->AddComponent<PooledEffectReturn>()->SetEnabled(false);
  return effect;
}

void MapPoolManager::AddEffectPool(std::string_view path) {
  if (HasPool(path)) return;
  const std::string key(path);
  AddPool(key, [this, key] { return LoadEffect(key); });
}

GameObject* MapPoolManager::GetEffect(const std::string& path) {
  if (path.empty()) return nullptr;
  AddEffectPool(path);
  GameObject* effect = Get(path);
  if (!effect) return nullptr;
  for (engine::ParticleSystem* system : creature::SystemsOf(effect)) system->Clear();
  return effect;
}

GameObject* MapPoolManager::GetPooled(std::string_view path) {
  if (path.empty()) return nullptr;
  AddEffectPool(path);
  GameObject* effect = Take(*FindPool(path), path, false);
  if (!effect) return nullptr;
  for (engine::ParticleSystem* system : creature::SystemsOf(effect)) system->Clear();
  return effect;
}

void MapPoolManager::ReturnEffectIn(GameObject* effect, float seconds) {
  if (!effect) return;
  auto* timer = effect->GetComponent<PooledEffectReturn>();
  if (!timer) {
    // Not one of ours (the stand-in for a missing template): nothing to give back.
    engine::Destroy(effect, seconds);
    return;
  }
  timer->dueTime = engine::Time::time() + seconds;
  timer->SetEnabled(true);
}

void PooledEffectReturn::Update() {
  if (engine::Time::time() + engine::Time::kEpsilon < dueTime) return;
  SetEnabled(false);
  if (MapPoolManager::Exists()) {
    MapPoolManager::Inst()->PoolDestroy(gameObject());
  } else {
    engine::Destroy(gameObject());
  }
}

GameObject* MapPoolManager::Get(std::string_view key) {
  Slot* pool = FindPool(key);
  if (!pool) {
    engine::Log::Error("MapPoolManager: no pool named '" + std::string(key) + "'");
    return nullptr;
  }
  return Take(*pool, key, true);
}

GameObject* MapPoolManager::Take(Slot& slot, std::string_view key, bool standIn) {
  Slot* pool = &slot;
  GameObject* o = nullptr;
  for (;;) {
    const bool fresh = pool->Count() == 0;
    if (fresh && pool->family != 0 && !warming_) {
      if ((o = BorrowFromFamily(*pool, key))) break;
    }
    o = pool->Get().Get();
    // A pooled object can vanish while it waits (a scene clear); skip it.
    if (o && !o->destroyRequested()) break;
    if (fresh) {
      if (!standIn) return nullptr;  // the loader has said why
      // The creator failed (its template is missing; the loader said which).
      // An empty stand-in keeps the map going: the cell just shows nothing.
      engine::Log::Warning("MapPoolManager: pool '" + std::string(key) + "' made no object; using an empty one");
      o = GameObject::Create(std::string(key), &transform());
      break;
    }
  }
  MarkLent(*pool, o, key);
  o->SetActive(true);
  return o;
}

GameObject* MapPoolManager::BorrowFromFamily(const Slot& pool, std::string_view key) {
  // From the sibling with the most waiting, and only what it has to spare, so
  // its own next asks still find objects waiting.
  Slot* richest = nullptr;
  for (auto& [name, sibling] : pools_) {
    if (&sibling == &pool || sibling.family != pool.family || sibling.Count() <= kFamilyKeeps) continue;
    if (!richest || sibling.Count() > richest->Count()) richest = &sibling;
  }
  while (richest && richest->Count() > kFamilyKeeps) {
    GameObject* o = richest->Get().Get();
    // A pooled object can vanish while it waits (a scene clear); skip it.
    if (!o || o->destroyRequested()) continue;
    if (auto* renderer = o->GetComponent<engine::MeshRenderer>()) renderer->SetModel(pool.model);
    o->SetName(std::string(key));
    return o;
  }
  return nullptr;
}

void MapPoolManager::MarkLent(Slot& pool, GameObject* o, std::string_view key) {
  auto* root = o->GetComponent<PrefabRoot>();
  if (!root) root = o->AddComponent<PrefabRoot>();
  // Lent again without coming back (a caller's own Lend): count it once.
  ForgetLent(*root);
  root->poolKey = key;
  root->inPool = false;
  ++root->useSerial;
  root->countedLent = true;
  pool.peakLent = std::max(pool.peakLent, ++pool.lent);
}

GameObject* MapPoolManager::TakeWaiting(std::string_view key) {
  Slot* pool = FindPool(key);
  if (!pool) {
    AddPool(std::string(key), nullptr);
    return nullptr;
  }
  while (pool->Count() > 0) {
    GameObject* o = pool->Get().Get();
    // A pooled object can vanish while it waits (a scene clear); skip it.
    if (!o || o->destroyRequested()) continue;
    MarkLent(*pool, o, key);
    return o;
  }
  return nullptr;
}

void MapPoolManager::Lend(GameObject* o, std::string_view key) {
  if (!o) return;
  Slot* pool = FindPool(key);
  if (!pool) {
    AddPool(std::string(key), nullptr);
    pool = FindPool(key);
  }
  MarkLent(*pool, o, key);
}

void MapPoolManager::PoolDestroy(GameObject* o) {
  if (!o || o->destroyRequested()) return;
  scratch_.clear();
  o->GetComponentsInChildren<PrefabRoot>(scratch_, true);
  // Separate nested pooled objects (an item on its ground tile) first, keeping
  // their local placement so an item's template orientation survives reuse.
  for (PrefabRoot* root : scratch_) root->transform().SetParent(&transform(), false);
  bool oIsRoot = false;
  for (PrefabRoot* root : scratch_) {
    if (root->gameObject() == o) oIsRoot = true;
    PoolDestroySinglePrefab(root);
  }
  if (!oIsRoot) engine::Destroy(o);
}

void MapPoolManager::PoolDestroySinglePrefab(PrefabRoot* root) {
  if (!root) return;
  GameObject* go = root->gameObject();
  Slot* pool = root->poolKey.empty() ? nullptr : FindPool(root->poolKey.str());
  if (!pool) {
    engine::Destroy(go);
    return;
  }
  if (root->inPool) {
    // Returning it twice would hand the same object to two cells later.
    engine::Log::Error("MapPoolManager: '" + go->name() + "' is already back in pool '" + root->poolKey.str() + "'");
    return;
  }
  engine::TweenService::Main().KillAll(go);
  ForgetLent(*root);
  if (pool->Count() >= pool->MaxWaiting()) {
    engine::Destroy(go);
    return;
  }
  go->transform().SetParent(&transform(), false);
  go->SetActive(false);
  root->inPool = true;
  pool->Recycle(Ref<GameObject>(go));
}

void MapPoolManager::Prewarm(std::string_view key, int count) {
  prewarmTaken_.clear();
  // Warming builds: a family's pools are each filled with objects of their own.
  warming_ = true;
  for (int i = 0; i < count; ++i) {
    if (GameObject* o = Get(key)) prewarmTaken_.push_back(o);
  }
  warming_ = false;
  // Models load on first use; a creature's would otherwise load (and
  // allocate) in the middle of the run, the first time one is seen.
  if (!prewarmTaken_.empty()) {
    meshScratch_.clear();
    prewarmTaken_.front()->GetComponentsInChildren<engine::MeshRenderer>(meshScratch_, true);
    for (engine::MeshRenderer* r : meshScratch_) (void)r->mesh();
  }
  for (auto it = prewarmTaken_.rbegin(); it != prewarmTaken_.rend(); ++it) PoolDestroy(*it);
  prewarmTaken_.clear();
}

void MapPoolManager::PrewarmWaiting(const std::string& path, int count) {
  if (static_cast<int>(PooledCount(path)) >= count) return;
  if (!std::filesystem::exists(engine::Resources::FilePath(path, "json"))) return;
  // Built under an inactive holder, so nothing of them wakes or enables now.
  GameObject* holder = GameObject::Create("warm", &transform());
  holder->SetActive(false);
  prewarmTaken_.clear();
  // Only up to `count` waiting: every run's loading warms again.
  const int missing = count - static_cast<int>(PooledCount(path));
  for (int i = 0; i < missing; ++i) {
    GameObject* o = engine::Resources::Instantiate(path, &holder->transform());
    if (!o) break;  // the loader has said why
    o->SetActive(false);
    Lend(o, path);
    prewarmTaken_.push_back(o);
  }
  for (auto it = prewarmTaken_.rbegin(); it != prewarmTaken_.rend(); ++it) PoolDestroy(*it);
  prewarmTaken_.clear();
  engine::Destroy(holder);
}

void MapPoolManager::WarmTemplates() {
  // What a run makes now and then outside the pools: effects, coins, clouds,
  // friend cubes. Parsed here, and their models loaded, so the first frog to
  // die or the first friend to appear does not read and parse files mid-run.
  // Only loaded, never built: building would play effects and draw from the
  // run's random source.
  std::vector<std::string> templates{"Floors/gold_coin", "Floors/cloud_01", "Floors/cloud_02", "Floors/castle_arrow",
                                     ShooterFlower::kBulletPath,
                                     "Floors/bullet_fist", "Floors/bunny_king", "Cubes/HelpMe",
                                     "Floors/arrow", "Floors/BoosterAxe", "Floors/BoosterLog", "Cubes/gou02",
                                     // A locked chest's sign: rare, so left alone long enough to drop out of the cache.
                                     "NeedKey"};
  // The start arrow, the friends' call for help, boosters, gifts, shots, the
  // bar wave and the twin's second cube show up only after the run has begun:
  // their models are read here too.
  std::vector<std::string> models{"Floors/gold_coin",   "Floors/cloud_01",    "Floors/cloud_02",
                                  "Floors/castle_arrow", "Floors/arrow",      "Cubes/help_me",
                                  "Floors/booster_axe", "Floors/booster_log", "Items/gift_box",
                                  "Items/gift_box_lid", ShooterFlower::kBulletPath, "Floors/bullet_fist",
                                  "Effects/bar",        "Cubes/gou02"};
  for (const CubeSpec& spec : CubeSpec::table()) {
    templates.push_back("Cubes/" + spec.resId);
    models.push_back("Cubes/" + spec.resId);
  }
  if (const ResKeeper* keeper = ResKeeper::Inst()) {
    for (const std::string* path :
         {&keeper->CubeDeathParticle, &keeper->CubeHitParticle, &keeper->GrassParticle, &keeper->QuantumRippleParticle,
          &keeper->WaterParticle, &keeper->BeeDeathParticle, &keeper->FrogDeathParticle, &keeper->ScorpionParticle,
          &keeper->RippleParticle, &keeper->SpawnParticle, &keeper->BarWave}) {
      if (!path->empty()) templates.push_back(*path);
    }
  }
  warmTemplates_.clear();
  for (const std::string& path : templates) {
    // A template that is not there is the loader's to report when the run asks for it.
    if (!std::filesystem::exists(engine::Resources::FilePath(path, "json"))) continue;
    if (auto t = engine::Resources::LoadTemplate(path)) warmTemplates_.push_back(std::move(t));
  }
  for (const std::string& path : models) {
    if (std::filesystem::exists(engine::RenderAssets::Root() + "/models/" + path + ".json")) (void)engine::Models::Get(path);
  }
  // Sounds the creatures play by path: the first buzz or shot would
  // otherwise read and decode its file in the middle of the run.
  for (const char* clip : {Bee::kBuzzSound, BunnyKing::kHeavyFallSound, ShooterFlower::kShootSound,
                           ResKeeper::kTreeCutSound}) {
    if (engine::AudioClips::Exists(clip)) (void)engine::AudioClips::Load(clip);
  }
}

std::vector<std::string> MapPoolManager::EffectPaths() const {
  std::vector<std::string> paths;
  if (const ResKeeper* keeper = ResKeeper::Inst()) {
    for (const std::string* path : {&keeper->WaterParticle, &keeper->BeeDeathParticle, &keeper->FrogDeathParticle,
                                    &keeper->CubeDeathParticle, &keeper->CubeHitParticle, &keeper->GrassParticle,
                                    &keeper->QuantumRippleParticle}) {
      if (!path->empty() && std::filesystem::exists(engine::Resources::FilePath(*path, "json"))) paths.push_back(*path);
    }
  }
  return paths;
}

engine::Routine MapPoolManager::Init() {
  // The loading view starts this; the manager may go away meanwhile (scene change).
  const Ref<MapPoolManager> self(this);
  WarmTemplates();
  // The tally's spare entries are made with it: before play, not at the first creature.
  (void)CreatureTally::Main();
  // The creatures' states are small recycled blocks: enough of them waiting
  // for a stage full of frogs and snakes changing state at once.
  for (size_t bytes = kStateBlockMin; bytes <= kStateBlockMax; bytes += recycled::kStep) {
    recycled::Reserve(bytes, kStateBlocks);
  }
  // The few effects the creatures play: small, so warmed at once.
  const ResKeeper* keeper = ResKeeper::Inst();
  for (const std::string& path : EffectPaths()) {
    AddEffectPool(path);
    int count = kWarmEffects;
    if (keeper && path == keeper->BeeDeathParticle) count = kWarmBurstEffects;
    if (keeper && path == keeper->QuantumRippleParticle) count = kWarmRipples;
    Prewarm(path, count);
  }
  // An alien's arrival plays one at a time.
  if (keeper && !keeper->SpawnParticle.empty() &&
      std::filesystem::exists(engine::Resources::FilePath(keeper->SpawnParticle, "json"))) {
    AddEffectPool(keeper->SpawnParticle);
    Prewarm(keeper->SpawnParticle, kWarmSpawnEffects);
  }
  if (std::filesystem::exists(engine::Resources::FilePath(AnimLib::kCoinPath, "json"))) {
    prewarmTaken_.clear();
    for (int i = 0; i < kWarmCoins; ++i) {
      if (GameObject* coin = GetPooled(AnimLib::kCoinPath)) prewarmTaken_.push_back(coin);
    }
    for (auto it = prewarmTaken_.rbegin(); it != prewarmTaken_.rend(); ++it) PoolDestroy(*it);
    prewarmTaken_.clear();
  }
  // A coin flies off through a delayed call, and other delayed calls of the
  // same size share the frames: room for a few chests' coins at once (fewer
  // left a seeded run still reaching the heap for one).
  FuncRunner::WarmFrames(4 * kWarmCoins);
  for (const char* cloud : {"Floors/cloud_01", "Floors/cloud_02"}) PrewarmWaiting(cloud, kWarmClouds);
  PrewarmWaiting(Map::kHelpMePath, kWarmHelpSigns);
  struct Pass {
    std::string_view key;
    int count;
    int passes;
  };
  static constexpr std::string_view kNormal[] = {"grass_03", "grass_04",   "bee",       "frog",
                                                 "snake",    "lotus_leaf", "log",       "nail_board"};
  // A forest stage holds about a hundred trees at once and a meadow a few
  // dozen flowers: warmed to that, the first of them builds nothing mid-run.
  static constexpr std::string_view kTrees[] = {"tree_01", "tree_02", "tree_03", "tree_04"};
  std::vector<Pass> plan;
  plan.push_back({kFloorKey, kWarmFloor, kPrewarmPasses});
  plan.push_back({"hole", kWarmLarge, kPrewarmPasses});
  for (std::string_view key : kTrees) plan.push_back({key, kWarmTrees, kPrewarmPasses});
  plan.push_back({"flower_01_full", kWarmFlowers, kPrewarmPasses});
  plan.push_back({"trunk_01", kWarmTrunks, kPrewarmPasses});
  for (std::string_view key : kNormal) plan.push_back({key, kWarmNormal, kPrewarmPasses});
  plan.push_back({kShooterKey, kWarmShooters, kPrewarmPasses});
  plan.push_back({"chest", kWarmSmall, 1});
  plan.push_back({"key", kWarmSmall, 1});
  for (const Pass& pass : plan) {
    for (int i = 0; i < pass.passes; ++i) {
      if (!self.Alive()) co_return;
      Prewarm(pass.key, pass.count);
      co_await engine::NextFrame();
    }
  }
  ReserveSpawnBlocks();
}

void MapPoolManager::ReserveSpawnBlocks() const {
  // Any kind of friend may come, only a few at a time: the most any one kind
  // takes. Boosters come on top of them.
  engine::object_blocks::Need need;
  for (const auto& t : warmTemplates_) {
    if (t->path().starts_with("Cubes/") && t->path() != Map::kHelpMePath) {
      engine::object_blocks::Need one;
      t->CountBlocks(one, kSpareFriendBlocks);
      need.KeepLarger(one);
    }
  }
  for (const auto& t : warmTemplates_) {
    if (t->path().starts_with("Floors/Booster")) {
      t->CountBlocks(need, kSpareBoosterBlocks);
      // The map marks a booster as its own (Map::GroundWithResource), and the
      // group's controller adds its expiry callback to the booster's own.
      need.Add(sizeof(PrefabRoot), kSpareBoosterBlocks);
      need.Add(2 * sizeof(std::function<void()>), kSpareBoosterBlocks);
      need.Add(sizeof(std::function<void()>), kSpareBoosterBlocks);
    }
  }
  for (const auto& t : warmTemplates_) {
    if (t->path() == ShooterFlower::kBulletPath || t->path() == "Floors/bullet_fist" ||
        t->path() == "Floors/castle_arrow") {
      // Shots, fists and arrows are built in play and destroyed at the end of
      // their flight; a few fly at once.
      t->CountBlocks(need, kSpareShotBlocks);
      // A fist or an arrow whose template lacks the flight is given it.
      need.Add(sizeof(BulletStraight), kSpareShotBlocks);
    } else if (t->path() == kFloorPath) {
      // A fast run lends more bare floors than their pools keep (the plain
      // floor's kinds all share its make).
      t->CountBlocks(need, kSpareFloorBlocks);
      need.Add(sizeof(PrefabRoot), kSpareFloorBlocks);
      // Its component list doubles when the pool's mark is added at its first lend.
      need.Add(2 * t->RootComponentCount() * sizeof(std::unique_ptr<engine::Component>), kSpareFloorBlocks);
    }
  }
  // Nail boards and shooter flowers come in stretches of more than their
  // pools hold warmed; the boards' own pieces are of sizes little else takes.
  for (std::string_view key : {std::string_view("nail_board"), kShooterKey}) {
    const std::string path = "Floors/" + std::string(key);
    if (!std::filesystem::exists(engine::Resources::FilePath(path, "json"))) continue;
    if (auto t = engine::Resources::LoadTemplate(path)) t->CountBlocks(need, kSparePastPools);
  }
  // The creatures' states take the same lists as the objects warmed after
  // their blocks were made in Init: counted again here, so they still wait
  // once the warm-up has taken its share.
  for (size_t bytes = kStateBlockMin; bytes <= kStateBlockMax; bytes += recycled::kStep) need.Add(bytes, kStateBlocks);
  // A wide water stage lends more holes than their pool keeps: the rest are
  // made (an object and its pool mark) and destroyed again, stage after stage.
  const size_t spareHoles = kHolePeak - kHoleCeiling;
  need.Add(sizeof(GameObject), spareHoles);
  need.Add(sizeof(PrefabRoot), spareHoles);
  need.Add(sizeof(std::unique_ptr<engine::Component>), spareHoles);
  // Whatever else the world builds or pools as it grows past its size at load
  // takes from the same lists: room for that as well.
  need.Reserve(kBlockHeadroomPerCent, kBlockHeadroomAtLeast);
}

}  // namespace dapple
