// BunnyKing: the giant of its own stage event. It waits, then makes heavy
// leaps to just ahead of the leader, shaking the camera on each landing and
// flattening the trees and nail boards around it. Five leaps at most.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/core/fsm.h"
#include "game/map/grid_utils.h"

namespace dapple {

class Map;

class BunnyKing : public Actor {
 public:
  static constexpr const char* kHeavyFallSound = "Sound/heavy_fall";
  static constexpr float kIdleSquash = 0.85f;
  static constexpr float kIdleHalfSeconds = 0.35f;
  static constexpr float kTurnSeconds = 0.5f;
  static constexpr float kJumpHeight = 4.0f;
  static constexpr float kJumpSeconds = 1.2f;
  static constexpr int kMaxLeaps = 5;
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 0.5f;

  BunnyKing() : Actor(ActorType::BunnyKing) {}

  float alertRadius = 10.0f;
  float destructRadius = 20.0f;
  float alertDuration = 1.8f;
  engine::Ref<engine::GameObject> view;
  int32_t moveCount = 0;
  // Numbers each leap, so a landing is matched to the leap that made it.
  uint32_t leapTicket = 0;
  engine::Ref<Map> map;
  FSM<BunnyKing> fsm;

  void Init(Map* owner);
  void StartWithAlert();
  std::string StateName() const { return fsm.state ? fsm.state->name() : std::string(); }
  IntVec2 Cell() const { return RoundToInt(transform().position()); }

  void Update() override;

  class AlertState;
  class MoveState;
  class FallState;

  void Landed();
  void SetColliderEnabled(bool on);
  void DestroySelf();

 private:
  bool gone_ = false;
};

}  // namespace dapple
