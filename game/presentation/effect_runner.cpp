/*
 * Runs a timed full-screen shock wave by placing a material in a camera's post-process slot and
 * taking it out again. RunShockwaveEffect fills the material, attaches it and schedules StopAfter,
 * which ends in RunNoEffect; meanwhile LateUpdate keeps the centre on its world point. Shockwave
 * does the same without a timer, for as long as its component is enabled. The slot is shared, so
 * both clear it only while it still holds their own material.
 */
#include "game/presentation/effect_runner.h"

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

namespace dapple {

void SetCenterUV(engine::Material& mat, const engine::Vec3& world) {
  const engine::Camera* camera = engine::Renderer::Main().MainCamera();
  if (!camera) return;
  const engine::Renderer& renderer = engine::Renderer::Main();
  // At least 1, so a screen without a size cannot cause a division by zero below.
  const float width = static_cast<float>(std::max(1, renderer.screenWidth()));
  const float height = static_cast<float>(std::max(1, renderer.screenHeight()));
  // On a 1000 by 2000 screen, the point (250, 500) becomes (0.25, 0.75).
  const engine::Vec3 p = camera->WorldToScreenPoint(world);
  // Screen points run top-down; the image's v runs bottom-up.
  mat.SetVector("_CenterUV", engine::Vec4(p.x / width, 1.0f - p.y / height, 0, 0));
}

void EffectRunner::Awake() {
  if (!_instance) _instance = this;
  // ownShockMat_ owns the default material while shockMat only refers to it, so the rest of the
  // class treats a supplied and a default material alike.
  if (!shockMat) {
    ownShockMat_ = std::make_unique<engine::Material>(engine::shaders::kShockWave);
    ownShockMat_->SetName("shockwave");
    shockMat = ownShockMat_.get();
  }
  // A ring that reads at phone size: wider and stronger than the shader's defaults.
  if (engine::Material* mat = shockMat.Get()) {
    // Each default is guarded by HasProperty, so a value already set on a supplied material is
    // kept.
    if (!mat->HasProperty("_Strength")) mat->SetFloat("_Strength", 0.06f);
    if (!mat->HasProperty("_Width")) mat->SetFloat("_Width", 0.12f);
    if (!mat->HasProperty("_Speed")) mat->SetFloat("_Speed", 0.9f);
    // What each wave sets is there from the start, so the first wave in play
    // only overwrites values (a new property would reach the heap).
    if (!mat->HasProperty("_StartTime")) mat->SetFloat("_StartTime", 0.0f);
    if (!mat->HasProperty("_Duration")) mat->SetFloat("_Duration", 0.0f);
    if (!mat->HasProperty("_CenterUV")) mat->SetVector("_CenterUV", engine::Vec4(0.5f, 0.5f, 0, 0));
  }
}

void EffectRunner::OnDestroy() {
  // Stopped first, since StopAfter would otherwise resume on a destroyed runner.
  engine::RoutineScheduler::Main().Stop(scheduledStop_);
  if (engine::Camera* camera = TargetCamera(); camera && effectMat && camera->postProcess() == effectMat.Get()) {
    camera->SetPostProcess(nullptr);
  }
}

engine::Camera* EffectRunner::TargetCamera() const {
  if (auto* own = GetComponent<engine::Camera>()) return own;
  return engine::Renderer::Main().MainCamera();
}

void EffectRunner::RunShockwaveEffect(const engine::Vec3& center, float duration) {
  engine::Material* mat = shockMat.Get();
  if (!mat) return;
  effect = ScreenEffect::Shockwave;
  // Remembered so that the wave's end can tell whether the camera still shows this material.
  effectMat = mat;
  mat->SetFloat("_StartTime", static_cast<float>(engine::Time::time()));
  mat->SetFloat("_Duration", duration);
  shockwaveCenter = center;
  SetCenterUV(*mat, center);
  if (engine::Camera* camera = TargetCamera()) camera->SetPostProcess(mat);
  // The earlier wave's stop would cut this one short.
  engine::RoutineScheduler::Main().Stop(scheduledStop_);
  scheduledStop_ = engine::RoutineScheduler::Main().Start(StopAfter(duration), this);
}

engine::Routine EffectRunner::StopAfter(float duration) {
  co_await engine::WaitSeconds(duration);
  RunNoEffect();
}

// May be called before the timer ends: the pending stop then finds effectMat null, leaves the
// camera alone and only resets the fields again.
void EffectRunner::RunNoEffect() {
  engine::Camera* camera = TargetCamera();
  if (camera && effectMat && camera->postProcess() == effectMat.Get()) camera->SetPostProcess(nullptr);
  effect = ScreenEffect::None;
  effectMat = nullptr;
}

// The centre is a world point, so its place on screen has to be worked out again whenever the
// camera moves.
void EffectRunner::LateUpdate() {
  if (effect != ScreenEffect::Shockwave) return;
  if (engine::Material* mat = effectMat.Get()) SetCenterUV(*mat, shockwaveCenter);
}

void Shockwave::LateUpdate() {
  engine::Material* m = mat.Get();
  if (!m) return;
  SetCenterUV(*m, transform().position());
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) camera = engine::Renderer::Main().MainCamera();
  // Checked every frame, so this material takes the slot back after another effect has replaced or
  // cleared it.
  if (camera && camera->postProcess() != m) camera->SetPostProcess(m);
}

void Shockwave::OnDisable() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) camera = engine::Renderer::Main().MainCamera();
  if (camera && mat && camera->postProcess() == mat.Get()) camera->SetPostProcess(nullptr);
}

}  // namespace dapple
