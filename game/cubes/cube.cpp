// Cube: set-up, the roll, the fall and the per-frame step.
#include "game/cubes/cube.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube_controller.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/prefab_root.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::GameObject;
using engine::Vec3;

const char* ToString(CubeState state) {
  switch (state) {
    case CubeState::Idle:
      return "Idle";
    case CubeState::Rolling:
      return "Rolling";
    case CubeState::Falling:
      return "Falling";
    case CubeState::Dead:
      return "Dead";
  }
  return "?";
}

namespace {

// Made once at start-up: built from the literal at each shot, a path this
// long would reach the heap for every arrow.
const std::string kArrowPath = "Floors/castle_arrow";

bool GameRunning() { return GameManager::Exists() && GameManager::Inst()->gameRunning; }

Cube* LeaderCube() { return CubeController::Exists() ? CubeController::Inst()->leaderCube.Get() : nullptr; }

}  // namespace

Cube::Cube() : Actor(ActorType::Cube) {}

void Cube::PlayEffectAt(const engine::Ref<GameObject>& effect, const Vec3& position) {
  GameObject* o = effect.Get();
  if (!o) return;
  o->transform().SetPosition(position);
  for (engine::ParticleSystem* system : creature::SystemsOf(o)) system->Play();
}

void Cube::StopEffect(const engine::Ref<GameObject>& effect) {
  for (engine::ParticleSystem* system : creature::SystemsOf(effect.Get())) system->Stop();
}

bool Cube::IsPooledEffect(const GameObject* effect) {
  const auto* root = effect ? effect->GetComponent<PrefabRoot>() : nullptr;
  return root && !root->poolKey.empty() && MapPoolManager::Exists();
}

void Cube::ReleaseEffect(GameObject* effect) {
  if (!effect) return;
  if (IsPooledEffect(effect)) {
    MapPoolManager::Inst()->PoolDestroy(effect);
  } else {
    engine::Destroy(effect);
  }
}

void Cube::HandOverDeathEffect() {
  GameObject* death = deathParticle.Get();
  if (!death) return;
  // The death effect outlives the cube until its particles are done.
  if (!IsPooledEffect(death)) {
    Utils::EnsureComp<engine::ParticleAutoDestroy>(death)->SetEnabled(true);
  } else {
    float seconds = 0;
    for (engine::ParticleSystem* system : creature::SystemsOf(death)) {
      if (system->IsAlive()) seconds = std::max(seconds, system->duration + system->startLifetime);
    }
    MapPoolManager::Inst()->ReturnEffectIn(death, seconds);
  }
  deathParticle.Reset();
}

void Cube::InitLinearCurve() {
  if (!linearCurveY.empty()) return;
  linearCurveY = engine::AnimationCurve::WithZeroTangents({{0.0f, 0.5f}, {0.5f, 0.70710677f}, {1.0f, 0.5f}});
}

MapDir Cube::DirOfStep(IntVec2 step) {
  auto it = VecToMapDirTable.find(step);
  return it == VecToMapDirTable.end() ? MapDir::None : it->second;
}

engine::RoutineScheduler& Cube::RollScheduler() { return FuncRunner::Inst()->scheduler(); }

GameObject* Cube::MakeEffect(const std::string& path, bool looping) {
  if (path.empty()) return nullptr;  // the keeper names none; the cube goes on without it
  Map* owner = map.Get();
  // Friends join mid-run: their effects come from the pools. Only the
  // quantum ripple loops, and nothing else plays it, so a looping effect
  // never goes on to a creature that plays it once.
  MapPoolManager* pools = MapPoolManager::Exists() ? MapPoolManager::Inst() : nullptr;
  GameObject* effect = pools ? pools->GetEffect(path)
                             : engine::Resources::Instantiate(path, owner ? &owner->transform() : nullptr);
  if (!effect) return nullptr;  // the loader has said why
  if (pools && owner) effect->transform().SetParent(&owner->transform(), false);
  // The effect templates remove themselves once played; the cube keeps its
  // own instances and plays them again, so it switches that off and silences
  // the burst they start with.
  static std::vector<engine::ParticleAutoDestroy*> autoDestroys;  // kept: friends join mid-run
  autoDestroys.clear();
  effect->GetComponentsInChildren<engine::ParticleAutoDestroy>(autoDestroys, true);
  for (engine::ParticleAutoDestroy* d : autoDestroys) d->SetEnabled(false);
  for (engine::ParticleSystem* system : creature::SystemsOf(effect)) {
    system->Stop();
    system->Clear();
    system->loop = looping;
  }
  return effect;
}

