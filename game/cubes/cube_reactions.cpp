// Cube: what it does to and takes from the world — the cell it stands on,
// damage and the hit flash, death, and the contact rules with actors.
#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene.h"
#include "game/actors/booster.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/actors/key.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_contact_target.h"
#include "game/cubes/cube_controller.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::GameObject;
using engine::Vec3;

namespace {

void PlaySound(engine::AudioClip* clip) {
  if (clip) AudioManager::Inst()->Play(clip);
}

// What is hurting a cube right now, for the tally of cube deaths by cause.
const char* hurtCause = nullptr;

struct CauseScope {
  explicit CauseScope(const char* cause) : previous(hurtCause) { hurtCause = cause; }
  ~CauseScope() { hurtCause = previous; }
  CauseScope(const CauseScope&) = delete;
  CauseScope& operator=(const CauseScope&) = delete;
  const char* previous;
};

// Coins of a flower, a harmless frog or an eaten shooter flower: 1 or 2.
int SmallCoinDraw() { return engine::Random::Global().Range(1, 3); }

}  // namespace

// --- Cells ---------------------------------------------------------------------------

void Cube::ReactToCurrentTile() {
  Map* m = map.Get();
  if (!m || IsFallingOrDead()) return;
  const Vec3 position = transform().position();
  const IntVec2 cell = RoundToInt(position);

  if (skill() == CubeSkill::LargePickupRadius) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const IntVec2 c = cell + IntVec2(dx, dy);
        if ((*m)[c].tileType == TileType::FLOWER) PickFlower(c);
      }
    }
  }
  if ((*m)[cell].tileType == TileType::FLOWER) PickFlower(cell);

  if (m->IsHollowAt(cell)) {
    // Rows behind the collapse line went under with the map; the rest were water all along.
    CreatureTally::Main().CubeDied(static_cast<float>(cell.y) < m->edgeLine ? "collapse" : "water");
    PlayEffectAt(waterParticle, position);
    PlaySound(ResKeeper::Inst()->WaterClip);
    Fall();
    return;
  }

  switch ((*m)[cell].tileType) {
    case TileType::NAIL_BOARD:
      // Idle cubes react on every frame; a board hurts once per arrival, or a
      // Quantum cube would lose its second hit point on the very next frame.
      if (hurtByNailAt_ != cell) {
        hurtByNailAt_ = cell;
        const CauseScope cause("nail");
        Hurt(1);
      }
      break;
    case TileType::CHEST:
      OnGiftPickup(cell);
      break;
    case TileType::UNSTABLE_FLOOR:
      m->FallUnstableFloor(cell);
      break;
    default:
      break;
  }
}

void Cube::PickFlower(IntVec2 coords) {
  Map* m = map.Get();
  if (!m) return;
  const int coins = skill() == CubeSkill::GoldCollector ? engine::Random::Global().Range(1, 6) : SmallCoinDraw();
  m->PickFlower(coords, coins);
  PlaySound(ResKeeper::Inst()->CubePickupClip);
}

// --- Damage and death ----------------------------------------------------------------

void Cube::Hurt(int damage) {
  // A falling cube has already reported its death; it cannot die twice.
  if (IsFallingOrDead()) return;
  OnHurt();
  hp = std::max(0, hp - damage);
  if (hp == 0) {
    Die();
    return;
  }
  if (skill() == CubeSkill::Quantum) {
    inQuantumState = true;
    if (GameObject* ripple = quantumRipple.Get()) ripple->SetActive(false);
  }
  if (!isHurting) {
    SetHurting(kHurtFlashSeconds);
    PlayEffectAt(hitParticle, Utils::withY(transform().position(), kEffectHeight));
  }
}

namespace {
engine::Routine RevertAfter(float seconds, Cube* cube) {
  co_await engine::WaitSeconds(seconds);
  // Resumed only while the cube lives: the routine is owned by it.
  cube->SetNotHurting();
}
}  // namespace

void Cube::SetHurting(float duration) {
  isHurting = true;
  if (engine::MeshRenderer* renderer = cubeRenderer.Get())
    renderer->SetMaterial(ResKeeper::Inst()->CubeHitMaterial.Get());
  engine::RoutineScheduler& scheduler = engine::RoutineScheduler::Main();
  scheduler.Stop(hurtRevert_);
  // Owned by the cube component: destroying the cube or its object stops the
  // revert, so it never reaches a cube or renderer that is gone. Not on the
  // run's scheduler either, so the end of a run cannot leave a cube red.
  hurtRevert_ = scheduler.Start(RevertAfter(duration, this), this);
}

void Cube::SetNotHurting() {
  isHurting = false;
  engine::RoutineScheduler::Main().Stop(hurtRevert_);
  hurtRevert_ = {};
  // A default material that has gone away leaves the renderer's named one.
  if (engine::MeshRenderer* renderer = cubeRenderer.Get()) renderer->SetMaterial(defaultMaterial.Get());
}

