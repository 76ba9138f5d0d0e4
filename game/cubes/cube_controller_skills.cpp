// CubeController, skills the group applies outside a single move: the
// alien's warp, the lion's dying scream, the fist shots, chests opened by
// the leader and the booster that lends the leader a skill for a while.
#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/actor.h"
#include "game/actors/booster.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube_contact_target.h"
#include "game/cubes/cube_controller.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/map_utils.h"
#include "game/map/res_keeper.h"
#include "game/presentation/anim_lib.h"
#include "game/presentation/effect_runner.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;

namespace {

// Made once at start-up: built from the literal at each shot, a path this
// long would reach the heap for every fist.
const std::string kFistPath = "Floors/bullet_fist";
constexpr int kChestCoinsMin = 25;
constexpr int kChestCoinsMaxExclusive = 50;
constexpr float kAlienScaleInSeconds = 0.5f;
constexpr float kSpawnEffectSeconds = 1.0f;
constexpr float kSpawnEffectHeight = 0.1f;
constexpr float kScreamShockSeconds = 1.0f;

bool DiesInScream(ActorType type) {
  return type == ActorType::Frog || type == ActorType::Bee || type == ActorType::Scorpion ||
         type == ActorType::Snake || type == ActorType::ShooterFlower;
}

}  // namespace

// --- Alien warp ------------------------------------------------------------------

void CubeController::AlienWarp(Cube* self) {
  Map* m = map.Get();
  if (!m || !self) return;
  const std::optional<IntVec2> target = FindAlienWarpPosition(Utils::RoundToInt(self->transform().position()));
  if (!target) return;
  const CubeSpec* alien = CubeSpec::Find("alien");
  if (!alien) {
    engine::Log::Warning("[CubeController] the catalog has no \"alien\"; no warp");
    return;
  }
  engine::GameObject* o = m->SpawnFriendCube(*alien, target->ToVector3(0.5f));
  if (!o) return;
  o->transform().SetLocalScale(Vec3(0.0f));
  engine::TweenService::Main().Scale(o->transform(), 1.0f, kAlienScaleInSeconds);
  const std::string& effect = ResKeeper::Inst()->SpawnParticle;
  if (!effect.empty()) {
    // From the effects' pool: the burst a new one makes on waking, then back when it is over.
    MapPoolManager* pools = MapPoolManager::Inst();
    if (engine::GameObject* e = pools->GetEffect(effect)) {
      e->transform().SetParent(&m->transform(), false);
      e->transform().SetPosition(Utils::withY(o->transform().position(), kSpawnEffectHeight));
      for (engine::ParticleSystem* system : creature::SystemsOf(e)) {
        if (system->playOnAwake) system->Play();
      }
      pools->ReturnEffectIn(e, kSpawnEffectSeconds);
    }
  }
}

std::optional<IntVec2> CubeController::FindAlienWarpPosition(IntVec2 p) {
  Map* m = map.Get();
  if (!m) return std::nullopt;
  engine::Random& random = engine::Random::Global();
  for (int i = 0; i < kAlienWarpTries; ++i) {
    const int row = random.Range(5, 8);
    const int column = 3 * Utils::RandomSignInt();
    const IntVec2 cell = p + IntVec2(column, row);
    if ((*m)[cell].tileType == TileType::FLOOR) return cell;
  }
  return std::nullopt;
}

// --- Dying scream ----------------------------------------------------------------

void CubeController::DyingScream() {
  engine::Scene* scene = gameObject() ? gameObject()->scene() : engine::Scene::Active();
  if (!scene) return;
  // A death in the scream that screamed again would gather into the list
  // being walked: that inner one gathers into a list of its own.
  std::vector<Actor*> nested;
  std::vector<Actor*>& actors = screaming_ ? nested : screamScratch_;
  const bool outer = !screaming_;
  screaming_ = true;
  scene->FindObjectsOfType(actors);
  for (Actor* actor : actors) {
    if (DiesInScream(actor->actorType)) {
      // Creatures die through their own death behaviour.
      if (auto* creature = dynamic_cast<CubeContactTarget*>(actor)) creature->Die();
    } else if (actor->actorType == ActorType::BulletStraight || actor->actorType == ActorType::BunnyKing) {
      // Bullets (the group's own too) and bunny kings go at once, without a death.
      engine::Destroy(actor->gameObject());
    }
  }
  if (outer) screaming_ = false;
}

