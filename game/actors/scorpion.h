// Scorpion: digs out of the ground in a puff of dirt, charges along the grid
// axes at the leader, stopping short of trees, trunks and other scorpions,
// and burrows away after four charges or when the leader is far.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/core/fsm.h"
#include "game/cubes/cube_contact_target.h"
#include "game/map/grid_utils.h"

namespace engine {
class AudioClip;
}

namespace dapple {

class Map;

// The point a charge or roll along `direction` stops at: `length` ahead, or
// just before the nearest tree, trunk or scorpion on the way.
engine::Vec3 ChargeTarget(const engine::Vec3& from, const engine::Vec3& direction, float length,
                          const engine::GameObject* self);

class Scorpion : public Actor, public CubeContactTarget {
 public:
  static constexpr float kMinSpeed = 0.1f;  // units per second: the charge time divides by it
  static constexpr float kGrowSeconds = 0.5f;
  static constexpr float kIdleStretch = 1.2f;
  static constexpr float kIdleHalfSeconds = 0.25f;
  static constexpr float kTurnSeconds = 0.5f;
  static constexpr int kMaxCharges = 4;
  static constexpr float kBurrowSeconds = 0.7f;
  static constexpr float kBurrowGone = 0.5f;
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 1.0f;
  static constexpr float kEffectHeight = 0.5f;

  Scorpion() : Actor(ActorType::Scorpion) {}

  float speed = 2.0f;
  float alertRadius = 8.0f;
  float destructRadius = 20.0f;
  int32_t moveCount = 0;
  engine::AudioClip* dirtSound = nullptr;
  engine::Ref<engine::GameObject> view;
  FSM<Scorpion> fsm;
  engine::Ref<Map> map;

  void Init(Map* owner, float chargeSpeed);
  void Die() override;
  void PlayDirtSpawnSound();
  bool dead() const { return dead_; }
  IntVec2 Cell() const { return RoundToInt(transform().position()); }

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

  class EnterState;
  class AlertState;
  class MoveState;
  class ExitState;
  class DieState;
  class FallState;

  void MarkDead() { dead_ = true; }

 private:
  bool dead_ = false;
};

}  // namespace dapple
