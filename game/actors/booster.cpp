// Booster: placement, carrying, blinking and expiry.
#include "game/actors/booster.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"

namespace dapple {
namespace {
// Depth first, inactive parts included, without gathering them into a list first.
void DisableColliders(engine::GameObject& o) {
  // Components already marked for destruction are skipped below; the others are tested by type, so
  // one object may have several colliders switched off.
  const auto& components = o.components();
  for (size_t i = 0; i < components.size(); ++i) {
    engine::Component* c = components[i].get();
    if (c->destroyRequested()) continue;
    if (auto* collider = dynamic_cast<engine::Collider*>(c)) collider->SetEnabled(false);
  }
  const auto& children = o.children();
  for (size_t i = 0; i < children.size(); ++i) DisableColliders(*children[i]);
}
}  // namespace

void Booster::Awake() { boosterSkill = SkillOf(boosterType); }

// Restarts the clock and full duration but leaves critRatio, statusMode and expired_ as they are,
// so it does not revive an expired booster. The skill is derived again because boosterType may
// have been set after Awake.
void Booster::Init() {
  boosterSkill = SkillOf(boosterType);
  duration = kDuration;
  timer = 0.0f;
}

// Setting statusMode is what makes LateUpdate run the timer and trail the leader; until then the
// timer stands still.
void Booster::FollowLeaderAsStatus(Cube* /*self*/) {
  statusMode = true;
  DisableColliders(*gameObject());
}

void Booster::ForceExpire() {
  if (expired_) return;  // once: a callback may ask again
  expired_ = true;
  engine::RoutineScheduler::Main().Stop(blinkingCoro);
  blinkingCoro = {};
  // A copy: a callback may subscribe or unsubscribe while the event is raised.
  const Callbacks callbacks = OnBoosterExpired;
  for (const auto& callback : callbacks) {
    if (callback) callback();
  }
  // Destroyed last, so the callbacks can still read the booster.
  engine::Destroy(gameObject());
}

bool Booster::IsBlinking() const { return engine::RoutineScheduler::Main().IsRunning(blinkingCoro); }

// LateUpdate asks on every frame past the blink threshold. Without this check a new routine would
// start each time, and two toggling the same renderer would cancel each other out.
void Booster::AnimateBlinkFade() {
  if (IsBlinking()) return;
  blinkingCoro = engine::RoutineScheduler::Main().Start(Blink(), this);
}

// The flag, not the pointer, records the search, so a booster without a renderer is searched only
// once.
engine::MeshRenderer* Booster::FirstRenderer() {
  if (!rendererLooked_) {
    rendererLooked_ = true;
    blinkRenderer_ = GetComponentInChildren<engine::MeshRenderer>(true);
  }
  return blinkRenderer_.Get();
}

// The loop has no end of its own; ForceExpire stops it.
engine::Routine Booster::Blink() {
  for (;;) {
    if (engine::MeshRenderer* r = FirstRenderer()) r->SetEnabled(!r->enabled());
    co_await engine::WaitSeconds(kBlinkInterval);
  }
}

void Booster::LateUpdate() {
  if (expired_) return;
  const float dt = engine::Time::deltaTime();
  Cube* leader = CubeController::Exists() ? CubeController::Inst()->leaderCube.Get() : nullptr;
  // With no leader a carried booster expires at once, while one lying on the map just stops
  // turning.
  if (!leader) {
    if (statusMode) ForceExpire();
    return;
  }
  engine::Transform& t = transform();
  if (statusMode) {
    timer += dt;
    if (timer >= duration) {
      ForceExpire();
      return;
    }
    // With the defaults, blinking starts after 7 * 0.67 = 4.69 seconds and lasts about 2.31
    // seconds.
    if (timer > duration * critRatio) AnimateBlinkFade();
    // The share is taken per frame: a gap of 10 units shrinks to 3, then 0.9, then 0.27. The
    // height is then overwritten, so only x and z trail.
    engine::Vec3 p = t.position() + (leader->transform().position() - t.position()) * kFollowShare;
    p.y = kCarryHeight;
    t.SetPosition(p);
  }
  t.Rotate(engine::Vec3(0, kSpinDegreesPerSecond * dt, 0));
}

}  // namespace dapple
