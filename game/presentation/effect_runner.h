// EffectRunner: the full-screen effect of the main camera. Today that is the
// shock wave: a ring that distorts the picture outwards from a world point,
// drawn by the camera's post-process pass with the "ShockWave" shader, which
// reads "_CenterUV" (the point on screen, 0..1) and "_StartTime" (game time).
// Shockwave: the same distortion tied to its own object, always on.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/routine/routine.h"
#include "game/core/singleton.h"

namespace engine {
class Camera;
}

namespace dapple {

enum class ScreenEffect { None = 0, Shockwave = 1 };

class EffectRunner : public Singleton<EffectRunner> {
 public:
  engine::Ref<engine::Material> shockMat;  // set on the scene object; a default is made when missing
  ScreenEffect effect = ScreenEffect::None;
  engine::Ref<engine::Material> effectMat;
  engine::Vec3 shockwaveCenter{0, 0, 0};

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Distorts the screen from `center` for `duration` seconds. A second wave
  // restarts the effect and plays its own full length.
  void RunShockwaveEffect(const engine::Vec3& center, float duration);
  void RunNoEffect();

 private:
  engine::Camera* TargetCamera() const;
  engine::Routine StopAfter(float duration);

  std::unique_ptr<engine::Material> ownShockMat_;
  engine::RoutineHandle scheduledStop_;
};

class Shockwave : public engine::Component {
 public:
  engine::Ref<engine::Material> mat;
  void LateUpdate() override;
  void OnDisable() override;
};

// Sets "_CenterUV" on `mat` to where `world` lands on the main camera's screen (0..1, z and w 0).
void SetCenterUV(engine::Material& mat, const engine::Vec3& world);

}  // namespace dapple