void Cube::Init(Map* owner, const CubeSpec& cubeSpec) {
  InitLinearCurve();
  map = owner;
  hp = maxHp = 1;
  rollFactor = modifierRollFactor = 1.0f;
  spec = CubeSpec(cubeSpec);

  ResKeeper* keeper = ResKeeper::Inst();
  if (skill() == CubeSkill::Quantum) {
    hp = maxHp = 2;
    quantumRipple = MakeEffect(keeper->QuantumRippleParticle, true);
    PlayEffectAt(quantumRipple, transform().position());
  }
  deathParticle = MakeEffect(keeper->CubeDeathParticle, false);
  waterParticle = MakeEffect(keeper->WaterParticle, false);
  hitParticle = MakeEffect(keeper->CubeHitParticle, false);
  // Our particles know no emission over distance: the grass puffs up at the
  // start of every roll instead and trails the cube while it rolls.
  grassParticle = MakeEffect(keeper->GrassParticle, false);
  PlayEffectAt(grassParticle, transform().position());

  anchor = gameObject()->Find("anchor");
  if (GameObject* a = anchor.Get()) {
    auto& tweens = engine::TweenService::Main();
    breathing_ = tweens.CreateSequence()
                     .Append(tweens.ScaleY(a->transform(), kBreathScale, kBreathSeconds).SetEase(engine::Ease::Linear))
                     .Append(tweens.ScaleY(a->transform(), 1.0f, kBreathSeconds).SetEase(engine::Ease::Linear));
    breathing_.SetLoops(-1, engine::LoopType::Restart);
  }

  view = gameObject()->Find("default");
  if (!view) view = gameObject()->Find("anchor/default");
  if (!view)
    engine::Log::Warning("Cube '" + spec.resId + "': no body \"default\" or \"anchor/default\"; rolls turn nothing");
  cubeRenderer = GetComponentInChildren<engine::MeshRenderer>(true);
  if (engine::MeshRenderer* renderer = cubeRenderer.Get()) {
    defaultMaterial = renderer->material();
    // A hit turns the cube red mid-run: its look is made ready with the cube.
    if (engine::Material* hit = ResKeeper::Inst()->CubeHitMaterial.Get())
      engine::Renderer::Main().ExpectMaterial(*renderer, *hit);
  }
}

engine::Routine Cube::Roll(MapDir dir) {
  if (dir == MapDir::None) co_return;
  if (IsFallingOrDead()) co_return;
  const uint32_t serial = ++rollSerial_;
  OnMoveBegin();
  const Vec3 fromPos = transform().position();
  hurtByNailAt_.reset();  // leaving the cell: a board there may hurt again on a later arrival

  moveDirAlt = dir;
  moveDir = DirectionTable.at(dir);
  state = CubeState::Rolling;
  PlayEffectAt(grassParticle, fromPos);

  const float duration = rollDuration;
  float time = 0;
  const Vec3 refPos = fromPos;
  const GameObject* body = view.Get();
  const engine::Quat refRotation = body ? body->transform().rotation() : engine::math::Identity();

  rollFactor = 1.0f;
  if (CubeController::Exists()) {
    const CubeController* controller = CubeController::Inst();
    rollFactor = controller->cubeRollFactor * controller->stageRollFactor * controller->timeRollFactor;
    if (controller->HasMemberSkill(CubeSkill::FastMover)) rollFactor *= kFastMoverFactor;
  }

  const Vec3 axis = glm::cross(moveDir, engine::math::kUp);  // North rolls about (-1, 0, 0)
  float hurry = 1.0f;                                        // follows modifierRollFactor smoothly

  for (;;) {
    time += engine::Time::deltaTime();
    hurry += (modifierRollFactor - hurry) * kHurryFollow;
    const float total = hurry * duration * rollFactor;
    // The same tolerance as timed waits: sixty float frame times must finish a one-second roll.
    const float t = (total <= 0.0f || time + engine::Time::kEpsilon >= total) ? 1.0f : std::min(time / total, 1.0f);
    const float angle = kRollDegrees * t;
    if (GameObject* b = view.Get()) b->transform().SetRotation(engine::math::AngleAxis(-angle, axis) * refRotation);
    Vec3 p = refPos + moveDir * t;
    p.y = linearCurveY.Evaluate(t);
    transform().SetPosition(p);
    if (t >= 1.0f) break;
    co_await engine::NextFrame();
    if (state != CubeState::Rolling || serial != rollSerial_) co_return;  // it fell, died or rolls anew
  }

  modifierRollFactor = 1.0f;
  moveDirAlt = MapDir::None;
  // The owner sees the end of the move before the cube reacts to its cell.
  OnMoveEnd(fromPos);
  if (state != CubeState::Rolling || serial != rollSerial_) co_return;
  state = CubeState::Idle;
  OnIdle();
  if (IsIdle()) ReactToCurrentTile();
}

void Cube::Move(MapDir dir) {
  if (RollScheduler().IsRunning(coroRoll)) {
    // Two rolls writing one transform would tear the cube between cells.
    engine::Log::Warning("Cube '" + spec.resId + "': a move was asked for during a roll; the running roll is stopped");
    StopRoll();
  }
  coroRoll = RollScheduler().Start(Roll(dir), this, kRollTag);
}

void Cube::StopRoll() {
  if (FuncRunner::Exists()) RollScheduler().Stop(coroRoll);
  coroRoll = {};
}