void Cube::Die() {
  if (IsFallingOrDead()) return;
  PlaySound(ResKeeper::Inst()->CubeVoice(spec.resId));
  state = CubeState::Dead;
  CreatureTally::Main().CubeDied(hurtCause ? hurtCause : "other");
  StopEffect(grassParticle);
  PlayEffectAt(deathParticle, Utils::withY(transform().position(), kEffectHeight));
  transform().SetLocalScale(Vec3(0));
  OnDeath();
  DestroySelf();
}

void Cube::DestroySelf() {
  StopRoll();
  engine::RoutineScheduler::Main().Stop(hurtRevert_);
  HandOverDeathEffect();
  // Let go of them here: a pooled one may be lent out again before the cube is gone.
  for (engine::Ref<GameObject>* effect : {&grassParticle, &waterParticle, &hitParticle, &quantumRipple}) {
    ReleaseEffect(effect->Get());
    effect->Reset();
  }
  engine::Destroy(gameObject());
}

// --- Contacts --------------------------------------------------------------------------

void Cube::OnTriggerEnter(engine::Collider& other) {
  if (IsDead()) return;
  OnAnyTriggerEnter(other);
  GameObject* o = other.gameObject();
  Actor* actor = o ? o->GetComponent<Actor>() : nullptr;
  if (!actor) return;

  switch (actor->actorType) {
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::Frog:
    case ActorType::ShooterFlower:
      ContactWithCreature(*actor);
      return;
    default:
      break;
  }
  if (BulletStraight* bullet = o->GetComponent<BulletStraight>()) {
    ContactWithBullet(*bullet);
    return;
  }
  if (actor->actorType == ActorType::BunnyKing) {
    const CauseScope cause("bunny_king");
    if (allowEnemyCollisionDamage) Die();  // whatever its hit points
    return;
  }
  if (Key* key = o->GetComponent<Key>()) {
    const IntVec2 cell = RoundToInt(key->transform().position());
    // Built only when shown: keys are picked in play.
    if (engine::Log::Level() <= engine::LogLevel::Debug) engine::Log::Debug("key picking: " + cell.ToString());
    if (Map* m = map.Get()) m->PickKey(cell);
    return;
  }
  if (Booster* booster = o->GetComponent<Booster>()) CubeController::Inst()->OnBoosterPickup(this, booster);
}

void Cube::ContactWithCreature(Actor& actor) {
  const ActorType kind = actor.actorType;
  if (kind == ActorType::Scorpion) return;  // the scorpion's own logic acts
  auto* creature = dynamic_cast<CubeContactTarget*>(&actor);
  if (!creature) {
    // Warn once per kind: a creature of this kind lacks the cube's side of a contact.
    static std::array<bool, 32> warned{};
    const auto index = static_cast<size_t>(kind) % warned.size();
    if (!warned[index]) {
      warned[index] = true;
      engine::Log::Warning(std::string("Cube: a ") + ToString(kind) +
                           " touched a cube but is no CubeContactTarget; the contact is ignored");
    }
    return;
  }

  switch (kind) {
    case ActorType::Bee:
      if (skill() == CubeSkill::BeeStomper) {
        creature->SetHitOnce(true);
        creature->Die();
        return;
      }
      break;
    case ActorType::Frog:
      if (creature->IsHarmless()) {
        // The frog's own contact rule crushes it or lets it be.
        if (skill() == CubeSkill::FrogToGold) {
          if (Map* m = map.Get()) m->GetCoins(SmallCoinDraw(), Utils::withY(transform().position(), 1.5f));
        }
        return;
      }
      break;
    case ActorType::ShooterFlower:
      if (skill() == CubeSkill::Herbivore) {
        creature->SetHitOnce(true);
        creature->Die();
        if (Map* m = map.Get()) m->GetCoins(SmallCoinDraw(), transform().position());
        return;
      }
      break;
    default:
      break;
  }

  // The first contact decides: a marked creature hurts no one again.
  if (creature->HitOnce()) return;
  const std::string causeName = creature::TallyName(kind);
  const CauseScope cause(causeName.c_str());
  if (allowEnemyCollisionDamage) Hurt(1);
  creature->SetHitOnce(true);
  creature->Die();
}

void Cube::ContactWithBullet(BulletStraight& bullet) {
  if (!bullet.IsOnLayer(BulletStraight::kEnemyLayer)) return;
  if (skill() == CubeSkill::BulletBouncer) {
    const Vec3 origin = bullet.transform().position();
    const Vec3 direction = bullet.flightDirection();
    engine::RaycastHit hit;
    if (engine::PhysicsWorld::Main().Raycast(origin, direction, engine::PhysicsWorld::kInfinity, hit)) {
      bullet.MoveInDir(engine::math::Reflect(direction, hit.normal));
      bullet.SetLayer(BulletStraight::kPlayerLayer);
    }
    return;
  }
  // Bullets hurt waiting cubes too.
  const CauseScope cause("bullet");
  Hurt(1);
}

}  // namespace dapple
