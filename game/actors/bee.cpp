// Bee: flight, fade and death.
#include "game/actors/bee.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/core/func_runner.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;

// Flies a bee in a straight line at its velocity, fading it in and out, until its time runs out or
// a contact kills it. Init must run first, as it finds the renderer that ApplyAlpha tints and
// starts the endless bob and pulse tweens. Update then moves the bee while its state is Moving.
// Both endings share dead_, so just one of them happens, and only Die plays the effect and counts
// a kill.
void Bee::Init(Map* owner) {
  map = owner;
  view = gameObject()->Find("default");
  auto& tweens = engine::TweenService::Main();
  // Without a "default" child the bee still flies and pulses, but has no bob and no fade.
  if (engine::GameObject* v = view.Get()) {
    meshRenderer = v->GetComponent<engine::MeshRenderer>();
    const float y = v->transform().localPosition().y;
    Utils::Make(tweens.CreateSequence(), {tweens.MoveLocalY(v->transform(), y + kBobHeight, kBobSeconds),
                                          tweens.MoveLocalY(v->transform(), y, kBobSeconds)})
        .SetLoops(-1, engine::LoopType::Restart);
  }
  // The pulse scales the root while the bob moves the child, so the two loops never write the same
  // transform.
  Utils::Make(tweens.CreateSequence(), {tweens.Scale(transform(), kPulseScale, kPulseSeconds).SetEase(engine::Ease::Linear),
                                        tweens.Scale(transform(), 1.0f, kPulseSeconds).SetEase(engine::Ease::Linear)})
      .SetLoops(-1, engine::LoopType::Restart);
  ApplyAlpha();
  CreatureTally::Main().Spawned("bee");
}

float Bee::Alpha() const {
  // Alpha climbs over the first half second and falls over the last. With moveDuration 3, a timer
  // of 0.25 gives 0.5, 1.5 gives 1 and 2.75 gives 0.5; past the end the negative value is clamped
  // to 0.
  return std::clamp(std::min(std::min(2.0f * timer, 1.0f), std::min(2.0f * (moveDuration - timer), 1.0f)), 0.0f, 1.0f);
}

void Bee::ApplyAlpha() {
  if (engine::MeshRenderer* r = meshRenderer.Get()) r->color = engine::Color(1, 1, 1, Alpha());
}

void Bee::Update() {
  if (state != State::Moving || dead_) return;
  const float dt = engine::Time::deltaTime();
  timer += dt;
  transform().SetPosition(transform().position() + velocity * dt);
  ApplyAlpha();
  // One buzz as the bee comes into view announces it; bees crossing far off stay quiet.
  if (!buzzed_ && Utils::IsInsideScreen(transform().position())) {
    buzzed_ = true;
    creature::PlayClip(creature::Clip(kBuzzSound));
  }
  if (timer > moveDuration) {
    dead_ = true;
    engine::Destroy(gameObject());
  }
}

void Bee::Die() {
  // Two contacts in one frame, or a scream after a stomp, kill a bee once.
  if (dead_) return;
  dead_ = true;
  // The map may already be gone; the effect is then made without a parent.
  Map* m = map.Get();
  engine::GameObject* effect = creature::PlayEffect(ResKeeper::Inst()->BeeDeathParticle, transform().position(), 1.0f,
                                                    false, m ? &m->transform() : nullptr);
  if (effect) effect->transform().SetPosition(transform().position());
  CreatureTally::Main().Killed("bee");
  engine::Destroy(gameObject());
}

void Bee::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* o = other.gameObject();
  const Actor* actor = o ? o->GetComponent<Actor>() : nullptr;
  if (!actor) return;
  switch (actor->actorType) {
    case ActorType::BulletStraight:
      // A bullet on another layer passes through without harm.
      if (const auto* bullet = o->GetComponent<BulletStraight>(); bullet && bullet->IsOnLayer(BulletStraight::kPlayerLayer))
        Die();
      break;
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::Frog:
    case ActorType::ShooterFlower:
    case ActorType::BunnyKing:
    case ActorType::Trunk:
    case ActorType::Tree:
      Die();
      break;
    // Cube lands here too, so touching one does not kill the bee in this handler.
    default:
      break;
  }
}

}  // namespace dapple