void Cube::Fall() {
  if (IsFallingOrDead()) return;
  const Vec3 position = transform().position();
  EventArgs args;
  args.Set("obj", engine::Ref<GameObject>(gameObject()));
  args.Set("p", RoundToInt(position));
  GameEventManager::Inst()->Dispatch(GE::StartingFalling, args);

  StopRoll();
  state = CubeState::Falling;
  moveDirAlt = MapDir::None;
  StopEffect(grassParticle);
  // The step below is switched off with the component, so the flash ends now.
  if (isHurting) SetNotHurting();

  auto& tweens = engine::TweenService::Main();
  sinking_ = tweens.CreateSequence()
                 .Append(tweens.MoveY(transform(), kSinkDepth, kFallStepSeconds).SetEase(engine::Ease::Linear))
                 .Append(tweens.MoveY(transform(), kFloatHeight, kFallStepSeconds).SetEase(engine::Ease::Linear));

  if (Map* owner = map.Get()) owner->AddFloatingCorpse(gameObject());
  OnDeath();
  if (engine::Collider* box = GetComponent<engine::BoxCollider>())
    box->SetEnabled(false);
  else if (engine::Collider* collider = GetComponent<engine::Collider>())
    collider->SetEnabled(false);
  SetEnabled(false);
}

void Cube::Update() {
  if (!GameRunning()) return;
  const float dt = engine::Time::deltaTime();
  if (IsRolling()) {
    if (GameObject* grass = grassParticle.Get()) grass->transform().SetPosition(transform().position());
  } else if (IsIdle()) {
    ReactToCurrentTile();
    if (IsFallingOrDead()) return;
  }
  StepShooter(dt);
  StepQuantum(dt);
  if (GameObject* ripple = quantumRipple.Get())
    ripple->transform().SetPosition(Utils::withY(transform().position(), kRippleHeight));
}

void Cube::StepShooter(float dt) {
  if (skill() != CubeSkill::Shooter) return;
  shooterTimer += dt;
  if (shooterTimer <= kShooterInterval || !LeaderCube()) return;
  shooterTimer = 0;
  Map* owner = map.Get();
  GameObject* arrow = engine::Resources::Instantiate(kArrowPath, owner ? &owner->transform() : nullptr);
  if (!arrow) return;  // the loader has said why
  // Arrow templates may carry only the plain actor tag; the flight needs the bullet.
  BulletStraight* bullet = Utils::EnsureComp<BulletStraight>(arrow);
  const Vec3 direction = Utils::RandomPlanarDir(engine::math::kForward, -90.0f, 90.0f);
  bullet->Init(Utils::withY(transform().position(), kArrowHeight), direction, kArrowSpeed,
               static_cast<int>(kArrowLifetime), BulletStraight::kPlayerLayer);
}

void Cube::StepQuantum(float dt) {
  if (!inQuantumState) return;
  quantumTimer += dt;
  if (quantumTimer <= kQuantumRecovery) return;
  if (GameObject* ripple = quantumRipple.Get()) {
    ripple->SetActive(true);
    PlayEffectAt(quantumRipple, Utils::withY(transform().position(), kRippleHeight));
  }
  quantumTimer = 0;
  inQuantumState = false;
  hp = maxHp;
}

void Cube::OnDestroy() {
  StopRoll();
  // Effects live under the map, not under the cube; a death effect already
  // handed over to remove itself is left to finish.
  for (engine::Ref<GameObject>* effect : {&waterParticle, &hitParticle, &grassParticle, &quantumRipple}) {
    ReleaseEffect(effect->Get());
  }
  if (GameObject* death = deathParticle.Get()) {
    if (IsPooledEffect(death)) {
      const auto* timer = death->GetComponent<PooledEffectReturn>();
      if (!timer || !timer->enabled()) ReleaseEffect(death);
    } else {
      const auto* autoDestroy = death->GetComponent<engine::ParticleAutoDestroy>();
      if (!autoDestroy || !autoDestroy->enabled()) engine::Destroy(death);
    }
  }
}

// --- Raising the owner's callbacks ------------------------------------------------
// A callback may hand the cube a new handler; the local copy keeps the one
// being called alive until it returns.

void Cube::OnDeath() {
  if (auto handler = eventHandler; handler && handler->OnDeath) handler->OnDeath(this);
}
void Cube::OnIdle() {
  if (auto handler = eventHandler; handler && handler->OnIdle) handler->OnIdle(this);
}
void Cube::OnMoveBegin() {
  if (auto handler = eventHandler; handler && handler->OnMoveBegin) handler->OnMoveBegin(this);
}
void Cube::OnMoveEnd(const Vec3& fromPos) {
  if (auto handler = eventHandler; handler && handler->OnMoveEnd) handler->OnMoveEnd(this, fromPos);
}
void Cube::OnHurt() {
  if (auto handler = eventHandler; handler && handler->OnHurt) handler->OnHurt(this);
}
void Cube::OnGiftPickup(IntVec2 cell) {
  if (auto handler = eventHandler; handler && handler->OnGiftPuckup) handler->OnGiftPuckup(this, cell);
}
void Cube::OnAnyTriggerEnter(engine::Collider& other) {
  if (auto handler = eventHandler; handler && handler->OnAnyTriggerEnter) handler->OnAnyTriggerEnter(this, other);
}

}  // namespace dapple
