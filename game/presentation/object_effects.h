// Small components that finish scene objects: objects that face the camera,
// text bubbles kept parallel to the screen, an object that follows another,
// and particle objects that remove themselves once their particles are gone.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
class ParticleSystem;
}

namespace dapple {

// Turns its object every frame so that its forward points at the main camera.
class FacingCamera : public engine::Component {
 public:
  void Update() override;
};

// Keeps its object looking along the main camera's forward, with the camera's
// up, so text on it stays parallel to the screen (the "HelpMe" sign).
class TextBubble : public engine::Component {
 public:
  void OnEnable() override { Face(); }
  void Update() override { Face(); }

 private:
  void Face();
};

// Follows `target` (plus `offset`) on the tracked axes, once per physics step:
// at once, or 0.3 of the way each step.
class TrackObject : public engine::Component {
 public:
  enum class Mode { Lerp = 0, Immediate = 1 };
  static constexpr float kLerpShare = 0.3f;

  bool trackX = true;
  bool trackY = true;
  bool trackZ = true;
  engine::Ref<engine::GameObject> target;  // its transform is followed
  engine::Vec3 offset{0, 0, 0};
  Mode mode = Mode::Lerp;

  void Init(engine::Transform* newTarget, const engine::Vec3& newOffset, Mode newMode);
  void FixedUpdate() override;
};

// Destroys its object once the particle system on it has no particles left
// and emits no more (a looping system never ends, so it stays).
class ParticleAutoDestruct : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> pars;
  void OnEnable() override;
  void Update() override;
};

}  // namespace dapple