void CubeController::ScreamAt(Cube* self) {
  AnimLib::CreateCubicWave(nullptr, Utils::withY(self->transform().position(), 0.0f));
  // The scream shakes the whole picture too.
  if (EffectRunner::Exists()) EffectRunner::Inst()->RunShockwaveEffect(self->transform().position(), kScreamShockSeconds);
  DyingScream();
}

// --- Fists -----------------------------------------------------------------------

void CubeController::ShootFist() {
  Cube* leader = leaderCube.Get();
  Map* m = map.Get();
  if (!leader) return;
  ++fistsShot;
  engine::GameObject* fist = engine::Resources::Instantiate(kFistPath, m ? &m->transform() : nullptr);
  if (!fist) return;  // the loader has said why
  const Vec3 at = Utils::withY(leader->transform().position(), 0.5f);
  Utils::EnsureComp<BulletStraight>(fist)->Init(at, WorldDirectionOf(MapDir::North), kFistSpeed, kFistLifetime,
                                                BulletStraight::kPlayerLayer);
}

// --- Chests ----------------------------------------------------------------------

void CubeController::OnLeaderGiftPickup(Cube* /*self*/, IntVec2 tileCoords) {
  Map* m = map.Get();
  if (!m) return;
  const int coins = engine::Random::Global().Range(kChestCoinsMin, kChestCoinsMaxExclusive);
  GameSession* session = GameManager::Exists() ? GameManager::Inst()->session.get() : nullptr;
  if (session && session->keyCount() > 0) {
    m->OpenChest(coins, tileCoords);
    session->setKeyCount(session->keyCount() - 1);
    return;
  }
  // No key: the chest says so. One marker at a time, though the leader reacts every idle frame.
  std::array<engine::Ref<engine::GameObject>, MapUtils::cacheSize> column;
  const int n = std::min(MapUtils::GetNoAlloc(tileCoords.ToVector3(0.0f), column), MapUtils::cacheSize);
  for (int i = 0; i < n; ++i) {
    engine::GameObject* o = column[static_cast<size_t>(i)].Get();
    const Actor* actor = o ? o->GetComponentInParent<Actor>() : nullptr;
    if (!actor || actor->actorType != ActorType::Chest) continue;
    engine::GameObject* chest = actor->gameObject();
    if (chest->transform().Find("NeedKey")) return;
    if (engine::GameObject* marker = engine::Resources::Instantiate("NeedKey")) {
      marker->SetName("NeedKey");
      marker->transform().SetParent(&chest->transform(), false);
      marker->transform().SetLocalPosition(Vec3(0, 1, 0));
    }
    return;
  }
}

// --- Boosters --------------------------------------------------------------------

void CubeController::OnBoosterPickup(Cube* self, Booster* newBooster) {
  if (!newBooster || newBooster == booster.Get() || newBooster->statusMode) return;
  if (booster) ForceExpireBooster();  // its expiry callback resets the lent skill
  booster = newBooster;
  Map* m = map.Get();
  if (m) newBooster->transform().SetParent(&m->transform(), true);
  // Ids, not refs: the callback then fits in its function without the heap.
  const engine::ObjectId owner = id();
  const engine::ObjectId picked = newBooster->id();
  newBooster->OnBoosterExpired.push_back([owner, picked] {
    // Only the booster carried now resets the skill: an old one may expire late.
    auto* c = static_cast<CubeController*>(engine::Object::Resolve(owner));
    if (c && c->booster.Get() == static_cast<Booster*>(engine::Object::Resolve(picked))) c->OnBoosterExpired();
  });
  newBooster->FollowLeaderAsStatus(self);
  // The booster's own cell: the touch comes while the cube still rolls in, and
  // its rounded position may still be the cell it comes from.
  if (m && self) m->PickBooster(Utils::RoundToInt(newBooster->transform().position()));
  boosterSkill = newBooster->boosterSkill;
}

void CubeController::OnBoosterExpired() {
  booster = nullptr;
  boosterSkill = CubeSkill::None;
}

void CubeController::ForceExpireBooster() {
  if (Booster* carried = booster.Get()) carried->ForceExpire();
  OnBoosterExpired();
}

void CubeController::UpdateBooster() {
  // The booster counts and follows on its own; a destroyed one lends nothing.
  if (!booster && boosterSkill != CubeSkill::None) OnBoosterExpired();
}

}  // namespace dapple
