// Bee: flies straight across the map at a constant speed for a fixed time,
// fading in and out, ignoring the tiles. It dies on whatever solid it meets.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/cubes/cube_contact_target.h"

namespace engine {
class MeshRenderer;
}

namespace dapple {

class Map;

class Bee : public Actor, public CubeContactTarget {
 public:
  enum class State : int32_t { Idle = 0, Moving = 1 };

  static constexpr float kBobHeight = 0.3f;
  static constexpr float kBobSeconds = 0.4f;
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kPulseSeconds = 0.25f;
  static constexpr float kMinSpeed = 1.5f;  // units per second; the map draws each bee's speed
  static constexpr float kMaxSpeed = 3.0f;
  static constexpr const char* kBuzzSound = "Sound/bee_buzz";

  Bee() : Actor(ActorType::Bee) {}

  float timer = 0;
  float moveDuration = 8.0f;
  engine::Ref<engine::GameObject> view;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Vec3 velocity{0, 0, 0};
  State state = State::Moving;
  engine::Ref<Map> map;

  void Init(Map* owner);
  void Die() override;
  // The fade's alpha now.
  float Alpha() const;
  bool dead() const { return dead_; }
  // The buzz has sounded: once, when the bee first flies into view.
  bool buzzed() const { return buzzed_; }

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void ApplyAlpha();
  bool dead_ = false;
  bool buzzed_ = false;
};

}  // namespace dapple
