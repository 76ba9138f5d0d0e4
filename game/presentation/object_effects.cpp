/*
 * Turns, moves or removes scene objects through small independent components. Two of them read the
 * main camera each frame and skip the frame when there is none; one follows a target in the
 * physics step, and one destroys its object when its particles have ended.
 */
#include "game/presentation/object_effects.h"

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace dapple {

namespace {
const engine::Camera* MainCamera() { return engine::Renderer::Main().MainCamera(); }
}  // namespace

void FacingCamera::Update() {
  const engine::Camera* camera = MainCamera();
  if (!camera) return;
  const engine::Vec3 to = camera->transform().position() - transform().position();
  if (glm::dot(to, to) < 1e-12f) return;  // on the camera: no direction to face
  transform().SetRotation(engine::math::LookRotation(glm::normalize(to), engine::math::kUp));
}

// Copies the camera's axes instead of aiming at its position, so bubbles at different places all
// share one orientation.
void TextBubble::Face() {
  const engine::Camera* camera = MainCamera();
  if (!camera) return;
  const engine::Transform& c = camera->transform();
  transform().SetRotation(engine::math::LookRotation(c.forward(), c.up()));
}

// A null target is accepted and ends the following, since FixedUpdate returns early without one.
void TrackObject::Init(engine::Transform* newTarget, const engine::Vec3& newOffset, Mode newMode) {
  target = newTarget ? newTarget->gameObject() : nullptr;
  offset = newOffset;
  mode = newMode;
}

void TrackObject::FixedUpdate() {
  const engine::GameObject* followed = target.Get();
  if (!followed) return;
  const engine::Transform* t = &followed->transform();
  const engine::Vec3 here = transform().position();
  const engine::Vec3 there = t->position() + offset;
  // An untracked axis takes its own current value as the goal, so neither mode moves it. In Lerp
  // mode, going from 0 to 10 gives 3, then 5.1, then 6.57.
  const engine::Vec3 goal(trackX ? there.x : here.x, trackY ? there.y : here.y, trackZ ? there.z : here.z);
  transform().SetPosition(mode == Mode::Immediate ? goal : here + (goal - here) * kLerpShare);
}

void ParticleAutoDestruct::OnEnable() {
  // A system assigned beforehand is kept.
  if (!pars) pars = GetComponent<engine::ParticleSystem>();
}

void ParticleAutoDestruct::Update() {
  const engine::ParticleSystem* system = pars.Get();
  if (system && !system->IsAlive()) engine::Destroy(gameObject());
}

}  // namespace dapple
